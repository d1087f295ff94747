// A main window and message pumps for the dialog and control tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/ui.h"

namespace controls_test {

// WM_COMMAND notifications a dialog saw: (id, code) pairs.
struct Seen {
  std::vector<std::pair<int, int>> commands;
  int Count(int id, int code) const {
    int n = 0;
    for (auto& c : commands) n += c.first == id && c.second == code;
    return n;
  }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Dispatches what is queued, giving it to the dialog first as a program's loop does.
  void Pump(HWND dlg);
  // A modeless dialog over the main window from a template; its procedure
  // records WM_COMMAND notifications into seen_.
  HWND Open(const plat::ui::DialogTemplateBuilder& t);
  // The control's rectangle in its dialog's client coordinates.
  static RECT RectInParent(HWND ctl);

  HWND main_ = nullptr;
  Seen seen_;
};

INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace controls_test
