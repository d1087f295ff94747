// A round started by the start command on a course made by the writers: the play screen set
// up for real (display mode, frame buffer, course view, drawing), computers playing the hole
// through the round's events, paints and timers, up to the end of the game.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/shot.h"
#include "round/gametimer.h"
#include "shell/gamecommand.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "shell/settings.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/screenmode.h"
#include "round/viewutil.h"
#include "shell/infopanel.h"
#include "tests/round_logic/gamewindow.h"
#include "tests/round_logic/latermodules.h"
#include "tests/round_logic/scoreboardwatch.h"
#include "tests/round_logic/windowfixture.h"
#include "tests/common/device_root.h"
#include "tests/round_view/viewdata.h"

namespace {

// The main window's own round procedure; what it leaves goes to the default procedure.
LRESULT CALLBACK GameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (MainWndProcRound(hwnd, message, wParam, lParam)) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

using roundtest::Str;

class FullRoundTest : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    GeoSetSilent(1);
    Put("Darudir/odata.bno", Str(assetlib::WriteObjb(viewtest::ObjectBank(true))));
    Put("Darudir/tex8s.pkb", Str(assetlib::WriteTexturePack(viewtest::CourseTextures(true))));
    coursewriter::CourseWriter course;
    packlib::Bytes pars;
    for (int hole = 1; hole <= holes_; ++hole) {
      course.AddHole(hole, viewtest::CourseHole());
      pars.insert(pars.end(), {4, 0, 0, 0});
    }
    if (holes_ == 0) {
      // One hole whose chunk ends half way.
      coursewriter::Bytes chunk = coursewriter::WriteHoleChunk(viewtest::CourseHole());
      chunk.resize(chunk.size() / 2);
      course.AddRecord("HL01", chunk);
      pars = {4, 0, 0, 0};
    }
    course.AddRecord("PARS", pars);
    assetlib::PackedTextureImage extra;
    extra.palette = viewtest::CubePalette();
    extra.textures = {assetlib::SolidTexture("extra_tree", 8, 5)};
    course.AddRecord("EXTX", assetlib::WritePackedTextures(extra));
    roundtest::AddCourseNames(course);
    for (const char* id : {"LOGO", "LOGF", "LOGM"}) course.AddRecord(*reinterpret_cast<const char(*)[5]>(id), {1});
    Put("Darudir/test.crs", Str(course.bytes()));
    roundtest::SetPlayValues();
    hwnd_ = roundtest::OpenGameWindow(u"RoundTestGame", GameWndProc);
    ASSERT_NE(hwnd_, nullptr);
    boards_ = std::make_unique<roundtest::ScoreboardWatch>();
    boards_->Start();
  }
  void TearDown() override {
    roundtest::CloseGameWindow(hwnd_);
    boards_.reset();
    GeoSetSilent(0);
    DeviceRoot::TearDown();
  }
  void Start(int computers) {
    latermodules::WatchEndScreens();
    const char16_t* names[] = {u"Cpu1", u"Cpu2", u"Cpu3", u"Cpu4"};
    ScoreCardClearPlayers();
    for (int i = 0; i < computers; ++i) {
      ScoreCardSetPlayer(i, names[i], PLAYER_COMPUTER, i);
      ScoreCardSetPlayerType(i, PLAYER_COMPUTER);
    }
    WCHAR* path = new WCHAR[260];
    lstrcpynW(path, u"\\Darudir\\test.crs", 260);
    SetWindowLongPtrW(hwnd_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(path));
    PostMessageW(hwnd_, WM_GAME_COMMAND, GCMD_START_ROUND, 0);
  }
  // Runs the round to the program's end; the strokes of the score card, player by player.
  std::vector<int> Play(int computers) {
    IntervalTimersInit(&g_IntervalTimers);
    Start(computers);
    plat::testing::RunUntil([] { return plat::testing::QuitSeen(); }, 4 * 60 * 60 * 1000);
    std::vector<int> strokes;
    for (int i = 0; i < computers; ++i)
      for (int h = 0; h < holes_; ++h) strokes.push_back(g_scoreCard.players[i].strokes[h]);
    return strokes;
  }
  HWND hwnd_ = nullptr;
  int holes_ = 1;
  std::unique_ptr<roundtest::ScoreboardWatch> boards_;
};

class MalformedHoleTest : public FullRoundTest {
 protected:
  void SetUp() override {
    holes_ = 0;
    FullRoundTest::SetUp();
  }
};

