// The golf ball over the terrain of the current hole: launch from a shot record, flight with
// drag, gravity, curve and wind, bounces by the lie of the face hit, and the roll that ends on
// the green (with the cup), in water or wherever the ball runs out of speed. Draws nothing.
// One global ball serves the round; predictors copy it whole and step the copy.
//
// Units are yards; x and z are horizontal, y is up. One BallStep is one step (the round steps
// every 20 ms while it animates), so speeds are yards per step.
#pragma once

#include <cstdint>

#include "renderer/geomquery.h"
#include "renderer/geompool.h"
#include "round/courseview.h"

enum BallStateKind : int32_t {
  BALL_AT_REST = 0,
  BALL_FLYING = 2,
  BALL_ROLLING = 3,
};

constexpr uint32_t SHOT_FLAG_LOW = 1;  // low shot: a third of the loft, rolls at first contact

// The shot handed to the launch.
struct ShotLaunchInfo {
  float power;       // power factor x swing power x lie multiplier
  int32_t spinKind;  // 0-4; 0 and 2 act specially, the others like 1
  float curve;       // limited accuracy x 0.1
  int32_t club;      // 0-17
  Vec3 direction;    // unit; its y is replaced at launch
  uint32_t flags;    // SHOT_FLAG_LOW
};
static_assert(sizeof(ShotLaunchInfo) == 32);

// Launch speed at full power and loft in degrees of each club.
struct ClubLaunch {
  float speed;
  float loft;
};
extern const ClubLaunch ClubLaunchTable[CLUB_COUNT];

struct CBall {
  int32_t state;  // BallStateKind
  uint32_t shotFlags;
  Model* model;  // the hole terrain; its face groups carry the lie
  float rollSpeed;
  int32_t spinKind;
  float curve;
  int32_t lie;
  int32_t club;
  CFaceGrid* grid;    // handed to the ground queries; may be NULL
  int32_t launchLie;  // kept for the round: the lie the shot was played from
  FaceHit hit;        // last ground face found under the ball
  int32_t windOn;
  int32_t followGround;
  Vec3 drift;
  Vec3 position;
  Vec3 groundPoint;
  Vec3 velocity;
  Vec3 launchPoint;
  Vec3 previousPosition;
  Vec3 rollDirection;
  Vec3 slopeVector;
  Vec3 windVector;
  Vec3 cupPoint;
  Vec3 teePoint;
  int32_t nearPin;
  int32_t apexStage;  // 0 rising, 1 above 6 yards, 2 back below, 3 once the round acted on 2
  int32_t bounces;
  int32_t steps;  // since the launch or the last ground contact
  int32_t stepsBeforeContact;
  int32_t touchedDown;
  float playArea[4];  // max z, min x, min z, max x
};

extern CBall g_Ball;

// Bounce factor and roll resistance per step of a lie.
float LieRestitution(int32_t lie);
float LieRollResistance(int32_t lie);

// Set-up per hole.
void BallSetCourse(CBall* ball, Model* model, CFaceGrid* grid);
void BallSetPlayArea(CBall* ball, const float rect[4]);
void BallSetCup(CBall* ball, const Vec3* point);
void BallSetTee(CBall* ball, const Vec3* point);
void BallSetEnvironment(CBall* ball, const EnvironmentInfo* env);

// Per shot.
void BallReset(CBall* ball);
void BallSetPosition(CBall* ball, const Vec3* point);
// The lie under the ball (LIE_TEE on the tee point itself); 0 without a face.
int32_t BallLookupLie(CBall* ball);
void BallLaunch(CBall* ball, const ShotLaunchInfo* shot);
// One step: 0 when the ball is (or has just come) at rest, else 1.
int32_t BallStep(CBall* ball);
// One step without ground contact, for the aim guide: 0 at rest, rolling or below the lowest
// point of model, 1 while flying.
int32_t BallPreviewStep(CBall* ball, const Model* model);
int32_t BallIsNearPin(CBall* ball);
float BallDistanceTravelled(const CBall* ball);
void BallRestoreLaunchPoint(CBall* ball);
void BallStop(CBall* ball);
