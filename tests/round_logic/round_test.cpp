// Computer players play a whole hole through the round's own events, on a small test hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/testing.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/shot.h"
#include "shell/scorecard.h"
#include "tests/round_logic/latermodules.h"
#include "tests/round_logic/scoreboardwatch.h"
#include "tests/round_logic/windowfixture.h"
#include "tests/round_physics/holefixture.h"

namespace {

using roundtest::MakeHole;

// The main window's round messages: events to the round; a paint only lets the turn begin.
LRESULT CALLBACK RoundWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GAME_EVENT) return GameOnEvent(wParam, lParam);
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    if (g_turnBannerPending) {
      g_turnBannerPending = 0;
      PostMessageW(hwnd, WM_GAME_EVENT, GE_BEGIN_TURN, 0);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class RoundTest : public roundtest::HoleFixture {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    hwnd_ = roundtest::OpenMainWindow(u"RoundTestRound", RoundWndProc);
    ASSERT_NE(hwnd_, nullptr);
    saved_ = g_CourseView.header;
  }
  void TearDown() override {
    g_CourseView.header = saved_;
    g_CourseView.holeModel = nullptr;
    g_CourseView.active = 0;
    g_Ball.model = nullptr;
    ScoreCardClearPlayers();
    RoundStateInit(&g_Round);
    roundtest::CloseMainWindow(hwnd_);
    HoleFixture::TearDown();
  }

  // Plays hole 1 of a one-hole round of n computers; the strokes of each player.
  std::vector<int> PlayHole(int n, unsigned seed) {
    std::srand(seed);
    // A par 4: fairway, rough, a bunker across the hole, the green and more fairway behind it.
    coursewriter::HoleDesc h = MakeHole({{"fair", -60, 20, 60, -200, 0},
                                         {"rough", -60, -200, 60, -262, 0},
                                         {"bunker", -60, -262, 60, -290, 0},
                                         {"green", -60, -290, 60, -345, 0},
                                         {"fair", -60, -345, 60, -420, 0}},
                                        {0, 0, -320});
    if (!Load(h)) return {};
    g_CourseView.header = header_;
    g_CourseView.holeModel = model_;
    g_CourseView.environment = {200, 3, 900, 4};
    ScoreCardClearPlayers();
    const char16_t* names[] = {u"Cpu1", u"Cpu2", u"Cpu3", u"Cpu4"};
    for (int i = 0; i < n; ++i) {
      ScoreCardSetPlayer(i, names[i], PLAYER_COMPUTER, i);
      ScoreCardSetPlayerType(i, PLAYER_COMPUTER);
    }
    g_scoreCard.pars[0] = 4;
    RoundReset(&g_Round, 0);
    RoundSetupPlayers();
    g_Round.holesToPlay = 1;
    RoundSetupHole(&g_Round);
    RoundResetTeeOrder(&g_Round);
    RoundStartTurn(&g_Round);
    InvalidateRect(hwnd_, nullptr, FALSE);
    plat::testing::RunUntil([] { return plat::testing::QuitSeen(); }, 30 * 60 * 1000);
    std::vector<int> strokes;
    for (int i = 0; i < n; ++i) strokes.push_back(g_scoreCard.players[i].strokes[0]);
    g_CourseView.header = {};
    return strokes;
  }

  HWND hwnd_ = nullptr;
  HoleHeader saved_ = {};
};

TEST_F(RoundTest, ComputersHoleOutAndTheGameEnds) {
  roundtest::ScoreboardWatch boards;
  boards.Start();
  latermodules::WatchEndScreens();
  const std::vector<int> strokes = PlayHole(4, 7);
  ASSERT_EQ(strokes.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(g_Players[i].flags & PF_HOLED_OUT) << i;
    EXPECT_GE(strokes[i], 1) << i;
    EXPECT_LE(strokes[i], 12) << i;
    EXPECT_EQ(g_Players[i].totalStrokes, strokes[i]);
  }
  EXPECT_EQ(boards.BetweenHoles(), 1);
  EXPECT_EQ(latermodules::Count("CongratulationsShow"), 1);  // the end of the game with its window
  EXPECT_TRUE(plat::testing::QuitSeen());
  EXPECT_EQ(g_flightRunning, 0);
}

TEST_F(RoundTest, TheSameSeedPlaysTheSameHole) {
  const std::vector<int> a = PlayHole(2, 11);
  const DWORD ta = plat::testing::Now();
  TearDown();
  SetUp();
  const std::vector<int> b = PlayHole(2, 11);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ta, plat::testing::Now());
}

