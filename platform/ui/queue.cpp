// Message queues (one per thread), posting and sending, the retrieval order
// (sent, posted, input, quit, paint, timer), timers on the tick clock, input
// routing from the screen, key translation and the idle wait.
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/base/clock.h"
#include "platform/ui/internal.h"

namespace plat::ui {

namespace {

// Gives each thread a queue and hands out its messages one at a time. GetMessageW, PeekMessageW
// and PumpOne first let the backend deliver host input and then call Take, which runs sent calls
// and picks the next message; GetMessageW sleeps in IdleWait when there is none. Raw input stays
// unrouted until Take reaches it, so its target follows the focus, capture and activation of that
// moment. SendMessageW to another thread's window blocks on a SentItem until that thread runs
// ProcessSent. Queue locks are released before window procedures run, because those may post to
// the same queue.
struct SentItem {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  std::function<LRESULT()> call;  // run in place of a message when set
  LRESULT result = 0;
  bool done = false;
  std::mutex mu;
  std::condition_variable cv;
};

// mu guards the three deques and the quit fields, which other threads may touch. last and inSend
// are used by the owning thread alone and need no lock.
struct Queue {
  DWORD tid = 0;
  std::mutex mu;
  std::deque<MSG> posted;
  std::deque<RawInput> input;
  std::deque<std::shared_ptr<SentItem>> sent;
  // A flag and not an entry in posted, so that WM_QUIT comes out after the posted messages and the
  // input that are waiting.
  bool quit = false;
  int quitCode = 0;
  // An auto-reset event: a signal given before the wait starts is kept, but one signal can stand
  // for several messages, so a woken thread must look at the queue itself.
  HANDLE wake = nullptr;
  MSG last{};
  int inSend = 0;
};

// hwnd is 0 for a timer without a window. due is an absolute tick that may wrap, so it is compared
// through signed differences. tid names the thread whose Take produces the WM_TIMER.
struct Timer {
  UINT_PTR hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
  DWORD tid;
};

std::mutex g_queuesMu;
// Nothing here erases an entry, and the values are held by pointer, so a Queue& stays valid after
// g_queuesMu is released even if the map rehashes. The map is not freed, which keeps it usable
// while static objects are destroyed.
std::unordered_map<DWORD, std::unique_ptr<Queue>>& Queues() {
  static auto* m = new std::unordered_map<DWORD, std::unique_ptr<Queue>>;
  return *m;
}
// The thread that gets host input; 0 until one is chosen, and not changed after that.
DWORD g_inputThread = 0;

std::mutex g_timerMu;
std::vector<Timer>& Timers() {
  static auto* t = new std::vector<Timer>;
  return *t;
}
UINT_PTR g_nextThreadTimer = 0x7F00;

IdleHook g_idleHook;

// Bit 0x80 means the key is down, bit 0x01 is its toggle state. Changes when input is routed.
std::array<BYTE, 256> g_keyState{};
// Changes already when QueueInput receives a key, ahead of g_keyState.
std::array<BYTE, 256> g_asyncState{};
POINT g_cursor{0, 0};
// The last press that can become the first half of a double click. It keeps the window's id and
// not a pointer, since the window may be gone by the next press.
struct {
  DWORD time = 0;
  POINT pt{0, 0};
  UINT_PTR hwnd = 0;
  bool valid = false;
} g_lastDown;

Queue& QueueFor(DWORD tid) {
  std::lock_guard lock(g_queuesMu);
  auto& m = Queues();
  auto it = m.find(tid);
  if (it != m.end()) return *it->second;
  auto q = std::make_unique<Queue>();
  q->tid = tid;
  q->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Queue& r = *q;
  m.emplace(tid, std::move(q));
  return r;
}

Queue& MyQueue() { return QueueFor(GetCurrentThreadId()); }

// The input thread may be blocked in the backend's WaitEvents and not on the event, so both are
// woken.
void Wake(Queue& q) {
  if (q.wake) SetEvent(q.wake);
  if (q.tid == g_inputThread)
    if (Backend* b = CurrentBackend()) b->Wake();
}

DWORD Now() { return plat::clock::Now(); }

// A range of 0 to 0 means no filter.
bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// No filter takes everything, -1 takes only messages without a window, and a window also takes
// those of its descendants.
bool HwndMatches(HWND filter, HWND h) {
  if (!filter) return true;
  if (filter == (HWND)-1) return h == nullptr;
  return h == filter || IsChild(filter, h);
}

// Each item is taken off the queue before its call runs and without the lock held, so the window
// procedure can post, send or pump messages itself.
void ProcessSent(Queue& q) {
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      std::lock_guard lock(q.mu);
      if (q.sent.empty()) return;
      item = q.sent.front();
      q.sent.pop_front();
    }
    LRESULT r = 0;
    // If the window has been destroyed meanwhile, nothing runs and the result is 0; the item is
    // still marked done below, or its sender would wait forever.
    if (Window* w = LookupWindow(item->hwnd)) {
      q.inSend++;
      r = item->call ? item->call() : CallProc(w, item->msg, item->wp, item->lp);
      q.inSend--;
    }
    std::lock_guard lock(item->mu);
    item->result = r;
    item->done = true;
    item->cv.notify_all();
  }
}

