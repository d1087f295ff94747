/*
 * Checks the score tables in memory, the two kinds of score file and the per-course bests in the
 * registry. A recorded result passes through the top-five insertion, which decides its rank; from
 * there it may reach a file, and for the network user also a registry value. The images, switches,
 * current course and score card are globals, so tests reset them or load a course before relying
 * on their content. Fill and Show turn tables into short text and back, which lets one string
 * comparison cover order, values and the number of used rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/shell_records_scores/scores_fixture.h"

namespace {

// Widens char by char without decoding, so it suits ASCII text only.
std::u16string W(const char* s) { return std::u16string(s, s + std::strlen(s)); }

struct Row {
  const char* name;
  int32_t value;
};

// A table from rows; the rows past the list stay unused.
void Fill(TopFiveEntry t[kTopFive], std::initializer_list<Row> rows) {
  // Zeroing gives the unused rows an empty name, which is where Show stops.
  std::memset(t, 0, sizeof(TopFiveEntry) * kTopFive);
  int i = 0;
  for (const Row& r : rows) {
    const std::u16string n = W(r.name);
    // Copies the terminator as well. Nothing is bounded here: a name must fit its field and the
    // list must not exceed kTopFive rows.
    std::memcpy(t[i].name, n.c_str(), (n.size() + 1) * 2);
    t[i++].value = r.value;
  }
}

std::string Show(const TopFiveEntry t[kTopFive]) {
  std::string out;
  // An empty name ends the table, so used rows have to be contiguous from the start to be seen.
  for (int i = 0; i < kTopFive && t[i].name[0]; ++i) {
    for (int c = 0; t[i].name[c]; ++c) out += char(t[i].name[c]);
    out += ":" + std::to_string(t[i].value) + " ";
  }
  return out;
}

// The result is the zero-based rank, or -1 when the value does not make the table. In a full
// ascending table ending in 90, a new 72 lands at rank 1 and pushes 90 out, while another 90 would
// go behind the last row and is refused.
TEST(TopFive, InsertionAndKeepingRules) {
  struct Case {
    std::initializer_list<Row> before;
    int descending;
    int32_t value;
    int rank;
    const char* after;
  } cases[] = {
      {{}, 0, 80, 0, "N:80 "},
      // Ascending: fewest strokes first; an equal value goes behind the ones holding it.
      {{{"a", 70}, {"b", 75}, {"c", 80}}, 0, 75, 2, "a:70 b:75 N:75 c:80 "},
      {{{"a", 70}, {"b", 75}, {"c", 80}, {"d", 85}, {"e", 90}}, 0, 72, 1, "a:70 N:72 b:75 c:80 d:85 "},
      {{{"a", 70}, {"b", 75}, {"c", 80}, {"d", 85}, {"e", 90}}, 0, 90, -1, "a:70 b:75 c:80 d:85 e:90 "},
      {{{"a", 70}, {"b", 75}, {"c", 80}, {"d", 85}, {"e", 90}}, 0, 95, -1, "a:70 b:75 c:80 d:85 e:90 "},
      // Descending: most yards first.
      {{{"a", 300}, {"b", 250}}, 1, 280, 1, "a:300 N:280 b:250 "},
      {{{"a", 300}, {"b", 250}}, 1, 200, 2, "a:300 b:250 N:200 "},
      {{{"a", 500}, {"b", 400}, {"c", 300}, {"d", 200}, {"e", 150}}, 1, 600, 0, "N:600 a:500 b:400 c:300 d:200 "},
      // Out-of-range entries leave at the next insertion and the later ones move up.
      {{{"a", 0}, {"b", 250}, {"c", 700}, {"d", 150}}, 1, 200, 1, "b:250 N:200 d:150 "},
      {{{"a", 70}, {"b", 700}, {"c", 80}, {"d", 85}, {"e", 90}}, 0, 95, 4, "a:70 c:80 d:85 e:90 N:95 "},
  };
  // Ranks count after invalid rows have left: with 0 and 700 gone, 200 stands behind 250 at rank
  // 1. In the last case the removal of 700 is what makes room for 95 in a full table.
  for (const Case& c : cases) {
    TopFiveEntry t[kTopFive];
    Fill(t, c.before);
    EXPECT_EQ(ScoreInsertTopFive(t, u"N", c.value, c.descending), c.rank) << c.after;
    EXPECT_EQ(Show(t), c.after);
  }
}

TEST(TopFive, EmptyTableKeepsTheRestAndNamesAreCut) {
  TopFiveEntry t[kTopFive];
  // The filler makes stale memory visible: the cut name below compares equal only if the insertion
  // wrote its own terminator after 15 characters.
  std::memset(t, 0x41, sizeof t);
  for (TopFiveEntry& e : t) e.name[0] = 0;
  t[1].value = 123;
  EXPECT_EQ(ScoreInsertTopFive(t, u"A name of twenty chars", 88, 0), 0);
  EXPECT_EQ(std::u16string(t[0].name), u"A name of twent");
  EXPECT_EQ(t[1].value, 123);  // only the new entry was written
  EXPECT_EQ(t[1].name[0], 0);
}

using ScoreFiles = ScoresRoot;

// Distances from 100 to 500 yards count, both ends included, and either switch blocks recording.
// The result is 1 only for a new first place, so the 300 returns 0 although it is stored.
TEST_F(ScoreFiles, LongestHitBoundsSwitchesAndFirstPlace) {
  struct Case {
    int yards, hiOff, tutorial, result;
  } cases[] = {{99, 0, 0, 0}, {501, 0, 0, 0}, {100, 0, 0, 1}, {500, 0, 0, 1},
               {450, 1, 0, 0}, {450, 0, 1, 0}, {300, 0, 0, 0}};
  for (const Case& c : cases) {
    g_hiScoreOff = c.hiOff;
    g_tutorialMode = c.tutorial;
    EXPECT_EQ(ScoreRecordLongestHit(u"Ann", c.yards), c.result) << c.yards;
  }
  g_hiScoreOff = g_tutorialMode = 0;
  // 100 then 500 took first place in turn; 300 ranked second without being first.
  EXPECT_EQ(Show(ScoreGetLongestHits()), "Ann:500 Ann:300 Ann:100 ");
  // Every ranked shot saved the whole file.
  const std::string file = Get("Darudir/golfscore.sco");
  // The size has to be right before the copy, which would otherwise read past the end of the
  // string.
  ASSERT_EQ(file.size(), sizeof(LongestHitInfo));
  LongestHitInfo saved;
  std::memcpy(&saved, file.data(), sizeof saved);
  EXPECT_EQ(saved.magic, SCORE_FILE_MAGIC);
  EXPECT_EQ(Show(saved.longest), "Ann:500 Ann:300 Ann:100 ");
}

TEST_F(ScoreFiles, CourseBestsFollowTheNetworkUserOnly) {
  SetUser(u"Ann");
  // The top-five table takes the name in any case, hence the 1, but the registry record needs an
  // exact match with the network user.
  EXPECT_EQ(ScoreRecordLongestHit(u"ann", 250), 1);  // other case: no registry record
  EXPECT_TRUE(Value(u"UDLH").empty());
  ScoreRecordLongestHit(u"Ann", 260);
  ASSERT_EQ(Bests(u"UDLH").size(), 1u);
  EXPECT_EQ(Bests(u"UDLH")[0].serial, 7);
  EXPECT_EQ(Bests(u"UDLH")[0].value, 260);
  // The packed time has no seconds, so both readings agree as long as they fall in the same
  // minute.
  EXPECT_EQ(Bests(u"UDLH")[0].time, GetPackedUtcTime());
  ScoreRecordLongestHit(u"Ann", 240);  // keeps the larger
  EXPECT_EQ(Bests(u"UDLH")[0].value, 260);

  // "UDHS": an equal round keeps the stored time, a better one replaces it, an invalid stored
  // value is replaced, a new course is appended.
  PutBests(u"UDHS", {{3, 80, 111}, {7, 75, 222}, {9, 0, 333}});
  // 75 is the first round in the empty top-five table and returns 1, though it only equals the
  // stored course best and leaves that entry alone.
  EXPECT_EQ(ScoreRecordBestRound(u"Ann", 75), 1);
  EXPECT_EQ(Bests(u"UDHS")[1].time, 222u);
  ScoreRecordBestRound(u"Ann", 74);
  EXPECT_EQ(Bests(u"UDHS")[1].value, 74);
  EXPECT_NE(Bests(u"UDHS")[1].time, 222u);
  g_currentCourse.serial = 9;
  ScoreRecordBestRound(u"Ann", 90);
  EXPECT_EQ(Bests(u"UDHS")[2].value, 90);
  g_currentCourse.serial = 12;
  ScoreRecordBestRound(u"Ann", 99);
  const std::vector<CourseBestEntry> b = Bests(u"UDHS");
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].serial, 3);
  EXPECT_EQ(b[0].value, 80);
  EXPECT_EQ(b[3].serial, 12);
  EXPECT_EQ(b[3].value, 99);
  // Without the slow-swing flag lifted nothing is kept.
  g_hiScoreOff = 1;
  EXPECT_EQ(ScoreRecordBestRound(u"Ann", 60), 0);
  EXPECT_EQ(Bests(u"UDHS")[3].value, 99);
}

TEST_F(ScoreFiles, CourseBestKeepsTrailingBytesOfAMalformedValue) {
  // One whole 8-byte entry (serial 7, value 80, time 1, low byte first) followed by three stray
  // bytes. The new entry goes in at offset 8 and moves the strays to 16, so the value grows from
  // 11 to 19 bytes.
  const uint8_t odd[11] = {7, 0, 80, 0, 1, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  SetValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"UDHS", REG_BINARY, odd, sizeof odd);
  g_currentCourse.serial = 8;
  ScoreRecordCourseBest(u"UDHS", 70, 1);
  const std::vector<uint8_t> v = Value(u"UDHS");
  ASSERT_EQ(v.size(), 19u);
  EXPECT_EQ(v[8], 8);  // the new entry right behind the whole one
  EXPECT_EQ(v[10], 70);
  EXPECT_EQ(v[16], 0xAA);
  EXPECT_EQ(v[18], 0xCC);
}

TEST_F(ScoreFiles, HistoryKeepsTenRoundsAndFiftyPlayers) {
  ScoreLoadCourseFile(u"links", 72);
  // Eleven rounds score 61 to 71. The first one drops out, which leaves 62 to 71 with the oldest
  // in front.
  for (int r = 1; r <= 11; ++r) ScoreHistoryAddRound(u"Ann", 60 + r);
  int32_t* scores = ScoreHistoryGetScores(u"ANN");  // names match in any case
  ASSERT_NE(scores, nullptr);
  for (int i = 0; i < kHistoryScores; ++i) EXPECT_EQ(scores[i], 62 + i);
  // The scores come back as a heap copy that the caller releases with free.
  std::free(scores);
  EXPECT_EQ(ScoreHistoryGetScores(u"Nobody"), nullptr);

  // Fill the table, one minute apart; Ann (the first) is then the oldest but is touched last.
  for (int p = 1; p < kHistoryEntries; ++p) {
    plat::testing::Advance(60000);
    ScoreHistoryAddRound((u"P" + W(std::to_string(p).c_str())).c_str(), 70);
  }
  plat::testing::Advance(60000);
  ScoreHistoryAddRound(u"ann", 80);
  EXPECT_EQ(ScoreHistoryFindEntry(u"Ann", 0), 0);
  plat::testing::Advance(60000);
  // A newcomer takes the entry of P1, now the oldest.
  const int p1 = ScoreHistoryFindEntry(u"P1", 0);
  // A second argument of 1 claims an entry for an unknown name; with 0 the call only looks and
  // gives -1.
  EXPECT_EQ(ScoreHistoryFindEntry(u"New", 1), p1);
  EXPECT_EQ(ScoreHistoryFindEntry(u"P1", 0), -1);
  scores = ScoreHistoryGetScores(u"New");
  ASSERT_NE(scores, nullptr);
  // The reused entry starts from zero, so the 70 of its former player does not carry over.
  EXPECT_EQ(scores[0], 0);
  std::free(scores);
}

TEST_F(ScoreFiles, CourseFileRoundTripAndRefusals) {
  ScoreLoadCourseFile(u"links", 72);
  EXPECT_EQ(ScoreGetTotalPar(), 72);
  ScoreHistoryAddRound(u"Ann", 77);
  ScoreRecordBestRound(u"Ann", 77);
  ASSERT_EQ(ScoreSaveCourseFile(), 1);
  EXPECT_EQ(Get("Darudir/links.sco").size(), sizeof(CourseScoreInfo));
  EXPECT_FALSE(Exists("Darudir/links.sco.new"));

  // A stored file keeps its own total par.
  ScoreResetImages();
  ScoreLoadCourseFile(u"links", 70);
  EXPECT_EQ(ScoreGetTotalPar(), 72);
  EXPECT_EQ(Show(ScoreGetBestRounds()), "Ann:77 ");

  // Short, long-magic-less and wrong-magic files give a fresh image.
  const std::string good = Get("Darudir/links.sco");
  std::string wrongMagic = good;
  wrongMagic[0] ^= 1;
  for (const std::string& bad : {good.substr(0, good.size() - 1), wrongMagic, std::string()}) {
    Put("Darudir/links.sco", bad);
    // The par of 71 differs from the 72 in the good file, so it proves that the image was built
    // anew.
    ScoreLoadCourseFile(u"links", 71);
    EXPECT_EQ(ScoreGetTotalPar(), 71);
    EXPECT_EQ(Show(ScoreGetBestRounds()), "");
  }

  // Names that would leave the install folder are refused: nothing is written anywhere.
  for (LPCWSTR name : {u"..", u".", u"a\\b", u"a/b", u"..\\..\\x", u"c:x", u""}) {
    ScoreLoadCourseFile(name, 72);
    EXPECT_EQ(ScoreGetTotalPar(), 72);
    // A refused name still leaves a working image in memory; only the save fails.
    ScoreHistoryAddRound(u"Ann", 80);
    EXPECT_EQ(ScoreSaveCourseFile(), 0);
  }
  EXPECT_FALSE(Exists(".sco"));
  EXPECT_FALSE(Exists("Darudir/..sco"));
  EXPECT_FALSE(Exists("x.sco"));
}

TEST_F(ScoreFiles, WrongLongestHitMagicWipesSavedData) {
  SetUser(u"Ann");
  for (LPCWSTR v : {u"UDHS", u"UDLH", u"UDST"}) SetValue(HKEY_LOCAL_MACHINE, kGameRegKey, v, REG_BINARY, "12345678", 8);
  SetValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"UDSTUT", REG_DWORD, "1234", 4);
  SetString(HKEY_LOCAL_MACHINE, kGameRegKey, u"VER", u"101");
  Put("Darudir/slot1.gam", "game");
  Put("Darudir/links.sco", "old");
  Put("Darudir/notes.txt", "keep");
  // The size is right and only the magic is wrong, so the wipe is due to the magic alone. It takes
  // the player's registry values and the .gam and .sco files, but spares VER and other files.
  std::string stale(sizeof(LongestHitInfo), '\0');
  stale[0] = 0x21;
  Put("Darudir/golfscore.sco", stale);
  EXPECT_EQ(ScoreLoadLongestHits(), 1);
  for (LPCWSTR v : {u"NetworkUser", u"UDHS", u"UDLH", u"UDST", u"UDSTUT"}) EXPECT_TRUE(Value(v).empty());
  EXPECT_FALSE(Value(u"VER").empty());
  EXPECT_FALSE(Exists("Darudir/slot1.gam"));
  EXPECT_FALSE(Exists("Darudir/links.sco"));
  EXPECT_FALSE(Exists("Darudir/golfscore.sco"));
  EXPECT_TRUE(Exists("Darudir/notes.txt"));
  EXPECT_EQ(Show(ScoreGetLongestHits()), "");
}

TEST_F(ScoreFiles, ShortLongestHitFileIsTakenOverTheStartAndRewrittenWhole) {
  LongestHitInfo info = {};
  info.magic = SCORE_FILE_MAGIC;
  Fill(info.longest, {{"Bob", 410}, {"Cid", 320}});
  std::string bytes(reinterpret_cast<const char*>(&info), sizeof info);
  // 36 bytes are one entry: 16 two-byte characters and a four-byte value. Cid lies behind the cut,
  // so only Bob is loaded.
  Put("Darudir/golfscore.sco", bytes.substr(0, 4 + 36));  // magic and the first entry
  EXPECT_EQ(ScoreLoadLongestHits(), 0);
  EXPECT_EQ(Show(ScoreGetLongestHits()), "Bob:410 ");
  // Returns 0 because 200 ranks second behind 410, yet the save brings the short file to full
  // size.
  EXPECT_EQ(ScoreRecordLongestHit(u"Ann", 200), 0);  // magic present: no second load
  EXPECT_EQ(Get("Darudir/golfscore.sco").size(), sizeof(LongestHitInfo));
  EXPECT_EQ(Show(ScoreGetLongestHits()), "Bob:410 Ann:200 ");
}

TEST_F(ScoreFiles, RoundRecordsCompleteCardsOfHumansAndRemotes) {
  struct Case {
    int holes;  // holes with strokes for everyone
    const char* best;
  } cases[] = {{9, ""}, {18, "Ann:36 Rem:54 "}};
  // With 18 holes Ann has 18 * 2 = 36 and Rem 18 * 3 = 54. Cpu would lead with 18, so its absence
  // shows that computer players are left out. Nine holes are an incomplete card and record nobody.
  for (const Case& c : cases) {
    ScoreResetImages();
    ScoreLoadCourseFile(u"links", 72);
    ScoreCardClearPlayers();
    ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
    ScoreCardSetPlayer(1, u"Cpu", PLAYER_COMPUTER, 1);
    ScoreCardSetPlayer(2, u"Rem", PLAYER_REMOTE, 2);
    g_scoreCard.playerType[0] = PLAYER_LOCAL;
    g_scoreCard.playerType[1] = PLAYER_COMPUTER;
    g_scoreCard.playerType[2] = PLAYER_REMOTE;
    for (int h = 0; h < c.holes; ++h) {
      ScoreCardSetStrokes(h, u"Ann", 2);
      ScoreCardSetStrokes(h, u"Cpu", 1);
      ScoreCardSetStrokes(h, u"Rem", 3);
    }
    // Removes the file of the previous pass, so that finding it later proves this round saved it.
    std::remove((root_ + "/Darudir/links.sco").c_str());
    ScoreRecordRound();
    EXPECT_EQ(Show(ScoreGetBestRounds()), c.best);
    EXPECT_EQ(ScoreHistoryFindEntry(u"Cpu", 0), -1);
    EXPECT_EQ(ScoreHistoryFindEntry(u"Ann", 0) >= 0, c.holes == 18);
    EXPECT_TRUE(Exists("Darudir/links.sco"));  // saved in any case
  }
  ScoreCardClearPlayers();
}

TEST(PackedTime, FieldsBothWays) {
  SYSTEMTIME st = {};
  st.wYear = 2026;
  st.wMonth = 12;
  st.wDay = 19;
  st.wHour = 23;
  st.wMinute = 59;
  st.wSecond = 42;
  const PackedTime t = PackTime(st);
  EXPECT_EQ(t, (2026u << 20) | (12u << 16) | (19u << 11) | (23u << 6) | 59u);
  SYSTEMTIME back;
  // The filler shows that unpacking writes the seconds and the weekday as 0 itself; neither is
  // held in the packed value, so the 42 seconds are lost.
  std::memset(&back, 0xFF, sizeof back);
  PackedTimeToSystemTime(&back, t);
  EXPECT_EQ(back.wYear, 2026);
  EXPECT_EQ(back.wMonth, 12);
  EXPECT_EQ(back.wDay, 19);
  EXPECT_EQ(back.wHour, 23);
  EXPECT_EQ(back.wMinute, 59);
  EXPECT_EQ(back.wSecond, 0);
  EXPECT_EQ(back.wDayOfWeek, 0);
}

}  // namespace
