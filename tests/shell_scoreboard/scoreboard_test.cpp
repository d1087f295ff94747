// The scoreboard on the game's bank 100: which buttons each mode makes and each page shows,
// the order of the cards, what the card, summary and records pages draw (the drawn text read
// back from the screen), the sounds, and how it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "library/bitmapmanager.h"
#include "library/rotation.h"
#include "library/ssound.h"
#include "platform/media.h"
#include "platform/testing.h"
#include "round/playscreen.h"
#include "shell/banks.h"
#include "shell/mainwnd.h"
#include "shell/scoreboard.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "shell/shellcalls.h"
#include "tests/common/bank_sizes.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/windowfixture.h"

namespace {

constexpr int32_t kPars[18] = {4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4};  // 72

LRESULT CALLBACK BoardMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_appMode == APPMODE_MODAL) return MainWndProcModal(hwnd, message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A piece of text as the scoreboard lays it out: its rectangle on the screen, the alignment.
struct Piece {
  std::u16string text;
  UINT format;
};

// Which pixels of the screen rectangle r show text of the colour ink.
std::vector<bool> ScreenMask(const RECT& r, COLORREF ink) {
  std::vector<bool> mask;
  // Black text is combined with SRCAND; coloured text may be combined with SRCPAINT onto a dark
  // ground, which keeps every bit of its colour.
  for (COLORREF c : plat::testing::Pixels(r)) mask.push_back(ink == RGB(0, 0, 0) ? c == ink : (c & ink) == ink);
  return mask;
}

// The pixels the pieces cover when drawn in ink with font (face, height, bold) into r, on a
// surface of the screen's format; ink is given back as that surface stores it.
std::vector<bool> TextMask(const RECT& r, LPCWSTR face, int height, COLORREF ink, const std::vector<Piece>& pieces,
                           COLORREF* stored) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HFONT font = RotCreateFont(face, height, FW_BOLD, FALSE, ORIENT_NORMAL);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const COLORREF paper = ink == RGB(0, 0, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  RECT local = {0, 0, w, h};
  HBRUSH b = CreateSolidBrush(paper);
  FillRect(dc, &local, b);
  DeleteObject(b);
  SetPixel(dc, 0, 0, ink);
  *stored = GetPixel(dc, 0, 0);
  SetPixel(dc, 0, 0, paper);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  for (const Piece& p : pieces) DrawTextW(dc, p.text.c_str(), -1, &local, p.format);
  std::vector<bool> mask;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.push_back(GetPixel(dc, x, y) == *stored);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBmp);
  DeleteObject(font);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return mask;
}

// True when the screen rectangle shows exactly the pieces' pixels in ink (and some there are).
::testing::AssertionResult Shows(const RECT& r, LPCWSTR face, int height, COLORREF ink,
                                 const std::vector<Piece>& pieces) {
  COLORREF stored = 0;
  const std::vector<bool> want = TextMask(r, face, height, ink, pieces, &stored);
  const std::vector<bool> got = ScreenMask(r, stored);
  int inked = 0, differ = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    inked += want[i];
    differ += want[i] != got[i];
  }
  std::string text;
  for (const Piece& p : pieces) text += std::string(p.text.begin(), p.text.end()) + " ";
  if (inked == 0) return ::testing::AssertionFailure() << "nothing to draw for " << text;
  if (differ != 0) return ::testing::AssertionFailure() << differ << " pixels differ from \"" << text << "\"";
  return ::testing::AssertionSuccess();
}

// No pixel of the rectangle holds the colour.
bool Clear(const RECT& r, COLORREF ink) {
  for (bool b : ScreenMask(r, ink))
    if (b) return false;
  return true;
}

// The title band's text: centred as the scoreboard centres it, in the title font.
::testing::AssertionResult TitleShows(const std::u16string& text, COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HFONT font = RotCreateFont(u"Tahoma", 22, FW_BOLD, FALSE, ORIENT_NORMAL);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s = {0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &s);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  const RECT r = {(240 - s.cx) / 2, (75 - s.cy) / 2, (240 - s.cx) / 2 + s.cx, (75 - s.cy) / 2 + s.cy};
  return Shows(r, u"Tahoma", 22, colour, {{text, DT_LEFT | DT_TOP}});
}

