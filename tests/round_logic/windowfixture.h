// A plain top-level window as the round's main window, on the driven clock.
#pragma once

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/ui.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "tests/round_logic/latermodules.h"

namespace roundtest {

inline LRESULT CALLBACK PlainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::Begin();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainWndProc;
    wc.lpszClassName = u"RoundTestMain";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, u"RoundTestMain", u"Round", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(hwnd_, nullptr);
    g_hwndMain = hwnd_;
    g_appMode = APPMODE_ROUND;
    g_modalAbort = 0;
    g_soundMuted = 1;
    latermodules::Clear();
  }
  void TearDown() override {
    GameTimerKillAll();
    GameTimerKill(TIMER_POPUP);
    MessageLinesClear();
    DestroyWindow(hwnd_);
    g_hwndMain = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND hwnd_ = nullptr;
};

}  // namespace roundtest
