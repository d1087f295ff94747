// The scoreboard dialog, run modal on the screens' runner.
#pragma once

#include "platform/ui.h"

// Returns when the scoreboard closes: 1, or 0 without a dialog (its bank cannot be loaded).
// Mode bit 8 makes the close buttons the menu shows it with, bit 4 those of the round between
// holes; the menu passes 24, the round 5.
int ScoreboardShow(HINSTANCE instance, HWND parent, int mode);
