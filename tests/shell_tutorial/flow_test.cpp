// The delivered tutorial played whole on the installed game: from the title's Tutorial
// button through every step of "tutor.txt" on the default course, with the player's taps on
// the driven clock, to Quit and the title again.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "library/bitmapbutton.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/roundstate.h"
#include "round/shot.h"
#include "round/swing.h"
#include "shell/menubar.h"
#include "shell/tutorial.h"
#include "tests/round_swing/tapper.h"
#include "tests/shell_screens/screens_fixture.h"
#include "tests/shell_tutorial/script_fixture.h"

namespace {

class TutorialFlow : public ScreensTest {
 protected:
  void TearDown() override {
    hand_.Stop();
    if (g_tutorial.stream) TutorialClose(&g_tutorial);
    g_tutorialMode = 0;
    g_tutorialActive = 0;
    ScreensTest::TearDown();
  }
  static std::u16string Text() { return tutorialtest::PanelText(); }
  static bool NextEnabled() { return tutorialtest::PanelNextEnabled(); }
  static bool MayAct() {
    return g_appMode == APPMODE_ROUND && (g_Round.flags & RF_MAY_ACT) && (g_Round.flags & RF_LOCAL_TURN) &&
           !g_flightRunning;
  }
  static int GaugeState() { return SwingGaugeState(nullptr, nullptr); }
  // Presses Next and waits for the step to show.
  void Next(int step) {
    ASSERT_NE(g_tutorial.dialog, nullptr);
    ASSERT_TRUE(NextEnabled()) << "step " << g_tutorial.step;
    plat::testing::TapWindow(GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_NEXT));
    ASSERT_TRUE(plat::testing::RunUntil([step] { return g_tutorial.step == step; }, 5000)) << "step " << step;
    plat::testing::RunFor(100);
  }
  static bool Contains(const std::u16string& text, const std::u16string& part) {
    return text.find(part) != std::u16string::npos;
  }
  // A point of the main window's client area on the screen.
  static POINT OnScreen(int x, int y) {
    POINT p = {x, y};
    ClientToScreen(g_hwndMain, &p);
    return p;
  }
  // The tutorial's mark: the screen pixels inside its rectangle, and its centre's colour.
  static std::vector<COLORREF> MarkPixels() {
    const int32_t* r = g_tutorial.textureRect;
    const POINT a = OnScreen(r[0] + 8, r[1] + 8), b = OnScreen(r[0] + r[2] - 8, r[1] + r[3] - 8);
    return plat::testing::Pixels(RECT{a.x, a.y, b.x, b.y});
  }
  static COLORREF MarkCentre() {
    const POINT c = OnScreen(g_tutorial.textureRect[0] + g_tutorial.textureRect[2] / 2,
                             g_tutorial.textureRect[1] + g_tutorial.textureRect[3] / 2);
    return plat::testing::Pixel(c.x, c.y);
  }
  swingtest::Tapper hand_;
};

