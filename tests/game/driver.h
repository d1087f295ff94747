// The game program driven by a scripted player: the program's own WinMain (built once more as
// GameWinMain) runs unchanged while a thread timer walks a script of steps through it. A step
// acts (taps, keys, commands) or waits for a state of the program; each has a time bound, and
// the first bound that runs out ends the program with the failure recorded.
//
//   gamedrive::Script s;
//   s.WaitFor("title", gamedrive::OnTitle)
//    .Do("exit", [] { gamedrive::TapControl(IDB_TITLE_EXIT); });
//   gamedrive::RunResult r = gamedrive::Run(s);   // in a test after plat::testing::Begin()
//   EXPECT_TRUE(r.ok()) << r.failure;
//
// In-process runs share the process's globals with the program; Run leaves no window, bank or
// round behind, so the next Run starts as a second program start would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "shell/scorecard.h"

namespace gamedrive {

// A script of steps, run in order from the driver's tick. Steps run inside any message loop
// of the program (popups, modal screens, message boxes), so an action that opens a modal loop
// lets the following steps run from inside it.
class Script {
 public:
  using Action = std::function<void()>;
  using Poll = std::function<bool()>;
  struct Step {
    std::string what;
    Poll poll;     // true when the step is done
    DWORD maxMs;   // program time the step may take
    bool end = false;  // done when the program ends
  };
  // Acts once.
  Script& Do(std::string what, Action act);
  // Waits until cond holds.
  Script& WaitFor(std::string what, Poll cond, DWORD maxMs = 20000);
  // Calls poll on every tick until it returns true: for steps that act as they watch.
  Script& Until(std::string what, Poll poll, DWORD maxMs);
  // The program ends (quits by itself) within maxMs; the last step of a script. act, when
  // given, runs on every tick until then.
  Script& WaitForEnd(std::string what, DWORD maxMs, Action act = {});
  // Waits for a span of program time.
  Script& Pause(DWORD ms);
  // The steps of another script, after these.
  Script& Then(const Script& more);
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

// Sanitizer builds run the program several times slower; real-time bounds grow with them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr DWORD kWallBoundScale = 5;
#else
constexpr DWORD kWallBoundScale = 1;
#endif

struct RunOptions {
  DWORD tickMs = 50;          // how often the script looks at the program
  DWORD programBoundMs = 0;   // bound on the program's clock (driven or real); 0: none
  DWORD wallBoundMs = 120000 * kWallBoundScale;  // bound on real time; 0: none
  bool quitWhenDone = false;  // ends the program once every step is done
  std::u16string commandLine;
  std::u16string cardFile;    // a device file the score card is written to at the end (CardText)
};

// The screens between holes and at the round's end that the driver answered.
struct RoundScreens {
  int scoreboards = 0;
  int congratulations = 0;
  int endings = 0;
};

struct RunResult {
  bool stepsDone = false;    // every step of the script ran
  bool exited = false;       // the program's WinMain returned
  int exitCode = -1;         // its result
  std::string failure;       // the step whose bound ran out, or the run's bound
  size_t stepsRun = 0;
  DWORD programMs = 0;       // the program's clock over the run
  ScoreCardInfo card{};      // the score card as the program left it
  RoundScreens seen;         // the scoreboards, congratulations and endings answered
  bool ok() const { return stepsDone && exited && failure.empty(); }
};

// Runs the program with the script; returns when the program's WinMain has returned. The
// platform (device root, clock, screen) is set up by the caller.
RunResult Run(const Script& script, const RunOptions& options = {});

// Fails the running script from inside a step: the program is told to quit.
void Fail(const std::string& why);

// ---------------------------------------------------------------------------
// Reading the program.

// The open menu screen (title, course select, player setup), or none.
bool OnTitle();
bool OnCourseSelect();
bool OnPlayerSetup();
// A round is under way and the current player may act.
bool InRound();
bool MayAct();
// The local player may swing now (no flight, no gauge).
bool LocalTurn();
int CurrentHole();
int CurrentPlayer();
// Strokes played on the current hole by anyone in the round.
int HoleStrokesPlayed();
// Strokes of the score card, hole by hole for one player (0: hole not played).
std::vector<int> CardStrokes(int player);
// A registry value under the game's key; empty when missing.
std::vector<uint8_t> RegistryValue(const std::u16string& name);
void SetRegistryString(const std::u16string& name, const std::u16string& value);
// A file of the device, whole; empty when missing.
std::string DeviceFile(const std::u16string& devicePath);
// Message boxes seen so far, "caption: text" each.
std::vector<std::string> MessageBoxTexts();
// Saves the screen as TempDir()/name and says where.
bool Screenshot(const std::string& name);

// ---------------------------------------------------------------------------
// Acting on the program. Each queues input as a player would give it.

void TapAt(int x, int y);             // a screen point
void TapScreenAt(int x, int y);       // a point of the open menu screen's client area
bool TapControl(int id);              // a control of the open menu screen, at its centre
void Key(UINT vk);
void Type(const std::u16string& text);
// Answers the next message boxes, in order (a box takes its default button without one).
void AnswerBoxes(std::initializer_list<int> answers);
// A command to the main window, as the game's screens send them.
void PostGameCommand(int code);

// ---------------------------------------------------------------------------
// Steps the scenarios share.

struct PlayerSpec {
  std::u16string name;  // empty: the name the screen offers
  bool computer = false;
  int golfer = 0;       // 0-3
};

// From the title: Start, the course at index (Next tapped index times), OK.
Script TitleToPlayerSetup(int courseIndex = 0);
// On player setup: one to four players named, kinds and golfers chosen, then Start; the round
// begins.
Script SetUpPlayers(const std::vector<PlayerSpec>& players);
// A round started the way the course select and player setup start it: the players on the
// score card, the course in the main window's path buffer and the start command (105).
Script StartRoundByCommand(const std::u16string& coursePath, const std::vector<PlayerSpec>& players);
// The scoreboard is up; Close taps its close button (false when it is not up).
bool ScoreboardUp();
bool CloseScoreboard();
bool CongratulationsUp();
bool EndingUp();
// What the round waits for between holes and at its end answered: the scoreboard closed, the
// congratulations closed (the ending picture ends by itself); false when nothing waits.
bool ContinueRound();
// What ContinueRound answered since the run began.
RoundScreens RoundScreensSeen();
void ClearRoundScreensSeen();
// The round plays on (computers, popups, scoreboards) to its end, when the program quits.
Script PlayToEnd(DWORD maxMs);
// One shot of the local player by taps: aim at the cup, a club for the distance, the gauge
// opened from the menu bar, power and the sweet spot tapped on the running gauge.
Script HumanShot();
// The round's popup (a shot's or a hole's result, the turn's banner) closed by a tap; false
// when none is open.
bool TapPopup();
// A player in a hurry (off by default): the local player's shots tap each flight short once
// the ball flies, and PlayHumanTurns* tap the round's popups away as they show.
void Hurry(bool on);
// Local players play every turn by taps until the round's end quits the program; look, when
// given, runs on every tick first (to look at the screens the round shows).
Script PlayHumanTurnsToEnd(DWORD maxMs, Script::Action look = {});
// Local players play by taps (the round's screens answered) until `until` holds between shots.
Script PlayHumanTurnsUntil(const std::string& what, Script::Poll until, DWORD maxMs);
// From the title, the whole tutorial by taps: Next, the marked rectangle, the swing lesson;
// Quit at its end brings the title back.
Script PlayTutorial(DWORD maxMs);
// The panel's texts in the order PlayTutorial saw them.
const std::vector<std::u16string>& TutorialTextsSeen();
// A tap on the first visible control with that id in any window, front to back.
bool TapDialogItem(int id);
// A command of the round's menu (IDM_...), as choosing it there sends it.
void MenuCommand(UINT id);
// Exit on the title; the program quits.
Script ExitFromTitle();

// ---------------------------------------------------------------------------
// Programs made by ox_add_game_driver: scenarios by name, chosen on the command line.

struct ScenarioArgs {
  std::vector<std::u16string> args;  // what follows the scenario's name
  RunOptions* options;               // the run's options, for the scenario to adjust
};
using ScenarioFn = void (*)(Script& script, const ScenarioArgs& args);
bool RegisterScenario(const char* name, ScenarioFn fn);
ScenarioFn FindScenario(const std::string& name);
std::vector<std::string> ScenarioNames();

}  // namespace gamedrive

// Defines a scenario of a driver program: GAME_SCENARIO(name) { script.Do(...); }
#define GAME_SCENARIO(name)                                                                      \
  static void name##_scenario(gamedrive::Script& script, const gamedrive::ScenarioArgs& args); \
  [[maybe_unused]] static const bool name##_registered = gamedrive::RegisterScenario(#name, name##_scenario); \
  static void name##_scenario([[maybe_unused]] gamedrive::Script& script,                       \
                              [[maybe_unused]] const gamedrive::ScenarioArgs& args)