// The card's cell of a hole: par or strokes column.
RECT Cell(int hole, bool strokes) {
  static const int kBaselines[9] = {92, 113, 133, 154, 176, 197, 218, 239, 258};
  const int b = kBaselines[hole % 9];
  const bool back = hole >= 9;
  const int left = strokes ? (back ? 180 : 77) : (back ? 157 : 49);
  const int right = strokes ? (back ? 220 : 102) : (back ? 180 : 62);
  return RECT{left, b - 17, right, b + 3};
}

::testing::AssertionResult CellShows(const RECT& r, const std::u16string& text, COLORREF ink = RGB(0, 0, 0)) {
  return Shows(r, u"Arial", 18, ink, {{text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE}});
}

std::u16string Num(int v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

HWND Item(int id) { return g_hwndScreen != nullptr ? GetDlgItem(g_hwndScreen, id) : nullptr; }
bool Visible(int id) { return Item(id) != nullptr && IsWindowVisible(Item(id)); }

class Scoreboard : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    std::ifstream in(std::string(OX_GAMEDATA_DIR) + "/scoreboard.bmc", std::ios::binary);
    const std::string bank(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(bank.empty());
    Put("Darudir/scoreboard.bmc", bank);
    roundtest::SetGameValue(u"InstallDir", u"\\Darudir\\");
    hwnd_ = roundtest::OpenMainWindow(u"ScoreboardTestMain", BoardMainProc);
    ASSERT_NE(hwnd_, nullptr);
    g_hInstance = GetModuleHandleW(u"ostrilan2");
    ASSERT_NE(BankRegister(u"\\Darudir\\scoreboard.bmc", BMC_SCOREBOARD, BANKF_FILE | BANKF_NORELOAD | BANKF_ONDEMAND),
              nullptr);
    ScoreResetImages();
    CourseSetCurrent(u"test", u"Test Course", kPars);
    ScoreCardClearPlayers();
    g_soundMutedSaved = 0;
    g_hiScoreOff = 0;
    click_ = Reference(SND_CLICK);
    refusal_ = Reference(SND_REFUSE);
    ASSERT_FALSE(click_.empty());
    ASSERT_NE(click_, refusal_);
  }
  void TearDown() override {
    // The player's device closes before the platform's static device table goes at exit.
    SoundStopIfPlaying();
    ScoreCardClearPlayers();
    roundtest::CloseMainWindow(hwnd_);
    BankReleaseAll();
    ScoreResetImages();
    g_hInstance = nullptr;
    g_appMode = APPMODE_SCREENS;
    DeviceRoot::TearDown();
  }
  void Player(int i, LPCWSTR name, std::vector<int> strokes) {
    ScoreCardSetPlayer(i, name, PLAYER_LOCAL, 0);
    for (size_t h = 0; h < strokes.size(); ++h) g_scoreCard.players[i].strokes[h] = strokes[h];
  }
  // Runs the scoreboard with the steps 100 ms apart inside its loop; a last step closes it
  // with WM_CLOSE when it is still open. ScoreboardShow's result.
  int Show(int mode, std::vector<std::function<void()>> steps) {
    for (size_t i = 0; i < steps.size(); ++i) plat::testing::After(DWORD(100 * (i + 1)), steps[i]);
    plat::testing::After(DWORD(100 * (steps.size() + 1)), [] {
      if (g_hwndScreen != nullptr) PostMessageW(g_hwndScreen, WM_CLOSE, 0, 0);
    });
    return ScoreboardShow(g_hInstance, hwnd_, mode);
  }
  // The sounds played since the last call: 144 click, 145 refusal, 0 another.
  std::vector<int> Sounds() {
    std::vector<int> out;
    for (const auto& p : plat::media::Played())
      out.push_back(p.samples == click_ ? 144 : p.samples == refusal_ ? 145 : 0);
    plat::media::ClearPlayed();
    return out;
  }
  // The samples each sound plays.
  std::vector<BYTE> Reference(UINT id) {
    plat::media::ClearPlayed();
    SoundPlay(g_hInstance, id);
    const auto played = plat::media::Played();
    plat::media::ClearPlayed();
    return played.empty() ? std::vector<BYTE>() : played.back().samples;
  }
  HWND hwnd_ = nullptr;
  std::vector<BYTE> click_, refusal_;
};

