// The popups on the installed game's banks, driven by taps and keys from scripted actions
// that run inside the dialogs' own loops.
#include <functional>
#include <string>
#include <vector>

#include "library/rotation.h"
#include "round/gametimer.h"
#include "round/roundstate.h"
#include "shell/appround.h"
#include "shell/popups.h"
#include "shell/scorecard.h"
#include "shell/shellcalls.h"
#include "tests/common/bank_sizes.h"
#include "tests/shell_screens/screens_fixture.h"

namespace {

// Runs the About box, the chat input and the two end screens inside the real dialog loops. A show
// call blocks until its dialog closes, so a test first queues a step with After; the step inspects
// the open dialog and closes it, and the remaining checks follow once the call returns. Flags such
// as checked and shown prove that the step ran at all. The steps capture locals by reference and
// rely on running before the show call returns. The round, the score card and the message lines
// are shared state, cleared on both sides of a test.
class PopupsTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Start();
    if (g_hwndScreen != nullptr) DestroyWindow(g_hwndScreen);  // the title goes; the popups own the screen
    // Lets the messages left by the destroyed title be handled before a test queues its own steps.
    plat::testing::RunFor(20);
    ScoreCardClearPlayers();
    RoundStateInit(&g_Round);
    MessageLinesClear();
  }
  void TearDown() override {
    ScoreCardClearPlayers();
    RoundStateInit(&g_Round);
    MessageLinesClear();
    ScreensTest::TearDown();
  }
  // The visible top-level dialogs.
  static std::vector<plat::testing::WindowInfo> Dialogs() {
    std::vector<plat::testing::WindowInfo> out;
    for (const auto& w : plat::testing::WindowTree())
      if (w.depth == 0 && w.cls == WC_DIALOG && w.visible) out.push_back(w);
    return out;
  }
  // The rectangle is relative to the dialog's window corner, not its client area. A missing child
  // gives an empty rectangle, so a comparison fails instead of reading a null window.
  static RECT ChildRect(HWND dialog, int id) {
    RECT r = {};
    HWND c = GetDlgItem(dialog, id);
    if (c != nullptr) {
      GetWindowRect(c, &r);
      RECT d;
      GetWindowRect(dialog, &d);
      OffsetRect(&r, -d.left, -d.top);
    }
    return r;
  }
  static bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  static bool IsWhite(COLORREF c) { return c == RGB(255, 255, 255); }
  // White pixels in the screen rectangle.
  static int WhitePixels(const RECT& r) {
    int n = 0;
    for (COLORREF c : plat::testing::Pixels(r)) n += IsWhite(c);
    return n;
  }
  // Only the saving is checked; the picture is for a person to look at.
  void ShotIn(const std::string& name) {
    const std::string path = plat::testing::TempDir() + "/" + name;
    EXPECT_TRUE(plat::testing::SavePng(path));
    std::printf("screenshot: %s\n", path.c_str());
  }
  // Shows the About box; once it is up, check(dialog, its screen rectangle) runs and OK is
  // tapped. True when it showed and closed.
  bool ShowAbout(const std::function<void(HWND, const RECT&)>& check) {
    bool checked = false;
    // An ASSERT in here leaves only the lambda, so checked stays false and the caller sees the
    // failure in the result.
    plat::testing::After(50, [&] {
      const auto dialogs = Dialogs();
      ASSERT_EQ(dialogs.size(), 1u);
      check(dialogs[0].hwnd, dialogs[0].rect);
      checked = true;
      plat::testing::TapWindow(GetDlgItem(dialogs[0].hwnd, IDC_ABOUT_OK));
    });
    // Blocks until the OK tap queued above ends the dialog's loop.
    AboutBoxShow(nullptr, g_hwndMain);
    return checked && Dialogs().empty();
  }
  // The About number's white box, turned for the orientation, holds eight digits in ink.
  static void ExpectDigits(const RECT& dialog) {
    const SIZE area = {dialog.right - dialog.left, dialog.bottom - dialog.top};
    RECT box;
    // The area is the dialog's present size, 160 by 196 or 196 by 160 when turned, so the same box
    // constant serves both orientations.
    RotRect(&kAboutNumberBox, &box, &area);
    // Turning swaps width and height, so the product of 576 is checked rather than the sides.
    EXPECT_EQ((box.right - box.left) * (box.bottom - box.top), 64 * 9);
    OffsetRect(&box, dialog.left, dialog.top);
    const int white = WhitePixels(box);
    // Between 193 and 535 white pixels of 576: enough white to be the box, and more than 40 others
    // to be digits. An empty white box or an unpainted one fails.
    EXPECT_GT(white, 64 * 9 / 3);
    EXPECT_LT(white, 64 * 9 - 40);
  }
};