// Queues a sent item for another thread and waits until that thread handled it.
LRESULT SendAcross(DWORD tid, const std::shared_ptr<SentItem>& item) {
  Queue& q = QueueFor(tid);
  {
    std::lock_guard lock(q.mu);
    q.sent.push_back(item);
  }
  Wake(q);
  std::unique_lock lock(item->mu);
  // done is tested under the item's lock, so an item finished before this wait begins does not
  // leave the sender asleep.
  item->cv.wait(lock, [&] { return item->done; });
  return item->result;
}

// A captured pointer can lie outside the client area: with c.left 10 and sx 4 the low word holds
// -6, so readers must treat both words as signed.
LPARAM ClientPoint(Window* w, int sx, int sy) {
  RECT c = ScreenClientRect(w);
  return MAKELPARAM(sx - c.left, sy - c.top);
}

// The second press must hit the same window within 500 ms and 4 pixels each way. Presses at 1000
// ms on (50, 50) and 1400 ms on (53, 48) pass: 400 ms, 3 and 2 pixels.
bool IsDoubleClick(Window* w, int x, int y, DWORD t) {
  if (!w->cls || !(w->cls->wc.style & CS_DBLCLKS)) return false;
  bool dbl = g_lastDown.valid && g_lastDown.hwnd == w->id && t - g_lastDown.time <= 500 &&
             std::abs(g_lastDown.pt.x - x) <= 4 && std::abs(g_lastDown.pt.y - y) <= 4;
  return dbl;
}

bool InCloseBoxOf(Window* w, int sx, int sy);

