// A shot from the swing result to the landing: the lie's power and spread, the club's
// accuracy limit, the launch, the golfer and flight animation, the landing rules (worse lie,
// out of bounds, water), penalty strokes, the distance popup and the shot statistics; and
// the predictions the computer opponent and the flight use.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "renderer/math3d.h"

struct CBall;
struct Model;
struct RoundState;
struct FlightAnimState;

// Power range (percent, maximum excluded) and spread of a lie for a club; 0 for a lie that
// has no lie effect (minimum 10, maximum 20, spread 1 then).
int32_t LieEffectRange(int32_t club, int32_t lie, int32_t* minimum, int32_t* maximum, float* spread);
// The power percent drawn in the range, and the spread.
int32_t GetLieEffect(int32_t club, int32_t lie, float* spread);

// The club's accuracy limit: the accuracy scaled and limited from above, and the side step
// (accuracy x 2 truncated) limited likewise. The putter forces both to 0.
void ShotLimitAccuracy(int32_t club, float* accuracy, int32_t* sideStep);
// Shot sound of a shot (SND_PUTT, SND_SHOT_WEAK, SND_SHOT_STRAIGHT or SND_SHOT).
int32_t ShotSoundFor(int32_t club, float power, float accuracy);
// Frame list of the golfer's swing for n frames: kind 0 all, 1 all but frame 3, 2 the frames
// 0, 1, 4, 5, 6 that exist. Returns the count.
int32_t ShotFrameList(int32_t kind, int32_t frames, int32_t out[10]);
// The worse-lie rule on a lie at rest (r from RandomInt(6)).
int32_t ShotWorseLie(int32_t lie, int32_t r);
// The landing rules on the global ball at rest: worse lie, out of bounds (before water),
// water relief, launch point; the resulting lie.
int32_t ShotLandingLie(CBall* ball);
// The shot record of a swing: spin kind and low flag from the shot-type selection.
void ShotBuildLaunch(float powerFactor, float power, float accuracy, int32_t club, float lieMultiplier,
                     int32_t shotType, const Vec3* ball, const Vec3* aim, struct ShotLaunchInfo* out);

// 1 while a shot animation runs (taps then only ask to skip it).
extern int32_t g_flightRunning;
int32_t RoundIsFlightRunning();
void RoundRequestFlightSkip();

void RoundShotFromSwing(float power, float accuracy, int32_t club);
void RoundExecuteShot(float power, float accuracy, int32_t club, float lieMultiplier);
void RoundStartFlight(FlightAnimState* anim, int32_t frameListKind);
void RoundFlightStep(FlightAnimState* anim);
int32_t RoundPeekTap(HWND hwnd);
void RoundEndFlight(FlightAnimState* anim);
void RoundBallAtRest(RoundState* round);
void RoundAfterShot(RoundState* round);
void RoundShowShotResult(RoundState* round, int32_t lie);

void RoundAimAtPoint(const Vec3* point);
int32_t RoundSimulateShot(float power, float curve, int32_t club, Vec3* rest);
// Steps a copy of ball until it rests or 1000 steps have passed; its position and lie.
int32_t RoundPredictRest(RoundState* round, Vec3* rest, const CBall* ball, const Model* model);
void RoundGetBallPosition(Vec3* out);
void RoundGetPinPoint(Vec3* out);
// Bisects far..near for the point at distance from origin; *steps is decremented per halving
// and the halving stops when it falls below 0.
void CourseViewRoutePointAt(float distance, const Vec3* origin, Vec3* far, Vec3* near, int32_t* steps);

// Network payloads of a shot and of the ball's stop.
struct NetShotInfo {
  float power;
  float accuracy;  // accuracy x spread
  Vec3 aim;
  int32_t club;
  float lieMultiplier;
};
static_assert(sizeof(NetShotInfo) == 28);
struct NetBallStopInfo {
  Vec3 position;
  int32_t lie;
  Vec3 launchPoint;
  int32_t player;
};
static_assert(sizeof(NetBallStopInfo) == 32);
struct NetPenaltyInfo {
  int32_t strokes;
  int32_t player;
};
static_assert(sizeof(NetPenaltyInfo) == 8);