TEST_F(PopupsTest, AboutBoxShowsThePictureAndTheBuildNumberAndClosesWithOk) {
  RECT main;
  GetClientRect(g_hwndMain, &main);
  // With a count of 2 the rectangle is converted as two points, from client to screen coordinates,
  // to match the dialog's rectangle.
  MapWindowPoints(g_hwndMain, nullptr, reinterpret_cast<POINT*>(&main), 2);
  const bool shown = ShowAbout([&](HWND dialog, const RECT& d) {
    EXPECT_EQ(d.right - d.left, 160);
    EXPECT_EQ(d.bottom - d.top, 196);
    // Centred on the client area: 240 wide gives a left offset of 40.
    EXPECT_EQ(d.left, main.left + (main.right - main.left - 160) / 2);
    EXPECT_EQ(d.top, main.top + (main.bottom - main.top - 196) / 2);
    EXPECT_TRUE(SameRect(ChildRect(dialog, IDC_ABOUT_OK), kAboutOkRect));
    // The black frame, and the number's digits ink on the white box.
    EXPECT_EQ(plat::testing::Pixel(d.left, d.top), RGB(0, 0, 0));
    // Right and bottom lie one past the last pixel, hence the minus one.
    EXPECT_EQ(plat::testing::Pixel(d.right - 1, d.bottom - 1), RGB(0, 0, 0));
    ExpectDigits(d);
    // A second About while one is open does nothing.
    AboutBoxShow(nullptr, g_hwndMain);
    EXPECT_EQ(Dialogs().size(), 1u);
    ShotIn("popup_about.png");
  });
  EXPECT_TRUE(shown);
  // After the banks were released at a game's end and registered again, it shows again
  // from the new bitmaps.
  BankReleaseAll();
  ASSERT_EQ(AppRegisterBitmapBanks(g_hwndMain, nullptr), 1);
  EXPECT_TRUE(ShowAbout([&](HWND, const RECT& d) { ExpectDigits(d); }));
}

struct ChatCase {
  const char* name;
  std::u16string typed;
  enum { kOk, kCancel, kEnter, kEscape } close;
  bool network;
  // What ChatInputShow returns: 1 for OK or Enter even when the text was empty and nothing went
  // out, 0 for Cancel or Escape.
  int result;
  // For a networked case the recorded call with its arguments, for a local one the message line
  // with the player's name in front.
  std::string sent;  // "" for nothing
};

