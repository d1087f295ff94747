// The scoreboard dialog with its own message loop.
#pragma once

#include "platform/ui.h"

// Returns when the scoreboard closes; 0 without a dialog when its bank cannot be loaded.
int ScoreboardShow(HINSTANCE instance, HWND parent, int mode);
