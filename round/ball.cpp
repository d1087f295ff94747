/*
 * Simulates the ball as a small state machine whose data sits in CBall, so a copy can be stepped
 * without touching the original. BallLaunch turns a shot into a velocity and a state. BallStep
 * then calls Move, which runs FlightStep or RollStep, and afterwards tests a falling ball against
 * the ground. On contact Bounce reflects the velocity or hands over to StartRoll, and BallStop
 * ends the motion. Course, cup, tee and environment have to be set before stepping, and windOn
 * after BallReset, which clears it.
 */
#include "round/ball.h"

#include "renderer/util.h"
#include "round/objy10.h"

CBall g_Ball;

const ClubLaunch ClubLaunchTable[CLUB_COUNT] = {
    {7.0281f, 13.0f}, {6.7087f, 14.0f}, {6.4127f, 14.5f}, {6.1475f, 15.0f}, {5.8731f, 18.0f},
    {5.8281f, 16.0f}, {5.5397f, 17.0f}, {5.3293f, 21.0f}, {5.1089f, 24.0f}, {4.9371f, 28.0f},
    {4.7763f, 32.0f}, {4.6323f, 36.0f}, {4.4983f, 40.0f}, {4.3717f, 44.0f}, {3.8036f, 48.0f},
    {3.1612f, 52.0f}, {3.2878f, 60.0f}, {0.42f, 0.0f},
};