TEST_F(PopupsTest, ChatInputSendsTheMarkedLineCutToItsLength) {
  // 150 characters are typed and 99 remain; the closing 1 in the expected call is the chat mark
  // that follows the text.
  const std::u16string longText(150, u'x');
  const ChatCase cases[] = {
      {"OK, local", u"Hello", ChatCase::kOk, false, 1, "Ann: Hello"},
      {"OK, networked", u"Hello", ChatCase::kOk, true, 1, "NetSendChat Hello1"},
      {"Enter", u"Hi there", ChatCase::kEnter, true, 1, "NetSendChat Hi there1"},
      {"long text cut", longText, ChatCase::kOk, true, 1, "NetSendChat " + std::string(99, 'x') + "1"},
      // A typed kind digit stays text: the line is marked as chat after it.
      {"typed notice digit", u"Hurry!2", ChatCase::kOk, true, 1, "NetSendChat Hurry!21"},
      {"empty", u"", ChatCase::kOk, true, 1, ""},
      {"empty, local", u"", ChatCase::kOk, false, 1, ""},
      {"Cancel", u"Hello", ChatCase::kCancel, true, 0, ""},
      {"Escape", u"Hello", ChatCase::kEscape, false, 0, ""},
  };
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
  RECT main;
  GetWindowRect(g_hwndMain, &main);
  for (const ChatCase& c : cases) {
    SCOPED_TRACE(c.name);
    latermodules::Clear();
    MessageLinesClear();
    // Drops the network flag of the case before, so it has to come ahead of the line that sets it.
    RoundStateInit(&g_Round);
    if (c.network) g_Round.flags |= RF_NET_GAME;
    bool checked = false;
    plat::testing::After(50, [&] {
      const auto dialogs = Dialogs();
      ASSERT_EQ(dialogs.size(), 1u);
      const HWND d = dialogs[0].hwnd;
      const RECT r = dialogs[0].rect;
      EXPECT_EQ(r.right - r.left, 200);
      EXPECT_EQ(r.bottom - r.top, 90);
      EXPECT_EQ(r.left, main.left + (main.right - main.left - 200) / 2);
      EXPECT_EQ(r.top, main.top + (main.bottom - main.top - 90) / 2);
      HWND edit = GetDlgItem(d, IDC_CHAT_EDIT);
      ASSERT_NE(edit, nullptr);
      // The edit has the focus from the start, so typing works without a tap.
      EXPECT_EQ(GetFocus(), edit);
      EXPECT_TRUE(SameRect(ChildRect(d, IDC_CHAT_EDIT), RECT{15, 27, 175, 49}));
      EXPECT_TRUE(SameRect(ChildRect(d, IDOK), RECT{40, 60, 100, 82}));
      EXPECT_TRUE(SameRect(ChildRect(d, IDCANCEL), RECT{117, 60, 177, 82}));
      SIPINFO sip = {};
      // The size must be filled in before the call, which uses it to recognise the structure.
      sip.cbSize = sizeof sip;
      ShellInputPanelInfo(SPI_GETSIPINFO, 0, &sip, 0);
      EXPECT_TRUE(sip.fdwFlags & SIPF_ON);
      EXPECT_EQ(g_sipUp, 1);
      plat::testing::Type(c.typed);
      // The typed characters pass through the message queue; they have to reach the edit before
      // the screenshot and before the dialog is closed.
      plat::testing::RunUntilIdle();
      if (c.typed == u"Hello" && c.close == ChatCase::kOk && c.network) ShotIn("popup_chat.png");
      checked = true;
      switch (c.close) {
        case ChatCase::kOk: plat::testing::TapWindow(GetDlgItem(d, IDOK)); break;
        case ChatCase::kCancel: plat::testing::TapWindow(GetDlgItem(d, IDCANCEL)); break;
        case ChatCase::kEnter: plat::testing::Key(VK_RETURN); break;
        case ChatCase::kEscape: plat::testing::Key(VK_ESCAPE); break;
      }
    });
    EXPECT_EQ(ChatInputShow(nullptr, g_hwndMain), c.result);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(g_sipUp, 0);
    SIPINFO sip = {};
    sip.cbSize = sizeof sip;
    ShellInputPanelInfo(SPI_GETSIPINFO, 0, &sip, 0);
    EXPECT_FALSE(sip.fdwFlags & SIPF_ON);
    // Each case allows one outcome: nothing sent, one network call, or one local line. The other
    // channel is checked to have stayed silent.
    const int net = latermodules::Count("NetSendChat");
    const bool local = MessageLinesInUse() != 0;
    if (c.sent.empty()) {
      EXPECT_EQ(net, 0);
      EXPECT_FALSE(local);
    } else if (c.network) {
      ASSERT_EQ(net, 1);
      EXPECT_EQ(latermodules::Calls().back(), c.sent);
      EXPECT_FALSE(local);
    } else {
      EXPECT_EQ(net, 0);
      EXPECT_EQ(latermodules::Narrow(g_MessageLines[0].text), c.sent);
    }
  }
}

struct RankCase {
  const char* name;
  std::vector<std::u16string> players;
  std::vector<std::vector<int>> strokes;  // per player, holes from 1
  // Player slots, the best first.
  std::vector<int> ranked;
};

