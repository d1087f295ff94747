// A whole local game through the program by taps: a human and three computers over 18 short
// holes (longer than the shortest hit the records keep), the screens between holes and at the end, and the score files and registry records
// the round leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "platform/testing.h"
#include "shell/scorefiles.h"
#include "shell/tutorial.h"
#include "tests/common/device_root.h"
#include "tests/game/driver.h"
#include "tests/game/program.h"

namespace {

class LocalGameTest : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    std::string error;
    ASSERT_TRUE(gamedrive::InstallGameData(root_, &error)) << error;
    ASSERT_TRUE(gamedrive::InstallShortCourse(root_, 18, 125.0f, &error)) << error;
    plat::testing::Begin();
    gamedrive::SetRegistryString(u"NetworkUser", u"Nora");
  }
  template <class T>
  static bool ReadRecord(const std::string& bytes, T* out) {
    if (bytes.size() != sizeof(T)) return false;
    std::memcpy(out, bytes.data(), sizeof(T));
    return true;
  }
};

// The first time each screen shows, its picture.
void LookAtTheScreens() {
  static int shots = 0;
  const int bit = gamedrive::ScoreboardUp() ? 1 : gamedrive::CongratulationsUp() ? 2 : gamedrive::EndingUp() ? 4 : 0;
  if (bit && !(shots & bit)) {
    shots |= bit;
    gamedrive::Screenshot(bit == 1 ? "game_scoreboard.png" : bit == 2 ? "game_congratulations.png" : "game_ending.png");
  }
}

TEST_F(LocalGameTest, AHumanAndThreeComputersPlayEighteenHolesByTapsToTheEnd) {
  gamedrive::Script s;
  s.Then(gamedrive::TitleToPlayerSetup(u"short.crs"))
      .Then(gamedrive::SetUpPlayers({{u"", false, 0}, {u"Cpu1", true, 1}, {u"Cpu2", true, 2}, {u"Cpu3", true, 3}}))
      .Do("screenshot", [] { gamedrive::Screenshot("game_round_start.png"); })
      .Then(gamedrive::PlayHumanTurnsToEnd(4 * 60 * 60 * 1000, LookAtTheScreens));
  const gamedrive::RunResult r = gamedrive::Run(s);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.exitCode, 0);
  // The first player took the registry's name; everyone holed out on every hole.
  EXPECT_EQ(std::u16string(r.card.players[0].name), u"Nora");
  int total = 0;
  for (int p = 0; p < 4; ++p)
    for (int h = 0; h < 18; ++h) {
      EXPECT_GE(r.card.players[p].strokes[h], 1) << "player " << p << " hole " << h + 1;
      if (p > 0) {
        EXPECT_LE(r.card.players[p].strokes[h], 15) << "player " << p << " hole " << h + 1;
      }
      if (p == 0) total += r.card.players[p].strokes[h];
    }
  EXPECT_EQ(r.seen.scoreboards, 18);
  EXPECT_EQ(r.seen.congratulations, 1);
  EXPECT_EQ(r.seen.endings, 1);

  // The course's score file: its par, the human's round in the history and the best rounds.
  CourseScoreInfo course;
  ASSERT_TRUE(ReadRecord(Get("Darudir/short.sco"), &course));
  EXPECT_EQ(course.magic, SCORE_FILE_MAGIC);
  EXPECT_EQ(course.totalPar, 54);
  bool inHistory = false, inBest = false;
  for (const HistoryEntry& e : course.history)
    if (std::u16string(e.name) == u"Nora") inHistory = e.scores[0] == total && e.stamp != 0;
  for (const TopFiveEntry& e : course.best) inBest |= std::u16string(e.name) == u"Nora" && e.value == total;
  EXPECT_TRUE(inHistory);
  EXPECT_TRUE(inBest);
  // The longest hits of all courses hold the human's longest drive.
  LongestHitInfo longest;
  ASSERT_TRUE(ReadRecord(Get("Darudir/golfscore.sco"), &longest));
  EXPECT_EQ(longest.magic, SCORE_FILE_MAGIC);
  int humanLongest = 0;
  for (const TopFiveEntry& e : longest.longest)
    if (std::u16string(e.name) == u"Nora" && e.value > humanLongest) humanLongest = e.value;
  EXPECT_GT(humanLongest, 0);
  // The network user's records: best round and longest hit on this course, the statistics.
  const std::vector<uint8_t> hs = gamedrive::RegistryValue(u"UDHS"), lh = gamedrive::RegistryValue(u"UDLH");
  ASSERT_EQ(hs.size(), sizeof(CourseBestEntry));
  ASSERT_EQ(lh.size(), sizeof(CourseBestEntry));
  CourseBestEntry best, hit;
  std::memcpy(&best, hs.data(), sizeof best);
  std::memcpy(&hit, lh.data(), sizeof hit);
  EXPECT_EQ(best.serial, gamedrive::kShortCourseSerial);
  EXPECT_EQ(best.value, total);
  EXPECT_EQ(hit.serial, gamedrive::kShortCourseSerial);
  EXPECT_EQ(hit.value, humanLongest);
  EXPECT_FALSE(gamedrive::RegistryValue(u"UDST").empty());
  EXPECT_EQ(gamedrive::RegistryValue(u"UDSTUT").size(), 4u);
}

}  // namespace

