// Message retrieval order, nested loops, SendMessage re-entrance, timers on the
// driven clock, default handling and cross-thread posting.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base.h"
#include "platform/base/clock.h"
#include "platform/testing.h"
#include "platform/ui.h"

namespace {

std::vector<UINT> g_seen;
int g_depth = 0;
// Order in which nested handlers are entered and left: a level is pushed on entry and a negative
// number on exit.
std::vector<int> g_trace;

LRESULT RecordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT || msg == WM_TIMER || msg >= WM_USER) g_seen.push_back(msg);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Returns nonzero also when the name is already registered. The earlier class then stays as it
// was, with its old procedure, so each name must go with one procedure.
ATOM Register(const char16_t* name, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  ATOM a = RegisterClassW(&wc);
  if (!a) {
    WNDCLASSW old;
    if (GetClassInfoW(nullptr, name, &old)) return 1;
  }
  return a;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::Begin();
    g_seen.clear();
    g_trace.clear();
    g_depth = 0;
  }
  void TearDown() override {
    // A test may have destroyed its window already; DestroyWindow then just returns FALSE.
    for (HWND h : made) DestroyWindow(h);
    plat::testing::RunUntilIdle();
    // Leave no quit request behind for the next test.
    MSG m;
    // Takes messages without dispatching them, so the windows must be gone first: a WM_PAINT that
    // nobody handles would come back on every call and the loop would not end.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Creates a top-level window the size of the screen and notes it for TearDown. The style can be
  // changed, but the position and size are fixed.
  HWND Make(const char16_t* cls, WNDPROC proc, DWORD style = WS_VISIBLE) {
    Register(cls, proc);
    HWND h = CreateWindowExW(0, cls, u"", style, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    made.push_back(h);
    return h;
  }
  // Windows to destroy in TearDown. googletest builds a new fixture object for each test, so the
  // list starts empty. Windows created without Make are added by hand.
  std::vector<HWND> made;
};

// Takes messages with PeekMessage and dispatches them; returns their codes.
std::vector<UINT> Drain() {
  // Ends when the queue is empty, which relies on the dispatched WM_PAINT validating its window.
  // WM_QUIT is listed but not dispatched, as it belongs to no window.
  std::vector<UINT> order;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    if (m.message != WM_QUIT) DispatchMessageW(&m);
  }
  return order;
}

TEST_F(Messages, RetrievalOrderPostedPaintTimerAndQuitBeforePaint) {
  HWND w = Make(u"OrderWnd", RecordProc);
  ASSERT_TRUE(w);
  Drain();  // first paint and activation
  SetTimer(w, 1, 10, nullptr);
  // After 20 ms the 10 ms timer has come due twice, yet a single WM_TIMER is expected below.
  plat::testing::Advance(20);
  InvalidateRect(w, nullptr, TRUE);
  // Posted last but expected first: the kind of message decides the order, not the time of the
  // request.
  PostMessageW(w, WM_USER + 1, 0, 0);
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 1, WM_PAINT, WM_TIMER}));

  // A quit request comes after posted messages but before paint and timers.
  plat::testing::Advance(20);
  InvalidateRect(w, nullptr, TRUE);
  PostMessageW(w, WM_USER + 2, 0, 0);
  PostQuitMessage(3);
  MSG m;
  std::vector<UINT> order;
  // PeekMessageW returns TRUE for WM_QUIT as well, so the loop goes on past it and can show that
  // paint and timer still follow. The limit of four matches the expected list.
  for (int i = 0; i < 4 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    order.push_back(m.message);
    if (m.message == WM_QUIT) {
      EXPECT_EQ(m.wParam, 3u);
    }
    if (m.message != WM_QUIT) DispatchMessageW(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 2, WM_QUIT, WM_PAINT, WM_TIMER}));
  KillTimer(w, 1);
}

