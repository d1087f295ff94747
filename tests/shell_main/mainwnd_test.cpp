// The main window and the info panel: start-up, routing by application mode, sound setting,
// round input, and the panel's club and shot-type changes reaching the main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "round/swing.h"
#include "../common/device_root.h"
#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/registry.h"
#include "platform/testing.h"
#include "round/ball.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/shot.h"
#include "shell/banks.h"
#include "shell/gamecommand.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/settings.h"
#include "renderer/util.h"
#include "tools/gfxlib/bankwrite.h"
#include "tools/gfxlib/bmpwrite.h"
#include "tests/round_logic/latermodules.h"

namespace {

// Drives the main window and its info panel through real window messages, then checks the globals,
// registry values, posted messages and recorded calls that result. The MainWindow fixture lays
// down stub image banks and starts the window on request; InfoPanel builds on it by entering round
// mode and creating the panel. Sent messages act before SendMessageW returns, while posted ones
// wait in the queue, so tests either peek for them or drain them with RunUntilIdle before changing
// the mode. Much of the state is global and outlives a test: TearDown resets the window and mode,
// and tests put back other flags they set. The last two plain tests check the panel's numbers and
// the bank table without a window.
std::string Str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A bank with one small image for every id the panel asks for.
std::string ControlBank() {
  std::vector<gfxlib::BankImage> images;
  // Id 106 gets a 95 x 8 image and the other ids 60 x 40, so one bank can serve as both
  // control.bmc and chat.bmc.
  for (int id : {100, 101, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,
                 123, 124, 125, 126, 127, 144, 150, 151}) {
    gfxlib::Image img = gfxlib::MakeImage(id == 106 ? 95 : 60, id == 106 ? 8 : 40, 8, 1);
    img.palette = {0x000000, 0xC0C0C0, 0xFFFFFF};
    images.push_back({uint16_t(id), 0, gfxlib::WriteBmp(img), false});
  }
  return Str(gfxlib::WriteBank(images));
}

class MainWindow : public DeviceRoot {
 protected:
  // The base SetUp comes first because Put writes beneath the root it prepares. Both banks must
  // exist before Start, since start-up fails when control.bmc is missing.
  void SetUp() override {
    DeviceRoot::SetUp();
    plat::testing::Begin();
    Put("Darudir/control.bmc", ControlBank());
    Put("Darudir/chat.bmc", ControlBank());
    latermodules::Clear();
  }
  // Undoes the set-up from the inside out: panel controls, then the window, then the banks, then
  // the device root. The IsWindow check skips a window that has already gone, and the handle and
  // mode are reset so the next test begins clean.
  void TearDown() override {
    GameControlsDestroy();
    if (g_hwndMain != nullptr && IsWindow(g_hwndMain)) DestroyWindow(g_hwndMain);
    g_hwndMain = nullptr;
    g_appMode = APPMODE_SCREENS;
    BankReleaseAll();
    DeviceRoot::TearDown();
  }
  // The second argument is null only until a start has been made in this process, and non-null
  // from then on. A failed ASSERT leaves just this helper, not the test that called it.
  void Start() {
    ASSERT_EQ(MainStartUp(nullptr, registered_ ? reinterpret_cast<HINSTANCE>(1) : nullptr, SW_SHOW), 1);
    registered_ = true;
    ASSERT_NE(g_hwndMain, nullptr);
  }
  // Creates the key first so that the write has somewhere to go. The size of 2 bytes stores one
  // UTF-16 character and no terminator.
  void WriteSoundValue(const char16_t* v) {
    HKEY key;
    DWORD disp;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disp),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegWriteValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"Sound", REG_SZ, v, 2), 1);
  }
  // Static, so it is shared by every test built on this fixture and carries over from one window
  // to the next.
  static inline bool registered_ = false;
};

