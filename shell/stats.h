// Player statistics, as the round's hole out reaches them.
#pragma once

#include <cstdint>

// code STAT_HOLE or STAT_LAST_HOLE; block the 32-byte hole statistics; hole 1-18.
void StatsRecordHole(int32_t code, const void* block, int32_t tour, int32_t hole, int32_t putts, float drive);
