// The tutorial player, as the round reaches it.
#pragma once

#include <cstdint>

// 0 no tutorial; 1 a tutorial runs; 2 input filtered; 3 input filtered and the end of each
// shot runs the next step instead of the next turn.
extern int32_t g_tutorialMode;
void TutorialAdvance();
