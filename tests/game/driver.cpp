/*
 * Plays the real game program from inside its own message loop. A Script is a list of polled
 * steps; Run starts GameWinMain, and a thread timer calls Tick, which takes the steps in order
 * until they end, one exceeds its time or the program quits. Steps act by taps, keys and posted
 * messages and learn the outcome from the program's globals. The current run is reached through
 * g_run, so ticks from nested modal loops share its state, and Run resets the program's globals
 * before it returns. The rest builds ready scripts for menus, shots and the tutorial, and handles
 * result files, frame counts, named scenarios and a short test course.
 */
#include "tests/game/driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "library/bitmapmanager.h"
#include "library/registry.h"
#include "platform/base/clock.h"
#include "platform/testing.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/objy10.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/shot.h"
#include "round/swing.h"
#include "round/viewutil.h"
#include "shell/appscreen.h"
#include "shell/gamecommand.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/menubar.h"
#include "shell/popups.h"
#include "shell/banks.h"
#include "shell/scorecard.h"
#include "shell/screens.h"
#include "shell/settings.h"
#include "shell/tutorial.h"

namespace gamedrive {

// ---------------------------------------------------------------------------
// Scripts

Script& Script::Do(std::string what, Action act) {
  // The action runs once; the step counts as done before it runs, so that a modal loop it
  // opens runs the following steps.
  auto shared = std::make_shared<Action>(std::move(act));
  // The limit of 0 marks the step as an action for Tick. Copies of the step share one callable,
  // and so any state it captured.
  steps_.push_back({"do " + what, [shared] {
                      (*shared)();
                      return true;
                    },
                    0});
  return *this;
}

// maxMs must not be 0: Tick would take the wait for an action, poll it once and ignore the answer.
Script& Script::WaitFor(std::string what, Poll cond, DWORD maxMs) {
  steps_.push_back({"wait for " + what, std::move(cond), maxMs});
  return *this;
}

Script& Script::Until(std::string what, Poll poll, DWORD maxMs) {
  steps_.push_back({std::move(what), std::move(poll), maxMs});
  return *this;
}

// The poll answers false each time, so Tick does not pass this step; Run counts it as done when
// the program ends while it is the last step. Until then act runs once a tick.
Script& Script::WaitForEnd(std::string what, DWORD maxMs, Action act) {
  steps_.push_back({"wait for the end: " + what,
                    [act] {
                      if (act) act();
                      return false;
                    },
                    maxMs, true});
  return *this;
}

// The time counts from the first poll, not from building the script. Pause(500) gets a limit of
// 1500 ms, so a late tick does not turn the pause into a failure.
Script& Script::Pause(DWORD ms) {
  auto start = std::make_shared<DWORD>(0);
  auto started = std::make_shared<bool>(false);
  steps_.push_back({"pause " + std::to_string(ms) + " ms",
                    [start, started, ms] {
                      if (!*started) {
                        *started = true;
                        *start = GetTickCount();
                      }
                      // The unsigned difference stays right when the tick count wraps. Clearing
                      // started afterwards lets the same step pause again in a later run.
                      if (GetTickCount() - *start < ms) return false;
                      *started = false;
                      return true;
                    },
                    ms + 1000});
  return *this;
}

// The steps are copied, but state they hold through shared pointers stays common to both scripts.
// more must be another script, since a vector cannot insert a range of itself.
Script& Script::Then(const Script& more) {
  steps_.insert(steps_.end(), more.steps_.begin(), more.steps_.end());
  return *this;
}

// ---------------------------------------------------------------------------
// The run

namespace {

// Lives on Run's stack while GameWinMain runs, and points at the caller's script, which must stay
// unchanged for that time because busy has one entry for each step.
struct Running {
  const Script* script = nullptr;
  RunOptions options;
  size_t index = 0;
  DWORD stepStart = 0;
  DWORD runStart = 0;
  std::chrono::steady_clock::time_point wallStart;
  std::vector<bool> busy;  // a step whose poll is running (a nested tick leaves it alone)
  std::string failure;
  bool quitPosted = false;
};
Running* g_run = nullptr;

// Posts one quit at most for a run, so a second request cannot change the exit code. The repeated
// quits of a failed run come straight from Tick.
void QuitWith(int code) {
  if (!g_run || g_run->quitPosted) return;
  g_run->quitPosted = true;
  PostQuitMessage(code);
}

// Runs from whichever message loop the thread is in, so it can be entered again while a step's
// poll is pumping messages. The busy marks and the step index are kept with that in mind.
void Tick(HWND, UINT, UINT_PTR, DWORD) {
  Running* run = g_run;
  if (!run) return;
  if (!run->failure.empty()) {
    // A modal loop that ends on WM_QUIT takes the quit for itself: each tick asks again.
    PostQuitMessage(3);
    return;
  }
  const DWORD now = GetTickCount();
  const auto& steps = run->script->steps();
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - run->wallStart);
  if (run->options.wallBoundMs && wall.count() > run->options.wallBoundMs) {
    Fail("the run's bound of " + std::to_string(run->options.wallBoundMs) + " ms of real time");
    return;
  }
  if (run->options.programBoundMs && now - run->runStart > run->options.programBoundMs) {
    Fail("the run's bound of " + std::to_string(run->options.programBoundMs) + " ms of program time");
    return;
  }
  // Several steps can finish in one tick: the loop goes on until a poll answers false, a failure
  // is set or the steps run out.
  while (g_run == run && run->failure.empty() && run->index < steps.size()) {
    const size_t i = run->index;
    // A nested tick that finds the current step still polling leaves at once; without this the
    // poll would enter itself.
    if (run->busy[i]) return;
    const Script::Step& step = steps[i];
    const bool action = step.maxMs == 0;
    if (action) {
      // Moving the index before the call is what lets an action open a modal loop: if step 4
      // blocks in a dialog, nested ticks already work on step 5, which can close it.
      ++run->index;
      run->stepStart = now;
    }
    run->busy[i] = true;
    const bool done = step.poll();
    // The poll may have pumped messages for a long time. If g_run has changed, run may point at a
    // stack object that is gone, so nothing of it is touched.
    if (g_run != run) return;
    run->busy[i] = false;
    if (action) continue;
    if (run->index != i) continue;  // a nested tick moved on
    if (!done) {
      if (GetTickCount() - run->stepStart > step.maxMs)
        Fail("step " + std::to_string(i + 1) + " (" + step.what + ") did not finish in " + std::to_string(step.maxMs) + " ms");
      return;
    }
    ++run->index;
    // Each limit counts from the end of the step before, so a slow step does not eat into the time
    // of the next.
    run->stepStart = GetTickCount();
  }
  if (g_run == run && run->index >= steps.size() && run->options.quitWhenDone) QuitWith(0);
}

void HandStop();

// What a program start made and a program end leaves: released so that the next run starts
// as a fresh program would.
void ReleaseProgram() {
  // The hand goes first: a look of it may still be scheduled, and it would otherwise tap into the
  // next run.
  HandStop();
  // IsWindow is asked because the program may have destroyed the window itself and left the handle
  // behind.
  if (g_hwndScreen != nullptr && IsWindow(g_hwndScreen)) DestroyWindow(g_hwndScreen);
  g_hwndScreen = nullptr;
  GameEnd();
  ScreenDeleteFonts(&g_ScreenInfo);
  GameControlsDestroy();
  if (g_hwndMain != nullptr && IsWindow(g_hwndMain)) DestroyWindow(g_hwndMain);
  g_hwndMain = nullptr;
  g_hwndModeless = nullptr;
  ErrorHWND = nullptr;
  g_appMode = APPMODE_SCREENS;
  BankReleaseAll();
  ScoreCardClearPlayers();
  RoundStateInit(&g_Round);
  IntervalTimersInit(&g_IntervalTimers);
  // Comes after the main window is destroyed, as a class with a live window cannot be
  // unregistered. A class still registered would make the next start's registration fail.
  UnregisterClassW(kMainWindowClass, nullptr);
}

}  // namespace