namespace {

class SavedGameTest : public LocalGameTest {
 protected:
  int RunProgram(const std::string& arguments) {
    return gamedrive::RunDriverProgram(GAME_SCENARIOS_PROGRAM, root_, arguments + " --driven --wall-ms=300000");
  }
  static std::vector<int> Strokes(const std::string& card, const std::string& name) { return gamedrive::CardStrokesOf(card, name); }
};

TEST_F(SavedGameTest, ARoundSavedOnHoleTwoIsLoadedByANewStartAndFinishedWithItsStrokes) {
  ASSERT_EQ(RunProgram("save_on_hole_2"), 0) << Get("driver.log");
  const std::string saved = Get("saved_card.txt");
  ASSERT_EQ(Strokes(saved, "Cpu1").size(), 18u) << saved;
  ASSERT_EQ(RunProgram("load_and_finish"), 0) << Get("driver.log");
  // The loaded card is the saved one: the same players and the strokes of hole 1.
  EXPECT_EQ(Get("loaded_card.txt"), saved);
  const std::string final = Get("card.txt");
  for (const char* name : {"Ann", "Cpu1"}) {
    SCOPED_TRACE(name);
    const std::vector<int> before = Strokes(saved, name), after = Strokes(final, name);
    ASSERT_EQ(after.size(), 18u) << final;
    EXPECT_GE(before[0], 1);
    EXPECT_EQ(after[0], before[0]);  // hole 1 as saved, counted once
    for (int h = 0; h < 18; ++h) EXPECT_GE(after[h], 1) << "hole " << h + 1;
  }
}

}  // namespace

namespace {

TEST_F(LocalGameTest, TheWholeTutorialRunsThroughTheProgramByTaps) {
  int lastStep = 0;
  gamedrive::Script s;
  s.Then(gamedrive::PlayTutorial(60 * 60 * 1000))
      .Do("the last step", [&] { lastStep = g_tutorial.step; })
      .Then(gamedrive::ExitFromTitle());
  const gamedrive::RunResult r = gamedrive::Run(s);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(lastStep, 15);  // every step ran
  EXPECT_EQ(g_tutorialMode, 0);
  // The lesson was passed by the hand on the gauge, and the drive and the putt were played.
  bool passed = false, drive = false, putt = false;
  for (const std::u16string& t : gamedrive::TutorialTextsSeen()) {
    passed |= t.rfind(u"Perfect!", 0) == 0 || t.rfind(u"Good!", 0) == 0;
    drive |= t.rfind(u"A good drive!", 0) == 0;
    putt |= t.rfind(u"Well done!", 0) == 0;
  }
  EXPECT_TRUE(passed);
  EXPECT_TRUE(drive);
  EXPECT_TRUE(putt);
}

}  // namespace
