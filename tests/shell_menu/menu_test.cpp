// The in-game menu bar and its popups: turn texts, the radio, check and disable rules, the
// swing-mode buttons, the turn banner, and taps and keys on the popups through the game's
// message loop with the main window's command handler.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/bitmapmanager.h"
#include "platform/testing.h"
#include "renderer/util.h"
#include "round/roundstate.h"
#include "round/statusstrip.h"
#include "round/swing.h"
#include "shell/banks.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/menubar.h"
#include "shell/scorecard.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/latermodules.h"
#include "tests/round_logic/windowfixture.h"

namespace {

// Drives the menu bar through direct calls and through simulated taps and keys. Steps queued with
// After run while RunLoop is inside the game's message loop, so a test queues its steps first,
// calls RunLoop, then checks what is left. MenuMainProc stores each WM_COMMAND here before passing
// it to the game's handler, and SetUp empties the list, so indexes count from the start of one
// test. The menu table, g_Round and the swing globals outlive a test, which is why the fixture
// sets marks and flags again.
std::vector<WPARAM> g_commands;

// The main window as far as the menu needs it: its command handler, commands recorded.
LRESULT CALLBACK MenuMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // Stored before the handler runs, so the list keeps arrival order even if handling one command
    // leads to another.
    g_commands.push_back(wParam);
    MainWndOnMenuCommand(hwnd, wParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(TurnText, NamesEndingInS) {
  const struct {
    const char16_t* name;
    const char16_t* text;
    int made;
  } cases[] = {
      {u"Bob", u"Ulmex-Bob's Turn", 1},
      {u"Chris", u"Ulmex-Chris' Turn", 1},
      {u"MAGNUS", u"Ulmex-MAGNUS' Turn", 1},
      {u"", u"", 0},
  };
  // The returned value tells whether a text was made: an empty name gives 0 and an empty string,
  // without the prefix. A final s in either case takes the apostrophe alone.
  for (const auto& c : cases) {
    WCHAR out[64];
    EXPECT_EQ(TurnFormatText(out, 64, u"Ulmex-", c.name, u""), c.made);
    EXPECT_EQ(std::u16string(out), c.text);
  }
  // Eight units hold seven characters and the terminator, so "Bartholomew" ends at "Barthol"; a
  // cut text still counts as made.
  WCHAR small[8];
  EXPECT_EQ(TurnFormatText(small, 8, u"", u"Bartholomew", u" ("), 1);  // cut to the buffer
  EXPECT_EQ(std::u16string(small), u"Barthol");
}

TEST(MenuTable, RadioCheckAndDisableRules) {
  // Checking applies to radio entries only.
  GameMenuEntry* load = MenuFindEntry(IDM_LOAD_GAME);
  ASSERT_NE(load, nullptr);
  MenuCheckItem(IDM_LOAD_GAME, 1);
  EXPECT_FALSE(load->flags & MENUF_CHECKED);
  GameMenuEntry* top = MenuFindEntry(IDM_VIEW_TOP);
  ASSERT_NE(top, nullptr);
  MenuCheckItem(IDM_VIEW_TOP, 1);
  EXPECT_TRUE(top->flags & MENUF_CHECKED);
  MenuCheckItem(IDM_VIEW_TOP, 0);
  EXPECT_FALSE(top->flags & MENUF_CHECKED);
  MenuDisableItem(IDM_SAVE_GAME, 1);
  EXPECT_TRUE(MenuFindEntry(IDM_SAVE_GAME)->flags & MENUF_DISABLED);
  MenuDisableItem(IDM_SAVE_GAME, 0);
  EXPECT_FALSE(MenuFindEntry(IDM_SAVE_GAME)->flags & MENUF_DISABLED);
  EXPECT_EQ(MenuFindEntry(4242), nullptr);
  // Nothing to compare here: the test passes if the call returns without touching a missing entry.
  MenuCheckItem(4242, 1);  // unknown commands are ignored
}

class MenuBar : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    std::ifstream in(std::string(OX_GAMEDATA_DIR) + "/control.bmc", std::ios::binary);
    // The bank files and the data directory must be in place before AppRegisterBitmapBanks, whose
    // result is asserted below.
    Put("Darudir/control.bmc", std::string(std::istreambuf_iterator<char>(in), {}));
    std::ifstream chat(std::string(OX_GAMEDATA_DIR) + "/chat.bmc", std::ios::binary);
    Put("Darudir/chat.bmc", std::string(std::istreambuf_iterator<char>(chat), {}));
    hwnd_ = roundtest::OpenMainWindow(u"MenuTestMain", MenuMainProc);
    UtilSetDataDir(u"\\Darudir\\");
    ASSERT_EQ(AppRegisterBitmapBanks(hwnd_, nullptr), 1);
    ScoreCardClearPlayers();
    ScoreCardSetPlayer(0, u"Ann", 0, 0);
    ScoreCardSetPlayerType(0, 0);
    ScoreCardSetPlayer(1, u"Cpu", 1, 1);
    ScoreCardSetPlayerType(1, 1);
    RoundReset(&g_Round, 2);
    g_Round.currentPlayer = 0;
    g_Round.viewMode = 1;
    g_Round.flags |= RF_LOCAL_TURN;
    g_commands.clear();
    g_slowSwing = 0;
    g_hiScoreOff = 0;
    // The radio marks live in the menu table and survive from one test to the next, so both swing
    // entries are set, not just the checked one.
    MenuCheckItem(IDM_SWING_NORMAL, 1);
    MenuCheckItem(IDM_SWING_SLOW, 0);
    ASSERT_NE(MenuBarCreate(hwnd_), nullptr);
  }
  void TearDown() override {
    // Windows go first, popups before the bar and the bar before the main window; the banks they
    // draw from are released after them.
    SwingControlCloseIdle();
    MenuCloseAll();
    if (g_hwndMenuWrapper) DestroyWindow(g_hwndMenuWrapper);
    g_Round.flags = 0;
    ScoreCardClearPlayers();
    roundtest::CloseMainWindow(hwnd_);
    BankReleaseAll();
    DeviceRoot::TearDown();
  }
  // Runs the game's own message loop until the scripted steps end.
  void RunLoop(DWORD ms) {
    plat::testing::After(ms, [] { PostQuitMessage(0); });
    MainMessageLoop();
  }
  // Screen point of row i of the open popup with that many rows (the menu table has 11,
  // the sub-tables fewer).
  static POINT Row(int rows, int i) {
    RECT best = {0, 0, 0, 0};
    bool found = false;
    for (const auto& w : plat::testing::WindowTree()) {
      if (w.cls != kMenuControlClass) continue;
      const LONG h = w.rect.bottom - w.rect.top, bh = best.bottom - best.top;
      if (!found || (rows == 11 ? h > bh : h < bh)) best = w.rect, found = true;
    }
    const int h = (best.bottom - best.top) / rows;
    return POINT{(best.left + best.right) / 2, best.top + h * i + h / 2};
  }
  static void OpenMenu() { plat::testing::TapWindow(MenuBarButton(IDC_MENU_BUTTON)); }
  HWND hwnd_ = nullptr;
};

