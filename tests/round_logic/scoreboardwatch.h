// Round tests meet the real scoreboard between holes: a watch closes every scoreboard that
// opens (a tap on its close button, as a player would) and counts them by their buttons.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "library/bitmapmanager.h"
#include "platform/base.h"
#include "platform/testing.h"
#include "round/playscreen.h"
#include "shell/banks.h"
#include "shell/mainwnd.h"
#include "tools/gfxlib/bankwrite.h"
#include "tools/gfxlib/bmpwrite.h"

namespace roundtest {

class ScoreboardWatch {
 public:
  // With ownBank, a small bank 100 (one background) is written into the device root and
  // registered; without, the test provides it (the game's banks registered).
  explicit ScoreboardWatch(bool ownBank = true) : state_(std::make_shared<State>()) {
    if (!ownBank) return;
    gfxlib::Image image = gfxlib::MakeImage(8, 8, 8, 1);
    image.palette = {0x000000, 0x2E6B2E};
    gfxlib::BankImage entry;
    entry.id = 2000;
    entry.bmp = gfxlib::WriteBmp(image);
    const gfxlib::Bytes block = gfxlib::WriteBank({entry});
    std::system(("mkdir -p '" + plat::DeviceRoot() + "'").c_str());
    host_ = plat::DeviceRoot() + "/scoreboard-watch.bmc";
    std::ofstream(host_, std::ios::binary).write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    EXPECT_NE(BankRegister(u"\\scoreboard-watch.bmc", BMC_SCOREBOARD, BANKF_FILE | BANKF_ONDEMAND), nullptr);
  }
  ~ScoreboardWatch() {
    state_->stopped = true;
    if (!host_.empty()) {
      BankReleaseAll();
      std::remove(host_.c_str());
    }
  }
  ScoreboardWatch(const ScoreboardWatch&) = delete;
  ScoreboardWatch& operator=(const ScoreboardWatch&) = delete;

  // Looks for an open scoreboard every 20 ms of driven time from now on.
  void Start() { Arm(state_); }
  // Scoreboards seen between holes (close button 104, no 103) and from the menu (103).
  int BetweenHoles() const { return state_->betweenHoles; }
  int FromMenu() const { return state_->fromMenu; }

 private:
  struct State {
    int betweenHoles = 0;
    int fromMenu = 0;
    bool stopped = false;
    HWND last = nullptr;
  };
  static void Arm(std::shared_ptr<State> s) {
    plat::testing::After(20, [s] {
      if (s->stopped) return;
      HWND board = g_hwndScreen;
      if (board == nullptr) s->last = nullptr;
      if (g_appMode == APPMODE_MODAL && board != nullptr && IsWindow(board) && board != s->last) {
        HWND round = GetDlgItem(board, 104), menu = GetDlgItem(board, 103);
        if (round != nullptr || menu != nullptr) {
          s->last = board;
          ++(menu != nullptr ? s->fromMenu : s->betweenHoles);
          plat::testing::TapWindow(menu != nullptr ? menu : round);
        }
      }
      Arm(s);
    });
  }
  std::shared_ptr<State> state_;
  std::string host_;
};

}  // namespace roundtest