TEST_F(MainWindow, StartsAndPostsTheTitleCommand) {
  Start();
  EXPECT_EQ(ErrorHWND, g_hwndMain);
  EXPECT_EQ(plat::testing::FindByClass(u"Ulmex"), g_hwndMain);
  WCHAR title[16];
  GetWindowTextW(g_hwndMain, title, 16);
  EXPECT_EQ(std::u16string(title), u"Ulmex");
  EXPECT_NE(g_hwndMenuBar, nullptr);
  EXPECT_NE(BankFind(BMC_CONTROL), nullptr);
  EXPECT_EQ(g_appMode, APPMODE_SCREENS);
  MSG msg;
  // Peeks before anything drains the queue; running until idle first would dispatch the command
  // and leave nothing to find.
  ASSERT_TRUE(PeekMessageW(&msg, g_hwndMain, WM_GAME_COMMAND, WM_GAME_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(GCMD_TITLE));
}

TEST_F(MainWindow, MissingBanksFailTheWindow) {
  std::remove((root_ + "/Darudir/control.bmc").c_str());
  EXPECT_EQ(MainStartUp(nullptr, registered_ ? reinterpret_cast<HINSTANCE>(1) : nullptr, SW_SHOW), 0);
  // Set even though start-up failed, so later tests pass the non-null previous instance.
  registered_ = true;
  EXPECT_EQ(plat::testing::FindByClass(u"Ulmex"), nullptr);
}

TEST_F(MainWindow, SoundSettingAtStartAndFromTheMenu) {
  const struct {
    const char16_t* value;
    int muted;
  } cases[] = {{u"0", 1}, {u"1", 0}, {nullptr, 0}};
  // The muted flag is cleared on each pass, so a 1 can only come from the reading. The null case
  // writes nothing and therefore reads the "1" left by the case before it; the order of the cases
  // matters.
  for (const auto& c : cases) {
    g_soundMuted = 0;
    if (c.value != nullptr) WriteSoundValue(c.value);
    MainReadSoundSetting();
    EXPECT_EQ(g_soundMuted, c.muted);
    EXPECT_EQ(g_soundMutedSaved, c.muted);
  }
  Start();
  g_appMode = APPMODE_ROUND;
  SendMessageW(g_hwndMain, WM_COMMAND, IDM_SOUND_OFF, 0);
  EXPECT_EQ(g_soundMuted, 1);
  DWORD size = 0;
  BYTE* v = RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"Sound", nullptr, &size);
  ASSERT_NE(v, nullptr);
  // Two bytes are one character without a terminator, so the value is compared by its first
  // character and not as a string. The buffer belongs to the caller and is freed with delete[].
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(reinterpret_cast<WCHAR*>(v)[0], u'0');
  delete[] v;
  SendMessageW(g_hwndMain, WM_COMMAND, IDM_SOUND_ON, 0);
  EXPECT_EQ(g_soundMuted, 0);
  // Reading again shows that the menu command also stored its choice: had the earlier "0" remained
  // in the registry, this would mute the sound again.
  MainReadSoundSetting();
  EXPECT_EQ(g_soundMuted, 0);
}