// Turns raw input into a message for the window it goes to now; false when it goes nowhere.
bool RouteInput(const RawInput& in, MSG* out) {
  *out = MSG{};
  out->time = in.time;
  out->pt = g_cursor;
  switch (in.kind) {
    case RawInput::MouseDown:
    case RawInput::MouseMove:
    case RawInput::MouseUp: {
      // The cursor position follows pointer input even when it is dropped further down.
      g_cursor = POINT{in.x, in.y};
      out->pt = g_cursor;
      Window* cap = CaptureWindow();
      // A captured window gets the pointer wherever it is, even outside its client area, and skips
      // the enabled test below.
      Window* w = cap ? cap : HitTest(in.x, in.y);
      // The stylus moves only while it touches the screen.
      if (in.kind == RawInput::MouseMove && !cap && !g_keyState[VK_LBUTTON] && !HoverInput()) return false;
      if (!w) return false;
      if (!cap && !EnabledChain(w)) return false;
      if (in.kind == RawInput::MouseDown && !cap) {
        // Activation belongs to the top-level window, the ancestor directly below the desktop.
        Window* top = w;
        while (top->parent && top->parent != Desktop()) top = top->parent;
        if (ActiveWindow() != top && !(top->exStyle & WS_EX_NOACTIVATE)) {  // an on-screen keyboard, a menu bar
          // SetActive can run handlers that destroy the pressed window, so it is looked up again
          // by its id.
          UINT_PTR id = w->id;
          SetActive(top, true);
          w = LookupWindow((HWND)id);
          if (!w) return false;
        }
        RECT cr = ScreenClientRect(w);
        // A press on the frame becomes a posted message, and false makes Take drop the raw input.
        // kNonClientPress carries screen coordinates, unlike the client point of the mouse
        // messages.
        if (!PtInRect(&cr, POINT{in.x, in.y})) {
          if (InCloseBoxOf(w, in.x, in.y))
            PostMessageW(w->Handle(), WM_CLOSE, 0, 0);
          else if (MenuBarHeight(w) || FrameScrollBars(w))
            PostMessageW(w->Handle(), kNonClientPress, 0, MAKELPARAM(in.x, in.y));
          return false;
        }
      }
      if (!cap) {
        // Outside the client area (frame, caption) the stylus reaches no window procedure.
        RECT cr = ScreenClientRect(w);
        if (!PtInRect(&cr, POINT{in.x, in.y})) return false;
      }
      out->hwnd = w->Handle();
      out->lParam = ClientPoint(w, in.x, in.y);
      if (in.kind == RawInput::MouseDown) {
        out->message = IsDoubleClick(w, in.x, in.y, in.time) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        // A double click uses up the stored press, so a third quick press counts as a plain
        // WM_LBUTTONDOWN again.
        if (out->message == WM_LBUTTONDBLCLK)
          g_lastDown.valid = false;
        else
          g_lastDown = {in.time, POINT{in.x, in.y}, w->id, true};
        out->wParam = MK_LBUTTON;
        g_keyState[VK_LBUTTON] = 0x80;
      } else if (in.kind == RawInput::MouseMove) {
        out->message = WM_MOUSEMOVE;
        out->wParam = g_keyState[VK_LBUTTON] ? MK_LBUTTON : 0;
      } else {
        out->message = WM_LBUTTONUP;
        out->wParam = 0;
        g_keyState[VK_LBUTTON] = 0;
      }
      return true;
    }
    case RawInput::KeyDown:
    case RawInput::KeyUp:
    case RawInput::Char: {
      Window* w = FocusWindow();
      // Without a focus window the keys go to the active window.
      if (!w) w = ActiveWindow();
      if (!w) return false;
      out->hwnd = w->Handle();
      out->wParam = in.vk;
      // For Char input the vk field holds the character itself, and the key states stay as they
      // are.
      if (in.kind == RawInput::Char) {
        out->message = WM_CHAR;
        out->lParam = 1;
        return true;
      }
      bool wasDown = (g_keyState[in.vk & 0xFF] & 0x80) != 0;
      if (in.kind == RawInput::KeyDown) {
        out->message = WM_KEYDOWN;
        // The repeat count is 1, and bit 30 tells that the key was already down.
        out->lParam = 1 | (wasDown ? (1 << 30) : 0);
        // Sets the down bit and flips the toggle bit. Starting from 0, a first stroke gives 0x81
        // and leaves 0x01 on release; the next gives 0x80 and leaves 0.
        g_keyState[in.vk & 0xFF] = BYTE(0x80 | ((g_keyState[in.vk & 0xFF] ^ 1) & 1));
      } else {
        out->message = WM_KEYUP;
        out->lParam = LPARAM(1 | 0xC0000000u);
        g_keyState[in.vk & 0xFF] &= 1;
      }
      return true;
    }
    case RawInput::Close: {
      Window* m = MainWindow();
      if (!m) return false;
      out->hwnd = m->Handle();
      out->message = WM_CLOSE;
      return true;
    }
    case RawInput::Activate: {
      Window* a = ActiveWindow();
      if (!a) a = MainWindow();
      if (!a) return false;
      out->hwnd = a->Handle();
      out->message = WM_ACTIVATE;
      // For Activate the vk field is a flag: nonzero means the program becomes active.
      out->wParam = in.vk ? WA_ACTIVE : WA_INACTIVE;
      out->lParam = 0;
      return true;
    }
  }
  return false;
}

// Finds the earliest due tick of the thread's timers and leaves *due alone when there is none. The
// signed difference handles the wrap: 5 against 0xFFFFFFF0 gives +21, so 5 is the later one.
bool NextTimerFor(DWORD tid, HWND filter, DWORD* due) {
  std::lock_guard lock(g_timerMu);
  bool found = false;
  for (const Timer& t : Timers()) {
    if (t.tid != tid || !HwndMatches(filter, (HWND)t.hwnd)) continue;
    if (!found || (LONG)(t.due - *due) < 0) {
      *due = t.due;
      found = true;
    }
  }
  return found;
}

Window* FindPaintWindow(DWORD tid, HWND filter) {
  for (Window* w : AllWindows()) {
    if (w->threadId != tid || !VisibleChain(w) || !HwndMatches(filter, w->Handle())) continue;
    // When only the frame is dirty it is drawn right here, with no WM_PAINT for the window.
    if (w->ncDirty && w->update.Empty()) DrawNonClient(w);
    if (!w->update.Empty()) return w;
  }
  return nullptr;
}