namespace {

// Negative, so adding the scaled velocity takes away 3 percent per step: 5 becomes 4.85.
constexpr float kDragFactor = -0.03f;
constexpr float kGravity = 0.02f;
constexpr float kRestSpeed = 0.0015f;
constexpr float kApexHeight = 6.0f;
constexpr float kCupDropDistance = 0.4f;
constexpr float kGreenCupRadius = 0.2f;
constexpr float kGreenRimRadius = 0.4f;
// Compared with a squared distance, so it means a radius of about 2.65 yards.
constexpr float kNearPinSq = 7.0f;
constexpr int32_t kMaxRollSteps = 60;

float HorizontalLength(const Vec3& v) { return MathSqrt(v.x * v.x + v.z * v.z); }

const Vec3& FaceNormal(int32_t face) { return g_FacePlanePool[g_FacePool[face].plane].normal; }

bool FaceInPools(int32_t face) {
  // The range test on face must stand before the pool reads, which the short circuit guarantees.
  return face >= 0 && face < g_FaceCount && g_FacePool[face].plane >= 0 && g_FacePool[face].plane < g_FacePlaneCount;
}

int32_t GroupLie(const Model* model, int32_t group) {
  if (!model || group < 0 || group >= model->groupCount) return LIE_NONE;
  return model->groups[group].kind;
}

// Club factor of the landing roll's vertical speed.
float RollClubFactor(int32_t club) {
  // The factor falls from 1 for club 0 to about 0.78 for club 4. Club 5 gives 0.91 - 0.67 = 0.24,
  // and from club 9 on the cap of 0.9 holds it at 0.01.
  if (club >= 0 && club <= 4) return 1.0f - static_cast<float>(club) * 0.055555556f;
  if (club >= 5 && club <= 14) {
    float k = static_cast<float>(club + 5) * 0.06666667f;
    if (k > 0.9f) k = 0.9f;
    return 0.91f - k;
  }
  return 0.08f;
}

// Switches to rolling, where rollDirection and rollSpeed move the ball and velocity no longer
// does. A putt takes both from the launch velocity. A landing takes its speed from the velocity
// with the vertical part reduced by club and spin, and its direction from the last step's
// movement.
void StartRoll(CBall* ball, bool putt) {
  ball->state = BALL_ROLLING;
  Vec3Zero(&ball->drift);
  if (putt) {
    ball->velocity.y = 0.0f;
    ball->rollDirection = ball->velocity;
    ball->rollSpeed = Vec3Length(&ball->velocity);
  } else {
    Vec3 t = ball->velocity;
    t.y *= RollClubFactor(ball->club);
    if (ball->spinKind == 0)
      t.y *= 0.8f;
    else if (ball->spinKind == 2)
      t.y *= 1.2f;
    Vec3Sub(&ball->rollDirection, &ball->position, &ball->previousPosition);
    ball->rollSpeed = Vec3Length(&t);
  }
  ball->rollDirection.y = 0.0f;
  Vec3Normalize(&ball->rollDirection);
}

void BendTowardsCup(CBall* ball) {
  Vec3 c;
  Vec3Sub(&c, &ball->cupPoint, &ball->position);
  c.y = 0.0f;
  Vec3Normalize(&c);
  if (Vec3Dot(&c, &ball->rollDirection) > 0.0f) {
    Vec3 r;
    Vec3ScaleTo(&r, &ball->rollDirection, ball->rollSpeed + 0.8f);
    Vec3AddTo(&r, &c);
    Vec3Normalize(&r);
    ball->rollDirection = r;
  }
}

void LookupGround(CBall* ball) {
  if (GeoFindGroundFaceGrid(ball->model, &ball->position, &ball->hit, ball->grid)) ball->groundPoint = ball->hit.point;
}

void FlightStep(CBall* ball) {
  // The position moves with the old velocity; drag and gravity take effect from the next step.
  Vec3AddTo(&ball->position, &ball->velocity);
  Vec3 drag;
  Vec3ScaleTo(&drag, &ball->velocity, kDragFactor);
  Vec3AddTo(&ball->velocity, &drag);
  ball->velocity.y -= kGravity;
  if (ball->windOn) {
    Vec3AddTo(&ball->position, &ball->drift);
    // Horizontal and at right angles to the flight: for a ball flying along minus z, a positive
    // curve pushes towards plus x. The push gathers in drift while curve itself fades by 3 percent
    // a step.
    Vec3 side = {-ball->velocity.z, 0.0f, ball->velocity.x};
    Vec3SetLength(&side, ball->curve);
    Vec3AddTo(&ball->drift, &side);
    Vec3Scale(&ball->drift, 0.99f);
    ball->curve *= 0.97f;
    // Wind grows with horizontal speed and with height over the launch point: speed 5 at 20 yards
    // gives 5 x 120 x 0.0005 = 0.3.
    float w = HorizontalLength(ball->velocity) * ((ball->position.y - ball->launchPoint.y) + 100.0f) * 0.0005f;
    // Fades the wind in over 50 steps, so at step 10 the 0.3 counts as 0.06. Bounce resets steps,
    // which starts the fade again.
    if (ball->steps < 50) w = static_cast<float>(ball->steps) * w * 0.02f;
    Vec3 wind;
    Vec3ScaleTo(&wind, &ball->windVector, w);
    Vec3AddTo(&ball->position, &wind);
  }
  if (ball->followGround && ball->model) LookupGround(ball);
  if (Vec3Length(&ball->velocity) < kRestSpeed) StartRoll(ball, false);
}

void RollStep(CBall* ball) {
  // Taken before BallLookupLie replaces hit, so the slope and projection below use the face found
  // earlier.
  const int32_t f0 = ball->hit.face;
  const int32_t lie = BallLookupLie(ball);
  const float r = LieRollResistance(lie);
  if (lie == LIE_NONE) {
    // Nothing under the ball: the roll ends here.
    BallStop(ball);
    return;
  }
  if (lie == LIE_GREEN) {
    Vec3 move;
    Vec3ScaleTo(&move, &ball->rollDirection, ball->rollSpeed);
    Vec3AddTo(&ball->position, &move);
    if (ball->windOn) {
      Vec3AddTo(&ball->position, &ball->drift);
      // The green's slope acts through drift, not through the face normal. Adding the slope and
      // keeping 90 percent makes drift level off at nine times slopeVector, so a slope of 0.005
      // ends at 0.045 yards per step.
      Vec3AddTo(&ball->drift, &ball->slopeVector);
      Vec3Scale(&ball->drift, 0.9f);
    }
    ball->rollSpeed -= r;
    const float dx = ball->position.x - ball->cupPoint.x, dz = ball->position.z - ball->cupPoint.z;
    const float d = MathSqrt(dx * dx + dz * dz);
    ball->groundPoint = ball->position;
    if (d < kGreenCupRadius) {
      // Over the hole, only a ball slower than 0.13 drops. A faster one rolls on with its
      // direction bent.
      if (ball->rollSpeed < 0.13f) {
        ball->lie = LIE_IN_CUP;
        BallStop(ball);
        return;
      }
      BendTowardsCup(ball);
    } else if (d < kGreenRimRadius) {
      BendTowardsCup(ball);
      // A slow ball on the rim is pushed 0.01 yards outwards; dx and dz point from the cup to the
      // ball.
      if (ball->rollSpeed < 0.12f) {
        Vec3 away = {dx, 0.0f, dz};
        Vec3SetLength(&away, 0.01f);
        Vec3AddTo(&ball->position, &away);
      }
    }
    if (ball->rollSpeed < r) BallStop(ball);
    return;
  }
  if (f0 < 0 || !FaceInPools(f0)) {
    UtilErrorSink("Roll Error");
    BallStop(ball);
    return;
  }
  Vec3 h = FaceNormal(f0);
  h.y = 0.0f;
  // The normal's horizontal part points downhill and its length grows with steepness. It is used
  // twice, so the shift grows with the square: length 0.2 gives push 0.098 and a shift of 0.0196
  // yards.
  const float push = Vec3Length(&h) * 0.49f;
  Vec3 downhill;
  Vec3ScaleTo(&downhill, &h, push);
  Vec3AddTo(&ball->position, &downhill);
  Vec3 move;
  Vec3ScaleTo(&move, &ball->rollDirection, ball->rollSpeed);
  Vec3AddTo(&ball->position, &move);
  ball->rollSpeed -= r;
  GeoFaceProjectPoint(f0, &ball->position);
  ball->groundPoint = ball->position;
  // groundPoint keeps the height on the face while position sits 0.05 below it.
  ball->position.y -= 0.05f;
  // Off the green the roll ends once it is slow and the slope gentle: on fairway, speed under 0.07
  // and push under 0.147. The step limit ends rolls that a steep slope would keep going.
  if ((ball->rollSpeed < 10.0f * r && push - r < 20.0f * r) || ball->steps > kMaxRollSteps) BallStop(ball);
}

void Move(CBall* ball) {
  // Saved before the move, because StartRoll derives the landing direction from the difference.
  // steps is raised first too, so the first flight step counts as 1.
  ball->previousPosition = ball->position;
  ++ball->steps;
  if (ball->state == BALL_FLYING)
    FlightStep(ball);
  else if (ball->state == BALL_ROLLING)
    RollStep(ball);
}

void Bounce(CBall* ball, int32_t face, int32_t lie) {
  ++ball->bounces;
  const Vec3 vin = ball->velocity;
  const Vec3 n = FaceNormal(face);
  // A ball already moving away from the face is not reflected again, and steps keeps counting.
  if (Vec3Dot(&ball->velocity, &n) > 0.0f) return;
  const float s = Vec3Length(&ball->velocity);
  if (lie == LIE_WATER) {
    BallStop(ball);
    return;
  }
  // Target speed after the bounce: 2 yards per step on fairway gives 0.8 x 2 = 1.6.
  const float e = LieRestitution(lie) * s;
  if (Vec3Distance(&ball->position, &ball->cupPoint) < kCupDropDistance) {
    ball->lie = LIE_IN_CUP;
    BallStop(ball);
    return;
  }
  Vec3 d = ball->velocity;
  Vec3Normalize(&d);
  Vec3 p = d;
  GeoSolvePlaneAxis(&n, &p);
  Vec3 dp;
  Vec3Sub(&dp, &d, &p);
  // Reflects by adding twice the gap between d and p along the normal. With a gap of 0.5 and n
  // pointing straight up, k is 1 and a d.y of -0.5 becomes 0.5.
  const float k = 2.0f * Vec3Length(&dp);
  Vec3 v;
  Vec3ScaleTo(&v, &n, k);
  Vec3AddTo(&v, &d);
  Vec3Scale(&v, e);
  ball->velocity = v;
  GeoFaceSolveAxis(face, &ball->position);
  ball->lie = lie;
  // The ball flies on only if enough speed is left, the last contact was at least 20 steps ago and
  // the shot was not low. In a bunker an incoming speed of 2 leaves 0.1, so it rolls.
  if (e >= 0.15f && ball->steps >= 20 && !(ball->shotFlags & SHOT_FLAG_LOW)) {
    // Spin adds forward speed along the incoming direction, which is why vin was saved before
    // velocity was overwritten.
    Vec3 hdir = {vin.x, 0.0f, vin.z};
    Vec3Normalize(&hdir);
    const float spin = ball->spinKind == 0 ? 0.02f : ball->spinKind == 2 ? 0.06f : 0.04f;
    Vec3Scale(&hdir, spin);
    Vec3AddTo(&ball->velocity, &hdir);
  } else {
    StartRoll(ball, false);
  }
  // Must be saved before the reset. The zero restarts the contact test, the wind fade and the roll
  // limit.
  ball->stepsBeforeContact = ball->steps;
  ball->steps = 0;
}

}  // namespace