TEST_F(Scoreboard, TheBankHoldsEveryPictureAtTheSizeItIsPlaced) {
  HDC dc = GetDC(hwnd_);
  ASSERT_EQ(BankLoad(g_hInstance, dc, 0, BMC_SCOREBOARD), 1);
  ReleaseDC(hwnd_, dc);
  CBitmapBank* bank = BankFind(BMC_SCOREBOARD);
  ASSERT_NE(bank, nullptr);
  const BankEntry sizes[] = {{2000, 240, 320, 1}, {2020, 240, 320, 1}, {2025, 180, 24, 1}, {2001, 21, 15, 1},
                             {2002, 21, 15, 1},   {2003, 22, 15, 1},   {2004, 22, 15, 1},  {2005, 66, 16, 1},
                             {2006, 66, 16, 1},   {2007, 66, 16, 1},   {2008, 66, 16, 1},  {2021, 67, 18, 1},
                             {2022, 67, 18, 1},   {2023, 67, 18, 1},   {2024, 67, 18, 1}};
  ExpectBank(*bank, sizes);
  BankUnload(BMC_SCOREBOARD);
}

TEST_F(Scoreboard, ModesMakeTheirButtonsAndTheTogglePagesShowThem) {
  struct Case {
    int mode;
    int players;
    std::vector<int> made, absent, shownOnCard, shownOnRecords;
  };
  const Case cases[] = {
      {5, 1, {101, 102, 104, 105}, {103, 106}, {101, 102, 104}, {105}},
      {24, 2, {101, 102, 103, 106}, {104, 105}, {101, 102, 103}, {106}},
      {5, 0, {104, 105}, {101, 102, 103, 106}, {104}, {105}},
  };
  for (const Case& c : cases) {
    ScoreCardClearPlayers();
    if (c.players >= 1) Player(0, u"Ann", {4});
    if (c.players >= 2) Player(1, u"Bob", {5});
    auto onlyShown = [](const std::vector<int>& shown) {
      for (int id = 101; id <= 106; ++id) {
        const bool want = std::find(shown.begin(), shown.end(), id) != shown.end();
        EXPECT_EQ(Visible(id), want) << "button " << id;
      }
    };
    int seen = 0;
    const int r = Show(c.mode, {
        [&] {
          ++seen;
          for (int id : c.made) EXPECT_NE(Item(id), nullptr) << "mode " << c.mode << " button " << id;
          for (int id : c.absent) EXPECT_EQ(Item(id), nullptr) << "mode " << c.mode << " button " << id;
          onlyShown(c.shownOnCard);
          plat::testing::Tap(134, 12);  // on the bound: outside
        },
        [&] {
          onlyShown(c.shownOnCard);
          plat::testing::Tap(160, 12);  // the records tab
        },
        [&] {
          onlyShown(c.shownOnRecords);
          plat::testing::Tap(160, 12);  // not the toggle on this page
        },
        [&] {
          onlyShown(c.shownOnRecords);
          plat::testing::Tap(50, 12);  // back to the card
        },
        [&] { onlyShown(c.shownOnCard); },
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(seen, 1) << "mode " << c.mode;
  }
}

TEST_F(Scoreboard, NextAndPreviousWalkTheCardsAndTheSummary) {
  Player(0, u"Ann", {4, 3});
  Player(1, u"Bob", {5, 3});
  Player(2, u"Cid", {4, 4});
  // What the title band shows, then the button tapped (102 next, 101 previous, 0 none).
  struct Step {
    const char16_t* title;
    int tap;
    const char* screenshot;
  };
  const Step walk[] = {
      {u"Summary", 102, "scoreboard_summary.png"},  // several players: the summary first
      {u"Ann", 102, "scoreboard_card.png"},
      {u"Bob", 102, nullptr},
      {u"Cid", 102, nullptr},
      {u"Summary", 101, nullptr},  // from the summary one back
      {u"Cid", 101, nullptr},
      {u"Bob", 101, nullptr},
      {u"Ann", 101, nullptr},
      {u"Cid", 0, nullptr},  // from the first card to the last, not to the summary
  };
  std::vector<std::function<void()>> steps;
  for (const Step& step : walk)
    steps.push_back([step] {
      const bool summary = std::u16string(step.title) == u"Summary";
      EXPECT_TRUE(TitleShows(step.title, summary ? RGB(100, 255, 255) : RGB(255, 255, 255)));
      if (step.screenshot != nullptr) plat::testing::SavePng(plat::testing::TempDir() + "/" + step.screenshot);
      if (step.tap != 0) plat::testing::TapWindow(Item(step.tap));
    });
  Show(24, steps);
  const std::vector<int> sounds = Sounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 144), 1 + 8);  // the page set at the start, each step
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 145), 0);
}