// Keeps the first reason, prints every one, and asks the program to quit with code 3. From then on
// Tick runs no more steps. Outside a run it does nothing.
void Fail(const std::string& why) {
  if (!g_run) return;
  if (g_run->failure.empty()) g_run->failure = why;
  std::fprintf(stderr, "game driver: %s\n", why.c_str());
  for (const std::string& box : MessageBoxTexts()) std::fprintf(stderr, "game driver: message box %s\n", box.c_str());
  Screenshot("game_failure.png");
  QuitWith(3);
}

// Blocks until the program's main function returns. What the result needs from the globals is
// copied before ReleaseProgram clears them, which is why the card and its file come first.
RunResult Run(const Script& script, const RunOptions& options) {
  Running run;
  run.script = &script;
  run.options = options;
  run.busy.assign(script.steps().size(), false);
  run.runStart = run.stepStart = GetTickCount();
  run.wallStart = std::chrono::steady_clock::now();
  g_run = &run;
  ClearRoundScreensSeen();
  // With no window the timer belongs to the thread, so any message loop that dispatches its
  // messages drives the script, a modal dialog's too. A tickMs of 0 gives 50 ms.
  const UINT_PTR timer = SetTimer(nullptr, 0, options.tickMs ? options.tickMs : 50, Tick);
  std::u16string line = options.commandLine;
  RunResult result;
  result.exitCode = GameWinMain(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOW);
  result.exited = true;
  KillTimer(nullptr, timer);
  g_run = nullptr;
  // A step waiting for the end is done by it.
  if (run.failure.empty() && run.index + 1 == script.steps().size() && script.steps()[run.index].end) ++run.index;
  result.card = g_scoreCard;
  result.seen = RoundScreensSeen();
  if (!options.cardFile.empty()) WriteDeviceFile(options.cardFile, CardText());
  ReleaseProgram();
  result.stepsRun = run.index;
  result.stepsDone = run.index >= script.steps().size();
  result.failure = run.failure;
  // The index is below the step count here, so naming the step is in range. The number in the text
  // counts from 1: index 2 reads as step 3.
  if (result.failure.empty() && !result.stepsDone)
    result.failure = "the program ended at step " + std::to_string(run.index + 1) + " (" + script.steps()[run.index].what + ")";
  result.programMs = GetTickCount() - run.runStart;
  return result;
}

// ---------------------------------------------------------------------------
// Reading the program

namespace {
// The handle is tested before the screen object is looked up, as it may outlive its window; the
// cast then tells one kind of screen from another.
template <class T>
bool ScreenIs() {
  return g_hwndScreen != nullptr && IsWindow(g_hwndScreen) && dynamic_cast<T*>(AppScreenOf(g_hwndScreen)) != nullptr;
}
}  // namespace