// One message by the platform's order; false when there is none.
bool Take(Queue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  // Sent calls run first and outside any filter, so another thread's SendMessageW gets through
  // even when this call looks for something else.
  ProcessSent(q);
  {
    std::lock_guard lock(q.mu);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!HwndMatches(filter, it->hwnd) || !InRange(it->message, lo, hi)) continue;
      *out = *it;
      if (remove) q.posted.erase(it);
      return true;
    }
  }
  for (;;) {
    RawInput in;
    {
      std::lock_guard lock(q.mu);
      if (q.input.empty()) break;
      in = q.input.front();
    }
    MSG m;
    // Called without the queue lock: routing can activate windows and post messages, and Post
    // locks this same mutex.
    bool routed = RouteInput(in, &m);
    // Input that the filter rejects stays at the front, and later input is not looked at, so the
    // order of input is kept.
    if (routed && (!HwndMatches(filter, m.hwnd) || !InRange(m.message, lo, hi))) break;
    // Input that goes nowhere is dropped even on a peek, or it would block what is behind it. The
    // queue is tested again because handlers run by the routing may have emptied it.
    if (remove || !routed) {
      std::lock_guard lock(q.mu);
      if (!q.input.empty()) q.input.pop_front();
    }
    if (routed) {
      *out = m;
      return true;
    }
  }
  {
    std::lock_guard lock(q.mu);
    // A filter on one window hides WM_QUIT; the flag stays set for a later call without it.
    if (q.quit && (filter == nullptr || filter == (HWND)-1) && InRange(WM_QUIT, lo, hi)) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = (WPARAM)q.quitCode;
      out->time = Now();
      if (remove) q.quit = false;
      return true;
    }
  }
  if (InRange(WM_PAINT, lo, hi)) {
    // Nothing is removed for WM_PAINT. It is produced again as long as the window has an update
    // region, which is why DispatchMessageW watches handlers that validate nothing.
    if (Window* w = FindPaintWindow(q.tid, filter)) {
      *out = MSG{w->Handle(), WM_PAINT, 0, 0, Now(), g_cursor};
      return true;
    }
  }
  if (InRange(WM_TIMER, lo, hi)) {
    DWORD now = Now();
    std::lock_guard lock(g_timerMu);
    Timer* best = nullptr;
    for (Timer& t : Timers()) {
      if (t.tid != q.tid || !HwndMatches(filter, (HWND)t.hwnd)) continue;
      if ((LONG)(now - t.due) < 0) continue;
      if (!best || (LONG)(t.due - best->due) < 0) best = &t;
    }
    if (best) {
      *out = MSG{(HWND)best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, now, g_cursor};
      // Counted from now and not from the old due tick, so missed ticks merge. A 100 ms timer due
      // at 1000 and taken at 1350 gives one message and is next due at 1450.
      if (remove) best->due = now + best->elapse;
      return true;
    }
  }
  return false;
}

// Only the input thread asks the backend for host events.
void Pump(Queue& q) {
  if (q.tid != g_inputThread) return;
  if (Backend* b = CurrentBackend()) b->Pump();
}

// Called for messages really removed, so GetMessagePos and GetMessageTime do not change on a peek.
void RecordTaken(Queue& q, const MSG& m) {
  q.last = m;
  if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) g_asyncState[m.wParam & 0xFF] = g_keyState[m.wParam & 0xFF];
}

// Blocks until something may be there to take.
void IdleWait(Queue& q, HWND filter, UINT lo, UINT hi) {
  // Drawing is shown before the thread goes to sleep. The wait may end with nothing to take, so a
  // caller that needs a message must loop.
  PresentIfDirty(true);
  DWORD due = 0;
  bool haveDue = InRange(WM_TIMER, lo, hi) && NextTimerFor(q.tid, filter, &due);
  DWORD now = Now();
  if (plat::clock::IsDriven()) {
    // When the hook returns true the caller looks at the queue again at once. Otherwise the time
    // it reports competes with the next timer, and the earlier one ends the wait.
    if (g_idleHook) {
      DWORD next = 0;
      bool hasNext = false;
      if (g_idleHook(now, &next, &hasNext)) return;
      if (hasNext && (!haveDue || (LONG)(next - due) < 0)) {
        due = next;
        haveDue = true;
      }
    }
    if (!haveDue) {
      // Nothing is scheduled: only another thread can post. A long quiet spell
      // means the program waits for input that no one will give.
      if (WaitForSingleObject(q.wake, 600000) == WAIT_TIMEOUT && !HasPendingMessages()) {
        std::fprintf(stderr, "message loop: idle on the driven clock with nothing scheduled\n");
        std::abort();
      }
      return;
    }
    DWORD wait = (LONG)(due - now) > 0 ? due - now : 0;
    if (wait == 0) return;
    WaitForSingleObject(q.wake, wait);
    return;
  }
  DWORD wait = INFINITE;
  if (haveDue) wait = (LONG)(due - now) > 0 ? due - now : 0;
  if (wait == 0) return;
  Backend* b = q.tid == g_inputThread ? CurrentBackend() : nullptr;
  // When the backend returns false, the wait falls back to the queue's event.
  if (b && b->WaitEvents(wait)) return;
  WaitForSingleObject(q.wake, wait);
}

}  // namespace

