// A tutorial script on a device root of its own, played on a window that records what the
// script sends and posts to it, with the panel's text at that moment.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/playscreen.h"
#include "shell/tutorial.h"
#include "tests/common/device_root.h"

namespace tutorialtest {

constexpr UINT kTargetMessage = WM_APP + 7;

struct Received {
  WPARAM value;
  LPARAM argument;
  std::u16string panelText;  // the text control's at receipt
};

inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

inline std::u16string PanelText() {
  WCHAR text[kTutorialTextChars + 8] = {};
  if (g_tutorial.dialog) GetDlgItemTextW(g_tutorial.dialog, IDC_TUTORIAL_TEXT, text, kTutorialTextChars + 8);
  return text;
}
inline bool PanelNextEnabled() { return IsWindowEnabled(GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_NEXT)) != 0; }

inline LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTargetMessage) {
    Log().push_back({wParam, lParam, PanelText()});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Script lines given with "\n" ends, written with CR LF.
inline std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class TutorialScript : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    plat::testing::Begin();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = u"TutorialTarget";
    RegisterClassW(&wc);
    main_ = CreateWindowExW(0, u"TutorialTarget", u"Ulmex", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(main_, nullptr);
    g_hwndMain = main_;
    UtilSetDataDir(u"\\Darudir\\");
    Log().clear();
    g_tutorialMode = 1;
    TutorialSetTarget(&g_tutorial, main_, kTargetMessage);
  }
  void TearDown() override {
    if (g_tutorial.stream) TutorialClose(&g_tutorial);
    g_tutorialMode = 0;
    g_tutorialActive = 0;
    TxiFreeAll();
    DestroyWindow(main_);
    g_hwndMain = nullptr;
    plat::testing::RunUntilIdle();
    DeviceRoot::TearDown();
  }
  // Writes the script (CR LF unless raw) and opens it at step 1.
  int32_t Open(const std::string& script, bool raw = false) {
    Put("Darudir/tutor.txt", raw ? script : CrLf(script));
    return TutorialOpen(&g_tutorial, u"\\Darudir\\tutor.txt", 1);
  }
  // The values the target received since the last call.
  std::vector<WPARAM> Values() {
    std::vector<WPARAM> v;
    for (size_t i = seen_; i < Log().size(); ++i) v.push_back(Log()[i].value);
    seen_ = Log().size();
    return v;
  }
  static bool NextEnabled() { return PanelNextEnabled(); }
  static bool PanelVisible() { return IsWindowVisible(g_tutorial.dialog) != 0; }

  HWND main_ = nullptr;
  size_t seen_ = 0;
};

}  // namespace tutorialtest
