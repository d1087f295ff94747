// The driven clock with other threads: a helper that joins it holds time while
// it works, so its slow reply is not taken for a time-out; the real clock for
// code that times itself.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/base.h"
#include "platform/base/clock.h"
#include "platform/testing.h"
#include "platform/ui.h"

namespace {

constexpr UINT kReply = WM_APP + 1;
constexpr UINT_PTR kTimeOut = 7;
bool g_reply = false;
bool g_timedOut = false;

LRESULT WaiterProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kReply) g_reply = true;
  if (msg == WM_TIMER && wp == kTimeOut) g_timedOut = true;
  return DefWindowProcW(h, msg, wp, lp);
}

class ClockThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WaiterProc;
    wc.lpszClassName = u"ClockWaiter";
    RegisterClassW(&wc);
  }
  void TearDown() override { UnregisterClassW(u"ClockWaiter", nullptr); }
};

TEST_F(ClockThreads, JoinedHelperRepliesBeforeTheTimeOut) {
  for (bool join : {true, false}) {
    SCOPED_TRACE(join);
    plat::testing::Begin();
    g_reply = g_timedOut = false;
    HWND w = CreateWindowExW(0, u"ClockWaiter", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    SetTimer(w, kTimeOut, 1000, nullptr);  // the program's own time-out on the driven clock
    HANDLE started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread helper([&] {
      if (join) plat::clock::AttachThread();
      SetEvent(started);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // slow work outside the platform
      PostMessageW(w, kReply, 0, 0);
      if (join) plat::clock::DetachThread();
    });
    ASSERT_EQ(WaitForSingleObject(started, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(plat::testing::RunUntil([] { return g_reply || g_timedOut; }, 5000));
    // Joined: the reply comes first, with hardly any driven time gone. Not
    // joined: the clock jumps to the time-out while the helper still works.
    EXPECT_EQ(g_reply, join);
    EXPECT_EQ(g_timedOut, !join);
    EXPECT_EQ(plat::testing::Now() < 1000, join);
    helper.join();
    plat::testing::RunUntil([] { return g_reply; }, 5000);
    DestroyWindow(w);
    CloseHandle(started);
  }
}

TEST_F(ClockThreads, RealClockRunsTakeRealTime) {
  plat::testing::BeginOnRealClock();
  EXPECT_FALSE(plat::clock::IsDriven());
  g_timedOut = false;
  HWND w = CreateWindowExW(0, u"ClockWaiter", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const DWORD t0 = GetTickCount();
  SetTimer(w, kTimeOut, 30, nullptr);
  EXPECT_TRUE(plat::testing::RunUntil([] { return g_timedOut; }, 10000));
  // A busy loop between two tick reads measures real time here.
  EXPECT_GE(GetTickCount() - t0, 30u);
  DestroyWindow(w);
  plat::testing::Begin();
  EXPECT_TRUE(plat::clock::IsDriven());
}

}  // namespace
