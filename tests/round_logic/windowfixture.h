// A plain top-level window as the round's main window, on the driven clock.
#pragma once

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/ui.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "shell/settings.h"
#include "tests/round_logic/latermodules.h"

namespace roundtest {

inline LRESULT CALLBACK PlainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Starts the driven clock and makes the round's main window of class cls with proc; the
// round then runs in round mode with sound off.
inline HWND OpenMainWindow(LPCWSTR cls, WNDPROC proc) {
  plat::testing::Begin();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClassW(&wc);
  g_hwndMain = CreateWindowExW(0, cls, u"Round", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  g_appMode = APPMODE_ROUND;
  g_modalAbort = 0;
  g_soundMuted = 1;
  latermodules::Clear();
  return g_hwndMain;
}

// Kills the round's timers, closes the window and empties the queue (other windows still
// get their paints: the task bar's, after the end screens hid the input-panel button).
inline void CloseMainWindow(HWND hwnd) {
  GameTimerKillAll();
  GameTimerKill(TIMER_POPUP);
  MessageLinesClear();
  DestroyWindow(hwnd);
  g_hwndMain = nullptr;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_PAINT) DispatchMessageW(&msg);  // a paint stays queued until painted
  }
}

// Writes a text value under the game's registry key.
inline void SetGameValue(LPCWSTR name, LPCWSTR text) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  DWORD n = 0;
  while (text[n]) ++n;
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), (n + 1) * 2);
  RegCloseKey(key);
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = OpenMainWindow(u"RoundTestMain", PlainWndProc);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override { CloseMainWindow(hwnd_); }
  HWND hwnd_ = nullptr;
};

}  // namespace roundtest
