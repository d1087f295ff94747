// A whole hole played by a human through the main window: aim with the keys, club changes,
// the swing-mode button of the menu bar, the gauge's taps on the driven clock, putts and the
// hole out; screenshots of the gauge upright and Wide and of the open menu.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "library/bitmapmanager.h"
#include "platform/testing.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/shot.h"
#include "round/statusstrip.h"
#include "round/swing.h"
#include "round/viewutil.h"
#include "shell/banks.h"
#include "shell/gamecommand.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/menubar.h"
#include "shell/scorecard.h"
#include "shell/settings.h"
#include "renderer/util.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/gamewindow.h"
#include "tests/round_logic/latermodules.h"
#include "tests/round_logic/scoreboardwatch.h"
#include "tests/round_logic/windowfixture.h"
#include "tests/round_swing/tapper.h"
#include "tests/round_view/viewdata.h"
#include "tools/coursewriter/holewrite.h"

namespace {

using roundtest::Str;

// Reads a file of the host machine in binary mode, so no line ends are altered. A file that can't
// be opened yields an empty string, which is why the caller asserts on the control bank.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}


// The game's round procedure, with the in-round input first, as the main window routes it.
LRESULT CALLBACK GameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Input that is consumed here never reaches the round procedure. Outside a round, or during a
  // remote player's turn, this step is skipped and the message goes straight on.
  if (g_appMode == APPMODE_ROUND && !(g_Round.flags & RF_REMOTE_TURN) &&
      MainWndOnRoundInput(hwnd, message, wParam, lParam))
    return 0;
  if (MainWndProcRound(hwnd, message, wParam, lParam)) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// One tapper shared by the tests, created on first use. It outlives each fixture, so TearDown has
// to stop it.
swingtest::Tapper& Hand() {
  static swingtest::Tapper hand;
  return hand;
}

// Sets up one human on a one-hole course with the real control banks. The bank files are put in
// place before they are registered, and registration needs the window to exist.
class HumanHole : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    GeoSetSilent(1);
    Put("Darudir/odata.bno", Str(assetlib::WriteObjb(viewtest::ObjectBank(true))));
    Put("Darudir/tex8s.pkb", Str(assetlib::WriteTexturePack(viewtest::CourseTextures(true))));
    const std::string bank = ReadHost(std::string(OX_GAMEDATA_DIR) + "/control.bmc");
    ASSERT_FALSE(bank.empty());
    Put("Darudir/control.bmc", bank);
    Put("Darudir/chat.bmc", ReadHost(std::string(OX_GAMEDATA_DIR) + "/chat.bmc"));
    Put("Darudir/scoreboard.bmc", ReadHost(std::string(OX_GAMEDATA_DIR) + "/scoreboard.bmc"));
    coursewriter::CourseWriter course;
    course.AddHole(1, viewtest::CourseHole());
    course.AddRecord("PARS", {4, 0, 0, 0});
    roundtest::AddCourseNames(course);
    // The loop variable is a plain pointer; the cast gives back the array type of four letters
    // plus terminator.
    for (const char* id : {"LOGO", "LOGF", "LOGM"}) course.AddRecord(*reinterpret_cast<const char(*)[5]>(id), {1});
    Put("Darudir/test.crs", Str(course.bytes()));
    roundtest::SetPlayValues();
    // Has to be stored before SwingCalibrateSpeed runs below, which then takes 3 as its factor.
    roundtest::SetGameValue(u"Speed", u"3");
    hwnd_ = roundtest::OpenGameWindow(u"SwingTestGame", GameWndProc);
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_EQ(AppRegisterBitmapBanks(hwnd_, nullptr), 1);
    latermodules::WatchEndScreens();
    SwingCalibrateSpeed();
    ASSERT_EQ(g_swingSpeedFactor, 3u);  // the preset speed, no measuring
  }
  // The tapper stops and the swing control closes while the window still exists; the banks are
  // released only after the window that used them is gone.
  void TearDown() override {
    Hand().Stop();
    SwingControlCloseIdle();
    roundtest::CloseGameWindow(hwnd_);
    BankReleaseAll();
    GeoSetSilent(0);
    DeviceRoot::TearDown();
  }
  // Hands the course path over in the window's user data and doesn't free it here. The start
  // command is only posted, so nothing begins until the caller pumps messages, as RunUntil does.
  void Start() {
    ScoreCardClearPlayers();
    ScoreCardSetPlayer(0, u"Ann", 0, 0);
    ScoreCardSetPlayerType(0, 0);
    WCHAR* path = new WCHAR[260];
    lstrcpynW(path, u"\\Darudir\\test.crs", 260);
    SetWindowLongPtrW(hwnd_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(path));
    IntervalTimersInit(&g_IntervalTimers);
    PostMessageW(hwnd_, WM_GAME_COMMAND, GCMD_START_ROUND, 0);
  }
  // True when the local player may play and nothing is under way. An open gauge makes it false, so
  // it can't be used to wait for anything during a swing.
  static bool MayAct() {
    return (g_Round.flags & RF_MAY_ACT) && (g_Round.flags & RF_LOCAL_TURN) && !g_flightRunning &&
           !(g_Round.flags & RF_SWING_GAUGE);
  }
  // Opens the gauge with the bar's swing-mode button (and holds the power with the next).
  void OpenGauge(bool hold) {
    HWND open = MenuBarButton(IDC_SWING_OPEN);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(IsWindowVisible(open));
    plat::testing::TapWindow(open);
    plat::testing::RunUntil([] { return SwingControlGetState() == 1; }, 2000);
    // A failed assertion in this helper leaves only the helper, not the calling test, though the
    // test is still marked as failed.
    ASSERT_EQ(SwingControlGetState(), 1);
    if (!hold) return;
    HWND held = MenuBarButton(IDC_SWING_HOLD);
    ASSERT_TRUE(held != nullptr && IsWindowVisible(held));
    plat::testing::TapWindow(held);
    plat::testing::RunUntil([] { return SwingControlGetState() == 2; }, 2000);
  }
  void ChangeClubTo(int club) {
    // Down raises the club number and up lowers it, so going from 2 to 5 takes three downs. The
    // limit of 20 presses ends the loop if the club stops changing.
    for (int i = 0; i < 20 && InfoGetClub(nullptr) != club; ++i) {
      plat::testing::Key(InfoGetClub(nullptr) < club ? VK_DOWN : VK_UP);
      plat::testing::RunUntilIdle();
    }
    ASSERT_EQ(InfoGetClub(nullptr), club);
  }
  HWND hwnd_ = nullptr;
};

