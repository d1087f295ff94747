// The computer opponent: club, target, power and a sideways aim correction, each found by
// simulating shots on copies of the ball under the real rules, then played as a swing with
// accuracy 0. It spends more rounds when behind a human player and when putting.
#pragma once

#include <cstdint>

#include "renderer/math3d.h"

struct ComputerShot {
  int32_t lie;
  int32_t club;
  float power;
  float curve;  // always 0
  Vec3 target;
};
extern ComputerShot g_ComputerShot;

// Rounds {target search, power bisection, aim correction}: row 0 normally, row 1 when behind
// or putting.
struct ComputerEffort {
  int32_t target;
  int32_t power;
  int32_t aim;
};
extern const ComputerEffort ComputerEffortTable[2];

void ComputerPlayTurn(int32_t go);
int32_t ComputerIsBehind();
void ComputerChooseClub(int32_t* club, int32_t* lie);
void ComputerChooseTarget(Vec3* target, int32_t* club, int32_t rounds);
float ComputerFindPower(const Vec3* target, int32_t club, int32_t rounds);
void ComputerCorrectAim(Vec3* target, float power, int32_t club, int32_t rounds);
// The effort row of the current turn (1 when behind or with the putter).
int32_t ComputerEffortRow(int32_t club);