TEST_F(MenuBar, LaysOutAlongTheBottomEdge) {
  RECT bar, menu, strip;
  GetWindowRect(g_hwndMenuWrapper, &bar);
  // On the 240 by 320 screen a bar 25 high starts at 295.
  EXPECT_EQ(bar.top, 320 - 25);
  EXPECT_EQ(bar.right - bar.left, 240);
  GetWindowRect(MenuBarButton(IDC_MENU_BUTTON), &menu);
  EXPECT_EQ(menu.right - menu.left, 60);
  EXPECT_EQ(menu.right, 240);
  ASSERT_NE(g_hwndStatusStrip, nullptr);
  GetWindowRect(g_hwndStatusStrip, &strip);
  // The strip ends at 138, clear of the menu button, which begins at 180.
  EXPECT_EQ(strip.right, 240 - 102);
  EXPECT_EQ(latermodules::Count("HideMenuBarAndSipButton"), 1);
}

TEST_F(MenuBar, SwingModeButtonsFollowTheGaugeAndThePlayer) {
  // Gives the id of the one visible button, 0 for none and -1 for more than one, so a single
  // comparison also proves the others hidden. It relies on the button ids being consecutive.
  auto shown = [] {
    int id = 0;
    for (int b = IDC_SWING_OPEN; b <= IDC_SWING_CLOSE; ++b)
      if (IsWindowVisible(MenuBarButton(b))) id = id ? -1 : b;
    return id;
  };
  MenuBarShowSwingButton(0);
  EXPECT_EQ(shown(), IDC_SWING_OPEN);
  // SendMessageW returns after the command was handled, so the state can be read at once. The
  // three commands walk the gauge through 0, 1, 2 and back to 0, and the visible button follows.
  SendMessageW(g_hwndMenuWrapper, WM_COMMAND, IDC_SWING_OPEN, 0);
  EXPECT_EQ(SwingControlGetState(), 1);
  EXPECT_EQ(shown(), IDC_SWING_HOLD);
  SendMessageW(g_hwndMenuWrapper, WM_COMMAND, IDC_SWING_HOLD, 0);
  EXPECT_EQ(SwingControlGetState(), 2);
  EXPECT_EQ(shown(), IDC_SWING_CLOSE);
  SendMessageW(g_hwndMenuWrapper, WM_COMMAND, IDC_SWING_CLOSE, 0);
  EXPECT_EQ(SwingControlGetState(), 0);
  EXPECT_EQ(shown(), IDC_SWING_OPEN);
  MenuBarShowSwingButton(1);  // a view without play
  EXPECT_EQ(shown(), 0);
  MenuBarShowSwingButton(-1);
  EXPECT_EQ(shown(), 0);
  // The fixture made player 1 a computer, so even mode 0 shows no button.
  g_Round.currentPlayer = 1;  // a computer
  MenuBarShowSwingButton(0);
  EXPECT_EQ(shown(), 0);
}