TEST_F(HumanHole, TapsPlayTheHoleToTheCup) {
  roundtest::ScoreboardWatch boards(false);
  boards.Start();
  Start();
  // The result is kept so that message boxes are reported before the assertion ends the test;
  // their text may tell why the round didn't start.
  const bool acting = plat::testing::RunUntil(MayAct, 60000);
  for (const auto& box : plat::testing::MessageBoxes()) ADD_FAILURE() << std::string(box.text.begin(), box.text.end());
  ASSERT_TRUE(acting);
  EXPECT_EQ(g_SwingControl.inner, 20.0f);  // the golfer's swing level 2
  int turns = 0;
  for (; turns < 30 && !(g_Players[0].flags & PF_HOLED_OUT); ++turns) {
    ASSERT_TRUE(plat::testing::RunUntil([] { return MayAct() || (g_Players[0].flags & PF_HOLED_OUT); }, 120000))
        << "turn " << turns;
    // Leaving here skips the increment, so turns stays equal to the strokes played, which the card
    // is compared with at the end.
    if (g_Players[0].flags & PF_HOLED_OUT) break;
    // Measured on the ground plane; the height difference is left out.
    const float dx = g_Ball.cupPoint.x - g_Ball.position.x, dz = g_Ball.cupPoint.z - g_Ball.position.z;
    const float toCup = std::sqrt(dx * dx + dz * dz);
    // The putter is also taken just off the green: 20 from the cup counts as a putt whatever the
    // lie.
    const bool putt = g_Ball.lie == LIE_GREEN || toCup < 25.0f;
    if (turns == 0) {
      // Aim a little left and back, and take a 3-wood.
      const Vec3 aim = g_CourseView.aimPoint;
      plat::testing::Key(VK_LEFT);
      plat::testing::RunUntilIdle();
      EXPECT_NE(g_CourseView.aimPoint.x, aim.x);
      plat::testing::Key(VK_RIGHT);
      plat::testing::RunUntilIdle();
      ChangeClubTo(2);
    }
    if (putt) ChangeClubTo(CLUB_PUTTER);
    else if (turns > 0) ChangeClubTo(toCup > 150.0f ? 5 : toCup > 90.0f ? 9 : 14);
    // Aim at the cup and swing with the power its distance needs.
    CourseViewAimAt(&g_CourseView, &g_Ball.position);
    OpenGauge(putt);
    // The carry is read after the club change and the new aim. The lower bound of 1 keeps the
    // division below from meeting zero.
    const float carry = float(std::max(1, g_aimCarryYards));
    const float share = std::min(1.0f, std::max(0.15f, toCup / carry));
    // With 100 to go and a carry of 160 the share is 0.625, giving 202.5 degrees for a full swing
    // and 146.25 for a putt. The limits keep full swings between 117 and 252 degrees and putts
    // between 103.5 and 180.
    const float powerAngle = putt ? 90.0f + 90.0f * share : 90.0f + 180.0f * std::min(0.9f, share);
    std::vector<swingtest::TapRule> rules = {swingtest::PowerAt(powerAngle)};
    // Putts get the power rule alone; other strokes also need a tap at the sweet spot.
    if (!putt) rules.push_back(swingtest::SweetSpot());
    Hand().Start(rules);
    // The rules are armed before this tap sets the swing going, so the tapper sees the arm from
    // the start.
    plat::testing::Tap(150, 90);
    // Either sign ends the wait: the ball is flying, or the right to act has been withdrawn.
    ASSERT_TRUE(plat::testing::RunUntil([] { return g_flightRunning || !(g_Round.flags & RF_MAY_ACT); }, 60000))
        << "turn " << turns;
  }
  ASSERT_TRUE(plat::testing::RunUntil([] { return latermodules::Count("CongratulationsShow") > 0; }, 240000));
  EXPECT_TRUE(g_Players[0].flags & PF_HOLED_OUT);
  EXPECT_GE(g_scoreCard.players[0].strokes[0], 2);
  EXPECT_EQ(g_scoreCard.players[0].strokes[0], turns);  // the card shows every stroke played
  EXPECT_EQ(boards.BetweenHoles(), 1);
}