TEST_F(MalformedHoleTest, AHoleThatDoesNotLoadEndsTheStart) {
  plat::testing::AnswerMessageBoxes({IDIGNORE});  // even without Abort the round goes no further
  Start(1);
  ASSERT_TRUE(plat::testing::RunUntil([] { return plat::testing::QuitSeen(); }, 60000));
  bool shown = false;
  for (const auto& box : plat::testing::MessageBoxes()) shown |= box.text == u"Can't Load Hole [1]";
  EXPECT_TRUE(shown);
  EXPECT_EQ(g_CourseView.holeModel, nullptr);
  EXPECT_EQ(g_CourseView.active, 0);
  WCHAR title[32] = {};
  GetWindowTextW(hwnd_, title, 32);
  EXPECT_EQ(std::u16string(title), u"Ulmex");  // no turn began
  EXPECT_EQ(g_flightRunning, 0);
}

class EighteenHoleTest : public FullRoundTest {
 protected:
  void SetUp() override {
    holes_ = 18;
    FullRoundTest::SetUp();
  }
};

TEST_F(EighteenHoleTest, FourComputersHoleOutOnEveryHoleTheSameWayEachRun) {
  const std::vector<int> first = Play(4);
  ASSERT_TRUE(plat::testing::QuitSeen());
  EXPECT_EQ(g_Round.holesToPlay, 18);
  ASSERT_EQ(first.size(), 72u);
  for (size_t k = 0; k < first.size(); ++k) {
    EXPECT_GE(first[k], 1) << "player " << k / 18 << " hole " << k % 18 + 1;
    EXPECT_LE(first[k], 15) << "player " << k / 18 << " hole " << k % 18 + 1;
  }
  EXPECT_EQ(boards_->BetweenHoles(), 18);
  EXPECT_EQ(latermodules::Count("CongratulationsShow"), 1);  // the end of the game with its window
  const DWORD took = plat::testing::Now();
  TearDown();
  SetUp();
  EXPECT_EQ(Play(4), first);
  EXPECT_EQ(plat::testing::Now(), took);
}

TEST_F(FullRoundTest, ComputersPlayTheRoundToItsEnd) {
  Start(2);
  bool shot = false, banner = false, result = false;
  std::u16string bannerTitle;
  // The turn banner, and later a shot's result, as the popup shows them (looked at from the
  // popup's own loop, which runs the scripted actions).
  std::function<void()> look = [&] {
    if (g_popupOpen && !banner) {
      banner = true;
      plat::testing::SavePng(plat::testing::TempDir() + "/round_banner.png");
      MessageLinesAdd(u"Cpu2", u"nice shot1");
      MessageLinesAdd(nullptr, u"Wind is rising2");
      plat::testing::After(1500, [] { plat::testing::SavePng(plat::testing::TempDir() + "/round_lines.png"); });
    } else if (g_popupOpen && shot && !result) {
      result = true;
      plat::testing::SavePng(plat::testing::TempDir() + "/round_result.png");
    }
    if (!result) plat::testing::After(100, look);
  };
  plat::testing::After(100, look);
  ASSERT_TRUE(plat::testing::RunUntil(
      [&] {
        if (!shot && g_flightRunning && g_Ball.apexStage >= 3) {
          shot = true;
          WCHAR title[64] = {};
          GetWindowTextW(g_hwndMain, title, 64);
          bannerTitle = title;
          plat::testing::SavePng(plat::testing::TempDir() + "/round_flight.png");
        }
        return plat::testing::QuitSeen();
      },
      20 * 60 * 1000));
  EXPECT_TRUE(shot);
  EXPECT_TRUE(banner);
  EXPECT_TRUE(result);
  EXPECT_EQ(MessageLinesInUse(), 0);  // the lines expired during the round
  EXPECT_FALSE(GameTimerIsSet(TIMER_MESSAGE_LINES));
  EXPECT_EQ(g_Round.holesToPlay, 1);
  EXPECT_EQ(g_infoNumbers.par, 4);  // the panel shows the hole's par
  EXPECT_GE(TxiFindTextureByName("extra_tree"), 0);  // the course's own textures were added
  EXPECT_EQ(g_infoNumbers.hole, 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(g_Players[i].flags & PF_HOLED_OUT) << i;
    EXPECT_GE(g_scoreCard.players[i].strokes[0], 2) << i;
    EXPECT_LE(g_scoreCard.players[i].strokes[0], 12) << i;
  }
  EXPECT_EQ(bannerTitle.rfind(u"Ulmex-", 0), 0u);  // the turn titles the window
  EXPECT_NE(bannerTitle.find(u" Turn"), std::u16string::npos);
  WCHAR title[64] = {};
  GetWindowTextW(g_hwndMain, title, 64);
  EXPECT_EQ(std::u16string(title), u"Test Course");  // then the scoreboard after the hole
  EXPECT_EQ(latermodules::Count("CongratulationsShow"), 1);  // the end of the game with its window
}

}  // namespace
