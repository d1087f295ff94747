/*
 * Plays the ball over small flat holes, from launch through flight, bounce and roll to rest, and
 * checks the lie it ends on. A test loads a hole first, since Load resets the ball and gives it
 * the course, cup, tee, play area and calm air. It then sets the ball down with Place and either
 * launches it or writes the state, speed and direction by hand to start in mid flight or mid roll.
 * BallStep advances one step and returns 0 once the ball is at rest; StepToRest counts those
 * calls.
 */
#include "round/ball.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/round_physics/holefixture.h"

namespace {

using roundtest::MakeHole;
using roundtest::Patch;

class BallTest : public roundtest::HoleFixture {};

// Fairway from the tee to z -400, a green around the cup at z -150 (cut out of the fairway).
coursewriter::HoleDesc FairwayAndGreen() {
  // The patches meet at z -140 and -160 without overlapping, so each point between has one
  // terrain, and the cup lies in the middle of the green.
  return MakeHole({{"fair", -60, 20, 60, -140, 0},
                   {"green", -60, -140, 60, -160, 0},
                   {"fair", -60, -160, 60, -420, 0}},
                  {0, 0, -150});
}

TEST_F(BallTest, FlatUpFacingPatches) {
  ASSERT_TRUE(Load(FairwayAndGreen()));
  Place(0, 0, -10);
  EXPECT_EQ(BallLookupLie(&ball_), LIE_FAIRWAY);
  Place(3, 0, -150);
  EXPECT_EQ(BallLookupLie(&ball_), LIE_GREEN);
  Place(0, 0, 0);
  // The fairway patch covers this point too, so the tee takes precedence over the terrain.
  EXPECT_EQ(BallLookupLie(&ball_), LIE_TEE);  // the tee point itself
}

TEST_F(BallTest, EveryShotComesToRest) {
  ASSERT_TRUE(Load(FairwayAndGreen()));
  const EnvironmentInfo windy = {300, 9, 700, 8};
  for (int club = 0; club < CLUB_COUNT; ++club) {
    for (float power : {0.05f, 0.5f, 1.0f, 1.3f}) {
      for (float curve : {-0.6f, 0.0f, 0.6f}) {
        Place(0, 0, -5);
        BallSetEnvironment(&ball_, &windy);
        ball_.windOn = 1;
        // Every third club plays the low shot and the spin runs through 0 to 4, which mixes these
        // options without further loops.
        Launch(club, power, {0, 0, -1}, club % 3 == 0 ? SHOT_FLAG_LOW : 0, club % 5, curve);
        const int steps = StepToRest(&ball_);
        // StepToRest gives -1 when 5000 steps do not suffice, so a ball that never settles fails
        // here.
        EXPECT_GT(steps, 0) << "club " << club << " power " << power;
        EXPECT_EQ(ball_.state, BALL_AT_REST);
        EXPECT_TRUE(std::isfinite(ball_.position.x) && std::isfinite(ball_.position.z));
      }
    }
  }
}

TEST_F(BallTest, PuttNeverFlies) {
  ASSERT_TRUE(Load(FairwayAndGreen()));
  for (float power : {0.2f, 0.81f, 1.0f}) {
    Place(0, 0, -140.5f);
    // The direction has length 1 (0.36 + 0.64), so it does not alter the roll speed.
    Launch(CLUB_PUTTER, power, {0.6f, 0, -0.8f});
    EXPECT_EQ(ball_.state, BALL_ROLLING);
    // Speed grows with the root of the power: 0.81 gives 0.42 x 0.9 = 0.378.
    EXPECT_FLOAT_EQ(ball_.rollSpeed, 0.42f * std::sqrt(power));
    // Launch passes spin 1 by default; a putt drops it.
    EXPECT_EQ(ball_.spinKind, 0);
    int steps = 0;
    while (BallStep(&ball_)) {
      ASSERT_NE(ball_.state, BALL_FLYING);
      ASSERT_EQ(ball_.velocity.y, 0.0f);
      ASSERT_LT(++steps, 5000);
    }
  }
}

TEST_F(BallTest, LowShotFliesAtAThirdOfTheLoftAndRollsAtFirstContact) {
  ASSERT_TRUE(Load(FairwayAndGreen()));
  for (int club : {0, 7, 12}) {
    Place(0, 0, -5);
    Launch(club, 1.0f, {0, 0, -1}, SHOT_FLAG_LOW);
    // The shot goes towards smaller z, so the forward speed is -velocity.z. The angle is taken
    // before the first step, while the velocity is still that of the launch.
    const float loft = std::atan2(ball_.velocity.y, -ball_.velocity.z) * 180.0f / 3.14159265f;
    EXPECT_NEAR(loft, ClubLaunchTable[club].loft / 3.0f, 0.3f) << club;
    // The loop also ends when the state leaves BALL_FLYING, which for a low shot is the first
    // contact, hence one bounce.
    while (ball_.state == BALL_FLYING && BallStep(&ball_)) {
    }
    EXPECT_EQ(ball_.bounces, 1) << club;
  }
  Place(0, 0, -5);
  Launch(0, 1.0f);
  const float loft = std::atan2(ball_.velocity.y, -ball_.velocity.z) * 180.0f / 3.14159265f;
  // The same club without the flag keeps its full 13 degrees; the low shot above leaves at about
  // 4.3.
  EXPECT_NEAR(loft, 13.0f, 0.3f);
}

TEST_F(BallTest, ContactNearTheCupDropsIn) {
  ASSERT_TRUE(Load(FairwayAndGreen()));
  struct Case {
    float dx, speed;
    int lie;
  } cases[] = {{0.3f, 0.5f, LIE_IN_CUP}, {0.3f, 4.0f, LIE_IN_CUP}, {0.5f, 0.5f, LIE_GREEN}};
  for (const Case& c : cases) {
    Drop(c.dx, c.speed - 0.1f, -150, c.speed);  // meets the green 0.1 below its surface
    StepToRest(&ball_);
    EXPECT_EQ(ball_.lie, c.lie) << c.dx << " at " << c.speed;
  }
}

TEST_F(BallTest, GreenRollOverTheCupDropsOnlyWhenSlow) {
  ASSERT_TRUE(Load(FairwayAndGreen()));
  struct Case {
    float speed;
    int lie;
  } cases[] = {{0.125f, LIE_IN_CUP}, {0.2f, LIE_GREEN}};
  for (const Case& c : cases) {
    // One yard short of the cup and rolling straight at it, so the two cases differ in speed
    // alone.
    Place(0, 0, -149.0f);
    ball_.state = BALL_ROLLING;
    ball_.rollDirection = {0, 0, -1};
    ball_.rollSpeed = c.speed + 0.003f;  // the green's resistance comes off first
    ball_.steps = 0;
    // A roll on the green goes on without a previous face, unlike the roll off the green in
    // RollOverGroundWithoutALieStops.
    ball_.hit.face = -1;
    StepToRest(&ball_);
    EXPECT_EQ(ball_.lie, c.lie) << c.speed;
  }
}

TEST_F(BallTest, WaterStopsTheBallOnTheSpot) {
  ASSERT_TRUE(Load(MakeHole({{"fair", -60, 20, 60, -100, 0}, {"water", -60, -100, 60, -200, 0}}, {0, 0, -300})));
  // The fall of 1.5 a step from height 0.5 reaches the water in the first step, with no sideways
  // speed, so x and z must stay exact.
  Drop(5, 0.5f, -120, 1.5f, 30);
  StepToRest(&ball_);
  EXPECT_EQ(ball_.lie, LIE_WATER);
  EXPECT_FLOAT_EQ(ball_.position.x, 5.0f);
  EXPECT_FLOAT_EQ(ball_.position.z, -120.0f);
  // A full drive lands in the water and stays there.
  Place(0, 0, -5);
  Launch(3, 1.0f);
  StepToRest(&ball_);
  EXPECT_EQ(ball_.lie, LIE_WATER);
}

TEST_F(BallTest, BunkerStopsTheFlightBelowThreeYardsPerStep) {
  ASSERT_TRUE(Load(MakeHole({{"bunker", -60, 20, 60, -420, 0}}, {0, 0, -300})));
  struct Case {
    float speed;  // before the step; the contact speed is 0.97 x speed + 0.02
    int state;
  } cases[] = {{2.9f, BALL_ROLLING}, {3.05f, BALL_ROLLING}, {3.1f, BALL_FLYING}, {3.5f, BALL_FLYING}};
  for (const Case& c : cases) {
    Drop(0, 0.5f, -50, c.speed, 30);
    BallStep(&ball_);
    EXPECT_EQ(ball_.bounces, 1);
    EXPECT_EQ(ball_.state, c.state) << c.speed;
    EXPECT_EQ(StepToRest(&ball_) > 0, true);
    // The bunker covers the whole hole, so a ball that bounces on ends in it as well.
    EXPECT_EQ(ball_.lie, LIE_BUNKER1);
  }
}

TEST_F(BallTest, LeavingThePlayAreaDropsTheBall) {
  // Play area x -20..20; the ball flies sideways out of it and falls straight down.
  ASSERT_TRUE(Load(MakeHole({{"fair", -20, 20, 20, -420, 0}}, {0, 0, -300}, {20, -20, -420, 20})));
  // Five yards from the edge at x 20, with the shot aimed straight across it.
  Place(15, 0, -50);
  Launch(0, 1.0f, {1, 0, 0});
  float xOut = 0;
  bool out = false;
  int steps = 0;
  while (BallStep(&ball_) && ++steps < 5000) {
    // Taken once, on the first step that ends outside. With the sideways speed and the wind gone,
    // x has to keep this value on the way down.
    if (!out && ball_.position.x > 20) {
      out = true;
      xOut = ball_.position.x;
      EXPECT_EQ(ball_.velocity.x, 0.0f);
      EXPECT_EQ(ball_.velocity.z, 0.0f);
      EXPECT_EQ(ball_.windOn, 0);
    } else if (out) {
      EXPECT_FLOAT_EQ(ball_.position.x, xOut);
    }
  }
  // Without this the checks inside the loop could be skipped unnoticed by a ball that never left.
  ASSERT_TRUE(out);
  EXPECT_EQ(ball_.state, BALL_AT_REST);
  EXPECT_LT(ball_.position.y, -10.0f);  // stopped below the hole's lowest point
  EXPECT_GT(ball_.position.y, -10.5f);
}

TEST_F(BallTest, RollOffTheGreenEndsWithin61Steps) {
  ASSERT_TRUE(Load(MakeHole({{"fair", -60, 20, 60, -420, 0}}, {0, 0, -300})));
  Place(0, 0, -50);
  BallLookupLie(&ball_);
  ball_.state = BALL_ROLLING;
  ball_.rollDirection = {0, 0, -1};
  ball_.rollSpeed = 2.0f;  // far more than the fairway takes away in 61 steps
  ball_.steps = 0;
  // The count includes the step that stops the ball.
  EXPECT_EQ(StepToRest(&ball_), 61);
}

TEST_F(BallTest, RollOverGroundWithoutALieStops) {
  ASSERT_TRUE(Load(MakeHole({{"fair", -60, 20, 60, -100, 0}, {"path", -60, -100, 60, -420, 0}}, {0, 0, -300})));
  // Five yards before the fairway ends at z -100; the "path" beyond has no lie, so the ball must
  // cross the edge and stop within three yards.
  Place(0, 0, -95);
  ball_.state = BALL_ROLLING;
  ball_.rollDirection = {0, 0, -1};
  ball_.rollSpeed = 1.0f;
  ball_.steps = 0;
  const int steps = StepToRest(&ball_);
  EXPECT_GT(steps, 0);
  EXPECT_LE(ball_.position.z, -100.0f);
  EXPECT_GT(ball_.position.z, -103.0f);
  // No previous face: the roll off the green stops at once.
  Place(0, 0, -50);
  ball_.state = BALL_ROLLING;
  ball_.rollSpeed = 1.0f;
  ball_.hit.face = -1;
  EXPECT_EQ(StepToRest(&ball_), 1);
}

TEST_F(BallTest, EnvironmentVectors) {
  ASSERT_TRUE(Load(FairwayAndGreen()));
  const EnvironmentInfo env = {360, 5, 0, 8};  // wind turned a quarter, slope straight north
  BallSetEnvironment(&ball_, &env);
  // A wind angle of 360 is a quarter turn, so a full turn is 1440. All of the wind is then along
  // x; fabs leaves open to which side.
  EXPECT_NEAR(std::fabs(ball_.windVector.x), 1.5f, 1e-5f);
  EXPECT_NEAR(ball_.windVector.z, 0.0f, 1e-5f);
  EXPECT_NEAR(ball_.slopeVector.z, -0.004f, 1e-7f);
  EXPECT_EQ(ball_.slopeVector.y, 0.0f);
}

TEST_F(BallTest, NearPinAndDistance) {
  ASSERT_TRUE(Load(FairwayAndGreen()));
  Place(2.6f, 0, -150);
  // The cup is at x 0, so the limit lies between 2.6 and 2.7 yards.
  EXPECT_EQ(BallIsNearPin(&ball_), 1);
  Place(2.7f, 0, -150);
  EXPECT_EQ(BallIsNearPin(&ball_), 0);
  ball_.launchPoint = {2.7f, 0, -146};
  // Launch point and ball share x and differ by 4 in z. The distance is read before the restore,
  // which moves the ball onto the launch point.
  EXPECT_FLOAT_EQ(BallDistanceTravelled(&ball_), 4.0f);
  BallRestoreLaunchPoint(&ball_);
  EXPECT_EQ(ball_.position.z, -146.0f);
  // The restore moves the previous position too, so the two agree and no movement is left between
  // them.
  EXPECT_EQ(ball_.previousPosition.z, -146.0f);
}

}  // namespace