// The program's own entry, built from its source under this name.
int GameWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

namespace gamedrive {
// The build's game data installed on a device root (a host folder) as the installer leaves it,
// "Speed" preset (no calibration on a driven clock); false with a message on failure.
bool InstallGameData(const std::string& deviceRoot, std::string* error);
// The host folder of the build's game data.
const char* GameDataDir();
}  // namespace gamedrive

namespace gamedrive {
// Ends the round after its first `holes` holes (a shorter round of a longer course).
Script LimitHoles(int holes);
// Writes a device file whole (a temporary file renamed over the old one).
bool WriteDeviceFile(const std::u16string& devicePath, const std::string& bytes);
// The score card as text, one player a line: "name kind s1 s2 ... s18".
std::string CardText();
}  // namespace gamedrive

namespace gamedrive {
// Frames of the round counted from the call on, until the main window goes.
struct FrameCount {
  unsigned long presents = 0;  // screens shown (the backend shows at most 60 a second)
  long paints = 0;             // paints of the play view
  long viewRedraws = 0;        // of them, paints that drew the course view afresh
};
void CountFrames();
FrameCount Frames();
}  // namespace gamedrive

namespace gamedrive {
// A course file of `holes` short par-3 holes ("short.crs", short name "short", serial 77)
// written into the device root's install folder, checked against the build's texture pack.
constexpr uint16_t kShortCourseSerial = 77;
bool InstallShortCourse(const std::string& deviceRoot, int holes, float yards, std::string* error);
// From the title to player setup with the course of that file chosen on course select.
Script TitleToPlayerSetup(const std::u16string& courseFile);
}  // namespace gamedrive