TEST_F(TutorialFlow, TheWholeScriptFromTheTitleAndBack) {
  Start();
  ASSERT_NE(g_hwndScreen, nullptr);
  // Players left on the card by an earlier round do not join the tutorial's.
  ScoreCardSetPlayer(1, u"Cpu", PLAYER_COMPUTER, 1);
  ScoreCardSetPlayerType(1, PLAYER_COMPUTER);
  TapAt(ClientCentre(GCMD_TUTORIAL).x, ClientCentre(GCMD_TUTORIAL).y);
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_tutorial.dialog != nullptr; }, 2000));
  EXPECT_EQ(g_hwndScreen, nullptr);  // the title is gone
  EXPECT_EQ(g_tutorialActive, 3u);
  EXPECT_EQ(g_tutorial.step, 1);
  EXPECT_TRUE(Contains(Text(), u"Welcome to Ulmex golf!"));
  Next(2);
  EXPECT_EQ(g_appMode, APPMODE_SCREENS);  // no round before step 3

  // Step 3 starts the round on the default course with the player "Test".
  Next(3);
  ASSERT_TRUE(plat::testing::RunUntil(MayAct, 60000));
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(0)), u"Test");
  EXPECT_EQ(ScoreCardPlayerName(1), nullptr);
  EXPECT_EQ(RoundCountPlayers(), 1);
  EXPECT_EQ(g_tutorialMode, 2);
  const Vec3 tee = g_Ball.position;

  // Step 4: the mark blinks over the swing button; only a tap there goes on.
  Next(4);
  EXPECT_FALSE(NextEnabled());
  std::set<std::vector<COLORREF>> looks;
  for (int i = 0; i < 6; ++i) {
    plat::testing::RunFor(260);
    looks.insert(MarkPixels());
  }
  EXPECT_GE(looks.size(), 2u);  // shown and restored in turn
  // The mark's red centre on the screen.
  ASSERT_TRUE(plat::testing::RunUntil(
      [] {
        const COLORREF c = MarkCentre();
        return GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90;
      },
      2000));
  Shot("tutorial_step4.png");
  const Vec3 aim = g_CourseView.aimPoint;
  const POINT view = OnScreen(120, 200);
  plat::testing::Tap(view.x, view.y);  // the play view: swallowed, no aiming
  plat::testing::RunFor(100);
  EXPECT_EQ(g_tutorial.step, 4);
  EXPECT_EQ(g_CourseView.aimPoint.x, aim.x);
  EXPECT_EQ(g_CourseView.aimPoint.z, aim.z);
  HWND swing = MenuBarButton(IDC_SWING_OPEN);
  ASSERT_NE(swing, nullptr);
  plat::testing::TapWindow(swing);
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_tutorial.step == 5; }, 2000));

  // Step 5: the gauge opens and a whole swing is shown; 6 and 7 show its two halves.
  ASSERT_TRUE(plat::testing::RunUntil([] { return GaugeState() == 5; }, 20000));
  EXPECT_EQ(SwingControlGetState(), 1);
  Next(6);
  EXPECT_EQ(GaugeState(), 5);
  Next(7);
  EXPECT_EQ(GaugeState(), 5);

  // Step 8: the lesson, played by the player's three taps until it passes. The lesson runs
  // its own loop, so the hand is ready before Next; a lesson that never passes is stopped.
  const POINT tap = OnScreen(150, 220);
  hand_.Start({[](int s, float, float) { return g_tutorial.step == 8 && SwingControlGetState() != 0 && s == 0; },
               swingtest::PowerAt(240.0f), [](int s, float a, float z) { return s == 4 && a < z + 0.5f; }},
              tap.x, tap.y);
  plat::testing::After(60000, [] {
    g_swingLessonQuit = 1;
    PostMessageW(g_hwndMain, WM_NULL, 0, 0);
  });
  Next(8);
  ASSERT_TRUE(plat::testing::RunUntil([] { return Contains(Text(), u"Perfect!") || Contains(Text(), u"Good!"); },
                                      1000))
      << std::string(Text().begin(), Text().end());
  EXPECT_EQ(hand_.done(), 3u);
  Shot("tutorial_lesson.png");
  plat::testing::RunFor(500);

  // Steps 9 and 10: the swing button's power hold and the gauge put away.
  Next(9);
  EXPECT_EQ(SwingControlGetState(), 2);
  Next(10);
  EXPECT_EQ(SwingControlGetState(), 0);

  // Step 11: a full drive while the panel hides; the shot's end runs step 12.
  Next(11);
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_tutorial.step == 12; }, 120000));
  EXPECT_TRUE(IsWindowVisible(g_tutorial.dialog));
  EXPECT_GT(std::hypot(g_Ball.position.x - tee.x, g_Ball.position.z - tee.z), 100.0f);
  EXPECT_EQ(g_scoreCard.players[0].strokes[0], 0);  // no turn followed

  // Step 13 puts the ball 7 yards short of the cup; 14 putts softly and the end runs 15.
  Next(13);
  EXPECT_NEAR(std::hypot(g_Ball.position.x - g_Ball.cupPoint.x, g_Ball.position.z - g_Ball.cupPoint.z), 7.0f, 0.5f);
  EXPECT_TRUE(g_Round.flags & RF_LOCAL_TURN);
  EXPECT_EQ(InfoGetClub(nullptr), CLUB_PUTTER);
  const Vec3 putt = g_Ball.position;
  Next(14);
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_tutorial.step == 15; }, 120000));
  EXPECT_NE(g_Ball.position.z, putt.z);
  EXPECT_TRUE(g_Ball.lie == LIE_IN_CUP ||
              std::hypot(g_Ball.position.x - g_Ball.cupPoint.x, g_Ball.position.z - g_Ball.cupPoint.z) < 7.0f)
      << "the putt rolled towards the cup";
  EXPECT_TRUE(g_tutorial.over);
  EXPECT_FALSE(NextEnabled());
  Shot("tutorial_end.png");

  // Quit: the round ends and the title opens again; nothing was recorded.
  plat::testing::TapWindow(GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_QUIT));
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_hwndScreen != nullptr; }, 10000));
  EXPECT_EQ(g_appMode, APPMODE_SCREENS);
  EXPECT_EQ(g_tutorialMode, 0);
  EXPECT_EQ(g_tutorialActive, 0u);
  EXPECT_EQ(g_tutorial.dialog, nullptr);
  EXPECT_FALSE(Exists("Darudir/golfscore.sco"));
  EXPECT_FALSE(Exists("Darudir/oxdefault.sco"));
  EXPECT_FALSE(HasValue(u"UDST"));
  for (const auto& box : plat::testing::MessageBoxes()) ADD_FAILURE() << std::string(box.text.begin(), box.text.end());
}

// Quitting before the round starts goes straight back to the title.
TEST_F(TutorialFlow, QuitBeforeTheRoundReturnsToTheTitle) {
  Start();
  TapAt(ClientCentre(GCMD_TUTORIAL).x, ClientCentre(GCMD_TUTORIAL).y);
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_tutorial.dialog != nullptr; }, 2000));
  Next(2);
  plat::testing::TapWindow(GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_QUIT));
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_hwndScreen != nullptr; }, 5000));
  EXPECT_EQ(g_appMode, APPMODE_SCREENS);
  EXPECT_EQ(g_tutorialActive, 0u);
  EXPECT_EQ(latermodules::Count("CongratulationsShow"), 0);
}

}  // namespace
