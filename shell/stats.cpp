/*
 * Turns the per-hole bytes of a 32-byte statistics block into totals of a player record.
 * StatsRecordHole is the entry after a hole: for a tour it only forwards the block with the tour's
 * ids, otherwise it reads the stored record, adds the hole and writes the record back.
 * StatsAddRound adds a whole block at once to a record the caller holds. Both count holes through
 * StatsAddHole.
 */
#include "shell/stats.h"

#include <cstring>
#include <memory>

#include "round/playscreen.h"
#include "round/roundstate.h"
#include "shell/scorefiles.h"
#include "shell/shellcalls.h"

namespace {

constexpr int kBlockBytes = 32;
constexpr int kHoleBytesAt = 12;
constexpr int kHoles = 18;

uint8_t HoleByte(const void* block, int holeIndex) {
  return static_cast<const uint8_t*>(block)[kHoleBytesAt + holeIndex];
}

}  // namespace

void StatsAddHole(PlayerStats* r, const void* block, int holeIndex) {
  if (!r || !block || holeIndex < 0 || holeIndex >= kHoles) return;
  const uint8_t b = HoleByte(block, holeIndex);
  if (b == 0) return;
  // The top two bits hold par less 3 and the low four the strokes. For example 0x74 is a par 4
  // played in 4, with the fairway bit 0x10 and the green bit 0x20 both set.
  const int par = (b >> 6) + 3;
  const int d = (b & 15) - par;
  if (d == 0) ++r->pars;
  if (d == -1) ++r->birdies;
  if (d == -2) ++r->eagles;
  ++r->holes;
  if (d <= 0) ++r->parOrBetter;
  if (b & 0x10) ++r->fairways;
  if (b & 0x20) ++r->greens;
}

int StatsAddRound(PlayerStats* r, const void* block) {
  if (!r || !block) return 0;
  // The first 0 byte ends the round, so holes after a gap are not counted.
  for (int i = 0; i < kHoles && HoleByte(block, i) != 0; ++i) StatsAddHole(r, block, i);
  const uint8_t* p = static_cast<const uint8_t*>(block);
  uint16_t putts;
  float longest;
  // memcpy reads the fields without requiring the caller's block to be aligned for them.
  std::memcpy(&putts, p + 2, sizeof putts);
  std::memcpy(&longest, p + 8, sizeof longest);
  ++r->rounds;
  r->putts += putts;
  r->drives += p[0];
  if (longest > r->longestDrive) {
    r->longestDrive = longest;
    return 1;
  }
  return 0;
}

void StatsRecordHole(int32_t code, const void* block, int32_t tour, int32_t hole, int32_t putts, float drive) {
  if (!block) return;
  if (tour) {
    // The tour manager keeps the statistics of a tour game.
    uint8_t body[8 + kBlockBytes];
    std::memcpy(body, &g_NetRoundInfo.tourId2, 4);
    std::memcpy(body + 4, &g_NetRoundInfo.tourId1, 4);
    std::memcpy(body + 8, block, kBlockBytes);
    NetSendToTourManager(code, sizeof body, body);
    return;
  }
  LPCWSTR name = RoundGetCurrentPlayerName();
  DWORD size = 0;
  std::unique_ptr<BYTE[]> stored(StatsReadRecord(name, &size));
  // A shorter stored record is taken as far as it goes, the rest zero; a longer one keeps its tail.
  const DWORD writeSize = stored && size >= sizeof(PlayerStats) ? size : DWORD(sizeof(PlayerStats));
  std::unique_ptr<BYTE[]> buffer(new BYTE[writeSize]());
  if (stored) std::memcpy(buffer.get(), stored.get(), size < writeSize ? size : writeSize);
  PlayerStats r;
  std::memcpy(&r, buffer.get(), sizeof r);
  StatsAddHole(&r, block, hole - 1);
  r.putts += putts;
  if (drive >= 0.0f && drive < 500.0f) {
    if (drive != 0.0f) {
      // The count must grow after the average is taken: 3 drives averaging 200 and a new one of
      // 240 give (600 + 240) / 4 = 210.
      r.driveAverage = (r.driveAverage * float(r.drives) + drive) / float(r.drives + 1);
      ++r.drives;
    }
    if (r.longestDrive < drive) r.longestDrive = drive;
  }
  if (code == STAT_LAST_HOLE) ++r.rounds;
  std::memcpy(buffer.get(), &r, sizeof r);
  StatsWriteRecord(name, buffer.get(), writeSize);
}