// If no thread has claimed the input yet, the calling thread becomes the input thread.
void QueueInput(const RawInput& in) {
  DWORD tid = g_inputThread ? g_inputThread : GetCurrentThreadId();
  if (!g_inputThread) g_inputThread = tid;
  Queue& q = QueueFor(tid);
  RawInput r = in;
  // The arrival time is stamped here over whatever the caller set, so double clicks are measured
  // on this clock.
  r.time = Now();
  if (r.kind == RawInput::KeyDown) g_asyncState[r.vk & 0xFF] |= 0x80;
  if (r.kind == RawInput::KeyUp) g_asyncState[r.vk & 0xFF] &= 1;
  {
    std::lock_guard lock(q.mu);
    q.input.push_back(r);
  }
  Wake(q);
}

bool NextTimerDue(DWORD* due) { return NextTimerFor(GetCurrentThreadId(), nullptr, due); }

// Looks without taking or routing anything, so input counts as pending even if routing would later
// drop it. A dirty frame counts too, since FindPaintWindow has to draw it.
bool HasPendingMessages() {
  Queue& q = MyQueue();
  {
    std::lock_guard lock(q.mu);
    if (!q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quit) return true;
  }
  for (Window* w : AllWindows())
    if (w->threadId == q.tid && VisibleChain(w) && (!w->update.Empty() || w->ncDirty)) return true;
  DWORD due;
  return NextTimerDue(&due) && (LONG)(Now() - due) >= 0;
}

void WakeQueues() {
  // The pointers are copied first, so that no queue is woken while the map lock is held.
  std::vector<Queue*> qs;
  {
    std::lock_guard lock(g_queuesMu);
    for (auto& [tid, q] : Queues()) qs.push_back(q.get());
  }
  for (Queue* q : qs)
    if (q->tid != GetCurrentThreadId()) Wake(*q);
}

void SetIdleHook(IdleHook hook) { g_idleHook = std::move(hook); }

// Waits once at most, and may return before ms is over.
void WaitForQueue(DWORD ms) {
  Queue& q = MyQueue();
  Pump(q);
  if (HasPendingMessages()) return;
  WaitForSingleObject(q.wake, ms);
}

struct LoopHooks {
  std::function<bool(MSG*)> pre;
  std::function<void()> idle;
  // Starts as true, so the idle hook also runs once before the first message.
  bool busy = true;  // messages were dispatched since the idle hook ran
};
thread_local LoopHooks g_loopHooks;
std::atomic<bool> g_hover{false};

// One step of a message loop: 0 when nothing was there, 1 when a message was handled, 2 for
// WM_QUIT with its code in *quitCode.
int PumpOne(int* quitCode) {
  Queue& q = MyQueue();
  Pump(q);
  MSG m;
  if (!Take(q, &m, nullptr, 0, 0, true)) {
    RunIdleHook();
    PresentIfDirty(false);
    return 0;
  }
  RecordTaken(q, m);
  if (m.message == WM_QUIT) {
    if (quitCode) *quitCode = (int)m.wParam;
    return 2;
  }
  g_loopHooks.busy = true;
  if (RunPreTranslateHook(&m)) return 1;
  TranslateMessage(&m);
  DispatchMessageW(&m);
  return 1;
}

void SetLoopHooks(std::function<bool(MSG*)> pre, std::function<void()> idle) {
  g_loopHooks.pre = std::move(pre);
  g_loopHooks.idle = std::move(idle);
  g_loopHooks.busy = true;
}

bool RunPreTranslateHook(MSG* msg) {
  if (!g_loopHooks.pre) return false;
  auto pre = g_loopHooks.pre;  // the hook may replace itself
  return pre(msg);
}

// Runs the hook once per busy spell: after three messages, the first empty PumpOne calls it and
// further empty ones do not.
void RunIdleHook() {
  if (!g_loopHooks.idle || !g_loopHooks.busy) return;
  // Cleared before the call, so a hook that pumps an empty queue does not enter itself again.
  g_loopHooks.busy = false;
  auto idle = g_loopHooks.idle;
  idle();
}

void SetHoverInput(bool on) { g_hover = on; }
bool HoverInput() { return g_hover; }

// Removes the window's timers; otherwise Take would go on producing WM_TIMER for its id.
void ForgetWindow(Window* w) {
  std::lock_guard lock(g_timerMu);
  auto& t = Timers();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == w->id; }), t.end());
}

// False for the desktop and for a handle that no longer names a window.
bool OnOtherThread(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  return w && w != Desktop() && w->threadId != GetCurrentThreadId();
}

// Runs the call directly on the window's own thread, otherwise queues it there like a sent message
// and waits. The result is 0 if the window is gone before its turn comes.
LRESULT RunOnWindowThread(HWND hwnd, std::function<LRESULT()> call) {
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return 0;
  if (w->threadId == GetCurrentThreadId()) return call();
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->msg = WM_NULL;
  item->wp = 0;
  item->lp = 0;
  item->call = std::move(call);
  return SendAcross(w->threadId, item);
}