TEST_F(Scoreboard, OnePlayerShowsTheCardAndRefusesNextAndPrevious) {
  Player(0, u"Ann", {4, 3, 5});
  Sounds();
  Show(5, {
      [&] {
        EXPECT_TRUE(TitleShows(u"Ann", RGB(255, 255, 255)));
        plat::testing::SavePng(plat::testing::TempDir() + "/scoreboard_one_player.png");
        plat::testing::TapWindow(Item(102));
      },
      [&] { plat::testing::TapWindow(Item(101)); },
      [&] { EXPECT_TRUE(TitleShows(u"Ann", RGB(255, 255, 255))); },
  });
  EXPECT_EQ(Sounds(), (std::vector<int>{145, 145}));  // no page set at the start, no click
}

TEST_F(Scoreboard, TheCardShowsParsStrokesAndTheScoreAgainstPar) {
  struct Case {
    std::vector<int> strokes;
    int par;
    const char16_t* score;
  };
  const Case cases[] = {
      {{4, 3, 5}, 12, u"+0"},  // all at par
      {{3, 2, 5, 4}, 16, u"-2"},
      {{6, 3, 5, 4, 4, 3, 4, 5, 4, 5}, 40, u"+3"},  // into the back nine
      {{4, 0, 5}, 4, u"+0"},  // only the leading holes count
  };
  for (const Case& c : cases) {
    ScoreCardClearPlayers();
    Player(0, u"Ann", c.strokes);
    int played = 0;
    while (played < int(c.strokes.size()) && c.strokes[played] != 0) ++played;
    Show(5, {[&] {
      for (int hole = 0; hole < 18; ++hole) {
        EXPECT_TRUE(CellShows(Cell(hole, false), Num(kPars[hole]))) << "par of hole " << hole + 1;
        if (hole < played)
          EXPECT_TRUE(CellShows(Cell(hole, true), Num(c.strokes[hole]))) << "strokes of hole " << hole + 1;
        else
          EXPECT_TRUE(Clear(Cell(hole, true), RGB(0, 0, 0))) << "strokes of hole " << hole + 1;
      }
      EXPECT_TRUE(CellShows(RECT{157, 267, 180, 285}, Num(c.par), RGB(255, 255, 255)));
      EXPECT_TRUE(CellShows(RECT{180, 267, 220, 285}, c.score, RGB(255, 255, 255)));
    }});
  }
  // No hole played: no totals; a nine-hole course shows 0 for the back nine's pars.
  ScoreCardClearPlayers();
  Player(0, u"Ann", {});
  int32_t nine[18] = {4, 3, 5, 4, 4, 3, 4, 5, 4};
  CourseSetCurrent(u"nine", u"Nine Holes", nine);
  Show(5, {[&] {
    EXPECT_TRUE(Clear(RECT{157, 267, 220, 285}, RGB(255, 255, 255)));
    for (int hole = 9; hole < 18; ++hole) EXPECT_TRUE(CellShows(Cell(hole, false), u"0")) << hole + 1;
  }});
  WCHAR title[64] = {};
  GetWindowTextW(hwnd_, title, 64);
  EXPECT_EQ(std::u16string(title), u"Nine Holes");  // the course's long name
}