float LieRestitution(int32_t lie) {
  switch (lie) {
    case LIE_GREEN:
    case LIE_FAIRWAY:
    case LIE_TEE_GROUND:
    case LIE_TEE:
      return 0.8f;
    case LIE_BUNKER1:
    case LIE_BUNKER2:
    case LIE_BUNKER3:
      return 0.05f;
    case LIE_ROUGH1:
    case LIE_ROUGH2:
    case LIE_ROUGH3:
    case LIE_BRIDGE:
      return 0.5f;
    case LIE_WILD1:
    case LIE_WILD2:
    case LIE_WILD3:
    case LIE_FOREST:
    case LIE_GR:
      return 0.3f;
    default:
      // Water, the cup, out of bounds and lies without a table entry: no bounce, the roll
      // starts (and ends at the next lie lookup).
      UtilErrorSink("Unexpected Lie Reflect Type");
      return 0.0f;
  }
}

float LieRollResistance(int32_t lie) {
  switch (lie) {
    case LIE_GREEN:
      return 0.003f;
    case LIE_FAIRWAY:
      return 0.007f;
    case LIE_BUNKER1:
    case LIE_BUNKER2:
    case LIE_BUNKER3:
    case LIE_BRIDGE:
    case LIE_GR:
      return 0.015f;
    case LIE_ROUGH1:
    case LIE_ROUGH2:
    case LIE_ROUGH3:
      return 0.025f;
    case LIE_WILD1:
    case LIE_WILD2:
    case LIE_WILD3:
      return 0.04f;
    case LIE_FOREST:
      return 0.05f;
    case LIE_TEE_GROUND:
    case LIE_TEE:
      return 0.006f;
    case LIE_WATER:
    case LIE_IN_CUP:
    case LIE_OUT_OF_BOUNDS:
      // Larger than any roll speed, so the first roll step turns rollSpeed negative and the stop
      // test ends the roll.
      return 1000.0f;
    default:
      UtilErrorSink("Unexpected Lie Reg Type");
      return 1000.0f;  // the ball stops at once
  }
}

