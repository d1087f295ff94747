/*
 * Checks the rules of a round by setting the global round, player and course-view state by hand
 * and calling one function at a time: who plays next, what holing out records, how the game ends,
 * and which network data is accepted. The base fixture swaps in a course header whose route ends
 * at the origin, so a ball's x and z alone give its distance to the cup, and puts the old header
 * back afterwards. A second fixture wraps it in a device root, which is set before the base set-up
 * and dropped after the base tear-down. Network traffic is read back from the recorded calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "round/ball.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/shot.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "shell/stats.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/scoreboardwatch.h"
#include "tests/round_logic/windowfixture.h"

namespace {

// A round of n players on a hole whose cup is at the origin.
class FlowTest : public roundtest::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    saved_ = g_CourseView.header;
    std::memset(&g_CourseView.header, 0, sizeof g_CourseView.header);
    // The header is zeroed first, so these two points and their count are the only course data a
    // test starts with.
    route_ = new Vec3[2]{{0, 0, 300}, {0, 0, 0}};
    g_CourseView.header.routePoints = route_;
    g_CourseView.header.stored.routePointCount = 2;
    ScoreCardClearPlayers();
  }
  void TearDown() override {
    // Deletes the array only while the header still points to it, and does so before the saved
    // header overwrites that pointer.
    if (g_CourseView.header.routePoints == route_) delete[] route_;
    g_CourseView.header = saved_;
    ScoreCardClearPlayers();
    RoundStateInit(&g_Round);
    WindowFixture::TearDown();
  }
  // Fills the card first and then lets RoundSetupPlayers work from it. n may be 4 at most, the
  // length of names.
  void Players(int n, int type = PLAYER_LOCAL) {
    const char16_t* names[] = {u"Ann", u"Bob", u"Cid", u"Dee"};
    for (int i = 0; i < n; ++i) {
      ScoreCardSetPlayer(i, names[i], type, i);
      ScoreCardSetPlayerType(i, type);
    }
    RoundSetupPlayers();
  }
  void BallAt(int player, float x, float z) { g_Players[player].ball = {x, 0, z}; }

  Vec3* route_ = nullptr;
  HoleHeader saved_ = {};
};

// The same on a device root of its own: statistics reach the registry.
class FlowStatsTest : public FlowTest {
 protected:
  void SetUp() override {
    root_ = NewTestDir("flow");
    ASSERT_FALSE(root_.empty());
    plat::SetDeviceRoot(root_);
    FlowTest::SetUp();
  }
  void TearDown() override {
    FlowTest::TearDown();
    plat::SetDeviceRoot("");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  // The stored "UDST", or an all-zero record when there is none.
  static PlayerStats Stats(LPCWSTR user) {
    PlayerStats r = {};
    DWORD size = 0;
    // The returned array belongs to the caller, who deletes it; a null answer leaves the zeroed
    // record, so its counts read as 0.
    if (BYTE* raw = StatsReadRecord(user, &size)) {
      EXPECT_EQ(size, sizeof r);
      std::memcpy(&r, raw, sizeof r);
      delete[] raw;
    }
    return r;
  }
  std::string root_;
};

TEST_F(FlowTest, TeeShotsInCardOrderThenFarthestFirstWithTies) {
  Players(4);
  // The second pass shows that RoundResetTeeOrder brings the tee order back after four picks have
  // used it up.
  for (int hole = 0; hole < 2; ++hole) {
    RoundResetTeeOrder(&g_Round);
    // Whatever lies where, every player tees off in card order.
    BallAt(0, 0, 10);
    BallAt(3, 0, 500);
    for (int expect = 0; expect < 4; ++expect) {
      EXPECT_EQ(RoundPickNextPlayer(&g_Round, 0), expect);
      EXPECT_EQ(RoundGetCurrentPlayer(), expect);
    }
    // The distances are now 100, 150, 150 and 50 (30 and 40 give 50). Player 1 wins the tie with
    // player 2, and once player 1 has holed out the pick falls to player 2.
    BallAt(0, 100, 0);
    BallAt(1, 0, -150);
    BallAt(2, 150, 0);  // as far as player 1: the lower index plays
    BallAt(3, 30, 40);
    EXPECT_EQ(RoundPickNextPlayer(&g_Round, 0), 1);
    g_Players[1].flags |= PF_HOLED_OUT;
    EXPECT_EQ(RoundPickNextPlayer(&g_Round, 0), 2);
    // Puts player 1 back in play for the second pass. The cast is there because ~ widens the flag
    // to int.
    g_Players[1].flags &= uint16_t(~PF_HOLED_OUT);
  }
  // A ball in the cup is at distance 0 and never picked; nobody left gives -1.
  for (int i = 0; i < 4; ++i) BallAt(i, 0, 0);
  EXPECT_EQ(RoundPickNextPlayer(&g_Round, 0), -1);
  EXPECT_EQ(g_Round.currentPlayer, -1);
  RoundResetPlayers(&g_Round, 0);
  EXPECT_EQ(RoundPickNextPlayer(&g_Round, 0), -1);
}

TEST_F(FlowTest, PeekLeavesTheCurrentPlayer) {
  Players(3);
  RoundResetTeeOrder(&g_Round);
  // Neither the peek nor the pick below answers 2, so a peek that wrote its result here would
  // show.
  g_Round.currentPlayer = 2;
  EXPECT_EQ(RoundPeekNextPlayer(), 0);
  EXPECT_EQ(g_Round.currentPlayer, 2);
  EXPECT_EQ(RoundPickNextPlayer(&g_Round, 0), 1);  // the peek used up player 1's tee entry
}

TEST_F(FlowStatsTest, HoleOutRecordsStrokesWordAndStatistics) {
  roundtest::SetGameValue(u"NetworkUser", u"Ann");
  Players(2);
  g_scoreCard.pars[0] = 4;
  g_Round.currentHole = 1;
  g_Round.holesToPlay = 18;
  g_Round.currentPlayer = 0;
  g_Players[0].holeStrokes = 3;
  PlayerSetHolePar(&g_Players[0], 1, 4);
  g_Players[0].holePutts = 1;
  RoundHoleOut(&g_Round);
  EXPECT_TRUE(g_Players[0].flags & PF_HOLED_OUT);
  EXPECT_EQ(g_Players[0].totalStrokes, 3);
  EXPECT_EQ(g_scoreCard.players[0].strokes[0], 3);
  // The strokes sit in the low four bits and the par class above them: par 4 gives 0x40, so three
  // strokes make 0x43.
  EXPECT_EQ(g_Players[0].stats.holes[0], 0x40 | 3);
  PlayerStats r = Stats(u"Ann");  // a birdie with one putt, not yet the round's end
  EXPECT_EQ(r.holes, 1);
  EXPECT_EQ(r.birdies, 1);
  EXPECT_EQ(r.putts, 1);
  EXPECT_EQ(r.rounds, 0);
  EXPECT_GE(plat::testing::Now(), 2000u);  // the result word showed for 2 s
  // A 21-stroke last hole keeps the par class and counts 15 strokes.
  g_Round.currentHole = 18;
  g_scoreCard.pars[17] = 5;
  // Starts the second player from a blank state, so only the values set below count for the last
  // hole.
  g_Players[1] = {};
  g_Round.currentPlayer = 1;
  PlayerSetHolePar(&g_Players[1], 18, 5);
  g_Players[1].holeStrokes = 21;
  roundtest::SetGameValue(u"NetworkUser", u"Bob");  // the record follows the network user
  RoundHoleOut(&g_Round);
  // 21 does not fit into four bits, so the count stops at 15 and the byte is 0x8F. Without the
  // limit the extra bits would run into the par class.
  EXPECT_EQ(g_Players[1].stats.holes[17], 0x80 | 15);
  r = Stats(u"Bob");  // the last hole counts the round
  // The counts carry on from the first hole-out although the name changed: holes goes from 1 to 2,
  // and the one birdie is still the first player's.
  EXPECT_EQ(r.holes, 2);
  EXPECT_EQ(r.rounds, 1);
  EXPECT_EQ(r.birdies, 1);
}

TEST_F(FlowStatsTest, ComputersRecordNoStatistics) {
  roundtest::SetGameValue(u"NetworkUser", u"Ann");
  Players(1, PLAYER_COMPUTER);
  g_scoreCard.pars[0] = 3;
  g_Round.currentPlayer = 0;
  g_Players[0].holeStrokes = 1;
  RoundHoleOut(&g_Round);
  DWORD size = 0;
  // Reads the record directly, because Stats() would turn a missing record into zeros and hide the
  // difference.
  EXPECT_EQ(StatsReadRecord(u"Ann", &size), nullptr);
}

TEST_F(FlowTest, TheLastHoleOfTheRoundFinishesTheGame) {
  latermodules::WatchEndScreens();
  Players(2);
  g_Round.holesToPlay = 3;
  // The current hole equals the number of holes to play, which makes it the last one.
  g_Round.currentHole = 3;
  for (int i = 0; i < 2; ++i) g_Players[i].flags |= PF_HOLED_OUT;
  // A negative entry stands for a tee shot already taken. With both players holed out as well,
  // nobody is left to play and the hole is over.
  for (int8_t& t : g_Round.teeOrder) t = int8_t(-t);
  roundtest::ScoreboardWatch boards;
  boards.Start();
  RoundNextTurn(&g_Round);
  EXPECT_EQ(boards.BetweenHoles(), 1);
  EXPECT_EQ(boards.FromMenu(), 0);
  EXPECT_EQ(latermodules::Count("CongratulationsShow"), 1);  // the end of the game with its window
  MSG msg;
  // Takes the quit message out of the queue, so that it is not left over for the second half of
  // the test.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // With the substitute flag no scoreboard is shown between holes.
  latermodules::Clear();
  g_NetRoundInfo.substitute = 1;
  // Set again so that the second call also meets the last hole.
  g_Round.currentHole = 3;
  RoundNextTurn(&g_Round);
  // The watch counts from its start, so an unchanged 1 means that the second call showed no
  // further board.
  EXPECT_EQ(boards.BetweenHoles(), 1);
  g_NetRoundInfo.substitute = 0;
}

TEST_F(FlowTest, AHoleThatCannotLoadStopsTheSetUp) {
  Players(2);
  g_Round.currentHole = 2;
  g_Round.viewMode = VIEW_NORMAL;
  for (int8_t& t : g_Round.teeOrder) t = int8_t(-t);
  // Queued before the call, because the box comes up inside RoundLoadHole and needs its answer
  // there.
  plat::testing::AnswerMessageBoxes({IDIGNORE});
  EXPECT_EQ(RoundLoadHole(&g_Round), 0);  // no course file: "Can't Load Hole [2]"
  bool shown = false;
  for (const auto& box : plat::testing::MessageBoxes()) shown |= box.text == u"Can't Load Hole [2]";
  EXPECT_TRUE(shown);
  // The loop above made the entries negative; the -1 still in the first slot shows that the load
  // gave up before the tee order was reset.
  EXPECT_EQ(g_Round.teeOrder[0], -1);  // nobody was set up on the tee
  EXPECT_EQ(g_CourseView.holeModel, nullptr);
}

TEST_F(FlowTest, TurnsBeginByPlayerType) {
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
  ScoreCardSetPlayer(1, u"Rem", PLAYER_REMOTE, 1);
  ScoreCardSetPlayerType(0, PLAYER_LOCAL);
  ScoreCardSetPlayerType(1, PLAYER_REMOTE);
  RoundSetupPlayers();
  // One remote player on the card is enough to make the round a network game, and the turns below
  // depend on it.
  ASSERT_TRUE(RoundIsNetworkGame());
  g_Round.currentPlayer = 0;
  RoundBeginTurn(&g_Round);
  EXPECT_EQ(latermodules::Count("NetSendEvent 2 2"), 1);  // the new owner
  EXPECT_EQ(latermodules::Count("NetClaimTurn"), 1);
  EXPECT_TRUE(g_Round.flags & RF_MAY_ACT);
  EXPECT_TRUE(g_Round.flags & RF_TURN_OPEN);
  // In a network game the local player's turn opens without this flag, while the local game at the
  // end of the test gets all three flags at once.
  EXPECT_FALSE(g_Round.flags & RF_LOCAL_TURN);
  EXPECT_TRUE(GameTimerIsSet(TIMER_PLAY));
  RoundSetPlayerMayAct(&g_Round, 0);
  // Leaves only the network flag, so the remote flags checked below must come from the second
  // RoundBeginTurn.
  g_Round.flags = RF_NET_GAME;
  g_Round.currentPlayer = 1;
  RoundBeginTurn(&g_Round);
  EXPECT_TRUE(g_Round.flags & RF_REMOTE_TURN);
  EXPECT_TRUE(g_Round.flags & RF_REMOTE_AIMING);
  EXPECT_FALSE(g_Round.flags & RF_MAY_ACT);
  EXPECT_EQ(g_CourseView.golfer.tintLevel, 4);
  // The same remote player in a game that is not a network game: the turn does not begin.
  RoundSetRemoteTurn(&g_Round, 0);
  // The card still lists the remote player; clearing the flag alone is enough to have the turn
  // refused.
  g_Round.flags = 0;
  RoundBeginTurn(&g_Round);
  bool shown = false;
  for (const auto& box : plat::testing::MessageBoxes()) shown |= box.text == u"Not in network mode";
  EXPECT_TRUE(shown);
  EXPECT_EQ(g_Round.flags, 0u);
  // A local player in a local game may act and swing.
  g_Round.currentPlayer = 0;
  RoundBeginTurn(&g_Round);
  EXPECT_EQ(g_Round.flags, RF_MAY_ACT | RF_TURN_OPEN | RF_LOCAL_TURN);
}

TEST_F(FlowTest, NetworkEnvironmentAndAimAreTakenOnlyWhenAwaitedAndInRange) {
  // Each value lies outside its range. Directions wrap at 1440, so 1500 becomes 60 and -1 becomes
  // 1439; wind speed 40 is cut to 9 and slope strength 12 to 8.
  const EnvironmentInfo env = {1500, 40, -1, 12};
  g_Round.flags = 0;
  EXPECT_EQ(RoundApplyNetEnvironment(&env), 0);
  g_Round.flags = RF_WAIT_ENVIRONMENT;
  EXPECT_EQ(RoundApplyNetEnvironment(&env), 1);
  EXPECT_FALSE(g_Round.flags & RF_WAIT_ENVIRONMENT);
  const EnvironmentInfo& e = g_CourseView.environment;
  EXPECT_EQ(e.windDirection, 60);
  EXPECT_EQ(e.windSpeed, 9);
  EXPECT_EQ(e.slopeDirection, 1439);
  EXPECT_EQ(e.slopeStrength, 8);
  // Takes the length over x and z, so the wind's direction does not matter; 2.7 belongs to the
  // limited speed 9.
  EXPECT_NEAR(std::sqrt(g_Ball.windVector.x * g_Ball.windVector.x + g_Ball.windVector.z * g_Ball.windVector.z), 2.7f,
              1e-5f);
  Players(1);
  g_Round.currentPlayer = 0;
  g_CourseView.aimPoint = {0, 0, 0};
  // Differs from the good payload only in its last value, 18 against 3. Both flags are set for it,
  // so that value alone can be the reason for the refusal.
  const NetAimPayload bad = {{5, 0, 5}, 18};
  g_Round.flags = RF_REMOTE_TURN | RF_REMOTE_AIMING;
  RoundApplyNetAim(&bad);
  EXPECT_EQ(g_CourseView.aimPoint.x, 0.0f);
  const NetAimPayload good = {{5, 0, 5}, 3};
  g_Round.flags = RF_REMOTE_TURN;  // not aiming: ignored
  RoundApplyNetAim(&good);
  EXPECT_EQ(g_CourseView.aimPoint.x, 0.0f);
  g_Round.flags = RF_REMOTE_TURN | RF_REMOTE_AIMING;
  RoundApplyNetAim(&good);
  EXPECT_GT(g_CourseView.aimPoint.x, 0.0f);
  g_Round.flags = 0;
  // FlowTest's own tear-down restores the header but not the environment, so it is cleared here.
  g_CourseView.environment = {};
}

TEST_F(FlowTest, SwingZonesBySwingLevel) {
  struct Case {
    int level, inner, outer;
  } cases[] = {{0, 10, 30}, {1, 10, 30}, {2, 20, 20}, {3, 40, 10}, {7, 10, 30}, {-1, 10, 30}};
  for (const Case& c : cases) {
    int inner = 0, outer = 0;
    RoundSwingZones(c.level, &inner, &outer);
    EXPECT_EQ(inner, c.inner);
    EXPECT_EQ(outer, c.outer);
  }
}

TEST_F(FlowTest, EventsFromOutsideAreCheckedBeforeUse) {
  Players(2);
  g_Players[1].holeStrokes = 2;
  // Two strokes for player 1, which takes the count from 2 to 4.
  NetPenaltyInfo penalty = {2, 1};
  EXPECT_EQ(GameOnEvent(GE_PENALTY, reinterpret_cast<LPARAM>(&penalty)), 1);
  EXPECT_EQ(g_Players[1].holeStrokes, 4);
  // The bad ones name a player past the last, a player below 0, and a negative number of strokes
  // that would lower the score.
  for (NetPenaltyInfo bad : {NetPenaltyInfo{2, 4}, NetPenaltyInfo{2, -1}, NetPenaltyInfo{-5, 1}}) {
    GameOnEvent(GE_PENALTY, reinterpret_cast<LPARAM>(&bad));
    EXPECT_EQ(g_Players[1].holeStrokes, 4);
  }
  // First the lie is wrong with a valid player, then the player is wrong with a valid lie; only
  // the last call has both right and moves the ball.
  NetBallStopInfo stop = {{1, 2, 3}, 99, {0, 0, 0}, 1};
  GameOnEvent(GE_NET_BALL_STOP, reinterpret_cast<LPARAM>(&stop));
  EXPECT_NE(g_Players[1].ball.x, 1.0f);
  stop.lie = LIE_FAIRWAY;
  stop.player = 9;
  GameOnEvent(GE_NET_BALL_STOP, reinterpret_cast<LPARAM>(&stop));
  stop.player = 1;
  GameOnEvent(GE_NET_BALL_STOP, reinterpret_cast<LPARAM>(&stop));
  EXPECT_EQ(g_Players[1].ball.x, 1.0f);
  EXPECT_EQ(g_Ball.lie, LIE_FAIRWAY);
  // An unknown code answers 0, while a known one answers 1 even when it does nothing.
  EXPECT_EQ(GameOnEvent(105, 0), 0);
  EXPECT_EQ(GameOnEvent(GE_PENALTY, 0), 1);  // no payload: nothing happens
}

}  // namespace