TEST_F(Scoreboard, TheSummaryRanksTheCommonHolesAndMarksTheFinished) {
  // Ann has played one hole more: the common holes are the first two.
  Player(0, u"Ann", {4, 3, 5});
  Player(1, u"Cid", {5, 4});
  Player(2, u"Bob", {4, 4});
  const COLORREF yellow = RGB(255, 255, 0), cyan = RGB(0, 255, 255);
  Show(5, {[&] {
    const char16_t* names[3] = {u"Ann", u"Bob(F)", u"Cid(F)"};
    const int totals[3] = {7, 8, 9};
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(Shows(RECT{10, 81 + 25 * k, 190, 106 + 25 * k}, u"Tahoma", 18, yellow,
                        {{names[k], DT_LEFT | DT_SINGLELINE}}))
          << k;
      EXPECT_TRUE(Shows(RECT{190, 81 + 25 * k, 230, 106 + 25 * k}, u"Tahoma", 18, cyan,
                        {{Num(totals[k]), DT_RIGHT | DT_SINGLELINE}}))
          << k;
    }
    EXPECT_TRUE(Clear(RECT{10, 156, 230, 261}, yellow));
  }});
  // A player without a hole: no common total.
  ScoreCardClearPlayers();
  Player(0, u"Ann", {4});
  Player(1, u"Bob", {});
  Show(5, {[&] {
    EXPECT_TRUE(Shows(RECT{10, 81, 230, 261}, u"Tahoma", 18, yellow,
                      {{u"Not Available. All player should finish this hole.", DT_LEFT | DT_WORDBREAK}}));
    plat::testing::SavePng(plat::testing::TempDir() + "/scoreboard_not_available.png");
  }});
}

TEST_F(Scoreboard, TheRecordsPageShowsFourBestRoundsAgainstParAndFourLongestHits) {
  const std::pair<const char16_t*, int> rounds[5] = {
      {u"Ann", 70}, {u"Bob", 72}, {u"Cid", 75}, {u"Dee", 80}, {u"Eve", 81}};
  for (const auto& r : rounds) ASSERT_EQ(ScoreRecordBestRound(r.first, r.second), 1);
  const std::pair<const char16_t*, int> hits[5] = {
      {u"Ann", 301}, {u"Bob", 280}, {u"Cid", 250}, {u"Dee", 240}, {u"Eve", 230}};
  for (const auto& h : hits) ScoreRecordLongestHit(h.first, h.second);
  Player(0, u"Ann", {4});
  const COLORREF black = RGB(0, 0, 0);
  Show(24, {
      [&] { plat::testing::Tap(160, 12); },
      [&] {
        const char16_t* againstPar[4] = {u"-2", u"+0", u"+3", u"+8"};
        for (int i = 0; i < 4; ++i) {
          EXPECT_TRUE(Shows(RECT{20, 67 + 20 * i, 200, 87 + 20 * i}, u"Tahoma", 17, black,
                            {{rounds[i].first, DT_LEFT | DT_SINGLELINE}, {againstPar[i], DT_RIGHT | DT_SINGLELINE}}))
              << "best round " << i;
          EXPECT_TRUE(Shows(RECT{20, 171 + 20 * i, 200, 191 + 20 * i}, u"Tahoma", 17, black,
                            {{hits[i].first, DT_LEFT | DT_SINGLELINE}, {Num(hits[i].second), DT_RIGHT | DT_SINGLELINE}}))
              << "longest hit " << i;
        }
        EXPECT_TRUE(Clear(RECT{20, 147, 200, 167}, black));  // no fifth best round
        EXPECT_TRUE(Clear(RECT{20, 251, 200, 257}, black));  // nor fifth hit
        plat::testing::SavePng(plat::testing::TempDir() + "/scoreboard_records.png");
      },
  });
  // Another course has no best rounds; the longest hits are those of every course.
  ScoreResetImages();
  CourseSetCurrent(u"other", u"Other", kPars);
  Show(24, {[&] { plat::testing::Tap(160, 12); },
            [&] {
              EXPECT_TRUE(Clear(RECT{20, 67, 200, 147}, black));
              EXPECT_TRUE(Shows(RECT{20, 171, 200, 191}, u"Tahoma", 17, black,
                                {{u"Ann", DT_LEFT | DT_SINGLELINE}, {u"301", DT_RIGHT | DT_SINGLELINE}}));
            }});
}

