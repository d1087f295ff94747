// The in-game menu bar, as the round reaches it.
#pragma once

#include "platform/ui.h"

// The turn banner of the menu bar; NULL clears the per-player shot types.
void TurnBegin(LPCWSTR name);
// -1 reuses the last n.
void MenuBarShowSwingButton(int n);
void MenuCheckItem(int command, int on);