// Keeps the pointers without taking ownership, so both must outlive the ball's use of them. With a
// null model BallStep stops the ball.
void BallSetCourse(CBall* ball, Model* model, CFaceGrid* grid) {
  ball->model = model;
  ball->grid = grid;
}

void BallSetPlayArea(CBall* ball, const float rect[4]) {
  for (int i = 0; i < 4; ++i) ball->playArea[i] = rect[i];
}

void BallSetCup(CBall* ball, const Vec3* point) { ball->cupPoint = *point; }
void BallSetTee(CBall* ball, const Vec3* point) { ball->teePoint = *point; }

// Direction 0 is minus z, turned about the y axis by angle; the result is horizontal.
static void TurnedNorth(Vec3* out, int32_t angle, float length) {
  Mat34 m;
  Mat34Identity(&m);
  Mat34RotateEuler(&m, 0, angle, 0);
  const Vec3 north = {0.0f, 0.0f, -1.0f};
  Mat34RotateVector(out, &north, &m);
  Vec3Scale(out, length);
  out->y = 0.0f;
}

void BallSetEnvironment(CBall* ball, const EnvironmentInfo* env) {
  // A slope strength of 10 gives a vector of length 0.005, and a wind speed of 5 gives 1.5.
  TurnedNorth(&ball->slopeVector, env->slopeDirection, 0.01f * (static_cast<float>(env->slopeStrength) * 0.05f));
  TurnedNorth(&ball->windVector, env->windDirection, static_cast<float>(env->windSpeed) * 0.3f);
}

void BallReset(CBall* ball) {
  Vec3Zero(&ball->drift);
  Vec3Zero(&ball->position);
  ball->state = BALL_AT_REST;
  ball->lie = LIE_NONE;
  ball->nearPin = 0;
  ball->windOn = 0;
  ball->followGround = 0;
}

void BallSetPosition(CBall* ball, const Vec3* point) {
  ball->position = *point;
  ball->launchPoint = *point;
  ball->previousPosition = *point;
}

int32_t BallLookupLie(CBall* ball) {
  if (ball->model && GeoFindHighestFace(ball->model, &ball->position, &ball->hit)) {
    const Vec3& p = ball->position;
    const Vec3& t = ball->teePoint;
    // An exact comparison: LIE_TEE applies while the ball sits on the very coordinates of the tee
    // point, and any movement ends it.
    if (p.x == t.x && p.y == t.y && p.z == t.z)
      ball->lie = LIE_TEE;
    else
      ball->lie = GroupLie(ball->model, ball->hit.group);
  } else {
    ball->hit.face = -1;
    ball->lie = LIE_NONE;
  }
  ball->groundPoint = ball->hit.point;
  return ball->lie;
}