TEST_F(Scoreboard, ClosingEndsTheLoopAndRestoresTheRound) {
  HWND strip = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 295, 240, 25, hwnd_, nullptr, nullptr,
                               nullptr);
  g_hwndStatusStrip = strip;
  Player(0, u"Ann", {4});
  struct Case {
    int mode;
    bool records;  // close from the records page
    int button;
  };
  const Case cases[] = {{5, false, 104}, {5, true, 105}, {24, false, 103}, {24, true, 106}};
  for (const Case& c : cases) {
    g_appMode = APPMODE_ROUND;
    bool during = false;
    std::vector<std::function<void()>> steps;
    if (c.records) steps.push_back([] { plat::testing::Tap(160, 12); });
    steps.push_back([&] {
      during = g_appMode == APPMODE_MODAL && !IsWindowVisible(strip);
      plat::testing::TapWindow(Item(c.button));
    });
    steps.push_back([] { EXPECT_EQ(g_hwndScreen, nullptr) << "still open"; });
    Sounds();
    const DWORD start = plat::testing::Now();
    EXPECT_EQ(Show(c.mode, steps), 1);
    EXPECT_LT(plat::testing::Now() - start, DWORD(100 * steps.size() + 50)) << c.button;
    EXPECT_TRUE(during) << c.button;
    EXPECT_EQ(g_appMode, APPMODE_ROUND);
    EXPECT_EQ(g_hwndScreen, nullptr);
    EXPECT_TRUE(IsWindowVisible(strip));
    EXPECT_EQ(BankFind(BMC_SCOREBOARD)->count, 0);  // unloaded again
    const std::vector<int> sounds = Sounds();
    EXPECT_EQ(sounds.back(), 144) << c.button;
    plat::testing::RunFor(200);  // the steps left run with no scoreboard
  }
  // Muted by the user's choice: no click.
  g_soundMutedSaved = 1;
  Show(5, {[] { plat::testing::TapWindow(Item(104)); }});
  EXPECT_TRUE(Sounds().empty());
  g_hwndStatusStrip = nullptr;
  DestroyWindow(strip);
}

TEST_F(Scoreboard, ClosingTheMainWindowEndsTheScoreboardAndTheProgram) {
  Player(0, u"Ann", {4});
  g_modalAbort = 0;
  EXPECT_EQ(Show(5, {[this] { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }, [] { EXPECT_EQ(g_hwndScreen, nullptr) << "still open"; }}), 1);
  EXPECT_EQ(g_modalAbort, 1);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // for the outer loop
  EXPECT_TRUE(IsWindow(hwnd_));
  g_modalAbort = 0;
  plat::testing::RunFor(300);
}

TEST_F(Scoreboard, TheMenusShowScoresOpensItWithTheMenusButtons) {
  Player(0, u"Ann", {4});
  Player(1, u"Bob", {5});
  bool menuButtons = false;
  plat::testing::After(100, [&] {
    menuButtons = Item(103) != nullptr && Item(106) != nullptr && Item(104) == nullptr && Item(105) == nullptr;
    if (Item(103) != nullptr) plat::testing::TapWindow(Item(103));
  });
  plat::testing::After(300, [] {
    if (g_hwndScreen != nullptr) PostMessageW(g_hwndScreen, WM_CLOSE, 0, 0);
  });
  g_appMode = APPMODE_ROUND;
  EXPECT_EQ(MainWndOnMenuViewCommand(hwnd_, IDM_SHOW_SCORES), 1);
  EXPECT_TRUE(menuButtons);
  EXPECT_LT(plat::testing::Now(), DWORD(300));  // closed by its button
  EXPECT_EQ(g_appMode, APPMODE_ROUND);
}

TEST_F(Scoreboard, WithoutItsBankItReturnsAtOnce) {
  BankReleaseAll();
  Player(0, u"Ann", {4});
  g_appMode = APPMODE_ROUND;
  EXPECT_EQ(ScoreboardShow(g_hInstance, hwnd_, 5), 0);
  EXPECT_EQ(g_appMode, APPMODE_ROUND);
  EXPECT_EQ(g_hwndScreen, nullptr);
  // A bank file that is not a bank.
  Put("Darudir/scoreboard.bmc", "not a bank");
  ASSERT_NE(BankRegister(u"\\Darudir\\scoreboard.bmc", BMC_SCOREBOARD, BANKF_FILE | BANKF_ONDEMAND), nullptr);
  plat::testing::ClearMessageBoxes();
  EXPECT_EQ(ScoreboardShow(g_hInstance, hwnd_, 5), 0);
  EXPECT_EQ(g_hwndScreen, nullptr);
  // The bank reader says what is wrong with the file, once; the scoreboard adds nothing.
  const auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(plat::Utf16ToUtf8(boxes[0].text).find("invalid block file"), std::string::npos);
}

}  // namespace