TEST_F(MenuBar, TurnBannerSetsTitleAndTheNetworkRows) {
  TurnStoreShotType(2);
  EXPECT_EQ(TurnGetShotType(0), 2);
  // Starting a turn drops the stored shot type to -1, and a null name is accepted.
  TurnBegin(nullptr);
  EXPECT_EQ(TurnGetShotType(0), -1);
  TurnBegin(u"Ann");
  WCHAR title[64];
  GetWindowTextW(hwnd_, title, 64);
  EXPECT_EQ(std::u16string(title), u"Ulmex-Ann's Turn");
  // Chat and swing speed are opposites: a local round disables chat and allows the speed choice, a
  // networked one the reverse.
  EXPECT_TRUE(MenuFindEntry(IDM_CHAT)->flags & MENUF_DISABLED);
  EXPECT_FALSE(MenuFindEntry(IDM_SWING_SPEED)->flags & MENUF_DISABLED);
  // A networked round undoes the slow swing and its hi-score switch.
  g_Round.flags |= RF_NET_GAME;
  // The globals and both marks are set as if Slow had been chosen, so that the next TurnBegin has
  // something to undo.
  g_slowSwing = g_hiScoreOff = 1;
  MenuCheckItem(IDM_SWING_SLOW, 1);
  MenuCheckItem(IDM_SWING_NORMAL, 0);
  TurnBegin(u"Ann");
  EXPECT_EQ(g_slowSwing, 0);
  EXPECT_EQ(g_hiScoreOff, 0);
  EXPECT_TRUE(MenuFindEntry(IDM_SWING_NORMAL)->flags & MENUF_CHECKED);
  EXPECT_FALSE(MenuFindEntry(IDM_SWING_SLOW)->flags & MENUF_CHECKED);
  EXPECT_FALSE(MenuFindEntry(IDM_CHAT)->flags & MENUF_DISABLED);
  EXPECT_TRUE(MenuFindEntry(IDM_SWING_SPEED)->flags & MENUF_DISABLED);
  // A last turn without the network flag puts the rows back to their local state, since the menu
  // table outlives this test.
  g_Round.flags &= ~RF_NET_GAME;
  TurnBegin(u"Ann");
}

