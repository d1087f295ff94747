// The swing control and gauge, and the status strip of the menu bar.
#pragma once

#include <cstdint>

#include "platform/ui.h"

void SwingControlOnTap(HWND hwnd);
void SwingControlOnClubChange();
void SwingControlClose();
void SwingControlCloseIdle();

extern HWND g_hwndStatusStrip;
void StatusStripNextMode();
