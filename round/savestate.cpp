/*
 * Writes a round to a stream and restores one from it, with RoundSaveImage as the step between.
 * RoundSerialize either captures the live round into an image and writes the header and one record
 * per player, or parses and checks a whole image before applying it, so a refused stream leaves
 * the running round untouched. Play resumes at the start of the saved hole, not in the middle of
 * it.
 */
#include "round/savestate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/util.h"
#include "round/roundstate.h"
#include "shell/scorecard.h"

namespace {

// Flags of a turn in progress: a loaded round starts its hole afresh.
constexpr uint32_t kTransientRoundFlags = RF_REMOTE_TURN | RF_MAY_ACT | RF_REMOTE_AIMING | RF_WAIT_ENVIRONMENT |
                                          RF_TURN_OPEN | RF_LOCAL_TURN | RF_AFTER_SHOT;
constexpr uint16_t kKeptPlayerFlags = PF_TYPE_MASK | PF_SLOT_UNUSED;

bool ReadExact(MMFILE* s, void* out, DWORD n) { return mmread(out, 1, n, s) == n; }

// Checks a saved player and clears what follows its name's terminator.
bool PlayerValid(RoundSavePlayer& p) {
  // The upper limit matches the int16_t total in PlayerState, to which RoundSaveApply narrows this
  // value.
  if (p.totalStrokes < 0 || p.totalStrokes > INT16_MAX) return false;
  if (p.swingLevel < 0 || p.swingLevel > 3) return false;
  if (p.golfer < 0 || p.golfer > 3) return false;
  // NaN is neither below 0.5 nor above 2.0, so only the isfinite test stops it.
  if (!std::isfinite(p.powerFactor) || p.powerFactor < 0.5f || p.powerFactor > 2.0f) return false;
  int n = 0;
  while (n < 16 && p.name[n]) ++n;
  // n is 16 when no terminator was found; a name has 1 to 15 characters.
  if (n == 0 || n == 16) return false;
  std::fill(p.name + n, p.name + 16, u'\0');
  return true;
}

}  // namespace

const char* RoundSaveParse(MMFILE* stream, RoundSaveImage* out) {
  if (!stream || !out) return "Invalid data";
  std::memset(out, 0, sizeof *out);
  RoundSaveHeader& h = out->header;
  if (!ReadExact(stream, &h, sizeof h)) return "Invalid data";
  if (h.version != kRoundSaveVersion && h.version != kRoundSaveVersionOld) return "Unsupported Version";
  // These limits protect later indexing: the player count bounds the players array, and the
  // current hole picks an entry of the stroke card in RoundSaveApply.
  if (h.playerCount < 1 || h.playerCount > kRoundPlayers) return "Invalid data";
  if (h.holesToPlay < 1 || h.holesToPlay > kScoreCardHoles) return "Invalid data";
  if (h.currentHole < 1 || h.currentHole > h.holesToPlay) return "Invalid data";
  for (int i = 0; i < h.playerCount; ++i) {
    RoundSavePlayer& p = out->players[i];
    if (h.version == kRoundSaveVersion) {
      if (!ReadExact(stream, &p, sizeof p)) return "Invalid data";
    } else {
      RoundSavePlayerOld old;
      if (!ReadExact(stream, &old, sizeof old)) return "Invalid data";
      p.flags = old.flags;
      p.totalStrokes = old.totalStrokes;
      std::memcpy(p.name, old.name, sizeof old.name);
      // Ends the name by force, so an old record whose name has no terminator is cut short instead
      // of refused.
      p.name[15] = 0;
      p.powerFactor = old.powerFactor;
      p.reserved = old.reserved;
      p.swingLevel = old.swingLevel;
      p.golfer = 0;
    }
    if (!PlayerValid(p)) return "Invalid data";
  }
  return nullptr;
}