// Starts from the current position, which must be set first and becomes the launch point. A club
// out of range counts as club 0.
void BallLaunch(CBall* ball, const ShotLaunchInfo* shot) {
  ball->apexStage = 0;
  ball->bounces = 0;
  ball->steps = 0;
  ball->spinKind = 0;
  ball->club = shot->club >= 0 && shot->club < CLUB_COUNT ? shot->club : 0;
  ball->launchPoint = ball->position;
  if (ball->club == CLUB_PUTTER) {
    const float power = shot->power > 0.0f ? shot->power : 0.0f;
    // Rolling distance grows with the square of speed, so the root makes it proportional to power:
    // 0.25 gives half the speed and about a quarter of the distance. Negative power is raised to 0
    // before the root.
    Vec3ScaleTo(&ball->velocity, &shot->direction, ClubLaunchTable[CLUB_PUTTER].speed * MathSqrt(power));
    StartRoll(ball, true);
    return;
  }
  const float speed = ClubLaunchTable[ball->club].speed * shot->power;
  float loft = ClubLaunchTable[ball->club].loft;
  if (shot->flags & SHOT_FLAG_LOW) loft /= 3.0f;
  const AngleIndex a = AngleFromDegrees(loft);
  Vec3ScaleTo(&ball->velocity, &shot->direction, AngleCos(a) * speed);
  ball->velocity.y = AngleSin(a) * speed;
  Vec3Zero(&ball->drift);
  ball->state = BALL_FLYING;
  ball->curve = shot->curve * 0.1f;
  ball->spinKind = shot->spinKind;
  ball->shotFlags = shot->flags;
}

int32_t BallStep(CBall* ball) {
  Move(ball);
  if (!RectContainsXZ(ball->playArea, ball->position.x, ball->position.z)) {
    // Outside the play area the ball loses its horizontal speed, and with wind off no drift moves
    // it either, so in flight it drops straight down.
    ball->velocity.x = 0.0f;
    ball->velocity.z = 0.0f;
    ball->windOn = 0;
  }
  // The null test also protects the model reads below, since a stopped ball returns first.
  if (!ball->model || ball->position.y < ball->model->bounds.min.y - 10.0f) BallStop(ball);
  ball->touchedDown = 0;
  if (ball->state == BALL_AT_REST) return 0;
  if (ball->state == BALL_ROLLING) return 1;
  // Ground contact needs a descending ball below the highest point of the terrain, so the face
  // lookup is skipped for the rest of the flight.
  if (ball->position.y < ball->model->bounds.max.y && ball->velocity.y < 0.0f) {
    if (!ball->followGround) LookupGround(ball);
    if (FaceInPools(ball->hit.face) && GeoRecheckHit(ball->model, &ball->position, &ball->hit)) {
      ball->hit.group = ModelFindGroupOfFace(ball->model, ball->hit.face);
      const int32_t lie = GroupLie(ball->model, ball->hit.group);
      ball->lie = lie;
      Bounce(ball, ball->hit.face, lie);
      if (ball->state == BALL_AT_REST) return 0;
      ball->touchedDown = 1;
    }
  }
  const float h = ball->position.y - ball->launchPoint.y;
  // A shot that stays within 6 yards above its launch point remains at stage 0. Stage 2 is left
  // for the round to act on.
  if (ball->apexStage == 0 && h > kApexHeight)
    ball->apexStage = 1;
  else if (ball->apexStage == 1 && h < kApexHeight)
    ball->apexStage = 2;
  return 1;
}

// Turns windOn off in the ball it is given, so pass a copy. Contact is not tested here, and a putt
// returns 0 on its first step.
int32_t BallPreviewStep(CBall* ball, const Model* model) {
  ball->windOn = 0;
  Move(ball);
  if (ball->state == BALL_AT_REST) return 0;
  if (model && ball->position.y < model->bounds.min.y) return 0;
  return ball->state == BALL_FLYING ? 1 : 0;
}

int32_t BallIsNearPin(CBall* ball) {
  const float dx = ball->position.x - ball->cupPoint.x, dz = ball->position.z - ball->cupPoint.z;
  ball->nearPin = dx * dx + dz * dz < kNearPinSq ? 1 : 0;
  return ball->nearPin;
}

// Straight line from the launch point, height included, not the length of the path.
float BallDistanceTravelled(const CBall* ball) { return Vec3Distance(&ball->position, &ball->launchPoint); }

void BallRestoreLaunchPoint(CBall* ball) {
  ball->position = ball->launchPoint;
  ball->previousPosition = ball->position;
}

// Leaves lie alone, so a LIE_IN_CUP set just before the call survives.
void BallStop(CBall* ball) {
  Vec3Zero(&ball->velocity);
  ball->state = BALL_AT_REST;
}
