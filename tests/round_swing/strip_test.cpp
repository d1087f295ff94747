// The status strip: its lines, the order they take, and the blank strip of other players' turns.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "platform/testing.h"
#include "round/ball.h"
#include "round/roundstate.h"
#include "round/statusstrip.h"
#include "round/swing.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/windowfixture.h"

namespace {

// Depends on StatusStripLineText ending the text with a zero: the buffer starts uninitialised and
// the string conversion reads up to the first zero.
std::u16string Line(int line) {
  WCHAR text[64];
  StatusStripLineText(line, text, 64);
  return text;
}

class Strip : public roundtest::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    RoundReset(&g_Round, 1);
    g_Round.currentPlayer = 0;
    strip_ = StatusStripCreate(g_hwndMain, nullptr);
    ASSERT_NE(strip_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(strip_);
    g_Round.flags = 0;
    ScoreCardClearPlayers();
    WindowFixture::TearDown();
  }
  HWND strip_ = nullptr;
};

TEST_F(Strip, SitsLeftOfTheButtonsAndSetsTheZoneWidths) {
  RECT r;
  GetWindowRect(strip_, &r);
  // 138 pixels: the full width of 240 less 102 on the right.
  EXPECT_EQ(r.right - r.left, 240 - 102);
  EXPECT_EQ(r.bottom - r.top, 25);
  EXPECT_FLOAT_EQ(g_SwingControl.inner, 20.0f);
  EXPECT_FLOAT_EQ(g_SwingControl.outer, 20.0f);
}

TEST_F(Strip, LinesAndTheirOrder) {
  const std::string root = NewTestDir("strip");
  ASSERT_FALSE(root.empty());
  plat::SetDeviceRoot(root);
  ::mkdir((root + "/Darudir").c_str(), 0777);
  ScoreRecordLongestHit(u"Ann", 287);
  // Across from launch point to cup is 30 in x and 40 in z, so the line must read 50. Measured
  // from the ball, one yard short of the cup, it would read 1.
  g_Ball.cupPoint = {10.0f, 0.0f, -100.0f};
  g_Ball.launchPoint = {40.0f, 3.0f, -60.0f};  // 50 yards across
  g_Ball.position = {10.0f, 0.0f, -99.0f};     // the ball itself is not measured
  EXPECT_EQ(Line(0), u" 50y to holecup");
  EXPECT_EQ(Line(2), u"Zentrik,inc.");
  EXPECT_EQ(Line(3), u"Longest Driver:");
  EXPECT_EQ(Line(4), u"Ann,287y");  // the first longest hit
  EXPECT_FALSE(Line(1).empty());
  EXPECT_TRUE(Line(5).empty());  // pictures
  while (StatusStripGetLine() != 0) StatusStripNextMode();
  for (int i = 0; i < 8; ++i) StatusStripNextMode();
  EXPECT_EQ(StatusStripGetLine(), 1);
  ScoreResetImages();
  // The root moves off the directory before the directory is deleted.
  plat::SetDeviceRoot("");
  std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(Strip, BlankDuringOtherPlayersTurns) {
  while (StatusStripGetLine() != 2) StatusStripNextMode();
  RECT r;
  GetWindowRect(strip_, &r);
  const COLORREF grey = RGB(192, 192, 192);
  // Counts the strip's pixels that are not background grey. UpdateWindow paints at once, so each
  // count shows the round flags as they stand at that call.
  auto inked = [&] {
    InvalidateRect(strip_, nullptr, TRUE);
    UpdateWindow(strip_);
    int n = 0;
    for (COLORREF c : plat::testing::Pixels(r)) n += c != grey;
    return n;
  };
  g_Round.flags &= ~RF_LOCAL_TURN;  // a computer's or a remote player's turn
  EXPECT_EQ(inked(), 0);
  g_Round.flags |= RF_LOCAL_TURN;
  EXPECT_GT(inked(), 20);
  plat::testing::SavePng(plat::testing::TempDir() + "/status_strip.png");
}

TEST_F(Strip, TurnTextWithTheScoreAgainstPar) {
  ScoreCardClearPlayers();
  const int32_t pars[3] = {4, 3, 5};
  for (int h = 0; h < 3; ++h) g_scoreCard.pars[h] = pars[h];
  // Only holes before the current one count towards par: 4 + 3 = 7, without the 5 of the hole in
  // play. So 7 strokes give +0, 5 give -2 and 10 give +3. A name ending in s takes a bare
  // apostrophe.
  g_Round.currentHole = 3;
  const struct {
    const char16_t* name;
    int strokes;
    const char16_t* text;
  } cases[] = {
      {u"Ann", 7, u"Ann's Turn (   +0)"},
      {u"Ann", 5, u"Ann's Turn (   -2)"},
      {u"Chris", 10, u"Chris' Turn (   +3)"},
  };
  for (const auto& c : cases) {
    ScoreCardSetPlayer(0, c.name, 0, 0);
    RoundSetupPlayers();
    g_Round.currentPlayer = 0;
    // Set after RoundSetupPlayers, so nothing the setup writes here can replace the strokes of the
    // case.
    g_Players[0].totalStrokes = int16_t(c.strokes);
    WCHAR out[64];
    StatusStripTurnText(out, 64);
    EXPECT_EQ(std::u16string(out), c.text);
  }
}

}  // namespace