bool OnTitle() { return ScreenIs<CTitleScreen>(); }
bool OnCourseSelect() { return ScreenIs<CCourseSelectScreen>(); }
bool OnPlayerSetup() { return ScreenIs<CPlayerSetupScreen>(); }
bool InRound() { return g_appMode == APPMODE_ROUND || g_appMode == APPMODE_MODAL; }  // popups run modal
bool MayAct() { return InRound() && (g_Round.flags & RF_MAY_ACT); }
// True when a tap on the view would begin a local player's shot: the player may act, and no
// flight, running gauge or popup is in the way.
bool LocalTurn() {
  return MayAct() && (g_Round.flags & RF_LOCAL_TURN) && !g_flightRunning && !(g_Round.flags & RF_SWING_GAUGE) &&
         !g_popupOpen;
}
int CurrentHole() { return RoundGetCurrentHole(); }
int CurrentPlayer() { return RoundGetCurrentPlayer(); }
// Adds up all players, with negative counts taken as 0: strokes of 2, -1, 3 and 0 give 5.
int HoleStrokesPlayed() {
  int n = 0;
  for (const PlayerState& p : g_Players) n += p.holeStrokes > 0 ? p.holeStrokes : 0;
  return n;
}

std::vector<int> CardStrokes(int player) {
  std::vector<int> s;
  if (player < 0 || player >= kScoreCardPlayers) return s;
  for (int h = 0; h < kScoreCardHoles; ++h) s.push_back(g_scoreCard.players[player].strokes[h]);
  return s;
}

// A value that cannot be read and an empty one both give an empty vector. The array read is owned
// here and must be freed with delete[].
std::vector<uint8_t> RegistryValue(const std::u16string& name) {
  DWORD size = 0;
  BYTE* v = RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, name.c_str(), nullptr, &size);
  std::vector<uint8_t> out;
  if (v) out.assign(v, v + size);
  delete[] v;
  return out;
}

// The size is in bytes and includes the terminator: a name of 3 characters is stored as (3 + 1) *
// 2 = 8 bytes. If the key does not open, nothing is written and no error is reported.
void SetRegistryString(const std::u16string& name, const std::u16string& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
  RegCloseKey(key);
}

