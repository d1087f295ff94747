// The message-hook list, redraw, and the error box as the window system shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/criticalerror.h"
#include "library/lzhcomp.h"
#include "library/messagehook.h"
#include "platform/testing.h"
#include "platform/ui.h"

namespace {

// Exercises the message-hook list, RedrawRect and the critical-error box against the headless
// window system. The hooks here append their names to this log, and Dispatch clears it before
// sending one message, so a result shows which hooks ran and in what order. The hook list, the
// redraw switch and the silent flag are global, so tests put them back before they end.
std::vector<std::string> g_calls;

// Logs its param as well, so that two entries of this one function can be told apart.
int HookA(MSG*, DWORD param) {
  g_calls.push_back("A" + std::to_string(param));
  return 0;
}
int HookB(MSG*, DWORD) {
  g_calls.push_back("B");
  return 0;
}
int HookC(MSG*, DWORD) {
  g_calls.push_back("C");
  return 0;
}
// A nonzero return means the message was answered, and the hooks after this one are not called.
int HookStop(MSG*, DWORD) {
  g_calls.push_back("stop");
  return 1;
}
// Changes the list while DispatchMessageHooks is walking it.
int HookRemovesItself(MSG*, DWORD) {
  g_calls.push_back("self");
  RemoveMessageHook(HookRemovesItself);
  return 0;
}
int HookRemovesC(MSG*, DWORD) {
  g_calls.push_back("removesC");
  RemoveMessageHook(HookC);
  return 0;
}

// Reads the list by index, so comparisons cover order as well as content.
std::vector<MessageHookFn> Table() {
  std::vector<MessageHookFn> t;
  for (int i = 0; i < MessageHookCount(); ++i) t.push_back(MessageHookAt(i).function);
  return t;
}

std::vector<std::string> Dispatch(UINT message) {
  g_calls.clear();
  MSG msg{};
  msg.message = message;
  DispatchMessageHooks(&msg);
  return g_calls;
}

// Removing nullptr empties the whole list. It is done on both sides of a test so that no entry
// leaks in or out.
class Hooks : public ::testing::Test {
 protected:
  void SetUp() override { RemoveMessageHook(nullptr); }
  void TearDown() override { RemoveMessageHook(nullptr); }
};

TEST_F(Hooks, OrderAfterRemoval) {
  using T = std::vector<MessageHookFn>;
  struct Case {
    const char* name;
    MessageHookFn remove;
    T left;
  };
  const Case cases[] = {
      {"the first", HookA, T{HookB, HookC}},
      {"the middle", HookB, T{HookA, HookC}},
      {"the last", HookC, T{HookA, HookB}},
      {"all", nullptr, T{}},
      {"one not there", HookStop, T{HookA, HookB, HookC}},
  };
  for (const Case& c : cases) {
    RemoveMessageHook(nullptr);
    AddMessageHook(HookA, 1);
    AddMessageHook(HookB, 0);
    AddMessageHook(HookC, 0);
    RemoveMessageHook(c.remove);
    EXPECT_EQ(Table(), c.left) << c.name;
  }
  // Of two entries of one function, the first goes.
  RemoveMessageHook(nullptr);
  AddMessageHook(HookA, 1);
  AddMessageHook(HookB, 0);
  AddMessageHook(HookA, 2);
  RemoveMessageHook(HookA);
  EXPECT_EQ(Table(), (T{HookB, HookA}));
  // Both entries are HookA; the param 2 proves that the later one stayed.
  EXPECT_EQ(MessageHookAt(1).param, 2u);
}

TEST_F(Hooks, AtMostEight) {
  // Nine adds with params 0 to 8: the ninth is dropped, so the last entry kept has param 7.
  for (int i = 0; i < MAX_MESSAGE_HOOKS + 1; ++i) AddMessageHook(HookA, DWORD(i));
  EXPECT_EQ(MessageHookCount(), 8);
  EXPECT_EQ(MessageHookAt(7).param, 7u);
}

TEST_F(Hooks, OnlyKeyAndMouseMessagesInOrderUntilOneAnswers) {
  AddMessageHook(HookA, 5);
  AddMessageHook(HookStop, 0);
  AddMessageHook(HookB, 0);
  using S = std::vector<std::string>;
  // HookB never shows up because HookStop answers before it. The messages probe the edges of the
  // two ranges: 0x108 and 0x20A are still passed to hooks, 0x109 and 0x20B are not.
  EXPECT_EQ(Dispatch(WM_CHAR), (S{"A5", "stop"}));
  EXPECT_EQ(Dispatch(WM_KEYDOWN), (S{"A5", "stop"}));
  EXPECT_EQ(Dispatch(0x108), (S{"A5", "stop"}));
  EXPECT_EQ(Dispatch(WM_LBUTTONDOWN), (S{"A5", "stop"}));
  EXPECT_EQ(Dispatch(0x20A), (S{"A5", "stop"}));
  EXPECT_EQ(Dispatch(WM_PAINT), S{});
  EXPECT_EQ(Dispatch(0x109), S{});
  EXPECT_EQ(Dispatch(0x20B), S{});
  MSG msg{};
  msg.message = WM_MOUSEMOVE;
  // Called directly because Dispatch returns the log, not the result: 1 when a hook answered, 0
  // when none did.
  EXPECT_EQ(DispatchMessageHooks(&msg), 1);
  RemoveMessageHook(HookStop);
  EXPECT_EQ(DispatchMessageHooks(&msg), 0);
}

TEST_F(Hooks, RemovalWhileTheHooksRun) {
  using S = std::vector<std::string>;
  // A hook that removes itself: every other hook still runs, once, in order.
  AddMessageHook(HookA, 1);
  AddMessageHook(HookRemovesItself, 0);
  AddMessageHook(HookB, 0);
  AddMessageHook(HookC, 0);
  // Removing an entry moves the later ones down a place, so a plain index loop would step over
  // HookB here.
  EXPECT_EQ(Dispatch(WM_LBUTTONUP), (S{"A1", "self", "B", "C"}));
  EXPECT_EQ(Table(), (std::vector<MessageHookFn>{HookA, HookB, HookC}));
  EXPECT_EQ(Dispatch(WM_LBUTTONUP), (S{"A1", "B", "C"}));
  // A hook that removes a later one: that one is not called.
  RemoveMessageHook(nullptr);
  AddMessageHook(HookRemovesC, 0);
  AddMessageHook(HookC, 0);
  AddMessageHook(HookB, 0);
  // With HookC gone, HookB takes its place in the list and must still run once.
  EXPECT_EQ(Dispatch(WM_KEYUP), (S{"removesC", "B"}));
}

int g_paints = 0;
LRESULT CountPaints(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    ++g_paints;
    PAINTSTRUCT ps;
    // BeginPaint marks the window as painted. Without it WM_PAINT would keep coming and
    // RunUntilIdle would find no end.
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(Redraw, ImmediateOnlyOnceSwitchedOn) {
  plat::testing::Begin();
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountPaints;
  wc.lpszClassName = u"RedrawTest";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"RedrawTest", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // Lets the paint caused by creating the window happen before the count is set to zero.
  plat::testing::RunUntilIdle();
  g_paints = 0;
  g_immediateRedraw = 0;
  RECT r{10, 10, 20, 20};
  EXPECT_TRUE(RedrawRect(hwnd, &r, FALSE));
  EXPECT_EQ(g_paints, 0);  // only invalidated
  plat::testing::RunUntilIdle();
  EXPECT_EQ(g_paints, 1);  // painted later by the loop
  g_immediateRedraw = 1;
  EXPECT_TRUE(RedrawRect(hwnd, nullptr, TRUE));
  EXPECT_EQ(g_paints, 2);  // painted at once
  g_immediateRedraw = 0;
  DestroyWindow(hwnd);
  plat::testing::RunUntilIdle();
}

TEST(ErrorBox, TitledWithTheModuleShowingLineAndText) {
  plat::testing::Begin();
  ShowCriticalError("C:\\zentrik\\lib\\BitmapManager", 12, u"size zero");
  // The decoder's own failures name their module.
  LzhDecodeToMemory(nullptr);
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"BitmapManager");
  EXPECT_EQ(boxes[0].text, u"[12]:size zero\n");
  EXPECT_EQ(boxes[0].type, UINT(MB_ICONHAND | MB_OK));
  EXPECT_EQ(boxes[1].caption, u"Lzhcomp");
  // Only the end of the text is compared, as the number in brackets is a source line of the
  // decoder and moves when that file is edited.
  EXPECT_NE(boxes[1].text.find(u"]:open infile first\n"), std::u16string::npos);
  // Silenced, nothing is shown.
  plat::testing::ClearMessageBoxes();
  CriticalErrorSetSilent(TRUE);
  EXPECT_EQ(ShowCriticalError("Lzhcomp", 1, u"quiet"), 0);
  // Switched back before the check, so a failure can't leave later tests silenced.
  CriticalErrorSetSilent(FALSE);
  EXPECT_TRUE(plat::testing::MessageBoxes().empty());
}

}  // namespace