// The gauge and the open menu, upright and Wide, as the player sees them.
TEST_F(HumanHole, ScreenshotsOfTheGaugeAndTheMenu) {
  Start();
  ASSERT_TRUE(plat::testing::RunUntil(MayAct, 60000));
  // Both passes use the same round and the same turn; the second merely switches the style to
  // Wide.
  for (int wide = 0; wide < 2; ++wide) {
    const std::string style = wide ? "wide" : "upright";
    if (wide) {
      RoundSetWideStyle(&g_Round, 1, 1);
      plat::testing::RunUntilIdle();
      ASSERT_TRUE(plat::testing::RunUntil(MayAct, 5000));
    }
    ChangeClubTo(4);
    OpenGauge(false);
    InvalidateRect(hwnd_, nullptr, FALSE);
    plat::testing::RunUntilIdle();
    plat::testing::SavePng(plat::testing::TempDir() + "/gauge_" + style + "_face.png");
    // The arm rising after the power tap.
    bool saved = false;
    // The second rule only watches. It returns false each time, so it never asks for a tap, and
    // the flag limits it to one picture although the arm passes many angles above 240.
    Hand().Start({swingtest::PowerAt(200.0f), [&](int s, float a, float) {
                    if (s == 3 && a > 240.0f && !saved) {
                      saved = true;
                      plat::testing::SavePng(plat::testing::TempDir() + "/gauge_" + style + "_arm.png");
                    }
                    return false;
                  }});
    // Without the third tap the arm falls out of the arc; the shot goes on from there.
    SwingControlOnTap(hwnd_);
    // Nothing is pumped between the tap and this stop, so the swing has to have run its course
    // inside SwingControlOnTap for the picture to exist.
    Hand().Stop();
    EXPECT_TRUE(saved) << style;
    EXPECT_TRUE(g_swingEvents & SWING_MISSED_THIRD);
    MSG m;
    // Takes the posted swing results out of the queue before the round can play them, which leaves
    // the turn open for the next pass.
    while (PeekMessageW(&m, hwnd_, WM_SWING_RESULT, WM_SWING_RESULT, PM_REMOVE)) {
    }
    // The menu with the sound sub-table open.
    RECT bar;
    GetWindowRect(g_hwndMenuWrapper, &bar);
    HWND button = MenuBarButton(IDC_MENU_BUTTON);
    ASSERT_NE(button, nullptr);
    plat::testing::TapWindow(button);
    plat::testing::RunUntilIdle();
    ASSERT_EQ(MenuOpenCount(), 1) << style;
    HWND popup = plat::testing::FindByClass(kMenuControlClass);
    ASSERT_NE(popup, nullptr);
    const int rows = 11;
    RECT r;
    GetWindowRect(popup, &r);
    // Row 4 ("Sound") along the popup's upright length.
    const int along = wide ? (r.right - r.left) : (r.bottom - r.top);
    // Aims at the middle of the row, counting from 0. For a length of 220 each row is 20 long, so
    // row 4 covers 80 to 100 and the point is 90.
    const int at = along * 4 / rows + along / rows / 2;
    int x = (r.left + r.right) / 2, y = r.top + at;
    // In Wide style the rows run from the right edge leftwards. With the right edge at 300 and an
    // offset of 90, x becomes 209.
    if (wide) x = r.right - 1 - at, y = (r.top + r.bottom) / 2;
    // Pressed without a release, so the sub-table is still held open when the picture is taken;
    // the release follows afterwards.
    plat::testing::Press(x, y);
    plat::testing::RunUntilIdle();
    EXPECT_EQ(MenuOpenCount(), 2) << style;
    plat::testing::SavePng(plat::testing::TempDir() + "/menu_" + style + ".png");
    plat::testing::Release(x, y);
    plat::testing::RunUntilIdle();
    MenuCloseAll();
    plat::testing::RunUntilIdle();
    // No menu may remain open, because the Wide pass expects exactly one after its own tap.
    EXPECT_EQ(MenuOpenCount(), 0);
  }
}

}  // namespace
