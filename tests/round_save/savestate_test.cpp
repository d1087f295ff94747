/*
 * Tests the round part of a saved game purely in memory, without a window or a file. Parts are
 * either captured from the round's globals with RoundSerialize or assembled byte by byte from a
 * header and player records, then read back through RoundSaveParse. The parser answers nullptr for
 * an accepted part and an error text for a refused one. The capture test fills shared globals and
 * resets them at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "round/roundstate.h"
#include "round/savestate.h"
#include "shell/scorecard.h"

namespace {

std::vector<uint8_t> Bytes(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

// Builds a record the parser accepts, so a test can spoil one field at a time. The zeroed record
// supplies the name's terminator for up to 15 characters; a sixteenth would leave none.
RoundSavePlayer Player(const char16_t* name, int flags = PLAYER_LOCAL, int total = 12) {
  RoundSavePlayer p = {};
  p.flags = flags;
  p.totalStrokes = total;
  for (int i = 0; name[i] && i < 16; ++i) p.name[i] = name[i];
  p.powerFactor = 1.17f;
  p.swingLevel = 2;
  p.golfer = 3;
  return p;
}

// Lays the header and records end to end as raw bytes. The header's player count is not derived
// from the vector, so a case can make the two disagree.
std::vector<uint8_t> Part(RoundSaveHeader h, const std::vector<RoundSavePlayer>& players) {
  std::vector<uint8_t> out = Bytes(&h, sizeof h);
  for (const RoundSavePlayer& p : players) {
    const std::vector<uint8_t> b = Bytes(&p, sizeof p);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

const char* Parse(const std::vector<uint8_t>& bytes, RoundSaveImage* image) {
  MMFILE* s = mmopenmem(bytes.data(), DWORD(bytes.size()), "rb");
  const char* r = RoundSaveParse(s, image);
  mmclose(s);
  return r;
}

TEST(RoundSave, CaptureWritesWhatParseReadsWithFifteenCharacterNames) {
  RoundStateInit(&g_Round);
  ScoreCardClearPlayers();
  ScoreCardSetPlayer(0, u"Fifteen chars!!", PLAYER_LOCAL, 1);
  ScoreCardSetPlayer(1, u"Cpu", PLAYER_COMPUTER, 2);
  ScoreCardSetPlayerType(1, PLAYER_COMPUTER);
  // Runs once the card is filled and before the totals are assigned, so the values set below are
  // the ones captured.
  RoundSetupPlayers();
  g_Round.currentHole = 5;
  g_Round.holesToPlay = 9;
  g_Round.flags = RF_SWING_GAUGE | RF_TURN_OPEN;
  g_Players[0].totalStrokes = 17;
  g_Players[1].totalStrokes = 21;
  MMFILE* w = mmnew();
  w->flags = MMF_WRITE;
  ASSERT_TRUE(mmreserve(w, 256));
  ASSERT_EQ(RoundSerialize(1, w), 1);
  ASSERT_EQ(w->position, 20u + 2 * 56u);
  // Copied while the stream is still open, so the parse doesn't depend on its buffer after the
  // close. Two players take 20 + 112 = 132 bytes, within the 256 reserved.
  const std::vector<uint8_t> bytes(w->buffer, w->buffer + w->position);
  mmclose(w);
  RoundSaveImage image;
  ASSERT_EQ(Parse(bytes, &image), nullptr);
  EXPECT_EQ(image.header.version, 1002);
  EXPECT_EQ(image.header.playerCount, 2);
  EXPECT_EQ(image.header.holesToPlay, 9);
  EXPECT_EQ(image.header.currentHole, 5);
  EXPECT_EQ(std::u16string(image.players[0].name), u"Fifteen chars!!");
  EXPECT_EQ(image.players[0].totalStrokes, 17);
  // The flags word can carry more than the player type, so the other bits are masked off before
  // comparing.
  EXPECT_EQ(image.players[1].flags & PF_TYPE_MASK, PLAYER_COMPUTER);
  EXPECT_EQ(image.players[1].golfer, 2);
  EXPECT_FLOAT_EQ(image.players[0].powerFactor, g_Players[0].powerFactor);
  ScoreCardClearPlayers();
  RoundStateInit(&g_Round);
}

TEST(RoundSave, OldVersionReadsWithGolferZero) {
  RoundSaveHeader h = {1001, 1, 18, 0, 3};
  RoundSavePlayerOld old = {};
  old.flags = PLAYER_LOCAL;
  old.totalStrokes = 9;
  const std::u16string name = u"ExactlyFifteen!";
  // Fifteen UTF-16 characters are 30 bytes; the terminator is not part of the copy.
  std::memcpy(old.name, name.data(), 30);
  old.powerFactor = 1.035f;
  old.swingLevel = 3;
  std::vector<uint8_t> bytes = Bytes(&h, sizeof h);
  const std::vector<uint8_t> b = Bytes(&old, sizeof old);
  bytes.insert(bytes.end(), b.begin(), b.end());
  RoundSaveImage image;
  ASSERT_EQ(Parse(bytes, &image), nullptr);
  EXPECT_EQ(std::u16string(image.players[0].name), name);
  EXPECT_EQ(image.players[0].golfer, 0);
  EXPECT_EQ(image.players[0].swingLevel, 3);
  EXPECT_EQ(image.players[0].totalStrokes, 9);
}

TEST(RoundSave, BytesAfterANamesTerminatorAreCleared) {
  RoundSavePlayer p = Player(u"Ann");
  p.name[9] = u'X';
  // The last character is not zero, yet the name is accepted because its terminator already stands
  // at index 3. Everything from there to index 15 must come back as zero.
  p.name[15] = 0x13FF;
  RoundSaveImage image;
  ASSERT_EQ(Parse(Part({1002, 1, 18, 0, 3}, {p}), &image), nullptr);
  EXPECT_EQ(std::u16string(image.players[0].name), u"Ann");
  for (int i = 3; i < 16; ++i) EXPECT_EQ(image.players[0].name[i], 0) << i;
}

TEST(RoundSave, MalformedPartsAreRefusedBeforeUse) {
  const RoundSaveHeader good = {1002, 2, 18, 0, 2};
  const std::vector<RoundSavePlayer> two = {Player(u"Ann"), Player(u"Bob")};
  ASSERT_EQ(Parse(Part(good, two), nullptr) == nullptr, false);  // no image to fill
  RoundSaveImage image;
  // The unchanged part has to pass first; otherwise the refusals below would prove nothing about
  // the field each case alters.
  ASSERT_EQ(Parse(Part(good, two), &image), nullptr);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // Starts from fresh copies on each call, so one case's change can't leak into the next.
  auto with = [&](auto change) {
    RoundSaveHeader h = good;
    std::vector<RoundSavePlayer> p = two;
    change(h, p);
    return Part(h, p);
  };
  std::vector<uint8_t> shortPart = Part(good, two);
  // One byte less than the two records need: 131 instead of 132.
  shortPart.pop_back();
  // Each row breaks one rule. The five-player row really carries five records, so the count is
  // refused and not the length. Hole 10 fails because only 9 are played, though it would fit an
  // 18-hole round. NAN compares false with everything, so a check for too small or too large alone
  // would let it through. 40000 lies above 32767, the largest signed 16-bit value.
  std::vector<Case> cases = {
      {"version", with([](RoundSaveHeader& h, auto&) { h.version = 1003; }), "Unsupported Version"},
      {"short", shortPart, "Invalid data"},
      {"no header", {1, 2, 3}, "Invalid data"},
      {"five players", with([](RoundSaveHeader& h, auto& p) { h.playerCount = 5; p.resize(5, Player(u"X")); }),
       "Invalid data"},
      {"no players", with([](RoundSaveHeader& h, auto&) { h.playerCount = 0; }), "Invalid data"},
      {"hole 0", with([](RoundSaveHeader& h, auto&) { h.currentHole = 0; }), "Invalid data"},
      {"hole past", with([](RoundSaveHeader& h, auto&) { h.holesToPlay = 9; h.currentHole = 10; }), "Invalid data"},
      {"holes 19", with([](RoundSaveHeader& h, auto&) { h.holesToPlay = 19; }), "Invalid data"},
      {"swing", with([](RoundSaveHeader&, auto& p) { p[1].swingLevel = 4; }), "Invalid data"},
      {"golfer", with([](RoundSaveHeader&, auto& p) { p[0].golfer = -1; }), "Invalid data"},
      {"power", with([](RoundSaveHeader&, auto& p) { p[0].powerFactor = NAN; }), "Invalid data"},
      {"strokes", with([](RoundSaveHeader&, auto& p) { p[0].totalStrokes = 40000; }), "Invalid data"},
      {"unterminated", with([](RoundSaveHeader&, auto& p) { for (auto& c : p[1].name) c = u'x'; }), "Invalid data"},
      {"empty name", with([](RoundSaveHeader&, auto& p) { p[1].name[0] = 0; }), "Invalid data"},
  };
  for (const Case& c : cases) {
    const char* r = Parse(c.bytes, &image);
    ASSERT_NE(r, nullptr) << c.what;
    // Compares the characters, not the pointers, so the parser may return its text from anywhere.
    EXPECT_STREQ(r, c.error) << c.what;
  }
}

}  // namespace
