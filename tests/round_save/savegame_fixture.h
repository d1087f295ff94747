// Saved-game tests on a main window of the round's procedure: an 18-hole test course with a
// logo, three computer players and the round started by the game command.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "renderer/geompool.h"
#include "round/gametimer.h"
#include "round/roundstate.h"
#include "round/viewutil.h"
#include "shell/gamecommand.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/gamewindow.h"
#include "tests/round_view/viewdata.h"

namespace savetest {

// While a test holds the round, its timer ticks are dropped and its own messages kept back
// until the hold ends: the round stands still and nothing it shows covers a dialog under test.
inline bool g_roundHeld = false;
inline std::vector<MSG> g_heldMessages;

inline void ReleaseRound(HWND hwnd) {
  g_roundHeld = false;
  for (const MSG& m : g_heldMessages) PostMessageW(hwnd, m.message, m.wParam, m.lParam);
  g_heldMessages.clear();
}

inline LRESULT CALLBACK GameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_roundHeld && message == WM_TIMER) return 0;
  if (g_roundHeld && message >= WM_USER && message < 0x8000) {
    g_heldMessages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    return 0;
  }
  if (MainWndProcRound(hwnd, message, wParam, lParam)) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

using roundtest::Str;

// Three computers on an 18-hole test course under the main window's round procedure.
class SaveGameTest : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    GeoSetSilent(1);
    Put("Darudir/odata.bno", Str(assetlib::WriteObjb(viewtest::ObjectBank(true))));
    Put("Darudir/tex8s.pkb", Str(assetlib::WriteTexturePack(viewtest::CourseTextures(true))));
    coursewriter::CourseWriter course;
    packlib::Bytes pars;
    for (int hole = 1; hole <= 18; ++hole) {
      course.AddHole(hole, viewtest::CourseHole());
      pars.insert(pars.end(), {4, 0, 0, 0});
    }
    course.AddRecord("PARS", pars);
    roundtest::AddCourseNames(course);
    course.AddRecord("LOGO", {1});
    course.AddRecord("LOGF", packlib::Bytes(logf_.begin(), logf_.end()));
    course.AddRecord("LOGM", packlib::Bytes(logm_.begin(), logm_.end()));
    Put("Darudir/test.crs", Str(course.bytes()));
    roundtest::SetPlayValues();
    hwnd_ = roundtest::OpenGameWindow(u"SaveTestGame", GameWndProc);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    roundtest::CloseGameWindow(hwnd_);
    GeoSetSilent(0);
    DeviceRoot::TearDown();
  }
  void Start() {
    const char16_t* names[] = {u"Cpu one fifteen", u"Cpu2", u"Cpu3"};
    ScoreCardClearPlayers();
    for (int i = 0; i < 3; ++i) {
      ScoreCardSetPlayer(i, names[i], PLAYER_COMPUTER, i);
      ScoreCardSetPlayerType(i, PLAYER_COMPUTER);
    }
    IntervalTimersInit(&g_IntervalTimers);
    WCHAR* path = new WCHAR[260];
    lstrcpynW(path, u"\\Darudir\\test.crs", 260);
    SetWindowLongPtrW(hwnd_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(path));
    PostMessageW(hwnd_, WM_GAME_COMMAND, GCMD_START_ROUND, 0);
  }
  static int Total(int player) {
    int sum = 0;
    for (int h = 0; h < 18; ++h) sum += g_scoreCard.players[player].strokes[h];
    return sum;
  }
  HWND hwnd_ = nullptr;
  // The course's small logo and mask.
  std::string logf_ = "\1\2\3", logm_ = "\4\5";
};

}  // namespace savetest