// Single shots of a local player on the fairway-and-green hole.
class ShotTest : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    ASSERT_TRUE(Load(MakeHole({{"fair", -60, 20, 60, -140, 0}, {"green", -60, -140, 60, -160, 0},
                               {"fair", -60, -160, 60, -420, 0}},
                              {0, 0, -150})));
    g_CourseView.header = header_;
    g_CourseView.holeModel = model_;
    ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
    ScoreCardSetPlayerType(0, PLAYER_LOCAL);
    RoundReset(&g_Round, 0);
    RoundSetupPlayers();
    g_Round.currentPlayer = 0;
    g_Round.viewMode = VIEW_NORMAL;
    g_Ball = ball_;
  }
  void TearDown() override {
    g_CourseView.golfer.group = nullptr;
    g_CourseView.header = {};
    RoundTest::TearDown();
  }
  void From(float z) {
    const Vec3 p = {0, 0, z};
    BallSetPosition(&g_Ball, &p);
    BallLookupLie(&g_Ball);
    g_CourseView.aimPoint = {0, 0, z - 50};
  }
  // Runs the shot's events until the ball is at rest and handed on; the modes seen meanwhile.
  std::vector<int> RunShot() {
    std::vector<int> modes;
    plat::testing::RunUntil(
        [&] {
          if (modes.empty() || modes.back() != g_Round.viewMode) modes.push_back(g_Round.viewMode);
          return !g_flightRunning;
        },
        60000);
    // The after-shot handling and the next turn follow: wait until the player may act again.
    plat::testing::RunUntil([] { return (g_Round.flags & RF_MAY_ACT) != 0; }, 20000);
    return modes;
  }
};

TEST_F(ShotTest, APuttRollsAtOnceWithoutTheGolfer) {
  From(-145);
  RoundExecuteShot(0.5f, 0.7f, CLUB_PUTTER, 0.99f);
  EXPECT_EQ(g_Round.shotSound, SND_PUTT);
  EXPECT_EQ(g_Round.flight.ballReleased, 1);
  EXPECT_EQ(g_Round.flight.golferAnimating, 0);
  EXPECT_EQ(g_Ball.state, BALL_ROLLING);
  EXPECT_EQ(g_Ball.curve, 0.0f);
  EXPECT_EQ(g_Players[0].holeStrokes, 1);
  EXPECT_EQ(g_Ball.launchLie, LIE_GREEN);
  RunShot();
  EXPECT_EQ(g_Ball.state, BALL_AT_REST);
}

TEST_F(ShotTest, AShotFromTheNetworkIsPlayedOnItsOwnAim) {
  From(-145);
  NetShotInfo shot = {0.6f, 0.0f, {3, 0, -150}, CLUB_PUTTER, 0.99f};
  EXPECT_EQ(GameOnEvent(GE_NET_SHOT, reinterpret_cast<LPARAM>(&shot)), 1);
  shot.club = 40;  // the copy was taken: a later change of the caller's record does nothing
  plat::testing::RunUntil([] { return g_flightRunning != 0; }, 1000);
  EXPECT_EQ(g_flightRunning, 1);
  EXPECT_EQ(g_Ball.club, CLUB_PUTTER);
  EXPECT_EQ(g_Players[0].holeStrokes, 1);
  EXPECT_GT(g_Ball.rollDirection.x, 0.0f);  // towards the shot's aim, right of the straight line
  RunShot();
  // A shot with a club out of range is refused.
  NetShotInfo bad = {1.0f, 0.0f, {0, 0, -300}, 18, 1.0f};
  GameOnEvent(GE_EXECUTE_SHOT, reinterpret_cast<LPARAM>(&bad));
  EXPECT_EQ(g_flightRunning, 0);
}

TEST_F(ShotTest, TheBallLeavesAtSwingFrameFiveOrTheGolfersLast) {
  struct Case {
    int frames, kind, release;
  } cases[] = {{8, 0, 5}, {4, 0, 3}, {8, 2, 5}, {5, 2, 4}};
  for (const Case& c : cases) {
    SpriteGroup golfer = {};
    golfer.frameCount = c.frames;
    g_CourseView.golfer.group = &golfer;
    From(-10);
    RoundExecuteShot(c.kind == 0 ? 1.0f : 0.3f, 0.0f, 5, 0.97f);
    int released = -1;
    plat::testing::RunUntil(
        [&] {
          if (released < 0 && g_Round.flight.ballReleased) released = golfer.currentFrame;
          return !g_flightRunning;
        },
        60000);
    plat::testing::RunUntil([] { return (g_Round.flags & RF_MAY_ACT) != 0; }, 20000);
    EXPECT_EQ(released, c.release) << c.frames << " frames, kind " << c.kind;
    g_CourseView.golfer.group = nullptr;
  }
}

TEST_F(ShotTest, ATapSkipsTheFlightViews) {
  From(-10);
  g_CourseView.aimPoint = {0, 0, -300};
  DWORD start = plat::testing::Now();
  RoundExecuteShot(1.0f, 0.0f, 0, 1.0f);
  std::vector<int> modes = RunShot();
  EXPECT_NE(std::find(modes.begin(), modes.end(), int(VIEW_FLIGHT)), modes.end());
  const DWORD full = plat::testing::Now() - start;
  // The same drive with a tap soon after the swing: to rest at once, no flight view.
  From(-10);
  g_CourseView.aimPoint = {0, 0, -300};
  g_Round.viewMode = VIEW_NORMAL;
  start = plat::testing::Now();
  plat::testing::After(300, [this] { PostMessageW(hwnd_, WM_LBUTTONDOWN, 0, 0); });
  RoundExecuteShot(1.0f, 0.0f, 0, 1.0f);
  modes = RunShot();
  EXPECT_EQ(std::find(modes.begin(), modes.end(), int(VIEW_FLIGHT)), modes.end());
  EXPECT_EQ(g_Ball.state, BALL_AT_REST);
  EXPECT_LT(plat::testing::Now() - start, full / 2);
}

}  // namespace