void RoundSaveCapture(RoundSaveImage* out) {
  // The zeroed image supplies the name's terminator, as at most 15 characters are copied over it.
  std::memset(out, 0, sizeof *out);
  RoundSaveHeader& h = out->header;
  h.version = kRoundSaveVersion;
  h.playerCount = g_Round.playerCount;
  h.holesToPlay = g_Round.holesToPlay;
  h.flags = g_Round.flags;
  h.currentHole = g_Round.currentHole;
  for (int i = 0; i < h.playerCount && i < kRoundPlayers; ++i) {
    const PlayerState& s = g_Players[i];
    RoundSavePlayer& p = out->players[i];
    p.flags = int16_t(s.flags);
    p.totalStrokes = s.totalStrokes;
    if (LPCWSTR name = ScoreCardPlayerName(i))
      for (int c = 0; c < 15 && name[c]; ++c) p.name[c] = name[c];
    p.powerFactor = s.powerFactor;
    p.reserved = s.reserved;
    p.swingLevel = s.swingLevel;
    p.golfer = s.golfer;
  }
}

// The shell reports "Invalid data" after any failure; the version gets its own box first.
int32_t RoundSaveCheck(MMFILE* stream, RoundSaveImage* out) {
  const char* error = RoundSaveParse(stream, out);
  if (error && std::strcmp(error, "Unsupported Version") == 0) UtilErrorBox(error, "Warnining");
  return error == nullptr ? 1 : 0;
}

int32_t RoundSerialize(int32_t mode, MMFILE* stream) {
  if (!stream) return 0;
  RoundSaveImage image;
  if (mode) {
    RoundSaveCapture(&image);
    mmwrite(&image.header, sizeof image.header, 1, stream);
    for (int i = 0; i < image.header.playerCount; ++i) mmwrite(&image.players[i], sizeof image.players[i], 1, stream);
    return 1;
  }
  if (!RoundSaveCheck(stream, &image)) return 0;
  RoundSaveApply(image);
  return 1;
}

void RoundSaveApply(const RoundSaveImage& image) {
  const RoundSaveHeader& h = image.header;
  RoundReset(&g_Round, h.playerCount);
  for (int i = 0; i < h.playerCount; ++i) {
    const RoundSavePlayer& r = image.players[i];
    PlayerState& p = g_Players[i];
    int32_t total = r.totalStrokes;
    // A player who had holed out the saved hole plays it again: its strokes leave the total.
    int32_t card[kScoreCardHoles] = {};
    // The card must be read before the loop below clears the saved hole. With a total of 23 and 4
    // strokes on that hole, a player who had holed out goes on with 19; the comparison keeps the
    // total from turning negative.
    ScoreCardGetStrokes(r.name, card);
    if ((r.flags & PF_HOLED_OUT) && card[h.currentHole - 1] <= total) total -= card[h.currentHole - 1];
    // A loaded player's slot counts as used, whatever the saved flags say.
    p.flags = uint16_t(r.flags) & kKeptPlayerFlags & ~PF_SLOT_UNUSED;
    p.totalStrokes = int16_t(total);
    p.holeStrokes = 0;
    p.powerFactor = r.powerFactor;
    p.reserved = r.reserved;
    p.swingLevel = r.swingLevel;
    p.golfer = r.golfer;
    ScoreCardSetPlayer(i, r.name, r.flags & PF_TYPE_MASK, r.golfer);
    ScoreCardSetPlayerType(i, r.flags & PF_TYPE_MASK);
    // Holes before the current one keep their strokes.
    for (int hole = h.currentHole; hole <= kScoreCardHoles; ++hole) ScoreCardSetStrokes(hole - 1, r.name, 0);
  }
  for (int i = h.playerCount; i < kRoundPlayers; ++i) g_Players[i].flags = PF_SLOT_UNUSED;
  g_Round.currentHole = 1;
  RoundLoadCourseTextures(&g_Round);
  // The saved count, flags and hole have to be in the round record before RoundLoadHole and
  // RoundStartTurn get it.
  g_Round.holesToPlay = h.holesToPlay;
  g_Round.flags = h.flags & ~kTransientRoundFlags;
  g_Round.currentHole = int8_t(h.currentHole);
  RoundLoadHole(&g_Round);
  RoundStartTurn(&g_Round);
}