// A file that cannot be opened gives the same empty string as an empty file, so a caller cannot
// tell them apart.
std::string DeviceFile(const std::u16string& devicePath) {
  std::string bytes;
  HANDLE f = CreateFileW(devicePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(f);
  return bytes;
}

// Each box becomes "caption: text", with every character outside ASCII shown as a question mark.
std::vector<std::string> MessageBoxTexts() {
  std::vector<std::string> out;
  for (const auto& b : plat::testing::MessageBoxes()) {
    std::string line;
    for (char16_t c : b.caption) line += char(c < 128 ? c : '?');
    line += ": ";
    for (char16_t c : b.text) line += char(c < 128 ? c : '?');
    out.push_back(line);
  }
  return out;
}

bool Screenshot(const std::string& name) {
  const std::string path = plat::testing::TempDir() + "/" + name;
  const bool ok = plat::testing::SavePng(path);
  std::printf("screenshot: %s\n", path.c_str());
  return ok;
}

// ---------------------------------------------------------------------------
// Acting on the program

void TapAt(int x, int y) { plat::testing::Tap(x, y); }

// Takes client coordinates of the current screen; with no screen they are used as screen
// coordinates unchanged.
void TapScreenAt(int x, int y) {
  POINT p = {x, y};
  if (g_hwndScreen != nullptr) ClientToScreen(g_hwndScreen, &p);
  plat::testing::Tap(p.x, p.y);
}

// Answers false while the control is absent or hidden, which makes it usable as a poll that is
// repeated until the tap goes out.
bool TapControl(int id) {
  HWND c = g_hwndScreen ? GetDlgItem(g_hwndScreen, id) : nullptr;
  if (!c || !IsWindowVisible(c)) return false;
  plat::testing::TapWindow(c);
  return true;
}

void Key(UINT vk) { plat::testing::Key(vk); }
void Type(const std::u16string& text) { plat::testing::Type(text); }
void AnswerBoxes(std::initializer_list<int> answers) { plat::testing::AnswerMessageBoxes(answers); }
void PostGameCommand(int code) { PostMessageW(g_hwndMain, WM_GAME_COMMAND, WPARAM(code), 0); }

// ---------------------------------------------------------------------------
// Shared steps

namespace {
// The scoreboard's close buttons: in a round, and from the menu.
constexpr int kScoreboardCloseMenu = 103, kScoreboardCloseRound = 104;
// Points of the menu screens' client areas that are drawn, not controls.
constexpr int kGolferSlotX = 72, kGolferSlotStep = 48, kGolferSlotY = 185;

// A step that taps a control once it shows.
Script TapWhenShown(const std::string& what, int id) {
  Script s;
  // The poll that taps is also the one that ends the step, so the control gets a single tap.
  s.Until("tap " + what, [id] { return TapControl(id); }, 10000);
  return s;
}
}  // namespace

// courseIndex is the number of taps on Next, counted from the course shown first. Each tap is
// followed by a wait for the change, so a tap is not sent to a screen still busy with the last
// one.
Script TitleToPlayerSetup(int courseIndex) {
  Script s;
  s.WaitFor("the title", OnTitle).Then(TapWhenShown("Start", IDB_TITLE_START)).WaitFor("course select", OnCourseSelect);
  for (int i = 0; i < courseIndex; ++i) {
    // The action and the wait after it share this index. A tap that leaves the index as it was
    // makes the wait run into its limit.
    auto before = std::make_shared<int>(-1);
    s.Do("next course", [before] {
      *before = dynamic_cast<CCourseSelectScreen*>(AppScreenOf(g_hwndScreen))->index;
      TapControl(IDB_COURSE_NEXT);
    });
    s.WaitFor("the next course", [before] {
      auto* cs = OnCourseSelect() ? dynamic_cast<CCourseSelectScreen*>(AppScreenOf(g_hwndScreen)) : nullptr;
      return cs && cs->index != *before;
    });
  }
  s.Then(TapWhenShown("OK", IDB_COURSE_OK)).WaitFor("player setup", OnPlayerSetup);
  return s;
}

// Fills the entries in order and waits for the screen to show each change before the next tap. The
// first player's entry is already there, so Add is tapped from the second on; players beyond the
// card's size are dropped.
Script SetUpPlayers(const std::vector<PlayerSpec>& players) {
  Script s;
  // Looked up afresh at every use, because the screen object may be gone by a later tick.
  auto setup = [] { return OnPlayerSetup() ? dynamic_cast<CPlayerSetupScreen*>(AppScreenOf(g_hwndScreen)) : nullptr; };
  for (size_t i = 0; i < players.size() && i < size_t(kScoreCardPlayers); ++i) {
    const PlayerSpec p = players[i];
    if (i > 0) {
      s.Then(TapWhenShown("Add", IDB_PLAYER_ADD));
      s.WaitFor("player " + std::to_string(i + 1), [setup, i] { return setup() && setup()->count == int(i + 1); });
    }
    if (!p.name.empty())
      s.Do("name player " + std::to_string(i + 1), [setup, p] {
        CPlayerSetupScreen* ps = setup();
        if (!ps) return Fail("player setup went away");
        // The box takes the name as the input panel would type it.
        SetWindowTextW(ps->edits[ps->current], p.name.c_str());
      });
    if (p.computer) {
      s.Then(TapWhenShown("computer", IDB_PLAYER_COMPUTER));
      s.WaitFor("a computer", [setup, i] { return setup() && setup()->entries[i].computer == 1; });
    }
    // The tap point follows from the slot: golfer 2 is at x = 72 + 48 * 2 = 168, y = 185.
    s.Do("golfer " + std::to_string(p.golfer + 1),
         [p] { TapScreenAt(kGolferSlotX + kGolferSlotStep * p.golfer, kGolferSlotY); });
    s.WaitFor("the golfer", [setup, i, p] { return setup() && setup()->entries[i].golfer == p.golfer; });
  }
  s.Then(TapWhenShown("Start", IDB_PLAYER_START)).WaitFor("the round", InRound);
  return s;
}

// Skips the menus: fills the score card and the course path directly, then posts the command that
// starts the round. It needs the title on show, since it uses the main window's path buffer and
// destroys the current screen.
Script StartRoundByCommand(const std::u16string& coursePath, const std::vector<PlayerSpec>& players) {
  Script s;
  s.WaitFor("the title", OnTitle);
  s.Do("start command", [coursePath, players] {
    ScoreCardClearPlayers();
    for (size_t i = 0; i < players.size() && i < size_t(kScoreCardPlayers); ++i) {
      const PlayerType type = players[i].computer ? PLAYER_COMPUTER : PLAYER_LOCAL;
      ScoreCardSetPlayer(int32_t(i), players[i].name.c_str(), type, players[i].golfer);
      ScoreCardSetPlayerType(int32_t(i), type);
    }
    // The path buffer the title made for the course select.
    WCHAR* buffer = reinterpret_cast<WCHAR*>(GetWindowLongPtrW(g_hwndMain, GWL_USERDATA));
    if (!buffer) return Fail("no path buffer on the main window");
    // The copy is cut to the buffer's size, terminator included.
    lstrcpynW(buffer, coursePath.c_str(), kCoursePathChars);
    // The title leaves as player setup leaves it: its window gone, then the command.
    DestroyWindow(g_hwndScreen);
    // Posted, not sent, so the round starts from the message loop after this action has returned.
    PostGameCommand(GCMD_START_ROUND);
  });
  s.WaitFor("the round", InRound);
  return s;
}

bool ScoreboardUp() {
  return InRound() && g_hwndScreen != nullptr && (GetDlgItem(g_hwndScreen, kScoreboardCloseRound) || GetDlgItem(g_hwndScreen, kScoreboardCloseMenu));
}

bool CloseScoreboard() {
  if (!ScoreboardUp()) return false;
  // The second button is tried when the first is not there to tap, so at most one tap goes out.
  return TapControl(kScoreboardCloseRound) || TapControl(kScoreboardCloseMenu);
}

namespace {
RoundScreens g_seen;
// The windows counted last. A screen stays up for several ticks, and comparing handles keeps it
// from being counted again on each one.
HWND g_lastScoreboard = nullptr, g_lastCongratulations = nullptr;
bool g_endingUp = false;
}  // namespace

RoundScreens RoundScreensSeen() { return g_seen; }
void ClearRoundScreensSeen() {
  g_seen = RoundScreens{};
  g_lastScoreboard = g_lastCongratulations = nullptr;
  g_endingUp = false;
}

bool CongratulationsUp() { return CongratulationsCurrent() != nullptr && g_hwndScreen != nullptr && GetDlgItem(g_hwndScreen, IDC_CONGRAT_CLOSE); }
// Uses loaded bitmaps in the ending's bank as the sign that the ending is on show.
bool EndingUp() {
  const CBitmapBank* b = BankFind(BMC_ENDING);
  return b != nullptr && b->count > 0;
}

// Meant to be called every tick: counts each new screen between holes and closes it. True means
// that a button was tapped in this call.
bool ContinueRound() {
  if (ScoreboardUp()) {
    if (g_hwndScreen != g_lastScoreboard) ++g_seen.scoreboards;
    g_lastScoreboard = g_hwndScreen;
    return CloseScoreboard();
  }
  if (CongratulationsUp()) {
    if (g_hwndScreen != g_lastCongratulations) ++g_seen.congratulations;
    g_lastCongratulations = g_hwndScreen;
    return TapControl(IDC_CONGRAT_CLOSE);
  }
  const bool ending = EndingUp();
  // Counts the change from off to on: ticks that see off, on, on, off add 1.
  if (ending && !g_endingUp) ++g_seen.endings;  // it ends by itself
  g_endingUp = ending;
  return false;
}

Script PlayToEnd(DWORD maxMs) {
  Script s;
  s.WaitForEnd("the round's end", maxMs, [] { ContinueRound(); });
  return s;
}

namespace {

// The hand on the running gauge: a tap at each rule's moment, watched every millisecond.
// The gauge runs in a loop of its own that polls for taps only: the harness's actions
// reach it there, on either clock (and the flight's loop, which polls for a tap too).
struct Hand {
  // Each rule gets the gauge's state, angle and zero mark and answers true when it is time to tap.
  // They are used in order, one tap each.
  std::vector<std::function<bool(int, float, float)>> rules;
  size_t next = 0;
  bool skipFlight = false;  // after the rules: a tap once the ball flies
  // Raised by every stop. A scheduled look carries the number it was started with and gives up
  // when it no longer matches, as scheduled calls are not cancelled.
  int generation = 0;
  int x = 150, y = 90;  // where the taps go: the play view
};
Hand g_hand;

// One look of the hand; false once it has nothing left to do. The gauge is read only while
// rules wait for it (the gauge runs then and is not freed).
bool HandLook() {
  if (g_hand.next < g_hand.rules.size()) {
    float angle = 0.0f, zero = 0.0f;
    const int state = SwingGaugeState(&angle, &zero);
    // At most one rule is tried in a look, so two taps are at least one look apart.
    if (g_hand.rules[g_hand.next](state, angle, zero)) {
      plat::testing::Tap(g_hand.x, g_hand.y);
      ++g_hand.next;
    }
    return true;
  }
  if (!g_hand.skipFlight) return false;
  // Keeps watching until the ball flies, then taps once and ends the watch.
  if (!g_flightRunning) return true;
  plat::testing::Tap(g_hand.x, g_hand.y);
  g_hand.skipFlight = false;
  return false;
}

void HandWatch(int generation) {
  if (generation != g_hand.generation) return;
  // Schedules the next look a millisecond on, independent of the much coarser script tick, on
  // which the gauge would move too far between looks.
  if (HandLook()) plat::testing::After(1, [generation] { HandWatch(generation); });
}

void HandStart() { HandWatch(g_hand.generation); }

void HandStop() {
  ++g_hand.generation;
  g_hand.rules.clear();
  g_hand.next = 0;
  g_hand.skipFlight = false;
}

// One swing by the hand at x, y: the first tap starts the gauge, the next one stops the power at
// `power`, and with `sweetSpot` a last one takes the sweet spot; with `skipFlight` a tap then
// cuts the flight short.
void HandSwing(int x, int y, float power, bool sweetSpot, bool skipFlight) {
  // Ends any earlier swing and its rules first; the watch started below runs under the new
  // generation.
  HandStop();
  g_hand.x = x, g_hand.y = y;
  g_hand.rules.push_back([power](int st, float a, float) { return st == 1 && a >= power; });
  // Taps once the angle is less than 8 above the zero mark: with the mark at 90, 98 still waits
  // and 97 taps.
  if (sweetSpot) g_hand.rules.push_back([](int st, float a, float z) { return st == 4 && a < z + 8.0f; });
  g_hand.skipFlight = skipFlight;
  plat::testing::Tap(x, y);
  HandStart();
}

bool g_hurry = false;
HWND g_popupTapped = nullptr;

struct ShotPlan {
  bool putt = false;
  int club = 0;
  float powerAngle = 180.0f;
};

// Distance over the ground, with the height left out: 3 along x and 4 along z give 5.
float ToCup() {
  const float dx = g_Ball.cupPoint.x - g_Ball.position.x, dz = g_Ball.cupPoint.z - g_Ball.position.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void Hurry(bool on) { g_hurry = on; }

// True means a popup is up, not that this call tapped it. The class name searched for is the one
// Windows gives its standard dialogs.
bool TapPopup() {
  if (!g_popupOpen) return false;
  for (const plat::testing::WindowInfo& w : plat::testing::WindowTree())
    if (w.visible && w.depth == 0 && w.parent == g_hwndMain && w.cls == u"#32770") {
      if (w.hwnd == g_popupTapped) return true;  // one tap a popup: a second could reach the view
      g_popupTapped = w.hwnd;
      plat::testing::TapWindow(w.hwnd);
      return true;
    }
  return false;
}

// One full shot: wait for the turn, aim, choose the club, open the gauge, swing. The plan is
// shared by the steps and rewritten at the aim, so the same script can be played for shot after
// shot.
Script HumanShot() {
  auto plan = std::make_shared<ShotPlan>();
  Script s;
  s.WaitFor("the local player's turn", LocalTurn, 10 * 60 * 1000);
  s.Do("aim at the cup", [plan] {
    const float toCup = ToCup();
    plan->putt = g_Ball.lie == LIE_GREEN || toCup < 25.0f;
    // Away from the green, a distance of 160 picks 5, 120 picks 9 and 60 picks 14.
    plan->club = plan->putt ? CLUB_PUTTER : toCup > 150.0f ? 5 : toCup > 90.0f ? 9 : 14;
    CourseViewAimAt(&g_CourseView, &g_Ball.position);
  });
  s.Until("choose the club",
          [plan] {
            const int club = InfoGetClub(nullptr);
            if (club == plan->club) return true;
            // One key for each poll, with the club read again before the next, so the choice
            // cannot overshoot on keys still waiting to be handled.
            Key(club < plan->club ? VK_DOWN : VK_UP);
            return false;
          },
          5000);
  s.Do("open the gauge", [plan] {
    CourseViewAimAt(&g_CourseView, &g_Ball.position);  // the club change may move the aim
    HWND open = MenuBarButton(IDC_SWING_OPEN);
    if (!open || !IsWindowVisible(open)) return Fail("no swing button on the menu bar");
    plat::testing::TapWindow(open);
  });
  s.WaitFor("the gauge", [] { return SwingControlGetState() == 1; }, 5000);
  s.Until("hold the power for a putt",
          [plan] {
            // Any shot but a putt passes here at once; a putt taps the hold button until the
            // control reports state 2.
            if (!plan->putt || SwingControlGetState() == 2) return true;
            HWND held = MenuBarButton(IDC_SWING_HOLD);
            if (held && IsWindowVisible(held)) plat::testing::TapWindow(held);
            return false;
          },
          5000);
  s.Do("swing", [plan] {
    const float toCup = ToCup();
    // The lower bound of 1 keeps the division below from dividing by zero.
    const float carry = float(std::max(1, g_aimCarryYards));
    // A putt from a yard or two needs little of the putter's reach: a high floor sends it past.
    const float least = plan->putt ? 0.03f : 0.15f;
    const float share = std::min(1.0f, std::max(least, toCup / carry));
    // A putt of 6 with a carry of 20 has a share of 0.3 and stops at 90 + 27 = 117. A full shot of
    // 90 with a carry of 150 has 0.6 and stops at 198; its share is capped at 0.9, so 252 is the
    // highest.
    const float power = plan->putt ? 90.0f + 90.0f * share : 90.0f + 180.0f * std::min(0.9f, share);
    HandSwing(150, 90, power, !plan->putt, g_hurry);
  });
  // Losing the right to act also counts, as a short flight can start and end between two ticks.
  s.WaitFor("the ball in flight", [] { return g_flightRunning || !(g_Round.flags & RF_MAY_ACT); }, 60000);
  // Drops rules that did not come due, and a flight tap not yet made, so the hand cannot tap into
  // what follows.
  s.Do("the hand off the gauge", [] { HandStop(); });
  return s;
}

namespace {
// A local player's turns by taps: each tick, a turn of the local player gets a shot, run as a
// script of its own; between turns the round's screens are answered.
struct HumanPlayer {
  // Step 0 doubles as the state between shots. The shot is not handed to Run but stepped by Act,
  // inside the poll of an outer step, whose busy mark keeps nested ticks out.
  Script shot = HumanShot();
  size_t step = 0;
  DWORD stepStart = 0;
  void Act() {
    const auto& steps = shot.steps();
    if (step == 0 && !LocalTurn()) {
      // When hurrying, an open popup is dealt with first and the round's screens wait for a later
      // tick.
      if (!(g_hurry && TapPopup())) ContinueRound();
      return;
    }
    if (step == 0) stepStart = GetTickCount();
    while (step < steps.size()) {
      const Script::Step& st = steps[step];
      if (!st.poll()) {
        // Actions have a limit of 0 and answer true, so the time is checked for waits alone.
        if (st.maxMs && GetTickCount() - stepStart > st.maxMs) Fail("human shot: " + st.what);
        return;
      }
      ++step;
      stepStart = GetTickCount();
    }
    // The whole shot is played; the next call looks for a new turn.
    step = 0;
  }
};
}  // namespace

Script PlayHumanTurnsToEnd(DWORD maxMs, Script::Action look) {
  auto player = std::make_shared<HumanPlayer>();
  Script s;
  s.WaitForEnd("the round played to its end", maxMs, [player, look] {
    if (look) look();
    player->Act();
  });
  return s;
}

Script PlayHumanTurnsUntil(const std::string& what, Script::Poll until, DWORD maxMs) {
  auto player = std::make_shared<HumanPlayer>();
  Script s;
  s.Until("play until " + what,
          [player, until] {
            // The condition is asked between shots, so a shot under way is played out before the
            // step can end.
            if (player->step == 0 && until()) return true;
            player->Act();
            return false;
          },
          maxMs);
  return s;
}

namespace {
std::vector<std::u16string> g_tutorialTexts;
}  // namespace

const std::vector<std::u16string>& TutorialTextsSeen() { return g_tutorialTexts; }

Script PlayTutorial(DWORD maxMs) {
  // The lesson's taps go below the panel, which covers the top of the play view.
  constexpr int kLessonX = 120, kLessonY = 210;
  auto last = std::make_shared<DWORD>(0);
  auto lessonGauge = std::make_shared<bool>(false);
  Script s;
  s.WaitFor("the title", OnTitle).Then(TapWhenShown("Tutorial", IDB_TITLE_TUTORIAL));
  s.WaitFor("the tutorial's panel", [] { return g_tutorialMode != 0 && g_tutorial.dialog != nullptr; });
  s.Do("", [] { g_tutorialTexts.clear(); });
  s.Until("the tutorial to its end",
          [last, lessonGauge] {
            if (g_tutorialMode == 0 && OnTitle()) return true;
            if (g_tutorial.dialog && IsWindow(g_tutorial.dialog)) {
              WCHAR shown[kTutorialTextChars] = {};
              GetDlgItemTextW(g_tutorial.dialog, IDC_TUTORIAL_TEXT, shown, kTutorialTextChars);
              // A text is kept when it differs from the last one: polls that see A, A, B, A record
              // A, B, A.
              if (g_tutorialTexts.empty() || g_tutorialTexts.back() != shown) g_tutorialTexts.push_back(shown);
            }
            const DWORD now = GetTickCount();
            // Acts at most once in 300 ms, so the panel can take one tap before the next is
            // chosen.
            if (now - *last < 300 || !g_tutorial.dialog || !IsWindow(g_tutorial.dialog)) return false;
            float angle = 0.0f, zero = 0.0f;
            const int gauge = SwingGaugeState(&angle, &zero);
            // The lesson: its gauge waits for the first tap, then the hand plays power and
            // the sweet spot; each try of the lesson starts afresh.
            const std::u16string lesson(g_tutorial.text ? g_tutorial.text : u"");
            if (lesson.find(u"Your turn") == 0 || lesson.find(u"Try again") != std::u16string::npos ||
                lesson.find(u"Second tap") == 0) {
              // A new swing needs an idle gauge and a hand whose rules are used up; otherwise a
              // second hand would disturb the try under way.
              if (g_SwingControl.shown && gauge == 0 && g_hand.next >= g_hand.rules.size()) {
                *last = now;
                HandSwing(kLessonX, kLessonY, 240.0f, true, false);
                *lessonGauge = true;
                return false;
              }
              // While the gauge runs, nothing else is tapped: a tap on the panel or the view could
              // spoil the swing.
              if (gauge != 0) return false;
            }
            HWND next = GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_NEXT);
            HWND quit = GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_QUIT);
            if (g_tutorial.over && quit && IsWindowVisible(quit)) {
              plat::testing::TapWindow(quit);
            } else if (next && IsWindowVisible(next) && IsWindowEnabled(next) && g_tutorial.nextEnabled) {
              plat::testing::TapWindow(next);
            } else if (g_tutorial.inputRectSet) {
              // The rectangle is in the main window's client area.
              const RECT& r = g_tutorial.inputRect;
              // The middle of the rectangle: left 100 and right 140 give x = 120.
              POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
              ClientToScreen(g_hwndMain, &p);
              plat::testing::Tap(p.x, p.y);
            } else {
              return false;
            }
            *last = now;
            return false;
          },
          maxMs);
  return s;
}

// Searches child windows of every top-level window and taps the first visible, enabled one with
// this id.
bool TapDialogItem(int id) {
  for (const auto& w : plat::testing::WindowTree())
    if (w.depth > 0 && w.id == id && w.visible && w.enabled) {
      plat::testing::TapWindow(w.hwnd);
      return true;
    }
  return false;
}

void MenuCommand(UINT id) { PostMessageW(g_hwndMain, WM_COMMAND, id, 0); }

Script ExitFromTitle() {
  Script s;
  s.WaitFor("the title", OnTitle).Then(TapWhenShown("Exit", IDB_TITLE_EXIT));
  return s;
}

// ---------------------------------------------------------------------------
// Scenario table

namespace {
// A table inside a function is built on first use, so scenarios may register during static
// initialisation, whatever the order of the source files.
std::map<std::string, ScenarioFn>& Scenarios() {
  static std::map<std::string, ScenarioFn> table;
  return table;
}
}  // namespace

// The result lets a registration stand as the initialiser of a static variable. A second scenario
// of the same name replaces the first.
bool RegisterScenario(const char* name, ScenarioFn fn) {
  Scenarios()[name] = fn;
  return true;
}

ScenarioFn FindScenario(const std::string& name) {
  auto it = Scenarios().find(name);
  return it == Scenarios().end() ? nullptr : it->second;
}

std::vector<std::string> ScenarioNames() {
  std::vector<std::string> names;
  for (const auto& [name, fn] : Scenarios()) names.push_back(name);
  return names;
}

}  // namespace gamedrive

