// The status strip beside the menu bar, as the round reaches it.
#pragma once

void StatusStripNextMode();
void StatusStripReset();