TEST_F(PopupsTest, CongratulationsRanksThePlayersThenTheEndingClosesByItself) {
  // Totals for "four players" are 10, 7, 12 and 8, so the order is 1, 3, 0, 2. In "ties" they are
  // 9, 8, 9 and 8, and the lower slot leads within each pair. In "a hole short" two holes count, 8
  // against 7, and Ann's 9 on the third is left out.
  const RankCase cases[] = {
      {"one player", {u"Ann"}, {{4, 5, 3}}, {0}},
      {"four players", {u"Ann", u"Bob", u"Cyd", u"Dee"}, {{5, 5}, {3, 4}, {6, 6}, {4, 4}}, {1, 3, 0, 2}},
      // Equal totals keep the playing order.
      {"ties", {u"Ann", u"Bob", u"Cyd", u"Dee"}, {{5, 4}, {4, 4}, {4, 5}, {3, 5}}, {1, 3, 0, 2}},
      // Over the holes both have played.
      {"a hole short", {u"Ann", u"Bob"}, {{4, 4, 9}, {3, 4}}, {1, 0}},
  };
  for (const RankCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreCardClearPlayers();
    for (size_t i = 0; i < c.players.size(); ++i) {
      ScoreCardSetPlayer(int(i), c.players[i].c_str(), PLAYER_LOCAL, int(i));
      // Strokes are stored by player name and a hole counted from 0, so the player must be set
      // first and the names within a case must differ.
      for (size_t h = 0; h < c.strokes[i].size(); ++h) ScoreCardSetStrokes(int(h), c.players[i].c_str(), c.strokes[i][h]);
    }
    bool checked = false;
    DWORD closedAt = 0;
    plat::testing::After(50, [&] {
      const CongratulationsState* s = CongratulationsCurrent();
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(s->count, int(c.players.size()));
      EXPECT_EQ(g_hwndScreen, s->hwnd);
      RECT d;
      GetWindowRect(s->hwnd, &d);
      EXPECT_EQ(d.right - d.left, 240);
      EXPECT_EQ(d.bottom - d.top, 320);
      for (int r = 0; r < s->count; ++r) {
        EXPECT_EQ(s->ranked[r], c.ranked[r]) << "rank " << r + 1;
        ASSERT_NE(s->names[r], nullptr);
      }
      // Slots past the player count hold no name bitmap.
      for (int r = s->count; r < kScoreCardPlayers; ++r) EXPECT_EQ(s->names[r], nullptr);
      POINT at[kScoreCardPlayers];
      ASSERT_EQ(CongratulationsNamePositions(s, 240, at), s->count);
      // The winner is centred by its own width. The others share one left edge, taken from the
      // widest of them: widths of 60, 80 and 50 all start at 80, with tops at 130, 160 and 190.
      EXPECT_EQ(at[0].x, (240 - s->names[0]->width) / 2);
      EXPECT_EQ(at[0].y, 90);
      int widest = 0;
      for (int r = 1; r < s->count; ++r) widest = std::max(widest, int(s->names[r]->width));
      for (int r = 1; r < s->count; ++r) {
        EXPECT_EQ(at[r].y, 130 + 30 * (r - 1));
        EXPECT_EQ(at[r].x, (240 - widest) / 2);
        EXPECT_GT(s->names[0]->height, s->names[r]->height);  // the winner's larger face
      }
      EXPECT_TRUE(SameRect(ChildRect(s->hwnd, IDC_CONGRAT_CLOSE), kCongratCloseRect));
      // The winner's row is painted; below it, rows only for the others.
      const int winner = WhitePixels({d.left, d.top + 90, d.right, d.top + 90 + s->names[0]->height});
      // The band from 128 to 222 spans all three lower rows; with a single player it must hold no
      // white at all.
      const int others = WhitePixels({d.left, d.top + 128, d.right, d.top + 222});
      EXPECT_GT(winner, 20);
      if (s->count == 1)
        EXPECT_EQ(others, 0);
      else
        EXPECT_GT(others, 20 * (s->count - 1));
      EXPECT_EQ(plat::testing::Pixel(d.left + 5, d.top + 300), RGB(0, 0, 0));  // the black band
      if (s->count == 4 && s->ranked[0] == 1 && s->ranked[1] == 3) ShotIn("popup_congratulations.png");
      if (s->count == 1) ShotIn("popup_congratulations_one.png");
      // The pair does not run twice at once.
      CongratulationsShow(nullptr, g_hwndMain);
      EXPECT_EQ(CongratulationsCurrent(), s);
      checked = true;
      plat::testing::TapWindow(GetDlgItem(s->hwnd, IDC_CONGRAT_CLOSE));
      closedAt = plat::testing::Now();
      // This second step runs in the ending's loop, still inside the outer CongratulationsShow, so
      // the captured locals are alive. By then the first screen's state is gone and one dialog
      // remains.
      plat::testing::After(100, [&] {
        EXPECT_EQ(CongratulationsCurrent(), nullptr);
        ASSERT_EQ(Dialogs().size(), 1u);  // the ending
        if (c.players.size() == 4) ShotIn("popup_ending.png");
      });
    });
    // One call runs both screens in turn and returns only when the ending has closed.
    CongratulationsShow(nullptr, g_hwndMain);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(g_hwndScreen, nullptr);
    // The ending closed by itself, three seconds after it came up.
    EXPECT_GE(plat::testing::Now() - closedAt, kEndingMs);
    EXPECT_LT(plat::testing::Now() - closedAt, kEndingMs + 200);
    // Both banks are loaded for the screens only and are gone once the call returns.
    EXPECT_FALSE(BankLoaded(BMC_CONGRAT));
    EXPECT_FALSE(BankLoaded(BMC_ENDING));
  }
}