// Until a thread has been chosen, the answer is true for whichever thread asks.
bool IsInputThread() { return g_inputThread == 0 || g_inputThread == GetCurrentThreadId(); }

// Sent items stay in the queue, because their senders are blocked until each is marked done. The
// timers of all threads start a full period again.
void ResetQueue() {
  Queue& q = MyQueue();
  {
    std::lock_guard lock(q.mu);
    q.posted.clear();
    q.input.clear();
    q.quit = false;
  }
  std::lock_guard lock(g_timerMu);
  for (Timer& t : Timers()) t.due = Now() + t.elapse;
}

// Host input goes to the program's main thread, or to the thread that opened the screen.
void NoteInputThread() {
  // On Linux the main thread is the one whose thread id equals the process id.
  if (!g_inputThread && gettid() == getpid()) g_inputThread = GetCurrentThreadId();
}

void ClaimInputThread() {
  if (!g_inputThread) g_inputThread = GetCurrentThreadId();
}

bool InCloseBox(Window* w, int sx, int sy);
namespace {
// RouteInput sits in the unnamed namespace, where a declaration of InCloseBox would name a
// different function; this wrapper reaches the one in plat::ui.
bool InCloseBoxOf(Window* w, int sx, int sy) { return InCloseBox(w, sx, sy); }
}  // namespace

}  // namespace plat::ui

using namespace plat::ui;

// Returns 0 for WM_QUIT and -1 for a null msg or an unknown window. Since -1 counts as true, a
// loop that tests only for nonzero goes on after an error.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) return -1;
  if (hwnd && hwnd != (HWND)-1 && !LookupWindow(hwnd)) return -1;
  NoteInputThread();
  Queue& q = MyQueue();
  for (;;) {
    Pump(q);
    if (Take(q, msg, hwnd, lo, hi, true)) {
      RecordTaken(q, *msg);
      return msg->message != WM_QUIT;
    }
    IdleWait(q, hwnd, lo, hi);
  }
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
  if (!msg) return FALSE;
  NoteInputThread();
  Queue& q = MyQueue();
  Pump(q);
  bool rm = (remove & PM_REMOVE) != 0;
  if (Take(q, msg, hwnd, lo, hi, rm)) {
    // A message that stays in the queue is not recorded as taken.
    if (rm) RecordTaken(q, *msg);
    return TRUE;
  }
  // A loop that polls reaches the script's actions as time passes (a test's hook only).
  if (g_idleHook) {
    DWORD next = 0;
    bool hasNext = false;
    if (g_idleHook(Now(), &next, &hasNext) && Take(q, msg, hwnd, lo, hi, rm)) {
      if (rm) RecordTaken(q, *msg);
      return TRUE;
    }
  }
  PresentIfDirty(false);
  return FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask) {
  // The queue's wake event needs one of the MAXIMUM_WAIT_OBJECTS slots, so callers may pass one
  // handle fewer than that. Waiting for all handles is refused.
  if (waitAll || count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  Queue& q = MyQueue();
  auto waiting = [&] {
    std::lock_guard lock(q.mu);
    return ((wakeMask & QS_SENDMESSAGE) && !q.sent.empty()) || ((wakeMask & QS_POSTMESSAGE) && !q.posted.empty()) ||
           ((wakeMask & QS_INPUT) && !q.input.empty());
  };
  std::vector<HANDLE> all(handles, handles + count);
  all.push_back(q.wake);
  const DWORD start = Now();
  for (;;) {
    // Checked before the wait, so a waiting message wins over a handle that is already signalled.
    // The index just past the caller's handles stands for messages.
    if (waiting()) return WAIT_OBJECT_0 + count;
    DWORD left = ms;
    if (ms != INFINITE) {
      DWORD spent = Now() - start;
      // The time left shrinks with each round: of 100 ms, 70 remain after 30. Without that,
      // wake-ups for unwanted messages would extend the wait.
      left = spent >= ms ? 0 : ms - spent;
    }
    // The queue's wake event also fires for messages outside the mask: look again.
    DWORD r = WaitForMultipleObjects(DWORD(all.size()), all.data(), FALSE, left);
    if (r == WAIT_FAILED || r < WAIT_OBJECT_0 + count) return r;
    if (r == WAIT_TIMEOUT) return waiting() ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
  }
}

// Keeps this thread answering other threads' SendMessageW calls while it waits for the handles.
// Posted messages and input stay queued.
DWORD WaitHandlingSentMessages(DWORD count, const HANDLE* handles, DWORD ms) {
  Queue& q = MyQueue();
  const DWORD start = Now();
  for (;;) {
    ProcessSent(q);
    DWORD left = ms;
    if (ms != INFINITE) {
      DWORD spent = Now() - start;
      left = spent >= ms ? 0 : ms - spent;
    }
    DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, left, QS_SENDMESSAGE);
    // The index past the handles means a sent call arrived; the next round handles it. A signalled
    // handle, a timeout or a failure goes back to the caller.
    if (r != WAIT_OBJECT_0 + count) return r;
  }
}

