/*
 * Plays a computer player's turn by trying shots in simulation before making the real one.
 * ComputerPlayTurn chooses a club, then a target, then a power and finally a sideways aim
 * correction, and passes the result to RoundShotFromSwing. The order matters: the target search
 * may raise the club, the power is found for that club, and the aim is corrected for that power.
 * RoundAimAtPoint sets the aim the simulations use, so the searches call it before simulating.
 */
#include "round/computer.h"

#include "renderer/geomquery.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/objy10.h"
#include "round/roundstate.h"
#include "round/shot.h"
#include "round/upcalls.h"
#include "shell/scorecard.h"

ComputerShot g_ComputerShot;

// Row 0 is the normal effort. Row 1, with more search rounds, serves putts and a computer that is
// behind.
const ComputerEffort ComputerEffortTable[2] = {{4, 4, 3}, {12, 12, 8}};

namespace {

constexpr float kAimCloseEnough = 2.0f;

// A copy of the global ball with the lie under it looked up.
CBall LookedUpBall() {
  // The lookup writes lie, hit and groundPoint, so it runs on a copy and leaves the real ball as
  // it was.
  CBall copy = g_Ball;
  BallLookupLie(&copy);
  return copy;
}

Vec3 Pin() {
  Vec3 pin = {0, 0, 0};
  CourseViewGetPinPoint(&g_CourseView, &pin);
  return pin;
}

float Carry(int32_t club, int32_t lie) {
  float spread = 1.0f;
  const float percent = float(GetLieEffect(club, lie, &spread));
  // The lie effect is a percentage: a club distance of 200 at 75 percent carries 150. The spread
  // is not used here.
  return PlayerClubDistance(RoundGetCurrentPlayerState(), club) * (percent * 0.01f);
}

bool GoodLanding(int32_t lie) { return lie == LIE_GREEN || lie == LIE_IN_CUP || lie == LIE_FAIRWAY; }

int32_t LieAt(const Vec3& p) {
  CBall probe = g_Ball;
  probe.position = p;
  return BallLookupLie(&probe);
}

// Total strokes of a score-card player: the holes played, up to the first hole with 0.
int32_t CardTotal(int32_t player) {
  int32_t total = 0;
  for (int32_t h = 0; h < kScoreCardHoles && g_scoreCard.players[player].strokes[h] != 0; ++h)
    total += g_scoreCard.players[player].strokes[h];
  return total;
}

// How many turns running the current player has played from the very spot of its last shot:
// an out of bounds puts the ball back there, and the same choice would repeat the same shot.
int32_t RepeatsFromSameSpot() {
  // Remembered between calls, so one call per turn is expected. A change of player or any movement
  // of the ball sets the count back to 0.
  static int32_t lastPlayer = -1, repeats = 0;
  static Vec3 lastSpot = {0, 0, 0};
  const int32_t player = RoundGetCurrentPlayer();
  const Vec3 spot = g_Ball.position;
  const bool same = player == lastPlayer && spot.x == lastSpot.x && spot.y == lastSpot.y && spot.z == lastSpot.z;
  repeats = same ? repeats + 1 : 0;
  lastPlayer = player;
  lastSpot = spot;
  return repeats;
}

}  // namespace

int32_t ComputerEffortRow(int32_t club) { return club == CLUB_PUTTER || ComputerIsBehind() ? 1 : 0; }