TEST_F(PopupsTest, TheEndingClosesAtATap) {
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
  DWORD tappedAt = 0;
  plat::testing::After(50, [&] {
    const CongratulationsState* s = CongratulationsCurrent();
    ASSERT_NE(s, nullptr);
    plat::testing::TapWindow(GetDlgItem(s->hwnd, IDC_CONGRAT_CLOSE));
    // Queued from the first step so that it lands on the ending, well before the ending would
    // close by itself.
    plat::testing::After(500, [&] {
      ASSERT_EQ(Dialogs().size(), 1u);
      tappedAt = plat::testing::Now();
      plat::testing::Tap(120, 160);
    });
  });
  CongratulationsShow(nullptr, g_hwndMain);
  // Still zero if the inner step never reached its tap, which would make the time check below
  // meaningless.
  ASSERT_NE(tappedAt, 0u);
  EXPECT_LT(plat::testing::Now() - tappedAt, 100u);
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(PopupsTest, WithoutTheirBanksTheEndScreensAreSkipped) {
  const struct {
    const char* name;
    const char* removed;
    // Whether the first screen still appears: a missing ending bank affects only the second.
    bool congratulations;
  } cases[] = {{"no congratulations bank", "congrat.bmc", false}, {"no ending bank", "ending.bmc", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((root_ + "/Darudir/" + c.removed).c_str());
    ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
    bool shown = false;
    plat::testing::After(50, [&] {
      const CongratulationsState* s = CongratulationsCurrent();
      shown = s != nullptr;
      if (s != nullptr) plat::testing::TapWindow(GetDlgItem(s->hwnd, IDC_CONGRAT_CLOSE));
    });
    const DWORD before = plat::testing::Now();
    CongratulationsShow(nullptr, g_hwndMain);
    EXPECT_EQ(shown, c.congratulations);
    EXPECT_LT(plat::testing::Now() - before, 1000u);  // no ending waited for
    EXPECT_TRUE(Dialogs().empty());
    // Rebuilds the fixture so the next case starts with every bank file present; the last SetUp is
    // matched by the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(PopupsTest, AboutBoxInTheWideStyleIsTurned) {
  HDC dc = GetDC(g_hwndMain);
  BankReloadAll(nullptr, dc, ORIENT_ROT270);  // as the Wide style reloads the controls
  ReleaseDC(g_hwndMain, dc);
  const bool shown = ShowAbout([&](HWND dialog, const RECT& d) {
    EXPECT_EQ(d.right - d.left, 196);
    EXPECT_EQ(d.bottom - d.top, 160);
    const RECT ok = ChildRect(dialog, IDC_ABOUT_OK);
    // The button of 38 by 22 stands on its side.
    EXPECT_EQ(ok.right - ok.left, 22);
    EXPECT_EQ(ok.bottom - ok.top, 38);
    EXPECT_TRUE(ok.left >= 0 && ok.top >= 0 && ok.right <= 196 && ok.bottom <= 160);
    ExpectDigits(d);  // upright in the turned picture: 9 wide, 64 high
    ShotIn("popup_about_wide.png");
  });
  EXPECT_TRUE(shown);
  dc = GetDC(g_hwndMain);
  // Back to the upright bitmaps before the fixture is taken down.
  BankReloadAll(nullptr, dc, ORIENT_NORMAL);
  ReleaseDC(g_hwndMain, dc);
}

// A networked game can end inside the chat input's loop: the input goes before the banks it
// draws from are released, and nothing paints from them afterwards.
TEST_F(PopupsTest, TheEndOfTheGameClosesAnOpenChatInput) {
  RoundStateInit(&g_Round);
  g_Round.flags |= RF_NET_GAME;
  bool ended = false;
  plat::testing::After(50, [&] {
    ASSERT_EQ(Dialogs().size(), 1u);
    // Text is waiting in the edit when the game ends, so the count of 0 below proves it was
    // dropped and not sent.
    plat::testing::Type(u"late line");
    AppFinishGame(nullptr);
    ended = true;
    EXPECT_FALSE(BankLoaded(BMC_CHAT));
    // Marks all windows for repainting, so anything still drawing from a released bank would do so
    // now.
    InvalidateRect(nullptr, nullptr, TRUE);
  });
  // Closed by the game's end, the input reports 0 as for Cancel.
  EXPECT_EQ(ChatInputShow(nullptr, g_hwndMain), 0);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(latermodules::Count("NetSendChat"), 0);
  EXPECT_EQ(g_sipUp, 0);
}

TEST_F(PopupsTest, EndScreensGiveWayWhenTheProgramQuitsOrItsWindowGoes) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "main window destroyed" : "quit posted");
    for (int i = 0; i < 4; ++i) ScoreCardSetPlayer(i, std::u16string(1, char16_t(u'A' + i)).c_str(), PLAYER_LOCAL, i);
    bool shown = false;
    plat::testing::After(50, [&] {
      shown = CongratulationsCurrent() != nullptr;
      if (destroy) {
        DestroyWindow(g_hwndMain);
        // The handle is dead after the destroy, so it is cleared before TearDown or later code can
        // use it.
        g_hwndMain = nullptr;
      } else {
        PostQuitMessage(0);
      }
    });
    const DWORD before = plat::testing::Now();
    CongratulationsShow(nullptr, g_hwndMain);
    EXPECT_TRUE(shown);
    // Less than a second shows that the ending's wait was skipped as well.
    EXPECT_LT(plat::testing::Now() - before, 1000u);  // no ending waited for
    EXPECT_EQ(CongratulationsCurrent(), nullptr);
    EXPECT_EQ(g_hwndScreen, nullptr);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(BankLoaded(BMC_CONGRAT));
    EXPECT_FALSE(BankLoaded(BMC_ENDING));
    if (!destroy) {
      MSG msg;
      // The screen's loop must leave the quit in the queue or post it again, or the program would
      // go on running. Removing it here also keeps it from ending the next case's loops.
      EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // left for the main loop
    }
    TearDown();
    SetUp();
  }
}

