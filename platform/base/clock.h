// The clock behind GetTickCount: real, or driven by tests.
//
// Driven mode rules:
//  - Time moves only through Advance (a test, or the UI's idle loop), a poll of
//    GetTickCount (+1 ms per call, so that busy-waits end) and timed waits.
//  - The counted threads are the main thread and the threads made by
//    CreateThread (once resumed). A counted thread is idle while it is blocked
//    in Sleep, WaitForSingleObject/WaitForMultipleObjects or
//    EnterCriticalSection.
//  - When every counted thread is idle, the clock jumps to the earliest
//    time-out among the pending waits; Sleep returns, a wait returns
//    WAIT_TIMEOUT. A wait with INFINITE never moves the clock.
//  - A signalled object ends a wait at once, on either clock.
//  - A counted thread blocked outside the platform (a socket, a pipe) counts as
//    running, so time does not jump meanwhile; other threads are not
//    counted unless they call AttachThread.
//  - The test harness's loop waits for its next timer or action the same way,
//    so a thread that joined holds the clock while it works and its reply is
//    not taken for a time-out. Socket waits (select) take real time on either
//    clock.
//  Now() reads the clock without the poll step.
#pragma once

#include "platform/base/types.h"

namespace plat::clock {
bool IsDriven();
void SetDriven(bool driven);  // starts the driven clock at 0 ms; timed waits in progress end
DWORD Now();                  // milliseconds, as GetTickCount, without the poll step
void Advance(DWORD ms);       // driven mode only; no effect on the real clock
// The calendar date that GetSystemTime/GetLocalTime report at driven time 0
// (default 2003-01-01 00:00:00); both report it plus the driven clock.
void SetDrivenDate(const SYSTEMTIME& st);
// Counts the calling thread (one not made by CreateThread, e.g. a std::thread of
// a platform service) from now on, so that time does not jump while it runs;
// DetachThread ends that before the thread ends.
void AttachThread();
void DetachThread();
}  // namespace plat::clock