TEST_F(MainWindow, RoutesByApplicationMode) {
  Start();
  // Drains the title command posted at start-up, so that it is not dispatched later in the middle
  // of the mode checks.
  plat::testing::RunUntilIdle();
  RoundReset(&g_Round, 1);
  g_Round.currentPlayer = 0;
  g_Players[0].holeStrokes = 0;
  NetPenaltyInfo penalty = {2, 0};
  // A pointer to a local is enough here because SendMessageW returns only after the message has
  // been handled.
  const LPARAM payload = reinterpret_cast<LPARAM>(&penalty);
  // Screens: the dispatcher takes commands; round events are not screens messages.
  g_appMode = APPMODE_SCREENS;
  // Any non-null handle would do; the command is proved by the field going back to null.
  g_hwndModeless = g_hwndMain;
  SendMessageW(g_hwndMain, WM_GAME_COMMAND, GCMD_FORGET_DIALOG, 0);
  EXPECT_EQ(g_hwndModeless, nullptr);
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_GAME_EVENT, GE_PENALTY, payload), 0);
  EXPECT_EQ(g_Players[0].holeStrokes, 0);
  // Round: events 100-104 and 106-110 go to the round, 105 and others are refused.
  g_appMode = APPMODE_ROUND;
  g_Round.flags = 0;
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_GAME_EVENT, GE_PENALTY, payload), 1);
  EXPECT_EQ(g_Players[0].holeStrokes, 2);
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_GAME_EVENT, 105, payload), 0);
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_GAME_EVENT, 111, payload), 0);
  // Still 2 after events 105 and 111, although both carried the same penalty payload: a refused
  // event must leave the score alone, not just return 0.
  EXPECT_EQ(g_Players[0].holeStrokes, 2);
  g_hwndModeless = g_hwndMain;
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_GAME_COMMAND, GCMD_FORGET_DIALOG, 0), 1);
  EXPECT_EQ(g_hwndModeless, nullptr);
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_NET_MESSAGES, 7, 0), 1);
  EXPECT_EQ(latermodules::Count("NetProcessMessages"), 1);
  // A remote turn still takes the round's own messages.
  g_Round.flags = RF_REMOTE_TURN;
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_GAME_EVENT, GE_PENALTY, payload), 1);
  EXPECT_EQ(g_Players[0].holeStrokes, 4);
  g_Round.flags = 0;
  // Modal: closing only marks the abort; screens and round close by quitting.
  g_appMode = APPMODE_MODAL;
  g_modalAbort = 0;
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_GAME_EVENT, GE_PENALTY, payload), 0);
  SendMessageW(g_hwndMain, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_modalAbort, 1);
  // Running the queue dry gives a quit time to show itself, so its absence after a modal close
  // means something. The same wait precedes the check for round mode below.
  plat::testing::RunUntilIdle();
  EXPECT_FALSE(plat::testing::QuitSeen());
  g_appMode = APPMODE_ROUND;
  SendMessageW(g_hwndMain, WM_CLOSE, 0, 0);
  plat::testing::RunUntilIdle();
  EXPECT_TRUE(plat::testing::QuitSeen());
  g_modalAbort = 0;
}