void ComputerPlayTurn(int32_t go) {
  if (!go || !RoundGetCurrentPlayerState()) return;
  int32_t row = ComputerIsBehind();
  InfoSetShotType(0);
  // Curve, wind and the slope of the green act only while windOn is set, and BallReset clears it.
  g_Ball.windOn = 1;
  int32_t club = 0, lie = 0;
  ComputerChooseClub(&club, &lie);
  // Played again from the same spot: a shorter club each time, so the round goes on.
  if (club != CLUB_PUTTER) {
    // Higher numbers are shorter clubs: club 3 after two repeats becomes 5. The cap keeps the
    // putter out.
    club += RepeatsFromSameSpot();
    if (club > CLUB_PUTTER - 1) club = CLUB_PUTTER - 1;
  }
  if (club == CLUB_PUTTER) row = 1;
  const ComputerEffort& effort = ComputerEffortTable[row];
  Vec3 target = {0, 0, 0};
  ComputerChooseTarget(&target, &club, effort.target);
  const float power = ComputerFindPower(&target, club, effort.power);
  ComputerCorrectAim(&target, power, club, effort.aim);
  g_ComputerShot = {lie, club, power, 0.0f, target};
  // Aimed once more because the correction may return a point it has not aimed at yet.
  RoundAimAtPoint(&target);
  InfoSetClub(club);
  RoundShotFromSwing(power, 0.0f, club);
}

int32_t ComputerIsBehind() {
  const int32_t current = RoundGetCurrentPlayer();
  if (current < 0) return 0;
  // If no human player is found, best stays at 10000 and the computer does not count as behind. A
  // tie does not count either: 40 against 40 gives 0, against 42 gives 1.
  int32_t best = 10000;
  for (int32_t i = 0; i < kScoreCardPlayers && ScoreCardPlayerName(i); ++i) {
    const int32_t type = ScoreCardPlayerType(i);
    if (type == PLAYER_COMPUTER || type == PLAYER_NET_COMPUTER) continue;
    const int32_t total = CardTotal(i);
    if (total < best) best = total;
  }
  return best < CardTotal(current) ? 1 : 0;
}

void ComputerChooseClub(int32_t* club, int32_t* lie) {
  const CBall ball = LookedUpBall();
  *lie = ball.lie;
  if (ball.lie == LIE_GREEN) {
    *club = CLUB_PUTTER;
    return;
  }
  if (ball.lie >= LIE_BUNKER1 && ball.lie <= LIE_BUNKER3) {
    *club = 15;
    return;
  }
  const Vec3 pin = Pin();
  const float d = Vec3Distance(&ball.groundPoint, &pin);
  // Searches from the shortest club upwards in length, so the first hit is the shortest one that
  // carries past the pin. If none from 16 to 1 does, club 0 is used.
  for (int32_t c = 16; c >= 1; --c)
    if (Carry(c, ball.lie) > d) {
      *club = c;
      return;
    }
  *club = 0;
}

// Tries the simplest target first: the pin on the green or within carry, then a point at full
// carry straight towards the pin, then a point along the route. club may come back higher than it
// went in.
void ComputerChooseTarget(Vec3* target, int32_t* club, int32_t rounds) {
  const CBall ball = LookedUpBall();
  const Vec3 pin = Pin();
  const float groundY = ball.groundPoint.y;
  if (*club < 0 || *club >= CLUB_COUNT) *club = 0;
  if (ball.lie == LIE_GREEN) {
    *target = pin;
    target->y = groundY;
    return;
  }
  float carry = Carry(*club, ball.lie);
  if (carry > Vec3Distance(&ball.position, &pin)) {
    *target = pin;
    target->y = groundY;
    return;
  }
  Vec3 toward;
  Vec3Sub(&toward, &pin, &ball.position);
  Vec3Normalize(&toward);
  Vec3 p;
  Vec3ScaleTo(&p, &toward, carry);
  Vec3AddTo(&p, &ball.position);
  // The lie at the carry point is checked first; the simulation then confirms that the ball also
  // comes to rest on a good lie.
  if (GoodLanding(LieAt(p))) {
    RoundAimAtPoint(&p);
    Vec3 rest;
    if (GoodLanding(RoundSimulateShot(1.0f, 0.0f, *club, &rest))) {
      *target = p;
      target->y = groundY;
      return;
    }
  }
  // Along the route: the halvings are shared by every pass of the search.
  int32_t steps = rounds;
  Vec3 point = pin;
  for (;;) {
    carry = Carry(*club, ball.lie);
    const int32_t i = CourseViewRoutePointIndex(&g_CourseView, &ball.groundPoint, carry);
    // These defaults cover the ends of the route: the pin as the far point, and the ball itself as
    // the near point when i is 0.
    Vec3 far = pin, near = ball.groundPoint;
    CourseViewGetRoutePoint(&g_CourseView, i, &far);
    if (i > 0) CourseViewGetRoutePoint(&g_CourseView, i - 1, &near);
    CourseViewRoutePointAt(carry, &ball.position, &far, &near, &steps);
    point = far;
    Vec3 ground;
    // A point without ground beneath it is rejected and the search repeats with the next shorter
    // club, ending at the putter at the latest.
    if (g_CourseView.holeModel && GeoFindFaceUnder(g_CourseView.holeModel, &point, &ground) >= 0) break;
    if (*club >= CLUB_PUTTER) break;
    ++*club;
  }
  *target = point;
  target->y = groundY;
}

