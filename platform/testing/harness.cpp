// The test harness over the window system's queue, clock and screen.
#include "platform/testing.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "platform/base/clock.h"
#include "platform/ui/internal.h"

namespace plat::testing {

namespace {

// Keyed by due time on the driven clock. Entries with an equal key keep their insertion order, so
// two actions scripted for 500 ms run in the order they were added.
std::multimap<DWORD, std::function<void()>> g_actions;
bool g_quit = false;
int g_quitCode = 0;

// Runs actions while the earliest is due. The signed difference keeps the test right across a
// clock wrap: an action at 500 with the clock at 480 gives 20 and stops the loop, and at 500 it
// gives 0 and runs.
bool RunDueActions() {
  bool ran = false;
  for (;;) {
    auto it = g_actions.begin();
    if (it == g_actions.end() || (LONG)(it->first - plat::clock::Now()) > 0) break;
    // The function is moved out and its entry erased before the call, because the action may
    // script more actions or open a modal loop that comes back here. An entry still in the map
    // would then run twice.
    auto fn = std::move(it->second);
    g_actions.erase(it);
    fn();
    ran = true;
  }
  return ran;
}

bool NextAction(DWORD* at) {
  if (g_actions.empty()) return false;
  *at = g_actions.begin()->first;
  return true;
}

// Lets message loops outside the harness run the script. True reports that an action ran;
// otherwise the caller gets the time of the earliest pending action, if there is one.
void InstallHook() {
  plat::ui::SetIdleHook([](DWORD, DWORD* next, bool* hasNext) {
    if (RunDueActions()) return true;
    *hasNext = NextAction(next);
    return false;
  });
}

void Input(plat::ui::RawInput::Kind kind, int x, int y, UINT vk) {
  plat::ui::RawInput in{};
  in.kind = kind;
  in.x = x;
  in.y = y;
  in.vk = vk;
  plat::ui::QueueInput(in);
}

// Runs until cond or the end time; the core of RunFor and RunUntil.
int Loop(const std::function<bool()>* cond, DWORD end, bool* held) {
  int n = 0;
  *held = false;
  for (;;) {
    // Tested before pumping, so a condition that already holds returns without dispatching
    // anything.
    if (cond && (*cond)()) {
      *held = true;
      return n;
    }
    int code = 0;
    int r = plat::ui::PumpOne(&code);
    if (r == 2) {
      g_quit = true;
      g_quitCode = code;
      return n;
    }
    if (r == 1) {
      ++n;
      continue;
    }
    // Reached only with nothing left to pump. Going round again delivers any input the actions
    // queued before time moves on.
    if (RunDueActions()) continue;
    DWORD now = plat::clock::Now();
    // Checked after messages and due actions, so a run of 0 ms still handles what is ready, and an
    // action due exactly at the end still runs.
    if ((LONG)(end - now) <= 0) return n;
    // Takes the nearest of end, timer and action: at 100 with end 600, a timer at 350 and an
    // action at 300, the wait is 200 ms.
    DWORD next = end, t;
    if (plat::ui::NextTimerDue(&t) && (LONG)(t - next) < 0) next = t;
    if (NextAction(&t) && (LONG)(t - next) < 0) next = t;
    // A wait, not a jump: a thread that joined the driven clock holds it while it runs.
    if ((LONG)(next - now) > 0) plat::ui::WaitForQueue(next - now);
  }
}

}  // namespace

void Begin() { BeginOn(true); }
void BeginOnRealClock() { BeginOn(false); }

void BeginOn(bool driven) {
  plat::clock::SetDriven(driven);
  plat::ui::ResetQueue();
  // Drops what an earlier test left unrun; its functions may hold references to locals that are
  // gone.
  g_actions.clear();
  g_quit = false;
  g_quitCode = 0;
  plat::ui::ClearMessageBoxAnswers();
  plat::ui::ClearMessageBoxRecords();
  plat::ui::SetMessageBoxInteractive(false);
  InstallHook();
  plat::ui::EnsureScreen();
}

DWORD Now() { return plat::clock::Now(); }
void Advance(DWORD ms) { plat::clock::Advance(ms); }

int RunFor(DWORD ms) {
  bool held;
  return Loop(nullptr, plat::clock::Now() + ms, &held);
}

bool RunUntil(const std::function<bool()>& cond, DWORD maxMs) {
  bool held;
  Loop(&cond, plat::clock::Now() + maxMs, &held);
  // Asks once more when the loop stopped on time or WM_QUIT, since Loop returns on quit without
  // testing the condition again.
  return held || cond();
}

int RunUntilIdle() {
  int n = 0, code = 0;
  for (;;) {
    int r = plat::ui::PumpOne(&code);
    if (r == 2) {
      g_quit = true;
      g_quitCode = code;
      return n;
    }
    // Stops only when the queue is empty and no action was due. Actions are not counted in the
    // result, only messages.
    if (r == 0 && !RunDueActions()) return n;
    if (r == 1) ++n;
  }
}

bool QuitSeen(int* exitCode) {
  if (exitCode) *exitCode = g_quitCode;
  return g_quit;
}

void Press(int x, int y) { Input(plat::ui::RawInput::MouseDown, x, y, 0); }
void Move(int x, int y) { Input(plat::ui::RawInput::MouseMove, x, y, 0); }
void Release(int x, int y) { Input(plat::ui::RawInput::MouseUp, x, y, 0); }
void Tap(int x, int y) {
  Press(x, y);
  Release(x, y);
}
void Drag(int x0, int y0, int x1, int y1, int steps) {
  if (steps < 1) steps = 1;
  Press(x0, y0);
  // Integer steps that end exactly on the target: from 0 to 10 in 4 steps gives 2, 5, 7 and 10, so
  // the last move and the release share a point.
  for (int i = 1; i <= steps; ++i) Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  Release(x1, y1);
}
void KeyDown(UINT vk) { Input(plat::ui::RawInput::KeyDown, 0, 0, vk); }
void KeyUp(UINT vk) { Input(plat::ui::RawInput::KeyUp, 0, 0, vk); }
void Key(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}
void Type(const std::u16string& text) {
  // Goes by UTF-16 code unit, carried in the vk field; a surrogate pair becomes two events.
  for (char16_t c : text) Input(plat::ui::RawInput::Char, 0, 0, c);
}
void CloseHostWindow() { Input(plat::ui::RawInput::Close, 0, 0, 0); }
void HostActivate(bool active) { Input(plat::ui::RawInput::Activate, 0, 0, active ? 1 : 0); }

void At(DWORD time, std::function<void()> action) { g_actions.emplace(time, std::move(action)); }
void After(DWORD ms, std::function<void()> action) { At(plat::clock::Now() + ms, std::move(action)); }

void AnswerMessageBoxes(std::initializer_list<int> answers) {
  for (int a : answers) plat::ui::PushMessageBoxAnswer(a);
}
void InteractiveMessageBoxes(bool on) { plat::ui::SetMessageBoxInteractive(on); }

std::vector<MessageBoxSeen> MessageBoxes() {
  std::vector<MessageBoxSeen> out;
  for (const auto& r : plat::ui::MessageBoxRecords())
    out.push_back(MessageBoxSeen{r.caption, r.text, r.type, r.answer, r.scripted});
  return out;
}
void ClearMessageBoxes() { plat::ui::ClearMessageBoxRecords(); }

std::vector<WindowInfo> WindowTree() {
  std::vector<WindowInfo> out;
  for (plat::ui::Window* w : plat::ui::AllWindows()) {
    int depth = 0;
    // Counts ancestors up to, but not including, the desktop, which leaves top-level windows at 0.
    for (plat::ui::Window* p = w->parent; p && p != plat::ui::Desktop(); p = p->parent) ++depth;
    WindowInfo i;
    i.hwnd = w->Handle();
    i.parent = GetParent(w->Handle());
    i.depth = depth;
    i.cls = w->cls ? w->cls->name : std::u16string();
    i.id = (int)w->ctrlId;
    // Controls may keep their text themselves: ask the window on its own thread.
    if (w->threadId == GetCurrentThreadId()) {
      int n = GetWindowTextLengthW(w->Handle());
      // One unit more than the text for the terminator; the later resize trims to what was
      // actually copied.
      std::u16string t(size_t(n > 0 ? n : 0) + 1, u'\0');
      int got = n > 0 ? GetWindowTextW(w->Handle(), t.data(), n + 1) : 0;
      t.resize(size_t(got > 0 ? got : 0));
      i.text = t;
    } else {
      i.text = w->text;
    }
    i.rect = plat::ui::ScreenWindowRect(w);
    i.visible = plat::ui::VisibleChain(w);
    i.enabled = plat::ui::EnabledChain(w);
    out.push_back(i);
  }
  return out;
}

// Takes a fresh snapshot of the tree for each search. The window given as under is not a match
// itself, as IsChild accepts descendants only.
static HWND FindBy(const std::function<bool(const WindowInfo&)>& pred, HWND under) {
  for (const WindowInfo& i : WindowTree()) {
    if (under && !IsChild(under, i.hwnd)) continue;
    if (pred(i)) return i.hwnd;
  }
  return nullptr;
}

HWND FindByText(const std::u16string& text, HWND under) {
  return FindBy([&](const WindowInfo& i) { return i.text == text; }, under);
}

HWND FindByClass(const std::u16string& cls, HWND under) {
  return FindBy([&](const WindowInfo& i) { return i.cls == cls; }, under);
}

POINT CenterOf(HWND hwnd) {
  RECT r{0, 0, 0, 0};
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void TapWindow(HWND hwnd) {
  POINT p = CenterOf(hwnd);
  Tap(p.x, p.y);
}

COLORREF Pixel(int x, int y) { return plat::screen::Pixel(x, y); }

std::vector<COLORREF> Pixels(const RECT& r) {
  std::vector<COLORREF> out;
  // Right and bottom are exclusive. The pixel at (x, y) lands at index (y - top) * width + (x -
  // left), and an empty rectangle gives an empty vector.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(plat::screen::Pixel(x, y));
  return out;
}

bool SavePng(const std::string& path) { return plat::screen::WritePng(path); }

std::string TempDir() {
  const char* t = std::getenv("OX_TEST_TMP");
  const std::string p = t && *t ? t : OX_TEST_TMP_DEFAULT;
  // Creates each leading part in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the
  // empty part before a leading slash, and mkdir failing on a folder that exists is harmless.
  for (size_t i = 1; i <= p.size(); ++i)
    if (i == p.size() || p[i] == '/') mkdir(p.substr(0, i).c_str(), 0755);
  return p;
}

}  // namespace plat::testing
