/*
 * Tests the round's record keeping: player setup from the score card, result words, per-hole
 * bytes, club tables and the hole count of a course file. The first fixture clears the card and
 * g_Round; a test then fills card slots, which RoundSetupPlayers carries over into g_Players. The
 * second fixture writes a course file below the device root and makes it current, which has to
 * happen before RoundReadHoleCount is called.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "round/ball.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "shell/scorecard.h"

namespace {

// Copies the word out of the local buffer up to its closing zero, so tests compare text and not
// addresses. The strokes over or under par go to d when it is given.
std::u16string Word(int strokes, int par, int* d = nullptr) {
  WCHAR out[kHoleResultChars];
  const int r = HoleResultWordFor(out, strokes, par);
  if (d) *d = r;
  return out;
}

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScoreCardClearPlayers();
    for (int i = 0; i < kScoreCardPlayers; ++i) ScoreCardSetPlayerType(i, PLAYER_LOCAL);
    RoundStateInit(&g_Round);
  }
};

TEST_F(RecordsTest, PowerFactorsAndSwingLevelsFromTheGolfers) {
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
  ScoreCardSetPlayer(1, u"Bob", PLAYER_COMPUTER, 1);
  ScoreCardSetPlayer(2, u"Cid", PLAYER_COMPUTER, 2);
  RoundSetupPlayers();
  ASSERT_EQ(g_Round.playerCount, 3);
  for (int i = 0; i < 3; ++i) {
    const GolferInfo* g = ScoreCardGolfer(i);
    // Indexed by the golfer's power, each step from 1 to 3 adding 0.135. Entry 0 only fills the
    // place, as the asserts below check the index before it is used.
    const float expect[] = {0.0f, 1.035f, 1.17f, 1.305f};
    ASSERT_GE(g->power, 1);
    ASSERT_LE(g->power, 3);
    EXPECT_FLOAT_EQ(g_Players[i].powerFactor, expect[g->power]) << i;
    EXPECT_EQ(g_Players[i].swingLevel, g->swingLevel);
    EXPECT_EQ(g_Players[i].golfer, i);
  }
  EXPECT_EQ(g_Players[0].flags & PF_TYPE_MASK, PLAYER_LOCAL);
  EXPECT_EQ(g_Players[1].flags & PF_TYPE_MASK, PLAYER_COMPUTER);
  EXPECT_TRUE(g_Players[3].flags & PF_SLOT_UNUSED);
  EXPECT_FALSE(RoundIsNetworkGame());
  EXPECT_FLOAT_EQ(PlayerClubDistance(&g_Players[1], 9), 150.0f * g_Players[1].powerFactor);
}

TEST_F(RecordsTest, PlayersCountUpToTheFirstFreeSlot) {
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
  ScoreCardSetPlayer(1, u"Bob", PLAYER_REMOTE, 1);
  // Slot 2 stays empty, so Dee lies behind the gap: she is not counted and her slot is marked
  // unused although the card holds her name.
  ScoreCardSetPlayer(3, u"Dee", PLAYER_LOCAL, 3);
  EXPECT_EQ(RoundCountPlayers(), 2);
  RoundSetupPlayers();
  EXPECT_EQ(g_Round.playerCount, 2);
  EXPECT_TRUE(RoundIsNetworkGame());  // a remote player makes a network game
  EXPECT_TRUE(g_Players[2].flags & PF_SLOT_UNUSED);
  EXPECT_TRUE(g_Players[3].flags & PF_SLOT_UNUSED);
}

TEST_F(RecordsTest, ResetLeavesPowerFactorZeroAndTeeOrderInCardOrder) {
  PlayerState p;
  PlayerStateInit(&p);
  EXPECT_EQ(p.powerFactor, 1.0f);
  PlayerStateReset(&p);
  EXPECT_EQ(p.powerFactor, 0.0f);
  EXPECT_EQ(p.viewMode, VIEW_NORMAL);
  RoundReset(&g_Round, 3);
  EXPECT_EQ(g_Round.currentHole, 1);
  EXPECT_EQ(g_Round.holesToPlay, 18);
  EXPECT_EQ(g_Round.teeOrder[0], 1);
  EXPECT_EQ(g_Round.teeOrder[2], 3);
  EXPECT_EQ(g_Round.teeOrder[3], 0);
}

TEST_F(RecordsTest, HoleResultWords) {
  // One stroke is decided before the difference: 1 on a par 3 is also -2, yet is no eagle.
  // Differences without a word of their own, such as -3 or 4, give the stroke count instead.
  struct Case {
    int strokes, par;
    const char16_t* word;
    int d;
  } cases[] = {
      {1, 3, u"HOLE IN ONE !!", -2}, {1, 5, u"HOLE IN ONE !!", -4}, {3, 5, u"GREAT EAGLE !!", -2},
      {3, 4, u"GREAT BIRDIE !!", -1}, {4, 4, u"NICE PAR !!", 0},     {5, 4, u"BOGEY", 1},
      {6, 4, u"DOUBLE BOGEY", 2},     {7, 4, u"TRIPLE BOGEY", 3},    {8, 4, u"8 SHOTS IN", 4},
      {2, 5, u"2 SHOTS IN", -3},      {21, 3, u"21 SHOTS IN", 18},
  };
  for (const Case& c : cases) {
    int d = 0;
    EXPECT_EQ(Word(c.strokes, c.par, &d), c.word) << c.strokes << "/" << c.par;
    EXPECT_EQ(d, c.d);
  }
}

TEST_F(RecordsTest, TourGameTakesItsHoleCountFromTheNetworkRecord) {
  g_Round.holesToPlay = 18;
  g_NetRoundInfo.tourHoles = 9;
  EXPECT_EQ(RoundGetHolesToPlay(), 18);
  RoundSetTourGame();
  EXPECT_EQ(RoundGetHolesToPlay(), 9);
  g_Round.flags = 0;
  // SetUp passes only g_Round to be reset, so the test itself clears the tour count for those that
  // follow.
  g_NetRoundInfo.tourHoles = 0;
}

TEST_F(RecordsTest, HoleBytesKeepTheirFlagsPastFifteenStrokes) {
  PlayerState p;
  PlayerStateReset(&p);
  // Holes count from 1 but the array from 0, so hole 2 is holes[1]. Par 5 sets 0x80, par 4 sets
  // 0x40 and par 6 sets neither.
  PlayerSetHolePar(&p, 2, 5);
  EXPECT_EQ(p.stats.holes[1], 0x80);
  PlayerSetHolePar(&p, 3, 4);
  PlayerSetHolePar(&p, 4, 6);
  EXPECT_EQ(p.stats.holes[2], 0x40);
  EXPECT_EQ(p.stats.holes[3], 0x00);
  // The third argument sets the fairway flag beside the par bits. The shorter second drive
  // replaces holeDrive but leaves longestDrive at 251.5.
  PlayerRecordDrive(&p, 2, 1, 251.5f);
  PlayerRecordDrive(&p, 3, 0, 200.0f);
  EXPECT_EQ(p.stats.drives, 2);
  EXPECT_EQ(p.stats.holes[1], 0x80 | HOLE_DRIVE_FAIRWAY);
  EXPECT_FLOAT_EQ(p.stats.longestDrive, 251.5f);
  EXPECT_FLOAT_EQ(p.holeDrive, 200.0f);
  PlayerRecordGreenReached(&p, 2, 4);  // par 5: reached in 4 strokes
  PlayerRecordGreenReached(&p, 3, 4);  // par 4: 4 strokes are not below par
  EXPECT_TRUE(p.stats.holes[1] & HOLE_GREEN_UNDER_PAR);
  EXPECT_FALSE(p.stats.holes[2] & HOLE_GREEN_UNDER_PAR);
  PlayerAddPutts(&p, 2);
  EXPECT_EQ(p.stats.putts, 2);
  EXPECT_EQ(p.holePutts, 2);
  // Holes out of range change nothing.
  PlayerMarkHole(&p, 0, 0xFF);
  PlayerMarkHole(&p, 19, 0xFF);
  EXPECT_EQ(p.stats.zero2, 0);
}

TEST_F(RecordsTest, ClubTables) {
  const int carry[] = {230, 220, 210, 200, 190, 190, 180, 170, 160, 150, 140, 130, 120, 110, 90, 70, 70, 30};
  for (int c = 0; c < CLUB_COUNT; ++c) EXPECT_EQ(ClubDistanceTable[c], carry[c]);
  // Club 18 is one past the end of the table and gives 0 without needing a player.
  EXPECT_EQ(PlayerClubDistance(nullptr, 18), 0.0f);
  EXPECT_FLOAT_EQ(ClubLaunchTable[16].speed, 3.2878f);
  EXPECT_EQ(ClubLaunchTable[5].loft, 16.0f);
}

}  // namespace

#include "tests/common/device_root.h"
#include "tools/coursewriter/holewrite.h"

namespace {

class HoleCountTest : public DeviceRoot {
 protected:
  void TearDown() override {
    g_currentCourse.path[0] = 0;
    DeviceRoot::TearDown();
  }
  // A course file holding only a "PARS" record of n bytes; made current.
  void CourseWithPars(size_t bytes) {
    coursewriter::CourseWriter course;
    course.AddRecord("PARS", coursewriter::Bytes(bytes, 4));
    ::mkdir((root_ + "/Darudir").c_str(), 0777);
    std::string error;
    ASSERT_TRUE(course.Save(root_ + "/Darudir/c.crs", &error)) << error;
    const char16_t path[] = u"\\Darudir\\c.crs";
    std::memcpy(g_currentCourse.path, path, sizeof path);
  }
};

TEST_F(HoleCountTest, ParsRecordGivesTheHoleCountWithinOneToEighteen) {
  struct Case {
    size_t bytes;
    // Four bytes make one hole: 72 / 4 = 18 and 36 / 4 = 9. 80 bytes would be 20 holes and are cut
    // to 18; 2 bytes or none would be 0 and are raised to 1.
    int holes;
  } cases[] = {{72, 18}, {36, 9}, {80, 18}, {4000, 18}, {2, 1}, {0, 1}};
  for (const Case& c : cases) {
    CourseWithPars(c.bytes);
    // No case expects 7, so a count that was not written would show.
    g_Round.holesToPlay = 7;
    RoundReadHoleCount();
    EXPECT_EQ(g_Round.holesToPlay, c.holes) << c.bytes;
  }
  // A missing record leaves the count.
  g_currentCourse.path[0] = 0;
  g_Round.holesToPlay = 7;
  RoundReadHoleCount();
  EXPECT_EQ(g_Round.holesToPlay, 7);
}

}  // namespace
