// The clock behind GetTickCount: real, or driven by tests.
// In driven mode time moves only when the program waits (Sleep, an idle
// message loop, a wait on an event) or when a test moves it; each poll of
// GetTickCount moves it by a small step so that busy-waits end.
#pragma once

#include "platform/base/types.h"

namespace plat::clock {
bool IsDriven();
void SetDriven(bool driven);  // starts the driven clock at 0 ms
DWORD Now();                  // milliseconds, as GetTickCount
void Advance(DWORD ms);       // driven mode only; no effect on the real clock
}  // namespace plat::clock