#include "tools/gamedata/install.h"

namespace gamedrive {

const char* GameDataDir() { return OX_GAMEDATA_DIR; }

bool InstallGameData(const std::string& deviceRoot, std::string* error) {
  gamedata::InstallOptions o;
  o.deviceRoot = deviceRoot;
  o.dataDir = OX_GAMEDATA_DIR;
  o.speed = "100";
  return gamedata::InstallGame(o, error);
}

}  // namespace gamedrive

namespace gamedrive {

// Can shorten a round but not lengthen it: 3 turns a round of 18 into 3 holes, while 0 or 20
// leaves it at 18. It must be placed where the round is about to start.
Script LimitHoles(int holes) {
  Script s;
  s.WaitFor("the round", InRound).Do("play " + std::to_string(holes) + " holes", [holes] {
    if (holes >= 1 && holes < g_Round.holesToPlay) g_Round.holesToPlay = holes;
  });
  return s;
}

// Writes a temporary file beside the target and then swaps it in, so a failed write leaves the old
// file as it was. The old file is deleted first because MoveFileW does not replace an existing
// one.
bool WriteDeviceFile(const std::u16string& devicePath, const std::string& bytes) {
  const std::u16string temp = devicePath + u".tmp";
  HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool written = WriteFile(f, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
  CloseHandle(f);
  if (!written) {
    DeleteFileW(temp.c_str());
    return false;
  }
  DeleteFileW(devicePath.c_str());
  return MoveFileW(temp.c_str(), devicePath.c_str()) != 0;
}

// One line a player, such as "Ann local" followed by the strokes of every hole on the card. The
// first empty name ends the list.
std::string CardText() {
  std::string out;
  for (int i = 0; i < kScoreCardPlayers && g_scoreCard.players[i].name[0]; ++i) {
    out += plat::Utf16ToUtf8(g_scoreCard.players[i].name);
    out += g_scoreCard.playerType[i] == PLAYER_COMPUTER ? " computer" : " local";
    for (int s : CardStrokes(i)) out += " " + std::to_string(s);
    out += "\n";
  }
  return out;
}

}  // namespace gamedrive

namespace gamedrive {

namespace {
FrameCount g_frames;
unsigned long g_presentsAtStart = 0;
WNDPROC g_mainProc = nullptr;
HWND g_countedWindow = nullptr;

// Stands in front of the main window's own procedure and passes every message on. The redraw flag
// is read before that procedure paints.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && g_CourseView.active) {
    ++g_frames.paints;
    if (g_CourseView.redraw) ++g_frames.viewRedraws;
  }
  // Kept in a local because the window's last message clears the global, and that message must
  // still be passed on.
  WNDPROC proc = g_mainProc;
  if (message == WM_NCDESTROY) {
    // Freezes the number of presents, as Frames stops reading the live counter once the window is
    // gone.
    g_frames.presents = plat::screen::PresentCount() - g_presentsAtStart;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    g_mainProc = nullptr;
    g_countedWindow = nullptr;
  }
  return CallWindowProcW(proc, hwnd, message, wParam, lParam);
}
}  // namespace

