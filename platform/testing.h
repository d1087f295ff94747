// Test harness for programs on the window system: a driven clock, input at
// screen points, a message loop that runs until a condition or a time, scripted
// answers to message boxes, and reads of the window tree and the screen.
// Host-side only; programs never include it.
//
//   plat::testing::Begin();                        // driven clock at 0, fresh script
//   HWND w = CreateWindowExW(...);                 // the program under test
//   plat::testing::Tap(120, 300);                  // queued like a real tap
//   plat::testing::AnswerMessageBoxes({IDYES});    // the next box says Yes
//   plat::testing::After(500, [] { plat::testing::Key(VK_UP); });  // inside modal loops too
//   plat::testing::RunUntil([&] { return done; }, 5000);
//   EXPECT_EQ(plat::testing::Pixel(10, 10), RGB(0, 0, 0));
//   plat::testing::SavePng(plat::testing::TempDir() + "/screen.png");
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace plat::testing {

// Starts a test: the driven clock at 0 ms, no scripted actions or answers,
// no recorded message boxes. Call once per test, before any window exists or
// between tests after the previous test's windows are gone.
void Begin();
// The same on the real clock, for code that times itself with busy loops
// between two tick reads (which no driven clock can measure); RunFor and
// RunUntil then take real time.
void BeginOnRealClock();
void BeginOn(bool driven);

// The driven clock. A thread not made by CreateThread (a test's server) holds
// it while it runs once it calls plat::clock::AttachThread (platform/base/clock.h):
// the harness then waits for it instead of jumping to the next time-out.
DWORD Now();
void Advance(DWORD ms);  // moves time only; nothing is dispatched

// Message loop. Each returns when WM_QUIT reaches the harness loop as well.
// Runs for ms of driven time: dispatches what is ready, then jumps to the next
// timer or scripted action. Returns the number of messages dispatched.
int RunFor(DWORD ms);
// Runs until cond() holds (checked after every message and clock step) or
// maxMs of driven time have passed; true when cond() held.
bool RunUntil(const std::function<bool()>& cond, DWORD maxMs);
// Dispatches everything that is ready now without moving the clock.
int RunUntilIdle();
// Whether WM_QUIT reached the harness loop, and its exit code.
bool QuitSeen(int* exitCode = nullptr);

// Input at screen points, queued as the screen would deliver it.
void Press(int x, int y);
void Move(int x, int y);
void Release(int x, int y);
void Tap(int x, int y);  // press and release at one point
void Drag(int x0, int y0, int x1, int y1, int steps = 4);
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void Key(UINT vk);                      // down and up
void Type(const std::u16string& text);  // one WM_CHAR per character
void CloseHostWindow();                 // as closing the SDL window
void HostActivate(bool active);         // the host window gains or loses focus

// Scripted actions, run by the harness loop, by any message loop of the
// program that waits on the driven clock (message boxes, modal dialogs), and
// by any loop of the program that polls with PeekMessage, on either clock.
void At(DWORD time, std::function<void()> action);
void After(DWORD ms, std::function<void()> action);

// Message boxes: answers taken in order by the next boxes; without an answer
// a box takes its default button at once, unless boxes are interactive, when
// it waits for taps or keys like a real one.
void AnswerMessageBoxes(std::initializer_list<int> answers);
void InteractiveMessageBoxes(bool on);
struct MessageBoxSeen {
  std::u16string caption;
  std::u16string text;
  UINT type;
  int answer;
  bool scripted;
};
std::vector<MessageBoxSeen> MessageBoxes();
void ClearMessageBoxes();

// The window tree.
struct WindowInfo {
  HWND hwnd;
  HWND parent;  // the parent of a child, the owner of a top-level window
  int depth;    // 0 for top-level windows
  std::u16string cls;
  int id;
  std::u16string text;
  RECT rect;  // on the screen
  bool visible;
  bool enabled;
};
// Every window, top-level windows front to back, each followed by its children.
std::vector<WindowInfo> WindowTree();
// The first window (in WindowTree order) with that text, under a window or anywhere.
HWND FindByText(const std::u16string& text, HWND under = nullptr);
HWND FindByClass(const std::u16string& cls, HWND under = nullptr);
POINT CenterOf(HWND hwnd);  // screen point
void TapWindow(HWND hwnd);  // a tap at its centre

// The screen.
COLORREF Pixel(int x, int y);
std::vector<COLORREF> Pixels(const RECT& r);  // row after row
bool SavePng(const std::string& path);

// A folder of the test's own, made when missing: $OX_TEST_TMP, else "test-tmp" in the build
// tree; never the system's temporary folder.
std::string TempDir();

}  // namespace plat::testing