// Up lowers the club number and Down raises it, with 0 and 17 as the ends. The later steps take
// away one condition at a time: first the right to act, then the human player, then the local
// turn.
TEST_F(MainWindow, RoundKeysStepTheClubAndComputersIgnoreThem) {
  Start();
  plat::testing::RunUntilIdle();
  g_appMode = APPMODE_ROUND;
  RoundReset(&g_Round, 2);
  g_Round.currentPlayer = 0;
  g_Round.flags = RF_MAY_ACT;
  InfoSetClub(0);
  SendMessageW(g_hwndMain, WM_KEYDOWN, VK_UP, 0);  // club 0: nothing
  EXPECT_EQ(InfoGetClub(nullptr), 0);
  SendMessageW(g_hwndMain, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(InfoGetClub(nullptr), 1);
  InfoSetClub(17);
  SendMessageW(g_hwndMain, WM_KEYDOWN, VK_DOWN, 0);  // club 17: nothing
  EXPECT_EQ(InfoGetClub(nullptr), 17);
  g_Round.flags = 0;
  SendMessageW(g_hwndMain, WM_KEYDOWN, VK_UP, 0);  // may not act
  EXPECT_EQ(InfoGetClub(nullptr), 17);
  g_Round.flags = RF_MAY_ACT;
  // Replaces only the type bits and keeps the player's other flags.
  g_Players[0].flags = (g_Players[0].flags & ~PF_TYPE_MASK) | 1;  // a computer's turn
  SendMessageW(g_hwndMain, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(InfoGetClub(nullptr), 17);
  // During a remote turn no round input is handled, not even a tap.
  g_Players[0].flags &= ~PF_TYPE_MASK;
  g_Round.flags = RF_REMOTE_TURN | RF_MAY_ACT;
  SendMessageW(g_hwndMain, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(InfoGetClub(nullptr), 17);
}

TEST_F(MainWindow, TapDuringTheFlightOnlyAsksToSkipIt) {
  Start();
  plat::testing::RunUntilIdle();
  g_appMode = APPMODE_ROUND;
  g_Round.flags = RF_MAY_ACT;
  g_flightRunning = 1;
  // Zero serves as the marker: a tap handled as ordinary round input would schedule a view restore
  // and make it non-zero.
  g_NetRoundInfo.restoreViewAt = 0;
  SendMessageW(g_hwndMain, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
  EXPECT_EQ(g_NetRoundInfo.restoreViewAt, 0u);  // no aim, no view restore
  g_flightRunning = 0;
}

// Refusing leaves the normal swing and shows one box. Accepting shows two, the question and the
// restart notice, and turns hi-score recording off. Once it is off, slow swing can be chosen again
// with no box, so the total stays at 1 + 2 = 3.
TEST_F(MainWindow, SlowSwingAsksOnce) {
  Start();
  plat::testing::RunUntilIdle();
  g_appMode = APPMODE_ROUND;
  g_hiScoreOff = 0;
  g_slowSwing = 0;
  plat::testing::ClearMessageBoxes();
  plat::testing::AnswerMessageBoxes({IDNO});
  SendMessageW(g_hwndMain, WM_COMMAND, IDM_SWING_SLOW, 0);
  EXPECT_EQ(g_slowSwing, 0);
  // One answer for each box in the order they appear: Yes to the question, OK to the notice.
  plat::testing::AnswerMessageBoxes({IDYES, IDOK});
  SendMessageW(g_hwndMain, WM_COMMAND, IDM_SWING_SLOW, 0);
  EXPECT_EQ(g_slowSwing, 1);
  EXPECT_EQ(g_hiScoreOff, 1);
  SendMessageW(g_hwndMain, WM_COMMAND, IDM_SWING_NORMAL, 0);
  EXPECT_EQ(g_slowSwing, 0);
  SendMessageW(g_hwndMain, WM_COMMAND, IDM_SWING_SLOW, 0);
  EXPECT_EQ(g_slowSwing, 1);
  const auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);  // nothing asked the third time
  EXPECT_EQ(boxes[0].caption, u"Too Hard?");
  EXPECT_EQ(boxes[2].text, u"To enable hi-score recording feature, you must restart Ulmex");
}

// The info panel.

class InfoPanel : public MainWindow {
 protected:
  // Creation and its posted messages are finished before the recorded calls are cleared, so a test
  // counts only the calls it causes itself.
  void SetUp() override {
    MainWindow::SetUp();
    Start();
    plat::testing::RunUntilIdle();
    g_appMode = APPMODE_ROUND;
    GameControlsCreate(g_hwndMain, nullptr);
    ASSERT_NE(g_hwndInfoWrapper, nullptr);
    plat::testing::RunUntilIdle();
    latermodules::Clear();
  }
  // The panel's button with a control id (kept in the button's record).
  HWND Button(int id) {
    for (const auto& w : plat::testing::WindowTree()) {
      if (w.parent != g_hwndInfoWrapper || w.cls != u"Zentrik_Button_Control") continue;
      const auto* b = reinterpret_cast<const CImageButton*>(GetWindowLongPtrW(w.hwnd, GWLP_USERDATA));
      if (b != nullptr && int(b->id) == id) return w.hwnd;
    }
    return nullptr;
  }
  // Sends the panel the notification a click would produce, not the mouse messages themselves.
  // Draining afterwards lets changes posted to the main window take effect before the caller
  // checks them.
  void Press(int id) {
    SendMessageW(g_hwndInfoWrapper, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Button(id)));
    plat::testing::RunUntilIdle();
  }
};

// The plus and minus buttons stop at category edges, unlike a plain step through 0 to 17. For
// example, plus on 4, 13 or 16 changes nothing, while 14 moves to 15; club 17 stands alone, so
// neither button moves it.
TEST_F(InfoPanel, ClubStepsStayInsideTheCategory) {
  const struct {
    int set, button, expect;
  } cases[] = {
      {13, IDC_CLUB_PLUS, 13},  {13, IDC_CLUB_MINUS, 12}, {17, IDC_CLUB_PLUS, 17}, {17, IDC_CLUB_MINUS, 17},
      {0, IDC_CLUB_MINUS, 0},   {4, IDC_CLUB_PLUS, 4},    {14, IDC_CLUB_PLUS, 15}, {16, IDC_CLUB_PLUS, 16},
  };
  for (const auto& c : cases) {
    InfoSetClub(c.set);
    Press(c.button);
    EXPECT_EQ(InfoGetClub(nullptr), c.expect) << c.set;
  }
}

TEST_F(InfoPanel, ClubChangesReachTheMainWindow) {
  RoundReset(&g_Round, 1);
  g_Round.currentPlayer = 0;
  g_Players[0].powerFactor = 1.0f;
  InfoSetClub(9);
  // The gauge is open with the power held; a club change cancels the hold.
  g_Round.flags |= RF_LOCAL_TURN;
  g_Round.viewMode = VIEW_NORMAL;
  // The first toggle opens the gauge and the second holds the power, giving state 2. The club
  // change must drop it to 1, open but not held.
  SwingControlToggle();
  SwingControlToggle();
  ASSERT_EQ(SwingControlGetState(), 2);
  Press(IDC_CLUB_PLUS);
  EXPECT_EQ(SwingControlGetState(), 1);
  EXPECT_EQ(g_aimCarryYards, 140);  // the main window re-aimed with club 10
  Press(IDC_CLUB_MINUS);
  Press(IDC_CLUB_MINUS);
  // From club 10, two minus presses pass 9 and reach 8, and the carry grows from 140 to 160 yards.
  EXPECT_EQ(InfoGetClub(nullptr), 8);
  EXPECT_EQ(g_aimCarryYards, 160);
  SwingControlClose();
  // Three button presses, three aims sent.
  EXPECT_EQ(latermodules::Count("NetSendAim"), 3);
}

// Setting club 3 stores index 3 for the woods, and moving to wedge 15 must not overwrite it.
// Returning to woods therefore gives club 3 and not the category's first club.
TEST_F(InfoPanel, CategoryKeepsEachCategorysLastIndex) {
  InfoSetClub(3);   // woods, index 3
  InfoSetClub(15);  // wedges
  EXPECT_EQ(InfoGetClub(nullptr), 15);
  // Choosing woods on the drop-down: the button shows image 0 and sends its command.
  ASSERT_NE(Button(IDC_CLUB_CATEGORY), nullptr);
  SendMessageW(Button(IDC_CLUB_CATEGORY), BBM_SETIMAGE, CLUBCAT_WOODS, 0);
  Press(IDC_CLUB_CATEGORY);
  EXPECT_EQ(InfoGetClub(nullptr), 3);
}

TEST_F(InfoPanel, ShotTypeChangesReachTheMainWindowAndExpandCollapse) {
  EXPECT_EQ(InfoGetShotType(), 0);
  InfoSetShotType(2);
  EXPECT_EQ(InfoGetShotType(), 2);
  MSG msg;
  // Empties the queue of earlier shot-type messages, so the one found below can only come from the
  // button command.
  while (PeekMessageW(&msg, g_hwndMain, WM_SHOT_TYPE_CHANGED, WM_SHOT_TYPE_CHANGED, PM_REMOVE)) {
  }
  SendMessageW(g_hwndInfoWrapper, WM_COMMAND, MAKEWPARAM(IDC_SHOT_TYPE, BN_CLICKED), 0);
  ASSERT_TRUE(PeekMessageW(&msg, g_hwndMain, WM_SHOT_TYPE_CHANGED, WM_SHOT_TYPE_CHANGED, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  // Starts collapsed: 16 x 39 above the menu bar; expands to 59 x 122.
  RECT r;
  GetWindowRect(g_hwndInfoWrapper, &r);
  EXPECT_EQ(r.right - r.left, 16);
  EXPECT_EQ(r.bottom - r.top, 39);
  SendMessageW(g_hwndInfoWrapper, WM_INFO_EXPAND, 0, 0);
  GetWindowRect(g_hwndInfoWrapper, &r);
  EXPECT_EQ(r.right - r.left, 59);
  EXPECT_EQ(r.bottom - r.top, 122);
  EXPECT_FALSE(IsWindowVisible(Button(IDC_INFO_EXPAND)));
  EXPECT_TRUE(IsWindowVisible(Button(IDC_CLUB_PLUS)));
  SendMessageW(g_hwndInfoWrapper, WM_INFO_COLLAPSE, 0, 0);
  GetWindowRect(g_hwndInfoWrapper, &r);
  EXPECT_EQ(r.right - r.left, 16);
  // While a tutorial runs the panel does not expand.
  g_tutorialMode = 1;
  SendMessageW(g_hwndInfoWrapper, WM_INFO_EXPAND, 0, 0);
  GetWindowRect(g_hwndInfoWrapper, &r);
  EXPECT_EQ(r.right - r.left, 16);
  // The flag is global and TearDown does not reset it; left on, it would keep the panel collapsed
  // in later tests.
  g_tutorialMode = 0;
}

// Zero and negative inputs differ by field. Hole, par and length keep their old values on 0, so 7,
// 4 and 380 survive the second call, while distance and shot accept 0 and drop from 150 and 2. A
// -1 leaves even those as they were.
TEST(InfoNumbers, SetOnlyWhatIsGiven) {
  InfoSetHoleNumbers(7, 4, 380, 150, 2);
  InfoSetHoleNumbers(0, 0, 0, 0, 0);
  EXPECT_EQ(g_infoNumbers.hole, 7);
  EXPECT_EQ(g_infoNumbers.par, 4);
  EXPECT_EQ(g_infoNumbers.holeLength, 380);
  EXPECT_EQ(g_infoNumbers.distance, 0);
  EXPECT_EQ(g_infoNumbers.shot, 0);
  InfoSetHoleNumbers(-1, -1, -1, -1, -1);
  EXPECT_EQ(g_infoNumbers.hole, 7);
  EXPECT_EQ(g_infoNumbers.distance, 0);
}

TEST(BankTable, IdsFilesAndFlagsInOrder) {
  // Needs an id for each table entry, in table order, because the loop's bound is APP_BANK_COUNT
  // and not the length of this list.
  const uint32_t ids[] = {99, 107, 108, 109, 110, 111, 100, 101, 102, 103, 104, 105, 106, 112};
  for (int i = 0; i < APP_BANK_COUNT; ++i) {
    EXPECT_EQ(g_appBanks[i].id, ids[i]);
    EXPECT_EQ(g_appBanks[i].flags, i == 0 ? 1u : i == 1 ? 17u : 81u);
  }
  EXPECT_STREQ(g_appBanks[0].file, "control.bmc");
  EXPECT_STREQ(g_appBanks[13].file, "ending.bmc");
}

}  // namespace

namespace {

TEST_F(MainWindow, DeactivationGoesToTheOpenScreenAndEscapeTogglesTheTargetView) {
  Start();
  plat::testing::RunUntilIdle();
  // With a menu screen open, the deactivation is passed on to it.
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"TestScreen";
  RegisterClassW(&wc);
  HWND screen = CreateWindowExW(0, u"TestScreen", u"screen", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_hwndScreen = screen;
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_ACTIVATE, WA_INACTIVE, 0), 1);
  MSG msg;
  // Peeking sees posted messages only, so this shows that the deactivation was queued for the
  // screen and not sent to it directly.
  ASSERT_TRUE(PeekMessageW(&msg, screen, WM_ACTIVATE, WM_ACTIVATE, PM_REMOVE));
  EXPECT_EQ(msg.lParam, 0);
  // Cleared before the window is destroyed, so that the global does not name a dead window during
  // the Escape checks.
  g_hwndScreen = nullptr;
  DestroyWindow(screen);
  // Escape: the Target view, then back to the player's own view.
  g_appMode = APPMODE_ROUND;
  RoundReset(&g_Round, 1);
  g_Round.currentPlayer = 0;
  g_Players[0].viewMode = VIEW_FAR;
  g_Round.viewMode = VIEW_FAR;
  g_Round.flags = RF_MAY_ACT;
  EXPECT_EQ(SendMessageW(g_hwndMain, WM_KEYDOWN, VK_ESCAPE, 0), 1);
  EXPECT_EQ(g_Round.viewMode, VIEW_TARGET);
  SendMessageW(g_hwndMain, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(g_Round.viewMode, VIEW_FAR);
  // The view is VIEW_FAR at this point, so an Escape that was wrongly accepted would show up as
  // VIEW_TARGET.
  g_Round.flags = 0;
  SendMessageW(g_hwndMain, WM_KEYDOWN, VK_ESCAPE, 0);  // may not act
  EXPECT_EQ(g_Round.viewMode, VIEW_FAR);
}

}  // namespace
