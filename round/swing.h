// The swing control and its gauge, as the round reaches it.
#pragma once

#include <cstdint>

#include "platform/ui.h"

void SwingControlClose();
void SwingControlCloseIdle();
// w1 = a x 0.2, w2 = b x 0.2 degrees.
void SwingSetZoneWidths(int32_t a, int32_t b);
void SwingControlPaint();
int32_t SwingControlGetState();
void SwingControlOnTap(HWND hwnd);
void SwingControlOnClubChange();
void SwingTutorialCommand(int32_t n);
