/*
 * Checks how single hole bytes and whole rounds are added up into a PlayerStats record. The first
 * two tests work on records in memory. The StatsRecord tests go through StatsRecordHole and read
 * the result back from the registry value UDST, or from the message captured for the tour manager.
 * They rely on global state: the round, the score card and the NetworkUser value, which has to
 * name the player being recorded.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "round/playscreen.h"
#include "round/roundstate.h"
#include "shell/stats.h"
#include "tests/round_logic/latermodules.h"
#include "tests/shell_records_scores/scores_fixture.h"

namespace {

// All other hole bytes stay 0, which counts as not played, so only the given index can add to a
// total.
HoleStatsBlock Block(int hole, uint8_t b) {
  HoleStatsBlock block = {};
  block.holes[hole] = b;
  return block;
}

// The top two bits give the par (0x00 three, 0x40 four, 0x80 five), 0x20 is the green, 0x10 the
// fairway, and the low four bits are the strokes. So 0x75 is par 4 with both bits set and 5
// strokes, a bogey.
TEST(StatsAddHole, HoleBytesCountWhereTheyBelong) {
  struct Case {
    uint8_t b;
    int pars, birdies, eagles, holes, parOrBetter, fairways, greens;
  } cases[] = {
      {0x00, 0, 0, 0, 0, 0, 0, 0},  // not played
      {0x47, 0, 0, 0, 1, 0, 0, 0},  // par 4, 7 strokes
      {0x43, 0, 1, 0, 1, 1, 0, 0},  // par 4 birdie
      {0x44, 1, 0, 0, 1, 1, 0, 0},
      {0x01, 0, 0, 1, 1, 1, 0, 0},  // hole in one on a par 3 is an eagle
      {0x41, 0, 0, 0, 1, 1, 0, 0},  // on a par 4 only holes and par or better
      {0x82, 0, 0, 0, 1, 1, 0, 0},  // par 5 in two: three under
      {0x83, 0, 0, 1, 1, 1, 0, 0},
      {0x75, 0, 0, 0, 1, 0, 1, 1},  // bogey with fairway and green bits
      {0x13, 1, 0, 0, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    PlayerStats r = {};
    const HoleStatsBlock block = Block(5, c.b);
    StatsAddHole(&r, &block, 5);
    EXPECT_EQ(r.pars, c.pars) << int(c.b);
    EXPECT_EQ(r.birdies, c.birdies) << int(c.b);
    EXPECT_EQ(r.eagles, c.eagles) << int(c.b);
    EXPECT_EQ(r.holes, c.holes) << int(c.b);
    EXPECT_EQ(r.parOrBetter, c.parOrBetter) << int(c.b);
    EXPECT_EQ(r.fairways, c.fairways) << int(c.b);
    EXPECT_EQ(r.greens, c.greens) << int(c.b);
    EXPECT_EQ(r.rounds + r.putts + r.drives, 0);
  }
}

// Index 2 is 0, so the walk ends after two holes: 0x44 is four on a par 4 and 0x03 three on a par
// 3, giving two pars. The drives are added while the stored average stays at 200. The result is 1
// only when the longest drive was raised.
TEST(StatsAddRound, StopsAtTheFirstUnplayedHole) {
  HoleStatsBlock block = {};
  block.drives = 3;
  block.putts = 5;
  block.longestDrive = 280.5f;
  block.holes[0] = 0x44;
  block.holes[1] = 0x03;
  block.holes[3] = 0x44;  // behind the gap: not counted
  PlayerStats r = {};
  r.driveAverage = 200.0f;
  EXPECT_EQ(StatsAddRound(&r, &block), 1);
  EXPECT_EQ(r.holes, 2);
  EXPECT_EQ(r.pars, 2);
  EXPECT_EQ(r.rounds, 1);
  EXPECT_EQ(r.putts, 5);
  EXPECT_EQ(r.drives, 3);
  EXPECT_FLOAT_EQ(r.longestDrive, 280.5f);
  EXPECT_FLOAT_EQ(r.driveAverage, 200.0f);
  EXPECT_EQ(StatsAddRound(&r, &block), 0);  // no longer drive the second time
}

class StatsRecord : public ScoresRoot {
 protected:
  void SetUp() override {
    ScoresRoot::SetUp();
    RoundStateInit(&g_Round);
    ScoreCardClearPlayers();
    ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
    RoundSetupPlayers();
    g_Round.currentPlayer = 0;
    latermodules::Clear();
  }
  void TearDown() override {
    ScoreCardClearPlayers();
    RoundStateInit(&g_Round);
    ScoresRoot::TearDown();
  }
  // A missing value comes back empty, so the size check fails and zeros are returned. The second
  // check keeps memcpy from reading past a short value.
  PlayerStats Stored() {
    PlayerStats r = {};
    const std::vector<uint8_t> v = Value(u"UDST");
    EXPECT_EQ(v.size(), sizeof r);
    if (v.size() >= sizeof r) std::memcpy(&r, v.data(), sizeof r);
    return r;
  }
};

// The average is weighted by the drives so far: (250 + 200) / 2 = 225 at hole 3, then (225 * 2 +
// 300) / 3 = 250 at hole 6. Only STAT_LAST_HOLE adds a round.
TEST_F(StatsRecord, DrivesPuttsAndRoundsOfTheNetworkUser) {
  SetUser(u"Ann");
  struct Step {
    int32_t code;
    int hole, putts;
    float drive;
    int drives;
    float average, longest;
    int rounds;
  } steps[] = {
      {STAT_HOLE, 1, 2, 250.0f, 1, 250.0f, 250.0f, 0},   // the first drive sets the average
      {STAT_HOLE, 2, 1, 0.0f, 1, 250.0f, 250.0f, 0},     // 0 yards: no drive
      {STAT_HOLE, 3, 0, 200.0f, 2, 225.0f, 250.0f, 0},
      {STAT_HOLE, 4, 3, 500.0f, 2, 225.0f, 250.0f, 0},   // 500 or more: ignored
      {STAT_HOLE, 5, 1, -3.0f, 2, 225.0f, 250.0f, 0},
      {STAT_LAST_HOLE, 6, 2, 300.0f, 3, 250.0f, 300.0f, 1},
  };
  HoleStatsBlock block = {};
  int putts = 0;
  for (const Step& s : steps) {
    // The block keeps the earlier holes, yet each call adds just the hole it names. That number
    // counts from 1, the array from 0.
    block.holes[s.hole - 1] = 0x44;
    StatsRecordHole(s.code, &block, 0, s.hole, s.putts, s.drive);
    putts += s.putts;
    const PlayerStats r = Stored();
    EXPECT_EQ(r.holes, s.hole);
    EXPECT_EQ(r.pars, s.hole);
    EXPECT_EQ(r.putts, putts);
    EXPECT_EQ(r.drives, s.drives) << s.hole;
    EXPECT_FLOAT_EQ(r.driveAverage, s.average) << s.hole;
    EXPECT_FLOAT_EQ(r.longestDrive, s.longest) << s.hole;
    EXPECT_EQ(r.rounds, s.rounds);
    EXPECT_EQ(Value(u"UDSTUT").size(), 4u);
  }
}

TEST_F(StatsRecord, ShortOrLongStoredRecordsAndOtherPlayers) {
  SetUser(u"Ann");
  // A stored record shorter than 64 bytes is taken as far as it goes.
  const int32_t shortRecord[4] = {5, 6, 7, 8};
  SetValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"UDST", REG_BINARY, shortRecord, sizeof shortRecord);
  // A birdie on a par 4: birdies go from 6 to 7 and holes from 8 to 9. Putts lie beyond the 16
  // stored bytes, so they start from 0.
  const HoleStatsBlock block = Block(0, 0x43);
  StatsRecordHole(STAT_HOLE, &block, 0, 1, 1, 0.0f);
  PlayerStats r = Stored();
  EXPECT_EQ(r.pars, 5);
  EXPECT_EQ(r.birdies, 7);
  EXPECT_EQ(r.holes, 9);
  EXPECT_EQ(r.putts, 1);
  // Another player's statistics are dropped.
  SetUser(u"Bob");
  StatsRecordHole(STAT_HOLE, &block, 0, 1, 1, 0.0f);
  SetUser(u"Ann");
  EXPECT_EQ(Stored().holes, 9);
}

TEST_F(StatsRecord, TourGameSendsTheHoleToTheManagerOnly) {
  SetUser(u"Ann");
  g_NetRoundInfo.tourId1 = 0x11111111;
  g_NetRoundInfo.tourId2 = 0x22222222;
  const HoleStatsBlock block = Block(0, 0x43);
  StatsRecordHole(STAT_LAST_HOLE, &block, 1, 1, 1, 250.0f);
  EXPECT_EQ(latermodules::Count("NetSendToTourManager 1012 40"), 1);
  const std::vector<uint8_t>& body = latermodules::LastTourBody();
  ASSERT_EQ(body.size(), 40u);
  EXPECT_EQ(body[0], 0x22);  // second identifier first
  EXPECT_EQ(body[4], 0x11);
  // The 40 bytes are two 4-byte identifiers followed by the 32-byte block unchanged.
  EXPECT_EQ(std::memcmp(body.data() + 8, &block, 32), 0);
  EXPECT_TRUE(Value(u"UDST").empty());
  EXPECT_TRUE(Value(u"UDSTUT").empty());
  g_NetRoundInfo = {};
}

}  // namespace
