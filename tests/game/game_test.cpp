// The game program run whole by scripted players: in this process on the driven clock, and as
// driver programs of their own.
#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "round/roundstate.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "tests/common/device_root.h"
#include "tests/game/driver.h"
#include "tests/game/program.h"

namespace {

// Plays the whole game by script and checks what each run leaves behind. Some tests build a
// Script, run it in this process with gamedrive::Run and read the RunResult; the others start a
// driver program through RunProgram and judge it by its exit code, driver.log and card.txt. SetUp
// puts the game data on the device root before the platform begins. The course tests repeat one
// scenario for each .crs file that GameCourses finds.
class GameTest : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    std::string error;
    // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so no
    // script runs without its data.
    ASSERT_TRUE(gamedrive::InstallGameData(root_, &error)) << error;
    plat::testing::Begin();
  }
  int RunProgram(const std::string& arguments) { return gamedrive::RunDriverProgram(GAME_SCENARIOS_PROGRAM, root_, arguments); }
  std::string Log() { return Get("driver.log"); }
};

using gamedrive::CardLine;
using gamedrive::ParseCard;

TEST_F(GameTest, TapsFromTheTitleIntoARoundOfComputersThatEndsTheProgram) {
  gamedrive::Script s;
  s.Then(gamedrive::TitleToPlayerSetup(1))
      .Do("screenshot", [] { gamedrive::Screenshot("game_player_setup.png"); })
      .Then(gamedrive::SetUpPlayers({{u"Robo", true, 1}, {u"Tin", true, 3}}))
      .Then(gamedrive::LimitHoles(1))
      .Then(gamedrive::PlayToEnd(60 * 60 * 1000));
  const gamedrive::RunResult r = gamedrive::Run(s);
  EXPECT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(std::u16string(r.card.players[0].name), u"Robo");
  EXPECT_EQ(std::u16string(r.card.players[1].name), u"Tin");
  // Two players were set up, so the third slot must still have an empty name.
  EXPECT_EQ(r.card.players[2].name[0], 0);
  EXPECT_EQ(r.card.playerType[1], PLAYER_COMPUTER);
  EXPECT_EQ(r.card.players[1].golfer, 3);
  for (int p = 0; p < 2; ++p) {
    EXPECT_GE(r.card.players[p].strokes[0], 1);
    EXPECT_LE(r.card.players[p].strokes[0], 15);
    EXPECT_EQ(r.card.players[p].strokes[1], 0);  // one hole only
  }
  // The scoreboard after the hole, then the congratulations and the ending picture.
  EXPECT_EQ(r.seen.scoreboards, 1);
  EXPECT_EQ(r.seen.congratulations, 1);
  EXPECT_EQ(r.seen.endings, 1);
  EXPECT_EQ(g_hwndMain, nullptr);  // nothing of the program left for the next run
}

TEST_F(GameTest, ABoundThatRunsOutEndsTheProgramWithTheStepNamed) {
  gamedrive::Script s;
  // The second condition can never hold, so only its 2000 ms bound can end the run.
  s.WaitFor("the title", gamedrive::OnTitle).WaitFor("something that never shows", [] { return false; }, 2000);
  const gamedrive::RunResult r = gamedrive::Run(s);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.exited);
  // Only the title step completes; the failure text counts steps from one, so the step after it is
  // step 2.
  EXPECT_EQ(r.stepsRun, 1u);
  EXPECT_NE(r.failure.find("step 2 (wait for something that never shows)"), std::string::npos) << r.failure;
  // The next run starts the program afresh.
  gamedrive::Script again;
  again.Then(gamedrive::ExitFromTitle());
  EXPECT_TRUE(gamedrive::Run(again).ok());
}

TEST_F(GameTest, TheDriverProgramRunsANamedScenarioAndSaysHowItWent) {
  EXPECT_EQ(RunProgram("title_exit --driven"), 0) << Log();
  // The name is looked up before the clock is set up, so this run ends in the usage text and needs
  // no --driven.
  EXPECT_EQ(RunProgram("no_such_scenario"), 4) << Log();
  EXPECT_NE(Log().find("title_exit"), std::string::npos);  // the usage names the scenarios
}

// The course files of the build's game data.
std::vector<std::string> GameCourses() {
  std::vector<std::string> files;
  if (DIR* d = opendir(gamedrive::GameDataDir())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      // The size test comes first because a name under four characters would wrap n.size() - 4 and
      // make compare throw.
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".crs") == 0) files.push_back(n);
    }
    closedir(d);
  }
  // readdir gives no fixed order; sorting keeps the test parameters and courses[1] the same from
  // run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// Six holes of each course keep the suite short (the sanitizer build runs it too); the
// benchmark plays a whole round.
constexpr int kHolesPerCourse = 6;

class CourseTest : public GameTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CourseTest, FourComputersPlayTheCourseByTheStartCommandAndEveryoneHolesOut) {
  const std::string course = GetParam();
  ASSERT_EQ(RunProgram("computers " + course + " " + std::to_string(kHolesPerCourse) + " --driven --wall-ms=280000"), 0) << Log();
  const std::string text = Get("card.txt");
  const std::vector<CardLine> card = ParseCard(text);
  // Fatal, as are the exit code and stroke count checks, because the lines below rely on it when
  // they index.
  ASSERT_EQ(card.size(), 4u) << text;
  for (size_t p = 0; p < card.size(); ++p) {
    EXPECT_EQ(card[p].name, "Cpu" + std::to_string(p + 1));
    EXPECT_EQ(card[p].kind, "computer");
    ASSERT_EQ(card[p].strokes.size(), 18u);
    for (int h = 0; h < 18; ++h) {
      // h counts from zero: 0 to 5 are the six holes played, 6 to 17 must stay at zero strokes.
      if (h < kHolesPerCourse) {
        EXPECT_GE(card[p].strokes[h], 1) << "hole " << h + 1;  // every player holed out
        EXPECT_LE(card[p].strokes[h], 15) << "hole " << h + 1;
      } else {
        EXPECT_EQ(card[p].strokes[h], 0) << "hole " << h + 1;
      }
    }
  }
}
// The list is built before any SetUp runs, so it comes from the build's data folder and not from a
// device root.
INSTANTIATE_TEST_SUITE_P(GameData, CourseTest, ::testing::ValuesIn(GameCourses()));

TEST_F(GameTest, TheGameDataHoldsThreeCoursesAndTheDrivenClockPlaysTheSameRoundEachRun) {
  const std::vector<std::string> courses = GameCourses();
  ASSERT_EQ(courses.size(), 3u);
  std::string cards[2];
  for (std::string& card : cards) {
    ASSERT_EQ(RunProgram("computers " + courses[1] + " 2 --driven --wall-ms=280000"), 0) << Log();
    // Kept before the next pass, which runs on the same device root.
    card = Get("card.txt");
  }
  // Two empty cards would also compare equal.
  EXPECT_FALSE(cards[0].empty());
  EXPECT_EQ(cards[0], cards[1]);
}

}  // namespace
