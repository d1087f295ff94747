// The screen framework: a screen above the raised input panel, the suspended panel handling,
// the modal runner's own loop; and the whole way from the title into a round of a human and a
// computer and back to the title by Restart.
#include "round/roundstate.h"
#include "round/swing.h"
#include "shell/menubar.h"
#include "tests/round_swing/tapper.h"
#include "shell/scorecard.h"
#include "tests/shell_screens/screens_fixture.h"

namespace {

void SetInputPanel(bool up) {
  SIPINFO sip = {};
  sip.cbSize = sizeof sip;
  sip.fdwFlags = up ? SIPF_ON : SIPF_OFF;
  ShellInputPanelInfo(SPI_SETSIPINFO, 0, &sip, 0);
  plat::testing::RunFor(20);
}

RECT ScreenRect() {
  RECT r = {};
  GetWindowRect(g_hwndScreen, &r);
  return r;
}

TEST_F(ScreensTest, TheScreenRisesAboveTheInputPanelUnlessSuspended) {
  Start();
  CTitleScreen* title = Screen<CTitleScreen>();
  ASSERT_NE(title, nullptr);
  const RECT start = ScreenRect();
  EXPECT_EQ(start.top, plat::ui::TaskBarHeight());  // full screen below the task bar
  EXPECT_EQ(start.bottom, 320);
  EXPECT_TRUE(EqualRect(&g_screenRect, &start));
  SetInputPanel(true);
  EXPECT_EQ(ScreenRect().bottom, plat::ui::InputPanelRect().top);
  EXPECT_EQ(g_sipUp, 1);
  EXPECT_TRUE(IsWindowVisible(g_hwndMenuBar));
  SetInputPanel(false);
  EXPECT_EQ(ScreenRect().top, start.top);
  EXPECT_EQ(g_sipUp, 0);
  EXPECT_FALSE(IsWindowVisible(g_hwndMenuBar));
  // Suspended around a nested dialog: the panel comes and goes, the screen stays.
  AppScreenRestorePosition(title, g_hwndScreen, 1);
  SetInputPanel(true);
  EXPECT_EQ(ScreenRect().top, start.top);
  EXPECT_EQ(g_sipUp, 0);
  AppScreenRestorePosition(title, g_hwndScreen, 0);
  EXPECT_FALSE(plat::ui::InputPanelUp());
  SetInputPanel(true);
  EXPECT_LT(ScreenRect().top, start.top);
}

// The title's dialog gone and the round's strips made, as in a round.
void EnterRoundControls() {
  DestroyWindow(g_hwndScreen);
  g_hwndScreen = nullptr;
  g_appMode = APPMODE_ROUND;
  GameControlsCreate(g_hwndMain, nullptr);
}

INT_PTR CALLBACK EndsOnTap(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  static ModalRunner* runner = nullptr;
  if (message == WM_INITDIALOG) runner = reinterpret_cast<ModalRunner*>(lParam);
  if (message == WM_LBUTTONDOWN) ModalRunEnd(runner, hwnd, 7);
  return FALSE;
}

TEST_F(ScreensTest, TheModalRunnerEndsWithItsCodeOrWhenTheMainWindowCloses) {
  Start();
  EnterRoundControls();
  ASSERT_NE(g_hwndInfoWrapper, nullptr);
  ModalRunner runner;
  ASSERT_EQ(ModalRunInit(&runner, nullptr, g_hwndMain, BMC_PSEL), 1);
  EXPECT_EQ(runner.bank, BankFind(BMC_PSEL));
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(runner.dialog.head.cx, work.right - work.left);
  EXPECT_EQ(runner.dialog.head.cy, work.bottom - work.top);
  bool hidden = false;
  plat::testing::After(50, [&] {
    hidden = !IsWindowVisible(g_hwndInfoWrapper);
    plat::testing::Tap(100, 150);
  });
  g_appMode = APPMODE_MODAL;
  EXPECT_EQ(ModalRun(&runner, EndsOnTap, reinterpret_cast<LPARAM>(&runner)), 7);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(IsWindowVisible(g_hwndInfoWrapper));
  EXPECT_EQ(g_appMode, APPMODE_ROUND);
  ModalRunFree(&runner);
  EXPECT_FALSE(BankLoaded(BMC_PSEL));
  // Closed in round mode, the main window quits: only the dialog's loop ends, with 0.
  ASSERT_EQ(ModalRunInit(&runner, nullptr, g_hwndMain, 0), 1);
  plat::testing::After(50, [] { PostMessageW(g_hwndMain, WM_CLOSE, 0, 0); });
  EXPECT_EQ(ModalRun(&runner, EndsOnTap, reinterpret_cast<LPARAM>(&runner)), 0);
  EXPECT_FALSE(plat::testing::QuitSeen());
  EXPECT_TRUE(IsWindow(g_hwndMain));
  // A bank id that names no file fails the start.
  EXPECT_EQ(ModalRunInit(&runner, nullptr, g_hwndMain, 99999), 0);
}

TEST_F(ScreensTest, TheModalRunnerBringsBackOnlyTheStripsThatWereUpAndEndsAtTheMainWindowsClose) {
  Start();
  EnterRoundControls();
  ASSERT_TRUE(IsWindowVisible(g_hwndInfoWrapper));
  ASSERT_TRUE(IsWindowVisible(g_hwndMenuWrapper));
  ShowWindow(g_hwndMenuWrapper, SW_HIDE);
  ModalRunner runner;
  ASSERT_EQ(ModalRunInit(&runner, nullptr, g_hwndMain, 0), 1);
  // In modal mode the main window's close only flags the abort: the loop ends on it at once,
  // not at the next message.
  DWORD closedAt = 0;
  bool later = false;
  plat::testing::After(50, [&] {
    closedAt = plat::testing::Now();
    PostMessageW(g_hwndMain, WM_CLOSE, 0, 0);
  });
  plat::testing::After(500, [&] {
    later = true;
    PostMessageW(g_hwndMain, WM_NULL, 0, 0);
  });
  g_modalAbort = 0;
  g_appMode = APPMODE_MODAL;
  EXPECT_EQ(ModalRun(&runner, EndsOnTap, reinterpret_cast<LPARAM>(&runner)), 0);
  EXPECT_FALSE(later);
  EXPECT_EQ(plat::testing::Now(), closedAt);
  EXPECT_EQ(g_modalAbort, 1);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // for the outer loop
  EXPECT_TRUE(IsWindow(g_hwndMain));
  EXPECT_TRUE(IsWindowVisible(g_hwndInfoWrapper));
  EXPECT_FALSE(IsWindowVisible(g_hwndMenuWrapper));  // hidden before, hidden after
  ModalRunFree(&runner);
  g_modalAbort = 0;
  plat::testing::RunFor(600);
}

TEST_F(ScreensTest, FromTheTitleIntoARoundOfAHumanAndAComputerAndBackByRestart) {
  Start();
  ASSERT_NE(Screen<CTitleScreen>(), nullptr);
  Shot("title.png");
  TapAt(54, 187);  // Start
  ASSERT_NE(Screen<CCourseSelectScreen>(), nullptr);
  Shot("course_select.png");
  TapAt(183, 282);  // OK: the first course
  CPlayerSetupScreen* setup = Screen<CPlayerSetupScreen>();
  ASSERT_NE(setup, nullptr);
  TapAt(72 + 48, 185);  // golfer 2 for the human
  TapAt(129, 281);      // Add
  SetWindowTextW(setup->edits[1], u"Robo");
  plat::testing::RunFor(20);
  TapAt(214, 246);  // a computer
  TapAt(72 + 48 * 3, 185);
  Shot("player_setup.png");
  TapAt(220, 281);  // Start
  EXPECT_EQ(g_hwndScreen, nullptr);
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_appMode == APPMODE_ROUND && (g_Round.flags & RF_MAY_ACT); }, 20000));
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(0)), u"Myself");
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(1)), u"Robo");
  EXPECT_EQ(g_Round.playerCount, 2);
  EXPECT_EQ(RoundGetCurrentPlayer(), 0);
  // The human opens the gauge from the menu bar and swings by taps: power, then the sweet spot.
  HWND open = MenuBarButton(IDC_SWING_OPEN);
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(IsWindowVisible(open));
  plat::testing::TapWindow(open);
  ASSERT_TRUE(plat::testing::RunUntil([] { return SwingControlGetState() == 1; }, 2000));
  swingtest::Tapper hand;
  hand.Start({swingtest::PowerAt(200.0f), swingtest::SweetSpot()});
  plat::testing::Tap(150, 90);
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_Players[0].holeStrokes == 1; }, 60000));
  hand.Stop();
  ASSERT_TRUE(plat::testing::RunUntil([] { return g_Players[1].holeStrokes >= 1; }, 10 * 60 * 1000));
  EXPECT_EQ(g_Players[0].holeStrokes, 1);
  ASSERT_TRUE(plat::testing::RunUntil(
      [] { return (g_Round.flags & RF_MAY_ACT) && RoundGetCurrentPlayer() == 0 && g_Round.currentHole == 1; },
      10 * 60 * 1000));
  // Restart during the first hole: back to the title, nothing of the round left.
  plat::testing::AnswerMessageBoxes({IDYES});
  SendMessageW(g_hwndMain, WM_COMMAND, IDM_RESTART, 0);
  plat::testing::RunFor(100);
  EXPECT_EQ(g_appMode, APPMODE_SCREENS);
  ASSERT_NE(Screen<CTitleScreen>(), nullptr);
  EXPECT_EQ(g_hwndInfoWrapper, nullptr);
  EXPECT_FALSE(BankLoaded(BMC_CSEL));
  EXPECT_FALSE(BankLoaded(BMC_PSEL));
  EXPECT_TRUE(BankLoaded(BMC_START));
  // The round was recorded: the course's score file is in the install folder.
  const std::u16string sco = u"\\Darudir\\" + std::u16string(g_currentCourse.shortName) + u".sco";
  EXPECT_NE(GetFileAttributesW(sco.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetWindowLongPtrW(g_hwndMain, GWL_USERDATA), 0);  // a fresh path buffer
  int dialogs = 0;
  for (const auto& w : plat::testing::WindowTree()) dialogs += w.cls == WC_DIALOG;
  EXPECT_EQ(dialogs, 1);
}

}  // namespace
