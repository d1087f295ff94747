// The round's part of a saved game: counters, flags and one record per player.
#pragma once

#include <cstdint>

#include "library/mmfile.h"

constexpr int32_t kRoundSaveVersion = 1002;
constexpr int32_t kRoundSaveVersionOld = 1001;

struct RoundSaveHeader {
  int32_t version;
  int32_t playerCount;
  int32_t holesToPlay;
  uint32_t flags;
  int32_t currentHole;  // 1-based
};
static_assert(sizeof(RoundSaveHeader) == 20, "the round part's header is 20 bytes");

struct RoundSavePlayer {
  int32_t flags;
  int32_t totalStrokes;
  char16_t name[16];  // terminated
  float powerFactor;
  int32_t reserved;
  int32_t swingLevel;
  int32_t golfer;
};
static_assert(sizeof(RoundSavePlayer) == 56, "a saved player is 56 bytes");

#pragma pack(push, 1)
struct RoundSavePlayerOld {
  int32_t flags;
  int32_t totalStrokes;
  char16_t name[15];  // no terminator
  float powerFactor;
  int32_t reserved;
  int32_t swingLevel;
};
#pragma pack(pop)
static_assert(sizeof(RoundSavePlayerOld) == 50, "an old saved player is 50 bytes");

// A round part read and checked, not yet applied.
struct RoundSaveImage {
  RoundSaveHeader header;
  RoundSavePlayer players[4];  // old records widened, golfer 0
};

// mode 1 writes the round part at the stream's position, 0 reads it: 1 on success. A read
// checks the whole part before it changes anything ("Unsupported Version" for another
// version, "Invalid data" for anything else malformed) and restarts the saved hole.
int32_t RoundSerialize(int32_t mode, MMFILE* stream);
// Reads and checks the round part at the stream's position without applying it: 1 with the
// image filled, or 0 (after the box of an unsupported version).
int32_t RoundSaveCheck(MMFILE* stream, RoundSaveImage* out);
// Reads and checks a round part without applying it; NULL on success, else the message.
const char* RoundSaveParse(MMFILE* stream, RoundSaveImage* out);
// Fills the image from the running round.
void RoundSaveCapture(RoundSaveImage* out);
// Applies a checked image over the round, its players and the card's holes from the saved one
// on (the card already restored), and restarts the saved hole.
void RoundSaveApply(const RoundSaveImage& image);