BOOL WaitMessage() {
  Queue& q = MyQueue();
  Pump(q);
  if (HasPendingMessages()) return TRUE;
  IdleWait(q, nullptr, 0, 0);
  return TRUE;
}

// Adds a message to the posted queue of `threadId` and wakes its thread.
static BOOL Post(DWORD threadId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Creates the queue when that thread has none yet, so a message posted before its first pump is
  // kept.
  Queue& q = QueueFor(threadId);
  {
    std::lock_guard lock(q.mu);
    q.posted.push_back(MSG{hwnd, msg, wParam, lParam, Now(), POINT{0, 0}});
  }
  Wake(q);
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wParam, lParam);
  if (hwnd == (HWND)0xFFFF) {
    // 0xFFFF reaches the top-level windows. Posting runs no window procedure, so the child list
    // can be walked directly.
    for (Window* w : Desktop()->children) PostMessageW(w->Handle(), msg, wParam, lParam);
    return TRUE;
  }
  DWORD tid;
  {
    Window* w = LookupWindow(hwnd);
    if (!w || w == Desktop()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    tid = w->threadId;
  }
  return Post(tid, hwnd, msg, wParam, lParam);
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Post(threadId, nullptr, msg, wParam, lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == (HWND)0xFFFF) {
    // The ids are copied first, because the window procedures called below may create or destroy
    // top-level windows.
    std::vector<UINT_PTR> ids;
    for (Window* w : Desktop()->children) ids.push_back(w->id);
    for (UINT_PTR id : ids) SendMessageW((HWND)id, msg, wParam, lParam);
    return 0;
  }
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return 0;
  DWORD me = GetCurrentThreadId();
  if (w->threadId == me) {
    Queue& q = MyQueue();
    q.inSend++;
    // On the window's own thread the procedure is called directly, ahead of anything still queued.
    LRESULT r = CallProc(w, msg, wParam, lParam);
    q.inSend--;
    return r;
  }
  // Another thread's window: the call runs on that thread, this one waits.
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->msg = msg;
  item->wp = wParam;
  item->lp = lParam;
  return SendAcross(w->threadId, item);
}

BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  if (w->threadId == GetCurrentThreadId()) {
    SendMessageW(hwnd, msg, wParam, lParam);
    return TRUE;
  }
  // For another thread's window the message is posted, so the caller does not wait for it.
  return PostMessageW(hwnd, msg, wParam, lParam);
}

// Counts nested calls, those sent by this thread itself as well as those from others.
BOOL InSendMessage() { return MyQueue().inSend > 0; }

void PostQuitMessage(int exitCode) {
  Queue& q = MyQueue();
  {
    std::lock_guard lock(q.mu);
    // A second call before WM_QUIT is taken only replaces the exit code.
    q.quit = true;
    q.quitCode = exitCode;
  }
  Wake(q);
}

DWORD GetMessagePos() {
  const MSG& m = MyQueue().last;
  return DWORD(MAKELONG(m.pt.x, m.pt.y));
}

