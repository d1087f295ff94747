// Player statistics, as the round's hole out reaches them.
#pragma once

#include <cstdint>

#include "round/roundstate.h"  // STAT_HOLE, STAT_LAST_HOLE


// The network user's lifetime statistics ("UDST"), little-endian.
struct PlayerStats {
  int32_t pars;
  int32_t birdies;
  int32_t eagles;
  int32_t holes;
  int32_t rounds;
  int32_t parOrBetter;
  int32_t putts;
  int32_t fairways;
  int32_t greens;
  int32_t drives;
  float driveAverage;
  float longestDrive;
  float puttsPerHole;
  float fairwayRatio;
  float birdiesPerHole;
  float holesPerEagle;
};
static_assert(sizeof(PlayerStats) == 64, "the statistics record is 64 bytes");

// code STAT_HOLE or STAT_LAST_HOLE; block the 32-byte hole statistics; hole 1-18.
void StatsRecordHole(int32_t code, const void* block, int32_t tour, int32_t hole, int32_t putts, float drive);
// Adds hole byte holeIndex (0-17) of the block to the record; a 0 byte adds nothing.
void StatsAddHole(PlayerStats* record, const void* block, int holeIndex);
// Adds a whole round; 1 when the longest drive grew.
int StatsAddRound(PlayerStats* record, const void* block);
