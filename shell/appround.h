// The end of a game and of a round, as the round and the dispatcher reach them.
#pragma once

#include "platform/ui.h"

// Destroys the play controls, shows the congratulations when a window is given, records the
// round and releases the banks; the caller then quits.
void AppFinishGame(HWND hwnd);
// The same without releasing the banks.
void AppEndRound(HWND hwnd);