// target only sets the direction; the distance to match is that to the pin. If full power falls
// short, the answer is 1.
float ComputerFindPower(const Vec3* target, int32_t club, int32_t rounds) {
  RoundAimAtPoint(target);
  const Vec3 ball = g_Ball.position;
  const Vec3 pin = Pin();
  const float d = Vec3Distance(&ball, &pin);
  Vec3 rest;
  RoundSimulateShot(1.0f, 0.0f, club, &rest);
  if (Vec3Distance(&ball, &rest) < d) return 1.0f;
  float low = 0.0f, high = 1.0f, p = 1.0f;
  for (int32_t r = 0; r < rounds; ++r) {
    // Halving assumes that more power goes further. If 0.6 were exact, four rounds would try 0.5,
    // 0.75, 0.625 and 0.5625 and return the last. Four rounds narrow the range to 1/16, twelve to
    // 1/4096.
    p = (low + high) * 0.5f;
    RoundSimulateShot(p, 0.0f, club, &rest);
    if (Vec3Distance(&ball, &rest) < d)
      low = p;
    else
      high = p;
  }
  return p;
}

void ComputerCorrectAim(Vec3* target, float power, int32_t club, int32_t rounds) {
  const CBall ball = LookedUpBall();
  Vec3 a = *target;
  a.y = ball.groundPoint.y;
  Vec3 d;
  Vec3Sub(&d, target, &ball.position);
  const Vec3 full = d;
  d.y = 0.0f;
  // Horizontal and at right angles to the line of play, so corrections shift the aim sideways, not
  // in length.
  Vec3 side = {-d.z, 0.0f, d.x};
  Vec3Normalize(&side);
  Vec3 offset = {0, 0, 0};
  float k = 0.0f;
  for (int32_t r = 0; r < rounds; ++r) {
    RoundAimAtPoint(&a);
    Vec3 rest;
    RoundSimulateShot(power, 0.0f, club, &rest);
    const float e = Vec3Distance(&rest, target);
    if (e < kAimCloseEnough) break;
    // The first miss sets the step: 8 yards off gives shifts of 16, then 8, then 4. The offsets
    // add up, so later rounds can take back part of an earlier one.
    if (r == 0) k = 2.0f * e;
    Vec3 miss, cross;
    Vec3Sub(&miss, &rest, target);
    Vec3Cross(&cross, &full, &miss);
    // The sign of cross.y tells on which side the ball came to rest, and the shift goes the other
    // way. For play along minus z, a miss towards plus x gives -1 and moves the aim towards minus
    // x.
    const float sign = cross.y >= 0.0f ? 1.0f : -1.0f;
    offset.x += sign * k * side.x;
    offset.z += sign * k * side.z;
    Vec3Add(&a, target, &offset);
    k *= 0.5f;
  }
  *target = a;
}
