// Whole-hole tests on a main window of the round's own procedure: the course's name records,
// the game values, the window with the round's start-up, and the way back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "renderer/geompool.h"
#include "renderer/util.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "tests/round_logic/latermodules.h"
#include "tests/round_logic/windowfixture.h"
#include "tests/round_view/viewdata.h"
#include "tools/coursewriter/holewrite.h"

namespace roundtest {

inline std::string Str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A terminated UTF-16 record text.
inline packlib::Bytes U16Text(const std::u16string& s) {
  packlib::Bytes b;
  for (char16_t c : s) b.insert(b.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)});
  b.insert(b.end(), {0, 0});
  return b;
}

// The view tests' object bank and texture pack as the device root's game files; `put` writes
// one file (a device path under the root, its bytes).
template <class Put>
void PutViewGameFiles(Put put) {
  put("Darudir/odata.bno", Str(assetlib::WriteObjb(viewtest::ObjectBank(true))));
  put("Darudir/tex8s.pkb", Str(assetlib::WriteTexturePack(viewtest::CourseTextures(true))));
}

// `holes` copies of the view tests' hole; their pars (4 each) as a "PARS" record's bytes.
inline packlib::Bytes AddTestHoles(coursewriter::CourseWriter& course, int holes) {
  packlib::Bytes pars;
  for (int hole = 1; hole <= holes; ++hole) {
    course.AddHole(hole, viewtest::CourseHole());
    pars.insert(pars.end(), {4, 0, 0, 0});
  }
  return pars;
}

// The short and long names and the serial of the test course.
inline void AddCourseNames(coursewriter::CourseWriter& course) {
  course.AddRecord("SNAM", U16Text(u"test"));
  course.AddRecord("LNAM", U16Text(u"Test Course"));
  course.AddRecord("SERN", packlib::Bytes{1, 0, 0, 0});
}

// The values the play screen reads at its start.
inline void SetPlayValues() {
  SetGameValue(u"InstallDir", u"\\Darudir\\");
  SetGameValue(u"Screen", u"1");
}

// A visible 240x320 window of class name on proc, the driven clock begun, sound off and the
// round's start-up done; null on failure (the test has failed then).
inline HWND OpenGameWindow(LPCWSTR name, WNDPROC proc) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
  plat::testing::Begin();
  HWND hwnd = CreateWindowExW(0, name, u"Ulmex", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(hwnd, nullptr);
  if (!hwnd) return nullptr;
  ErrorHWND = hwnd;
  g_soundMuted = 1;
  latermodules::Clear();
  EXPECT_EQ(GameInit(hwnd), 1);
  return hwnd;
}

// Ends the round and releases what the play screen and the window made.
inline void CloseGameWindow(HWND hwnd) {
  GameEnd();
  ScreenDeleteFonts(&g_ScreenInfo);
  GameControlsDestroy();
  DestroyWindow(hwnd);
  g_hwndMain = nullptr;
  ErrorHWND = nullptr;
  ScoreCardClearPlayers();
  RoundStateInit(&g_Round);
}

}  // namespace roundtest