TEST_F(Messages, PaintRepeatsUntilValidatedAndFiltersApply) {
  HWND w = Make(u"FilterWnd", RecordProc);
  Drain();
  PostMessageW(w, WM_USER + 5, 0, 0);
  PostMessageW(w, WM_USER + 9, 0, 0);
  MSG m;
  // A range filter passes over earlier messages outside it.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 9, WM_USER + 9, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 9));
  // PM_NOREMOVE leaves the message queued, so the next call returns the same one.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 5));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 5));
  // WM_PAINT stays until the window is validated.
  InvalidateRect(w, nullptr, FALSE);
  // Nothing is dispatched between these two calls, so the window stays invalid and PM_REMOVE does
  // not take the paint away.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_PAINT));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_PAINT));
  ValidateRect(w, nullptr);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

// A modal loop at each level: WM_USER opens a nested GetMessage loop that opens
// the next level; the deepest quits, and each loop passes the quit outwards.
HWND g_nestWnd;
// The message for the next level is posted before this level's loop starts, so that loop is the
// one to dispatch it, and level 2 runs inside level 1's DispatchMessageW. Level 3 posts the quit
// instead, which ends its own loop first.
LRESULT NestProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) {
    int level = (int)wp;
    g_trace.push_back(level);
    if (level == 3) {
      PostQuitMessage(7);
    } else {
      PostMessageW(hwnd, WM_USER, level + 1, 0);
    }
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // The loop ended on WM_QUIT: pass it on to the loop outside.
    PostQuitMessage((int)m.wParam);
    // Pushed once the inner loop has returned, so the deepest level comes first: 1, 2, 3, then -3,
    // -2, -1.
    g_trace.push_back(-level);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(Messages, NestedLoopsEndInnermostFirstAndPassQuitOutward) {
  g_nestWnd = Make(u"NestWnd", NestProc);
  PostMessageW(g_nestWnd, WM_USER, 1, 0);
  MSG m;
  int outer = 0;
  // GetMessageW returns 0 on WM_QUIT but still fills m, so the code can be read after the loop.
  // The 7 has been posted again by each of the three levels.
  while (GetMessageW(&m, nullptr, 0, 0)) {
    ++outer;
    DispatchMessageW(&m);
  }
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(g_trace, (std::vector<int>{1, 2, 3, -3, -2, -1}));
}

// WM_USER calls the procedure again through SendMessageW, without the queue, and adds up the
// results on the way back. For n = 3 it pushes 3, 2, 1, 0, then -1 to -4, and returns 6. The exit
// mark is -n - 1 because -0 could not be told from the entry of level 0.
LRESULT ReentrantProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) {
    int n = (int)wp;
    g_trace.push_back(n);
    LRESULT below = n > 0 ? SendMessageW(hwnd, WM_USER, n - 1, 0) : 0;
    g_trace.push_back(-n - 1);
    return below + n;
  }
  if (msg == WM_USER + 1) {
    // Destroying the window inside its own handler leaves a dead handle.
    DestroyWindow(hwnd);
    // Sending to the destroyed window yields 0, so the result is exactly 100; a window still alive
    // would have given 106.
    return SendMessageW(hwnd, WM_USER, 3, 0) + 100;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(Messages, SendMessageIsReentrantAndDeadHandlesAreHarmless) {
  HWND w = Make(u"ReentrantWnd", ReentrantProc);
  EXPECT_EQ(SendMessageW(w, WM_USER, 3, 0), 6);  // 3 + 2 + 1 + 0
  EXPECT_EQ(g_trace, (std::vector<int>{3, 2, 1, 0, -1, -2, -3, -4}));
  EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 100);
  EXPECT_FALSE(IsWindow(w));
  // From here on each call gets the dead handle and must report failure through its return value:
  // FALSE, 0 or null.
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageW(w, WM_USER, 2, 0), 0);
  EXPECT_EQ(GetWindowLongW(w, GWL_USERDATA), 0);
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(GetDC(w), nullptr);
  EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
}

// Timer id and clock time of each tick. Callback adds 1000 to its id, so its ticks differ from
// those delivered to the window procedure.
std::vector<std::pair<UINT_PTR, DWORD>> g_ticks;
LRESULT TimerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) g_ticks.push_back({wp, plat::clock::Now()});
  return DefWindowProcW(hwnd, msg, wp, lp);
}
void CALLBACK Callback(HWND, UINT, UINT_PTR id, DWORD now) { g_ticks.push_back({id + 1000, now}); }