LONG GetMessageTime() { return LONG(MyQueue().last.time); }

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  UINT vk = UINT(msg->wParam);
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  WCHAR c = 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl+C gives 67 - 65 + 1 = 3. Without Ctrl, Shift and Caps Lock cancel each other, so the
    // letter is a capital only when exactly one of them is on.
    if (ctrl)
      c = WCHAR(vk - 'A' + 1);
    else
      c = WCHAR((shift != ((GetKeyState(VK_CAPITAL) & 1) != 0)) ? vk : vk - 'A' + 'a');
  } else if (vk >= '0' && vk <= '9') {
    static const char kShifted[] = ")!@#$%^&*(";
    // Indexed by the digit: Shift with 2 gives entry 2, the @ sign.
    c = WCHAR(shift ? kShifted[vk - '0'] : vk);
  } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    c = WCHAR('0' + (vk - VK_NUMPAD0));
  } else {
    switch (vk) {
      case VK_SPACE: c = u' '; break;
      case VK_RETURN: c = u'\r'; break;
      case VK_BACK: c = 8; break;
      case VK_ESCAPE: c = 27; break;
      case VK_TAB: c = u'\t'; break;
      case VK_OEM_PERIOD: c = shift ? u'>' : u'.'; break;
      case VK_OEM_COMMA: c = shift ? u'<' : u','; break;
      case VK_OEM_MINUS: c = shift ? u'_' : u'-'; break;
      case VK_OEM_PLUS: c = shift ? u'+' : u'='; break;
      case VK_OEM_1: c = shift ? u':' : u';'; break;
      case VK_OEM_2: c = shift ? u'?' : u'/'; break;
      case VK_OEM_3: c = shift ? u'~' : u'`'; break;
      case VK_OEM_4: c = shift ? u'{' : u'['; break;
      case VK_OEM_5: c = shift ? u'|' : u'\\'; break;
      case VK_OEM_6: c = shift ? u'}' : u']'; break;
      case VK_OEM_7: c = shift ? u'"' : u'\''; break;
      case VK_MULTIPLY: c = u'*'; break;
      case VK_ADD: c = u'+'; break;
      case VK_SUBTRACT: c = u'-'; break;
      case VK_DECIMAL: c = u'.'; break;
      case VK_DIVIDE: c = u'/'; break;
    }
  }
  if (!c) return FALSE;
  Queue& q = MyQueue();
  {
    std::lock_guard lock(q.mu);
    // Put at the front, so that WM_CHAR follows its WM_KEYDOWN before anything else already
    // posted.
    q.posted.push_front(MSG{msg->hwnd, WM_CHAR, c, msg->lParam, msg->time, msg->pt});
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback calls it in place of the window procedure, which also serves timers
  // without a window.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = (TIMERPROC)msg->lParam;
    proc(msg->hwnd, WM_TIMER, msg->wParam, Now());
    return 0;
  }
  Window* w = LookupWindow(msg->hwnd);
  if (!w || w == Desktop()) return 0;
  if (msg->message == kForegroundRequest) {  // another process of the device root asked
    SetForegroundWindow(msg->hwnd);
    if (Backend* b = CurrentBackend()) b->Raise();
    return 0;
  }
  if (msg->message == WM_PAINT) {
    // Remembered to see whether the handler painted. The window is looked up again afterwards
    // because the handler may have destroyed it.
    int before = w->paintCount;
    HWND h = msg->hwnd;
    LRESULT r = CallProc(w, WM_PAINT, msg->wParam, msg->lParam);
    // A paint handler that validates nothing would be asked again forever.
    if ((w = LookupWindow(h)) && w->paintCount == before) ValidateRect(h, nullptr);
    return r;
  }
  return CallProc(w, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // A window's timer belongs to the window's thread, whichever thread sets it.
  DWORD tid = GetCurrentThreadId();
  if (hwnd) {
    Window* w = LookupWindow(hwnd);
    if (!w) return 0;
    tid = w->threadId;
  }
  // With a period of 0 the timer would be due again as soon as it was taken.
  if (elapse == 0) elapse = 1;
  std::lock_guard lock(g_timerMu);
  auto& t = Timers();
  if (!hwnd) {
    bool known = false;
    for (const Timer& x : t)
      if (!x.hwnd && x.id == id && id) known = true;
    // Without a window, an id that names no existing timer is replaced by a fresh one; the caller
    // needs the returned id for KillTimer.
    if (!known) id = g_nextThreadTimer++;
  }
  for (Timer& x : t)
    if (x.hwnd == (UINT_PTR)hwnd && x.id == id) {
      // Setting an existing timer again replaces its period and callback and starts the period
      // anew.
      x.elapse = elapse;
      x.proc = proc;
      x.due = Now() + elapse;
      return id ? id : 1;
    }
  t.push_back(Timer{(UINT_PTR)hwnd, id, elapse, proc, Now() + elapse, tid});
  // 0 means failure to the caller, so a timer with id 0 reports 1.
  return id ? id : 1;
}

// A WM_TIMER is made only when Take finds a due timer, so none is left in the queue after this.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(g_timerMu);
  auto& t = Timers();
  for (auto it = t.begin(); it != t.end(); ++it)
    if (it->hwnd == (UINT_PTR)hwnd && it->id == id) {
      t.erase(it);
      return TRUE;
    }
  return FALSE;
}

SHORT GetKeyState(int vk) {
  BYTE s = g_keyState[vk & 0xFF];
  // Moves the down bit to the sign bit and keeps the toggle bit: 0x81 becomes 0x8001, which is
  // negative as a SHORT.
  return SHORT(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

SHORT GetAsyncKeyState(int vk) { return (g_asyncState[vk & 0xFF] & 0x80) ? SHORT(0x8000) : 0; }

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = g_cursor;
  return TRUE;
}