TEST_F(MenuBar, SlowAnsweredNoLeavesNormalCheckedAndAsksOnce) {
  // The answers are used up in order: No to the first question, Yes to the second, OK to the note
  // after it.
  plat::testing::AnswerMessageBoxes({IDNO, IDYES, IDOK});
  // Slow (No), Slow (Yes, then the note), Normal, Slow: no question the second time.
  for (int round = 0; round < 4; ++round) {
    const int row = round == 2 ? 0 : 1;
    plat::testing::After(100 + round * 400, [] { OpenMenu(); });
    plat::testing::After(200 + round * 400, [] {
      const POINT p = Row(11, 5);  // "Swing Speed"
      plat::testing::Tap(p.x, p.y);
    });
    // row is captured by value because the step runs long after this pass of the loop has ended.
    plat::testing::After(300 + round * 400, [row] {
      const POINT p = Row(2, row);  // the sub-table opened on top
      plat::testing::Tap(p.x, p.y);
    });
    if (round == 0)
      plat::testing::After(390, [] {
        EXPECT_TRUE(MenuFindEntry(IDM_SWING_NORMAL)->flags & MENUF_CHECKED);
        EXPECT_FALSE(MenuFindEntry(IDM_SWING_SLOW)->flags & MENUF_CHECKED);
        EXPECT_EQ(g_slowSwing, 0);
      });
  }
  RunLoop(1800);
  // The command is sent on every choice, even the one answered No.
  ASSERT_EQ(g_commands.size(), 4u);
  EXPECT_EQ(LOWORD(g_commands[0]), IDM_SWING_SLOW);
  EXPECT_EQ(HIWORD(g_commands[0]), 1);  // the entry was checked at the tap
  EXPECT_EQ(LOWORD(g_commands[2]), IDM_SWING_NORMAL);
  EXPECT_EQ(g_slowSwing, 1);
  int asked = 0;
  // Counting by caption leaves the note after Yes out of the sum.
  for (const auto& box : plat::testing::MessageBoxes()) asked += box.caption == u"Too Hard?";
  EXPECT_EQ(asked, 2);  // No, then Yes; never for Normal or once recording is off
  EXPECT_EQ(MenuOpenCount(), 0);
}

TEST_F(MenuBar, TapOutsideClosesWithoutCommandAndRestoresTheMark) {
  plat::testing::After(100, [] { OpenMenu(); });
  plat::testing::After(200, [] {
    const POINT p = Row(11, 0);  // "View Mode"
    plat::testing::Tap(p.x, p.y);
  });
  plat::testing::After(300, [] {
    // A press without release already moves the mark to the row under it, but sends no command.
    const POINT p = Row(4, 2);  // "Far", pressed only
    plat::testing::Press(p.x, p.y);
  });
  plat::testing::After(350, [] {
    EXPECT_TRUE(MenuFindEntry(IDM_VIEW_FAR)->flags & MENUF_CHECKED);
    EXPECT_FALSE(MenuFindEntry(IDM_VIEW_NORMAL)->flags & MENUF_CHECKED);
    EXPECT_EQ(MenuOpenCount(), 2);
    // This point lies outside both popups, so it closes them together and the mark goes back to
    // Normal.
    plat::testing::Tap(30, 60);  // the play view
  });
  RunLoop(600);
  EXPECT_TRUE(g_commands.empty());
  EXPECT_EQ(MenuOpenCount(), 0);
  EXPECT_TRUE(MenuFindEntry(IDM_VIEW_NORMAL)->flags & MENUF_CHECKED);
  EXPECT_FALSE(MenuFindEntry(IDM_VIEW_FAR)->flags & MENUF_CHECKED);
  // The menu button was released: the next tap opens the menu again.
  plat::testing::After(100, [] { OpenMenu(); });
  plat::testing::After(200, [] { EXPECT_EQ(MenuOpenCount(), 1); });
  RunLoop(300);
}

TEST_F(MenuBar, KeysMoveAndChooseAndDisabledRowsSwallow) {
  MenuDisableItem(IDM_CHAT, 1);
  plat::testing::After(100, [] { OpenMenu(); });
  plat::testing::After(200, [] {
    plat::testing::Key(VK_DOWN);
    plat::testing::Key(VK_DOWN);  // "Load Game"
    plat::testing::Key(VK_RETURN);
  });
  plat::testing::After(300, [] { OpenMenu(); });
  plat::testing::After(400, [] {
    // A disabled row swallows the tap: the popup stays open and no command follows, as the next
    // step and the final count of one show.
    const POINT p = Row(11, 7);  // "Chat Message", disabled
    plat::testing::Tap(p.x, p.y);
  });
  plat::testing::After(500, [] { EXPECT_EQ(MenuOpenCount(), 1); });
  plat::testing::After(550, [] {
    plat::testing::Key(VK_RIGHT);  // closes the popup
  });
  RunLoop(700);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(LOWORD(g_commands[0]), IDM_LOAD_GAME);
  EXPECT_EQ(MenuOpenCount(), 0);
}

}  // namespace