void CountFrames() {
  g_frames = FrameCount{};
  g_presentsAtStart = plat::screen::PresentCount();
  // On a window already counted the call just resets the numbers. Hooking it twice would store
  // CountingProc as its own successor, and it would call itself without end.
  if (!g_hwndMain || g_countedWindow == g_hwndMain) return;
  g_countedWindow = g_hwndMain;
  g_mainProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(g_hwndMain, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
}

FrameCount Frames() {
  FrameCount f = g_frames;
  if (g_countedWindow) f.presents = plat::screen::PresentCount() - g_presentsAtStart;
  return f;
}

}  // namespace gamedrive

#include "tools/courses/coursebuild.h"
#include "tools/packlib/packlib.h"

namespace gamedrive {

// Builds a course of par 3 holes whose second leg value alternates: -8, 8, -8 for three holes.
bool InstallShortCourse(const std::string& deviceRoot, int holes, float yards, std::string* error) {
  courses::CourseDesign c;
  c.file = "short.crs";
  c.longName = u"Short Holes";
  c.shortName = u"short";
  c.serial = kShortCourseSerial;
  for (int i = 0; i < holes; ++i) {
    courses::HoleDesign h;
    h.par = 3;
    h.legs = {{yards, i % 2 ? 8.0f : -8.0f}};
    h.fairwayStart = 15;
    h.fairwayHalfWidth = 18;
    c.holes.push_back(h);
  }
  packlib::Bytes pack, bytes;
  std::vector<assetlib::PaletteRgb> palette;
  std::vector<uint32_t> hashes;
  // The chain stops at the first step that fails, so error keeps that step's message and the
  // course file is written after everything before it has succeeded.
  return packlib::ReadHostFile(std::string(OX_GAMEDATA_DIR) + "/tex8s.pkb", &pack, error) &&
         courses::ReadTexturePackInfo(pack, &palette, &hashes, error) &&
         courses::BuildCourseBytes(c, palette, hashes, &bytes, error) &&
         coursewriter::SaveFileWhole(deviceRoot + "/Darudir/short.crs", bytes, error);
}

Script TitleToPlayerSetup(const std::u16string& courseFile) {
  auto screen = [] { return OnCourseSelect() ? dynamic_cast<CCourseSelectScreen*>(AppScreenOf(g_hwndScreen)) : nullptr; };
  auto shown = [screen, courseFile] {
    CCourseSelectScreen* cs = screen();
    if (!cs || cs->index < 0 || cs->index >= cs->count) return false;
    const std::u16string path(cs->paths[cs->index]);
    // Compares the end of the path, so the file name alone is enough. The size test comes first,
    // as the subtraction would wrap on a shorter path.
    return path.size() >= courseFile.size() && path.compare(path.size() - courseFile.size(), courseFile.size(), courseFile) == 0;
  };
  auto tapped = std::make_shared<DWORD>(0);
  Script s;
  s.WaitFor("the title", OnTitle).Then(TapWhenShown("Start", IDB_TITLE_START)).WaitFor("course select", OnCourseSelect);
  s.Until("course " + plat::Utf16ToUtf8(courseFile),
          [screen, shown, tapped] {
            // Checked before any tap, so a course already on show is not passed over. Taps on Next
            // are at least 200 ms apart.
            if (shown()) return true;
            // Next, and a look once the screen has taken the tap.
            if (GetTickCount() - *tapped >= 200) {
              *tapped = GetTickCount();
              TapControl(IDB_COURSE_NEXT);
            }
            return false;
          },
          20000);
  s.Then(TapWhenShown("OK", IDB_COURSE_OK)).WaitFor("player setup", OnPlayerSetup);
  return s;
}

}  // namespace gamedrive
