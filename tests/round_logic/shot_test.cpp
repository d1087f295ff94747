/*
 * Tests the rules that turn a swing into a launch and a resting place into a lie, then the choices
 * of the computer player. The ShotRules cases pass plain values and check what comes back.
 * LandingTest loads a small hole of surface strips and copies its header and ball into the globals
 * before the landing and club rules run on them. The computer tests also set g_Round, g_Players or
 * the score card first, since the rules take the current player from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "round/ball.h"
#include "round/computer.h"
#include "round/courseview.h"
#include "round/roundstate.h"
#include "round/shot.h"
#include "shell/infopanel.h"
#include "shell/scorecard.h"
#include "tests/round_physics/holefixture.h"

namespace {

using roundtest::MakeHole;

TEST(ShotRules, LieEffectRanges) {
  // The least value depends on lie and club, the greatest and the spread on the lie alone: in
  // LIE_BUNKER1 club 15 starts at 70, clubs 0 and 17 at 10, and all three end at 80 with spread
  // 2.0.
  struct Case {
    int lie, club, min, max;
    float spread;
  } cases[] = {
      {LIE_GREEN, 17, 99, 100, 1.0f},   {LIE_TEE, 0, 99, 100, 1.0f},       {LIE_FAIRWAY, 5, 96, 100, 1.0f},
      {LIE_TEE_GROUND, 0, 96, 100, 1.0f}, {LIE_BUNKER1, 0, 10, 80, 2.0f},  {LIE_BUNKER1, 15, 70, 80, 2.0f},
      {LIE_BUNKER1, 17, 10, 80, 2.0f},  {LIE_BUNKER2, 14, 60, 70, 2.2f},   {LIE_BUNKER3, 16, 50, 60, 2.4f},
      {LIE_BUNKER3, 13, 10, 60, 2.4f},  {LIE_ROUGH1, 4, 65, 90, 1.1f},     {LIE_BRIDGE, 5, 85, 90, 1.1f},
      {LIE_ROUGH2, 0, 55, 80, 1.3f},    {LIE_ROUGH3, 9, 65, 70, 1.5f},     {LIE_WILD1, 2, 40, 80, 1.6f},
      {LIE_FOREST, 10, 75, 80, 1.6f},   {LIE_GR, 14, 75, 80, 1.6f},        {LIE_WILD2, 3, 30, 70, 1.8f},
      {LIE_WILD3, 12, 55, 60, 2.0f},
  };
  for (const Case& c : cases) {
    int lo = 0, hi = 0;
    float spread = 0;
    EXPECT_EQ(LieEffectRange(c.club, c.lie, &lo, &hi, &spread), 1);
    EXPECT_EQ(lo, c.min) << "lie " << c.lie << " club " << c.club;
    EXPECT_EQ(hi, c.max) << "lie " << c.lie << " club " << c.club;
    EXPECT_FLOAT_EQ(spread, c.spread);
    // The value is drawn at random with the greatest excluded, so a range of 99 to 100 can only
    // give 99.
    for (int k = 0; k < 40; ++k) {
      const int p = GetLieEffect(c.club, c.lie, &spread);
      EXPECT_GE(p, c.min);
      EXPECT_LT(p, c.max);
    }
  }
  // Lies without a rule return 0 but still fill in 10 and 20, so the outputs are set either way.
  for (int lie : {0, 16, 17, 18, 20, 25, -1}) {
    int lo = 0, hi = 0;
    float spread = 0;
    EXPECT_EQ(LieEffectRange(3, lie, &lo, &hi, &spread), 0);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
  }
}

TEST(ShotRules, AccuracyLimitsByClub) {
  struct Case {
    int club;
    float accuracy;
    float limited;
    int side;
  } cases[] = {
      {0, 10.0f, 6.0f, 6},      {0, -10.0f, -10.0f, -20},  {3, 2.0f, 2.0f, 4},       {5, 9.0f, 3.0f, 7},
      {8, 3.0f, 2.0f, 6},       {9, 10.0f, 2.5f, 8},       {13, -4.0f, -2.0f, -8},   {14, 30.0f, 2.0f, 9},
      {16, 3.0f, 1.0f, 6},      {17, 5.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    float a = c.accuracy;
    // Taken from the accuracy before it is limited, then capped on its own: club 14 with 30.0
    // starts with side 60 and ends at 9, while club 8 with 3.0 is cut to 2.0 and keeps its 6.
    int side = int(a * 2.0f);
    ShotLimitAccuracy(c.club, &a, &side);
    EXPECT_FLOAT_EQ(a, c.limited) << "club " << c.club << " accuracy " << c.accuracy;
    EXPECT_EQ(side, c.side) << "club " << c.club << " accuracy " << c.accuracy;
  }
}

TEST(ShotRules, ShotSounds) {
  EXPECT_EQ(ShotSoundFor(17, 0.2f, 3.0f), SND_PUTT);
  EXPECT_EQ(ShotSoundFor(0, 0.94f, 0.0f), SND_SHOT_WEAK);
  EXPECT_EQ(ShotSoundFor(0, 0.95f, 0.0f), SND_SHOT_STRAIGHT);  // 0.95 is a full shot
  EXPECT_EQ(ShotSoundFor(0, 1.0f, 0.1f), SND_SHOT);           // 0.1 is not straight
  EXPECT_EQ(ShotSoundFor(0, 1.0f, -0.1f), SND_SHOT);
  EXPECT_EQ(ShotSoundFor(0, 1.0f, 0.09f), SND_SHOT_STRAIGHT);
}

TEST(ShotRules, GolferFrameListsStayInsideTheGolfer) {
  int out[10];
  EXPECT_EQ(ShotFrameList(0, 8, out), 8);
  EXPECT_EQ(ShotFrameList(1, 8, out), 7);
  EXPECT_EQ(out[3], 4);
  ASSERT_EQ(ShotFrameList(2, 8, out), 5);
  EXPECT_EQ(out[4], 6);
  ASSERT_EQ(ShotFrameList(2, 5, out), 3);  // frames 0, 1, 4 only
  EXPECT_EQ(out[2], 4);
  EXPECT_EQ(ShotFrameList(2, 0, out), 0);
  // The list stops at 10 entries, the size of out, even for a golfer with more frames.
  EXPECT_EQ(ShotFrameList(0, 40, out), 10);
}

TEST(ShotRules, WorseLies) {
  // An r of 3 or 4 makes the lie one step worse and 5 two steps; 0 and 2 keep it. LIE_BUNKER3 goes
  // on to 6 or 7, past the bunker lies, while the green stays 1 even at 5.
  struct Case {
    int lie, r, worse;
  } cases[] = {{LIE_BUNKER1, 0, 3}, {LIE_BUNKER1, 2, 3}, {LIE_BUNKER1, 3, 4}, {LIE_BUNKER1, 5, 5},
               {LIE_BUNKER3, 4, 6}, {LIE_BUNKER3, 5, 7}, {LIE_ROUGH3, 3, 9},  {LIE_ROUGH3, 5, 10},
               {LIE_WILD3, 4, 12},  {LIE_WILD3, 5, 13},  {LIE_GREEN, 5, 1},   {LIE_FOREST, 5, 12}};
  for (const Case& c : cases) EXPECT_EQ(ShotWorseLie(c.lie, c.r), c.worse) << c.lie << " r " << c.r;
}

TEST(ShotRules, LaunchRecordFromTheSwing) {
  const Vec3 ball = {0, 0, 0}, aim = {0, 0, -100};
  ShotLaunchInfo s;
  ShotBuildLaunch(1.17f, 0.8f, 0.0f, 3, 0.97f, 0, &ball, &aim, &s);
  EXPECT_FLOAT_EQ(s.power, 1.17f * 0.8f * 0.97f);
  EXPECT_EQ(s.spinKind, 1);
  EXPECT_EQ(s.flags, 0u);
  EXPECT_EQ(s.direction.x, 0.0f);
  EXPECT_FLOAT_EQ(s.direction.z, -1.0f);
  // Shot type 2 is the low shot with spin kind 0; a hook turns the direction by the side step.
  ShotBuildLaunch(1.0f, 1.0f, 10.0f, 0, 1.0f, 2, &ball, &aim, &s);
  EXPECT_EQ(s.spinKind, 0);
  EXPECT_EQ(s.flags, SHOT_FLAG_LOW);
  // Club 0 limits the accuracy of 10 to 6, and the curve is a tenth of that.
  EXPECT_FLOAT_EQ(s.curve, 0.6f);
  // The aim lies towards -z, so z is negated to make straight ahead 0; 6 to the side over 13 ahead
  // is about 24.8 degrees.
  const float side = std::atan2(s.direction.x, -s.direction.z);
  EXPECT_NEAR(side, std::atan2(6.0f, 13.0f), 1e-5f);  // (-d.z, 0, d.x) = (1, 0, 0) times 6
  ShotBuildLaunch(1.0f, 1.0f, 0.0f, 0, 1.0f, 3, &ball, &aim, &s);
  EXPECT_EQ(s.spinKind, 4);
}

TEST(ShotRules, RoutePointBisection) {
  const Vec3 origin = {0, 0, 0};
  Vec3 far = {0, 0, -200}, near = {0, 0, -100};
  // Four halvings shrink the gap of 100 to 6.25, which is 150 - 143.75. The count is passed by
  // address and run down to -1, so each new search has to set it again.
  int steps = 4;
  CourseViewRoutePointAt(150.0f, &origin, &far, &near, &steps);
  EXPECT_EQ(steps, -1);
  // Midpoints -150 (not nearer than 150: far), -125, -137.5, -143.75 (all near).
  EXPECT_NEAR(far.z, -150.0f, 1e-3f);
  EXPECT_NEAR(near.z, -143.75f, 1e-3f);
  // The count is shared: a second pass with it used up halves nothing.
  Vec3 f2 = {0, 0, -300}, n2 = {0, 0, -200};
  CourseViewRoutePointAt(250.0f, &origin, &f2, &n2, &steps);
  EXPECT_EQ(f2.z, -300.0f);
  EXPECT_EQ(n2.z, -200.0f);
}

// The landing rules on a hole with a pond and an out-of-bounds polygon around the fairway.
class LandingTest : public roundtest::HoleFixture {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    saved_ = g_CourseView.header;
    coursewriter::HoleDesc h = MakeHole({{"fair", -60, 20, 60, -100, 0},
                                         {"water", -60, -100, 60, -140, 0},
                                         {"fair", -60, -140, 60, -200, 0},
                                         {"bunker", -60, -200, 60, -260, 0},
                                         {"water", -60, -260, 60, -300, 0}},
                                        {0, 0, -250});
    // The surfaces reach 60 to each side but the polygon only 30, which leaves fairway and water
    // that are out of bounds.
    h.outOfBounds = {{-30, 15}, {30, 15}, {30, -280}, {-30, -280}};
    ASSERT_TRUE(Load(h));
    g_CourseView.header = header_;
    g_Ball = ball_;
  }
  void TearDown() override {
    g_CourseView.header = saved_;
    HoleFixture::TearDown();
  }
  // The lie is set by hand and not looked up, so it has to match the surface at x and z. The
  // launch point at z -10 is where a ball out of bounds goes back to.
  void RestAt(float x, float z, int lie) {
    Vec3 p = {x, 0, z};
    g_Ball.position = p;
    g_Ball.launchPoint = {0, 0, -10};
    g_Ball.lie = lie;
  }
  HoleHeader saved_ = {};
};

TEST_F(LandingTest, WaterInsideThePolygonDropsTheBallOutOfTheWater) {
  RestAt(5, -120, LIE_WATER);
  // The result still says water although the ball has been moved to dry ground, so its new lie is
  // looked up afterwards.
  EXPECT_EQ(ShotLandingLie(&g_Ball), LIE_WATER);
  Vec3 p = g_Ball.position;
  EXPECT_GT(p.z, -100.0f);  // walked back towards the launch point, then 10 more
  BallLookupLie(&g_Ball);
  EXPECT_EQ(g_Ball.lie, LIE_FAIRWAY);
}

TEST_F(LandingTest, OutOfBoundsComesBeforeWater) {
  RestAt(45, -120, LIE_WATER);  // water, but outside the polygon
  EXPECT_EQ(ShotLandingLie(&g_Ball), LIE_OUT_OF_BOUNDS);
  EXPECT_EQ(g_Ball.position.z, -10.0f);  // back to the launch point
  EXPECT_EQ(g_Ball.previousPosition.z, -10.0f);
  RestAt(-40, -50, LIE_FAIRWAY);
  EXPECT_EQ(ShotLandingLie(&g_Ball), LIE_OUT_OF_BOUNDS);
  RestAt(0, -50, LIE_FAIRWAY);
  EXPECT_EQ(ShotLandingLie(&g_Ball), LIE_FAIRWAY);
}

TEST_F(LandingTest, BunkerLiesOnlyGetWorse) {
  int seen[3] = {0, 0, 0};
  for (int k = 0; k < 300; ++k) {
    RestAt(0, -230, LIE_BUNKER1);
    const int lie = ShotLandingLie(&g_Ball);
    // The asserts guard the index into seen. Two steps from LIE_BUNKER1 reach LIE_BUNKER3 at most;
    // of 300 draws about 150, 100 and 50 fall into the three slots.
    ASSERT_GE(lie, LIE_BUNKER1);
    ASSERT_LE(lie, LIE_BUNKER3);
    ++seen[lie - LIE_BUNKER1];
  }
  EXPECT_GT(seen[0], seen[2]);  // half the draws keep the lie, one in six adds 2
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
}

// The computer's club rules on the same hole.
TEST_F(LandingTest, ComputerClubRules) {
  g_Players[0] = {};
  g_Players[0].powerFactor = 1.0f;
  g_Round.currentPlayer = 0;
  g_Round.playerCount = 1;
  g_CourseView.holeModel = model_;
  int club = -1, lie = -1;
  // In a bunker: club 15.
  Vec3 p = {0, 0, -230};
  BallSetPosition(&g_Ball, &p);
  ComputerChooseClub(&club, &lie);
  EXPECT_EQ(club, 15);
  EXPECT_EQ(lie, LIE_BUNKER1);
  // 70 from the cup on the fairway: the first club from 16 down whose carry beats 70.
  p = {0, 0, -180};
  BallSetPosition(&g_Ball, &p);
  // The carry is drawn anew for each call, so the choice is repeated. Club 14 carries at least
  // 86.4, clubs 15 and 16 at most 69.3.
  for (int k = 0; k < 20; ++k) {
    ComputerChooseClub(&club, &lie);
    EXPECT_EQ(lie, LIE_FAIRWAY);
    // Carry 90 x 0.96..0.99 beats 70; 70 x 0.99 does not.
    EXPECT_EQ(club, 14);
  }
  // Far beyond every carry: the driver.
  g_Ball.cupPoint = {0, 0, -900};
  // The last route point is moved along with the cup so that the two agree. From z -180 that
  // leaves 720, far above the longest carry of 230; TearDown restores the header.
  g_CourseView.header.routePoints[g_CourseView.header.stored.routePointCount - 1] = {0, 0, -900};
  ComputerChooseClub(&club, &lie);
  EXPECT_EQ(club, 0);
  // This fixture's own TearDown puts back only the header, so the test drops the pointer to the
  // model itself.
  g_CourseView.holeModel = nullptr;
}

TEST(ComputerRules, EffortRows) {
  EXPECT_EQ(ComputerEffortTable[0].target, 4);
  EXPECT_EQ(ComputerEffortTable[0].power, 4);
  EXPECT_EQ(ComputerEffortTable[0].aim, 3);
  EXPECT_EQ(ComputerEffortTable[1].target, 12);
  EXPECT_EQ(ComputerEffortTable[1].power, 12);
  EXPECT_EQ(ComputerEffortTable[1].aim, 8);
}

TEST(ComputerRules, BehindOnlyAHumanWithFewerStrokes) {
  ScoreCardClearPlayers();
  ScoreCardSetPlayer(0, u"Cpu", PLAYER_COMPUTER, 0);
  ScoreCardSetPlayer(1, u"Cpu2", PLAYER_COMPUTER, 1);
  // Slots 2 and 3 get a human type but no player yet, so the type alone makes no opponent.
  for (int i = 0; i < 4; ++i) ScoreCardSetPlayerType(i, i < 2 ? PLAYER_COMPUTER : PLAYER_LOCAL);
  ScoreCardSetStrokes(0, u"Cpu", 5);
  ScoreCardSetStrokes(0, u"Cpu2", 3);
  g_Round.currentPlayer = 0;
  EXPECT_EQ(ComputerIsBehind(), 0);  // no human: never behind
  EXPECT_EQ(ComputerEffortRow(3), 0);
  EXPECT_EQ(ComputerEffortRow(CLUB_PUTTER), 1);
  ScoreCardSetPlayer(2, u"Hum", PLAYER_LOCAL, 2);
  ScoreCardSetStrokes(0, u"Hum", 4);
  // Counting this hole too would give 8, which is not below 5, and the computer would not be
  // behind.
  ScoreCardSetStrokes(2, u"Hum", 4);  // hole 2 is 0: the total stops at hole 1
  EXPECT_EQ(ComputerIsBehind(), 1);   // 4 < 5
  g_Round.currentPlayer = 1;
  EXPECT_EQ(ComputerIsBehind(), 0);  // 4 is not below 3
  ScoreCardClearPlayers();
}

}  // namespace