TEST_F(Messages, TimersFireOnTheDrivenClock) {
  g_ticks.clear();
  HWND w = Make(u"TimerWnd", TimerProc);
  plat::testing::RunUntilIdle();
  DWORD t0 = plat::testing::Now();
  SetTimer(w, 100, 100, nullptr);
  SetTimer(w, 250, 250, nullptr);
  // With a callback, DispatchMessageW calls that function instead of the window procedure. Its
  // ticks arrive as id 1007 and land in at7, which takes whatever is neither 100 nor 250.
  SetTimer(w, 7, 300, Callback);
  // The end of the span counts: the ticks due at exactly 1000 ms are expected in both lists below.
  plat::testing::RunFor(1000);
  std::vector<DWORD> at100, at250, at7;
  for (auto& [id, t] : g_ticks) (id == 100 ? at100 : id == 250 ? at250 : at7).push_back(t - t0);
  EXPECT_EQ(at100, (std::vector<DWORD>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
  EXPECT_EQ(at250, (std::vector<DWORD>{250, 500, 750, 1000}));
  EXPECT_EQ(at7, (std::vector<DWORD>{300, 600, 900}));
  // Setting a timer again restarts it with the new interval; killing stops it.
  g_ticks.clear();
  KillTimer(w, 250);
  KillTimer(w, 7);
  // Reusing id 100 on the same window replaces the timer. Started at 1000 with 40 ms, it fires at
  // 1040 and 1080; the next, at 1120, lies past the end of the run at 1100.
  SetTimer(w, 100, 40, nullptr);
  plat::testing::RunFor(100);
  ASSERT_EQ(g_ticks.size(), 2u);
  EXPECT_EQ(g_ticks[0].second - t0, 1040u);
  EXPECT_TRUE(KillTimer(w, 100));
  EXPECT_FALSE(KillTimer(w, 100));
}

TEST_F(Messages, GetMessageWaitsByMovingTheDrivenClockToTheNextTimer) {
  g_ticks.clear();
  HWND w = Make(u"TimerWnd2", TimerProc);
  plat::testing::RunUntilIdle();
  DWORD t0 = plat::testing::Now();
  SetTimer(w, 1, 18, nullptr);
  MSG m;
  int timers = 0;
  // Nothing else advances the clock here: GetMessageW has to, and three waits of 18 ms make 54.
  // The count is tested first so that no fourth wait moves the clock further.
  while (timers < 3 && GetMessageW(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER) ++timers;
    DispatchMessageW(&m);
  }
  EXPECT_EQ(plat::testing::Now() - t0, 54u);
  KillTimer(w, 1);
}

TEST_F(Messages, DefaultsCloseDestroysAndEraseFillsTheClassBrush) {
  WNDCLASSW wc{};
  // The default procedure is used directly, so both the erase and the close shown below are
  // default behaviour.
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"BrushWnd";
  wc.hbrBackground = CreateSolidBrush(RGB(10, 200, 30));
  RegisterClassW(&wc);
  // Covers x 20 to 69 and y 30 to 69, so (69, 69) is its last pixel and (70, 70) the first one
  // outside.
  HWND w = CreateWindowExW(0, u"BrushWnd", u"t", WS_VISIBLE, 20, 30, 50, 40, nullptr, nullptr, nullptr, nullptr);
  plat::testing::RunUntilIdle();
  EXPECT_EQ(plat::testing::Pixel(20, 30), RGB(10, 200, 30));
  EXPECT_EQ(plat::testing::Pixel(69, 69), RGB(10, 200, 30));
  EXPECT_NE(plat::testing::Pixel(70, 70), RGB(10, 200, 30));
  PostMessageW(w, WM_CLOSE, 0, 0);
  plat::testing::RunUntilIdle();
  EXPECT_FALSE(IsWindow(w));
  // The uncovered screen is repainted.
  EXPECT_NE(plat::testing::Pixel(20, 30), RGB(10, 200, 30));
}

TEST_F(Messages, TranslateMessageMakesCharacters) {
  std::vector<WPARAM> chars;
  // A lambda used as a window procedure cannot capture, so it reaches the local vector through
  // this static pointer, which is set again on every run.
  static std::vector<WPARAM>* out;
  out = &chars;
  Register(u"KeyWnd", [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_CHAR) out->push_back(wp);
    return DefWindowProcW(h, msg, wp, lp);
  });
  HWND w = CreateWindowExW(0, u"KeyWnd", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  made.push_back(w);
  // Key messages go to the window with the focus.
  SetFocus(w);
  plat::testing::Key('G');
  // While shift is down, O gives a capital and 1 gives '!'; the G before it came out in lower
  // case.
  plat::testing::KeyDown(VK_SHIFT);
  plat::testing::Key('O');
  plat::testing::Key('1');
  plat::testing::KeyUp(VK_SHIFT);
  plat::testing::Key(VK_RETURN);
  plat::testing::Type(u"é");
  plat::testing::RunUntilIdle();
  EXPECT_EQ(chars, (std::vector<WPARAM>{'g', 'O', '!', '\r', 0xE9}));
}

HWND g_postTarget;
// The thread argument is the sender's number, 0 or 1, carried in wParam; lParam counts from 0 to
// 499, so the receiver can check each sender's order.
DWORD Poster(LPVOID p) {
  int base = (int)(INT_PTR)p;
  for (int i = 0; i < 500; ++i) PostMessageW(g_postTarget, WM_USER + 10, base, i);
  return 0;
}

TEST_F(Messages, PostMessageFromWorkerThreadsLosesNothing) {
  // Static because the window procedure cannot capture, and set again below because statics keep
  // their values between runs. Both are touched only on the window's thread, so they need no lock.
  static int count[2];
  static int last[2];
  count[0] = count[1] = 0;
  // -1 makes the first message, number 0, pass the check for last plus one.
  last[0] = last[1] = -1;
  static bool inOrder;
  inOrder = true;
  Register(u"PostWnd", [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_USER + 10) {
      // Order is checked per sender; messages from the two threads may mix freely.
      if ((int)lp != last[wp] + 1) inOrder = false;
      last[wp] = (int)lp;
      // Quits when this sender and the other, 1 - wp, have both reached 500, whichever finishes
      // last.
      if (++count[wp] == 500 && count[1 - wp] == 500) PostQuitMessage(0);
    }
    return DefWindowProcW(h, msg, wp, lp);
  });
  // The handle is stored before the threads start, so they can read it without a lock.
  g_postTarget = CreateWindowExW(0, u"PostWnd", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  made.push_back(g_postTarget);
  HANDLE a = CreateThread(nullptr, 0, Poster, (LPVOID)0, 0, nullptr);
  HANDLE b = CreateThread(nullptr, 0, Poster, (LPVOID)1, 0, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  // The last message may be handled before its sender has returned, so both threads are waited for
  // before their handles are closed.
  WaitForSingleObject(a, INFINITE);
  WaitForSingleObject(b, INFINITE);
  CloseHandle(a);
  CloseHandle(b);
  EXPECT_EQ(count[0], 500);
  EXPECT_EQ(count[1], 500);
  EXPECT_TRUE(inOrder);
}

}  // namespace

namespace {

// A handler that polls the queue in a busy loop, as a tap-timed gauge does.
int g_polledTaps;
// Returns how many milliseconds it polled. The unsigned difference stays right even if the tick
// count wraps round.
LRESULT BusyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 500 && g_polledTaps < 2) {
      MSG m;
      // Takes this window's mouse messages straight from the queue without dispatching them.
      // Releases and moves are removed too, but only presses count.
      if (PeekMessageW(&m, hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE) && m.message == WM_LBUTTONDOWN)
        ++g_polledTaps;
    }
    return GetTickCount() - start;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(MessagesBusyLoop, ScriptedTapsReachALoopThatPollsTheQueue) {
  plat::testing::Begin();
  WNDCLASSW wc{};
  wc.lpfnWndProc = BusyProc;
  wc.lpszClassName = u"BusyWnd";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"BusyWnd", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  plat::testing::RunUntilIdle();
  g_polledTaps = 0;
  // Scheduled before SendMessageW, which does not return until the handler's loop ends; both taps
  // must therefore arrive while that loop is polling.
  plat::testing::After(100, [] { plat::testing::Tap(50, 50); });
  plat::testing::After(200, [] { plat::testing::Tap(60, 60); });
  LRESULT took = SendMessageW(w, WM_USER, 0, 0);
  EXPECT_EQ(g_polledTaps, 2);
  // The second tap comes at 200 ms, so the loop cannot end sooner. Staying under 500 shows that
  // the taps ended it and not the time limit.
  EXPECT_GE(took, 200);
  EXPECT_LT(took, 500);
  DestroyWindow(w);
}

}  // namespace

namespace {

HWND g_sendTarget;
LRESULT g_sendResult;
DWORD Sender(LPVOID) {
  // Runs on the window's thread while this one waits for the answer.
  g_sendResult = SendMessageW(g_sendTarget, WM_USER + 20, 5, 0);
  // Posted after the send has returned, so g_sendResult is already stored when this message ends
  // the main loop.
  PostMessageW(g_sendTarget, WM_USER + 21, 0, 0);
  return 0;
}

TEST(MessagesThreads, SendMessageFromAWorkerRunsOnTheWindowsThread) {
  plat::testing::Begin();
  static DWORD handlerThread;
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_USER + 20) {
      handlerThread = GetCurrentThreadId();
      return (LRESULT)wp * 7;
    }
    if (msg == WM_USER + 21) PostQuitMessage(0);
    return DefWindowProcW(h, msg, wp, lp);
  };
  wc.lpszClassName = u"SendWnd";
  RegisterClassW(&wc);
  g_sendTarget = CreateWindowExW(0, u"SendWnd", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The worker's send is answered while this thread is in its message loop. Waiting for the worker
  // before that loop would leave each thread waiting for the other.
  HANDLE t = CreateThread(nullptr, 0, Sender, nullptr, 0, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_EQ(g_sendResult, 35);
  EXPECT_EQ(handlerThread, GetCurrentThreadId());
  DestroyWindow(g_sendTarget);
}

}  // namespace