TEST_F(PopupsTest, TheEndScreenBanksHoldTheirPicturesAtTheirSizes) {
  const BankEntry congratulations[] = {{IDB_CONGRAT_BACKGROUND, 240, 294, 1},
                                       {IDB_CONGRAT_CLOSE, 38, 22, 1},
                                       {IDB_CONGRAT_CLOSE + 1, 38, 22, 1}};
  const BankEntry ending[] = {{IDB_ENDING_PICTURE, 240, 320, 1}};
  HDC dc = GetDC(g_hwndMain);
  // Loaded directly, without showing a screen, to check the contents alone.
  ASSERT_EQ(BankLoad(nullptr, dc, ORIENT_NORMAL, BMC_CONGRAT), 1);
  ASSERT_EQ(BankLoad(nullptr, dc, ORIENT_NORMAL, BMC_ENDING), 1);
  ReleaseDC(g_hwndMain, dc);
  ASSERT_NE(BankFind(BMC_CONGRAT), nullptr);
  ASSERT_NE(BankFind(BMC_ENDING), nullptr);
  ExpectBank(*BankFind(BMC_CONGRAT), congratulations);
  ExpectBank(*BankFind(BMC_ENDING), ending);
  // The exact counts catch pictures beyond those listed: a background with two button pictures,
  // and one picture for the ending.
  EXPECT_EQ(BankFind(BMC_CONGRAT)->count, 3);
  EXPECT_EQ(BankFind(BMC_ENDING)->count, 1);
}

}  // namespace
