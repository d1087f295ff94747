/*
 * Checks threads, events, handles, critical sections and time conversion, much of it on a driven
 * clock that moves by calls rather than by real time. With that clock on, sleeps and timed waits
 * advance the time themselves, so tests can demand exact readings such as 340 instead of ranges.
 * Thread functions get a pointer to data on the test's stack, so a test has to wait for its
 * threads before it returns. Events carry the order between threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base.h"
#include "platform/base/clock.h"

namespace {

// The clock mode is shared by the whole process. TearDown runs even after a failed ASSERT, so the
// mode does not leak into later tests.
class DrivenClock : public ::testing::Test {
 protected:
  void SetUp() override { plat::clock::SetDriven(true); }
  void TearDown() override { plat::clock::SetDriven(false); }
};

TEST_F(DrivenClock, SleepAndAdvanceMoveTime) {
  EXPECT_EQ(plat::clock::Now(), 0u);
  Sleep(250);
  EXPECT_EQ(plat::clock::Now(), 250u);
  plat::clock::Advance(50);
  EXPECT_EQ(plat::clock::Now(), 300u);
  // A timed wait on an unsignalled event times out by its time-out.
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The wait spends its full time-out on the clock: 300 + 40 = 340. The zero time-out further down
  // only polls and leaves the time alone.
  EXPECT_EQ(WaitForSingleObject(ev, 40), WAIT_TIMEOUT);
  EXPECT_EQ(plat::clock::Now(), 340u);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  EXPECT_EQ(plat::clock::Now(), 340u);
  CloseHandle(ev);
}

TEST_F(DrivenClock, BusyPollEnds) {
  DWORD start = GetTickCount();
  int polls = 0;
  while (GetTickCount() - start < 100) ++polls;
  // Each GetTickCount moves the driven clock by 1, which is what lets a busy loop end. The read
  // for start and 100 reads in the loop make 101; the last of them sees a difference of 100 and is
  // not counted as a poll.
  EXPECT_EQ(polls, 99);
  EXPECT_EQ(plat::clock::Now(), 101u);
}

// Shared without a lock: the worker writes sawTime before it signals done, and the test reads it
// only after waiting on done.
struct Handoff {
  HANDLE go;
  HANDLE done;
  DWORD sawTime;
};

// The exit code tells the outcomes apart: 1 for a failed wait, 7 for a full run.
DWORD Worker(LPVOID p) {
  auto* h = static_cast<Handoff*>(p);
  // Waits for the main thread, sleeps on the driven clock, then answers.
  if (WaitForSingleObject(h->go, INFINITE) != WAIT_OBJECT_0) return 1;
  Sleep(500);
  // Has to come before SetEvent, which releases the thread that reads it.
  h->sawTime = plat::clock::Now();
  SetEvent(h->done);
  return 7;
}

TEST_F(DrivenClock, WaiterWokenByAnotherThread) {
  Handoff h{CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr), 0};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, Worker, &h, 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  SetEvent(h.go);
  // The worker's Sleep passes while this thread waits; the event wakes us, not the time-out.
  EXPECT_EQ(WaitForSingleObject(h.done, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(h.sawTime, 500u);
  // The thread must have ended before its exit code is read, as a running one reports
  // STILL_ACTIVE, and before h leaves the stack.
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 7u);
  // Shows that the 10000 time-out was not spent on the way.
  EXPECT_LT(plat::clock::Now(), 10000u);
  for (HANDLE x : {t, h.go, h.done}) EXPECT_TRUE(CloseHandle(x));
}

// The duration is read when the thread runs, so the pointed-to value has to live until then.
DWORD Sleeper(LPVOID p) {
  Sleep(*static_cast<DWORD*>(p));
  return 0;
}

TEST_F(DrivenClock, WaitForMultipleAndSuspendedThread) {
  DWORD a = 300, b = 100;
  HANDLE ta = CreateThread(nullptr, 0, Sleeper, &a, 0, nullptr);
  HANDLE tb = CreateThread(nullptr, 0, Sleeper, &b, CREATE_SUSPENDED, nullptr);
  HANDLE both[2] = {ta, tb};
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(tb, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // tb does not run yet: the first to end is ta, at 300.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::Now(), 300u);
  // Returns the suspend count from before the call, 1 for a thread created suspended.
  EXPECT_EQ(ResumeThread(tb), 1u);
  // ta has ended and stays signalled, so only tb is awaited. Its 100 start at 300, which gives
  // 400.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::Now(), 400u);
  CloseHandle(ta);
  CloseHandle(tb);
}

TEST_F(DrivenClock, AttachedThreadHoldsTimeWhileItRuns) {
  for (bool attach : {true, false}) {
    SCOPED_TRACE(attach);
    plat::clock::SetDriven(true);
    HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread t([&] {
      // Attaches before signalling ready. The other way round, the main thread could begin its
      // timed wait while this thread did not yet hold the time.
      if (attach) plat::clock::AttachThread();
      SetEvent(ready);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // busy outside the platform
      SetEvent(done);
      if (attach) plat::clock::DetachThread();
    });
    ASSERT_EQ(WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);
    // Attached: the time-out cannot pass while the thread runs. Not attached: it passes at once.
    EXPECT_EQ(WaitForSingleObject(done, 1000), attach ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    EXPECT_EQ(plat::clock::Now(), attach ? 0u : 1000u);
    // In the round without attachment the wait gives up while the thread is still busy, so it must
    // be joined before the handle it will signal is closed.
    t.join();
    CloseHandle(ready);
    CloseHandle(done);
  }
}

TEST(Events, ResetModesAndNames) {
  HANDLE autoEv = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  // An auto-reset event lets one wait through and clears itself, so the same wait fails right
  // after. The manual one below passes both.
  EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_TIMEOUT);
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, u"Ox.Test.Event");
  EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  // A second handle to the same named event, looked up without regard to case.
  HANDLE again = CreateEventW(nullptr, FALSE, FALSE, u"ox.test.EVENT");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"OX.TEST.EVENT");
  ASSERT_NE(opened, nullptr);
  // Resetting through one handle and waiting through another shows that both refer to the same
  // event.
  ResetEvent(again);
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
  SetEvent(opened);
  HANDLE two[2] = {autoEv, manual};
  // autoEv was used up above, so the signalled one is manual, at index 1.
  EXPECT_EQ(WaitForMultipleObjects(2, two, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, two, TRUE, 0), WAIT_TIMEOUT);
  for (HANDLE h : {autoEv, manual, again, opened}) EXPECT_TRUE(CloseHandle(h));
  // The name goes away with the last open handle.
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Ox.Test.Event"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Handles, BadHandlesAreErrors) {
  HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_TRUE(CloseHandle(ev));
  // A closed handle, null, the invalid value and a made-up number must all be refused alike.
  for (HANDLE h : {ev, (HANDLE) nullptr, INVALID_HANDLE_VALUE, (HANDLE)(uintptr_t)0x12345}) {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(h));
    EXPECT_EQ(ResumeThread(h), DWORD(-1));
  }
  EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// cs guards plain; atomic is changed only by interlocked calls.
struct Counter {
  CRITICAL_SECTION cs;
  int plain = 0;
  LONG atomic = 0;
};

// The section is entered twice, so it must be left twice before another thread can get in.
DWORD Bump(LPVOID p) {
  auto* c = static_cast<Counter*>(p);
  for (int i = 0; i < 3000; ++i) {
    EnterCriticalSection(&c->cs);
    EnterCriticalSection(&c->cs);  // recursive
    ++c->plain;
    LeaveCriticalSection(&c->cs);
    LeaveCriticalSection(&c->cs);
    InterlockedIncrement(&c->atomic);
  }
  return 0;
}

TEST(Threads, CriticalSectionAndLastErrorPerThread) {
  Counter c;
  InitializeCriticalSection(&c.cs);
  HANDLE t[4];
  for (auto& h : t) h = CreateThread(nullptr, 0, Bump, &c, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(4, t, TRUE, INFINITE), WAIT_OBJECT_0);
  // 4 threads * 3000 rounds. Reading without the lock is fine here because the threads have ended.
  EXPECT_EQ(c.plain, 12000);
  EXPECT_EQ(c.atomic, 12000);
  for (auto h : t) CloseHandle(h);
  DeleteCriticalSection(&c.cs);

  SetLastError(1234);
  HANDLE other = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    SetLastError(99);
    return GetLastError();
  }, nullptr, 0, nullptr);
  WaitForSingleObject(other, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(other, &code);
  EXPECT_EQ(code, 99u);
  // The other thread's 99 must not show here, nor may the successful waits in between have changed
  // the value.
  EXPECT_EQ(GetLastError(), 1234u);
  CloseHandle(other);
}

TEST(Time, FileTimeRoundTrip) {
  // The third field, the weekday, is wrong on purpose: it is ignored on the way in and computed on
  // the way back.
  SYSTEMTIME st{2003, 2, 0, 28, 23, 59, 58, 999};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, 2003);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 28);
  EXPECT_EQ(back.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(back.wMilliseconds, 999);
  // 2003 is not a leap year, so 29 February is refused.
  SYSTEMTIME bad{2003, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
  plat::clock::SetDriven(true);
  // 61 seconds from a start on the full hour read as minute 1, second 1.
  Sleep(61000);
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_EQ(now.wYear, 2003);
  EXPECT_EQ(now.wMinute, 1);
  EXPECT_EQ(now.wSecond, 1);
  plat::clock::SetDriven(false);
}

}  // namespace
