// Taps and drags routed to the window under the stylus or to the capture,
// activation, the host window's close, and message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/ui.h"

namespace {

// One mouse message as TapProc received it. x and y are signed client coordinates of hwnd, so a
// window holding the capture can record points outside itself.
struct Hit {
  HWND hwnd;
  UINT msg;
  int x, y;
};
std::vector<Hit> g_hits;
// Makes TapProc take the capture on each press. SetUp clears it, so a test that wants capture sets
// it before its first tap.
bool g_captureOnDown = false;

// Serves main, both children and the popup alike; the recorded hwnd tells them apart. Other
// messages get the default handling, which is what lets WM_CLOSE destroy the window.
LRESULT TapProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP) {
    g_hits.push_back({hwnd, msg, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    if (msg == WM_LBUTTONDOWN && g_captureOnDown) SetCapture(hwnd);
    // A release ends the capture only for the window that holds it, so no test leaves a finished
    // drag captured.
    if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::Begin();
    g_hits.clear();
    g_captureOnDown = false;
    // The class outlives each test, and a second RegisterClassW under the same name would fail, so
    // it is registered once per process.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = TapProc;
      wc.lpszClassName = u"TapWnd";
      wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
      RegisterClassW(&wc);
      registered = true;
    }
    // main starts at the screen origin, so its client coordinates equal screen ones. Child a
    // covers y 10 to 59 and b covers y 100 to 149, both from x 10 to 109; the strip between them
    // belongs to main.
    main = CreateWindowExW(0, u"TapWnd", u"main", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    a = CreateWindowExW(0, u"TapWnd", u"a", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, main, (HMENU)1, nullptr,
                        nullptr);
    b = CreateWindowExW(0, u"TapWnd", u"b", WS_CHILD | WS_VISIBLE, 10, 100, 100, 50, main, (HMENU)2, nullptr,
                        nullptr);
    plat::testing::RunUntilIdle();
  }
  void TearDown() override {
    // Destroying main takes its children with it, so a and b need no calls of their own.
    DestroyWindow(main);
    plat::testing::RunUntilIdle();
  }
  HWND main, a, b;
};

TEST_F(Input, TapGoesToTheWindowUnderThePointInClientCoordinates) {
  // Screen (30, 20) less a's origin (10, 10) gives the (20, 10) expected below. (200, 300) lies in
  // neither child and reaches main unchanged.
  plat::testing::Tap(30, 20);
  plat::testing::Tap(200, 300);
  plat::testing::RunUntilIdle();
  ASSERT_EQ(g_hits.size(), 4u);
  EXPECT_EQ(g_hits[0].hwnd, a);
  EXPECT_EQ(g_hits[0].msg, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(g_hits[0].x, 20);
  EXPECT_EQ(g_hits[0].y, 10);
  EXPECT_EQ(g_hits[1].msg, UINT(WM_LBUTTONUP));
  EXPECT_EQ(g_hits[2].hwnd, main);
  EXPECT_EQ(g_hits[2].x, 200);
}

TEST_F(Input, CaptureKeepsADragWithThePressedWindow) {
  g_captureOnDown = true;
  // Two steps give four messages: the press at y 20, moves at y 70 and y 120, and the release at y
  // 120.
  plat::testing::Drag(20, 20, 20, 120, 2);
  plat::testing::RunUntilIdle();
  ASSERT_EQ(g_hits.size(), 4u);
  for (const Hit& h : g_hits) EXPECT_EQ(h.hwnd, a);
  EXPECT_EQ(g_hits[3].msg, UINT(WM_LBUTTONUP));
  // Screen y 120 less a's top of 10, although a is only 50 high.
  EXPECT_EQ(g_hits[3].y, 110);  // below the window: outside its client area
  EXPECT_EQ(GetCapture(), nullptr);

  // Without capture the moves and the release go where the stylus is.
  g_hits.clear();
  g_captureOnDown = false;
  plat::testing::Drag(20, 20, 20, 120, 2);
  plat::testing::RunUntilIdle();
  ASSERT_EQ(g_hits.size(), 4u);
  EXPECT_EQ(g_hits[0].hwnd, a);
  EXPECT_EQ(g_hits[1].hwnd, main);  // (20, 70) lies between the children
  // The release at screen y 120 falls in b, whose top is 100, hence the client y of 20.
  EXPECT_EQ(g_hits[3].hwnd, b);
  EXPECT_EQ(g_hits[3].y, 20);
}

TEST_F(Input, CaptureSetDuringPressRoutesTheQueuedRelease) {
  // Press and release are queued together; the capture set by the press
  // decides where the release goes.
  g_captureOnDown = true;
  plat::testing::Press(20, 20);
  // (20, 130) lies inside b, so b would get this release if its target were fixed when it was
  // queued. Expecting a shows that the target is chosen on retrieval, after the press has been
  // handled.
  plat::testing::Release(20, 130);
  plat::testing::RunUntilIdle();
  ASSERT_EQ(g_hits.size(), 2u);
  EXPECT_EQ(g_hits[1].hwnd, a);
}

TEST_F(Input, DisabledHiddenAndCoveredWindowsGetNoTaps) {
  EnableWindow(a, FALSE);
  // The tap on the disabled child is dropped, not handed to its parent: the two hits counted below
  // both come from the second tap.
  plat::testing::Tap(30, 20);
  ShowWindow(b, SW_HIDE);
  plat::testing::Tap(30, 120);
  plat::testing::RunUntilIdle();
  ASSERT_EQ(g_hits.size(), 2u);
  EXPECT_EQ(g_hits[0].hwnd, main);  // b's place, now showing main
  EXPECT_EQ(g_hits[0].y, 120);
  // A popup over the main window takes the taps on it.
  g_hits.clear();
  // A popup is placed in screen coordinates, so screen y 120 becomes 20 in it. main is its owner,
  // which is why main becomes active again once the popup is destroyed.
  HWND pop = CreateWindowExW(0, u"TapWnd", u"pop", WS_POPUP | WS_VISIBLE, 0, 100, 240, 100, main, nullptr,
                             nullptr, nullptr);
  plat::testing::Tap(30, 120);
  plat::testing::RunUntilIdle();
  ASSERT_EQ(g_hits.size(), 2u);
  EXPECT_EQ(g_hits[0].hwnd, pop);
  EXPECT_EQ(g_hits[0].y, 20);
  EXPECT_EQ(GetActiveWindow(), pop);
  DestroyWindow(pop);
  EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(Input, HostCloseSendsCloseToTheMainWindow) {
  plat::testing::CloseHostWindow();
  plat::testing::RunUntilIdle();
  EXPECT_FALSE(IsWindow(main));  // the default handling destroys it
  // TearDown then passes a null handle instead of one already destroyed.
  main = nullptr;
}

TEST_F(Input, MessageBoxesAnswerFromTheScriptAndAreRecorded) {
  // Answers are used up in order, one for each box: IDNO for the first, IDRETRY for the second.
  // The two boxes after them find the list empty.
  plat::testing::AnswerMessageBoxes({IDNO, IDRETRY});
  EXPECT_EQ(MessageBoxW(main, u"Are you sure ?", u"Exit Game", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(main, u"Disk", u"Copy", MB_ABORTRETRYIGNORE), IDRETRY);
  // Unscripted: the default button.
  EXPECT_EQ(MessageBoxW(nullptr, u"[12]:size zero\n", u"x.cpp", MB_ICONHAND | MB_OK), IDOK);
  // MB_DEFBUTTON2 makes the second button the default, which in a Yes/No box is No.
  EXPECT_EQ(MessageBoxW(main, u"?", u"c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  // The record keeps call order and includes unscripted boxes, so index 2 is the MB_OK box without
  // an owner.
  auto seen = plat::testing::MessageBoxes();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].caption, u"Exit Game");
  EXPECT_EQ(seen[0].text, u"Are you sure ?");
  EXPECT_EQ(seen[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
  EXPECT_TRUE(seen[0].scripted);
  EXPECT_FALSE(seen[2].scripted);
  EXPECT_EQ(seen[2].answer, IDOK);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(plat::testing::FindByClass(u"MessageBox"), nullptr);
}

TEST_F(Input, InteractiveMessageBoxRunsItsOwnLoopUntilAButtonIsTapped) {
  plat::testing::InteractiveMessageBoxes(true);
  bool ownerDisabled = false;
  // MessageBoxW blocks until a button is tapped, so the taps are scheduled beforehand and run from
  // inside its loop. Capturing ownerDisabled by reference works because this function is still
  // waiting in that call.
  plat::testing::After(50, [&] {
    HWND box = plat::testing::FindByClass(u"MessageBox");
    ASSERT_TRUE(box);
    ownerDisabled = !IsWindowEnabled(main);
    HWND no = plat::testing::FindByText(u"No", box);
    ASSERT_TRUE(no);
    plat::testing::SavePng(plat::testing::TempDir() + "/messagebox.png");
    // A tap on the disabled owner does nothing; the tap on "No" answers.
    plat::testing::Tap(5, 5);
    plat::testing::TapWindow(no);
  });
  // Cleared just before the box opens, so the check for no hits covers the time it is open.
  g_hits.clear();
  int r = MessageBoxW(main, u"Restart the round?", u"Restart", MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(r, IDNO);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(g_hits.empty());
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(plat::testing::FindByClass(u"MessageBox"), nullptr);
}

TEST_F(Input, WindowTreeShowsClassIdTextRectAndVisibility) {
  // A hidden window stays in the tree and differs only in its visible flag; GetDlgItem finds it
  // too.
  ShowWindow(b, SW_HIDE);
  auto tree = plat::testing::WindowTree();
  // These point into tree, so tree must stay unchanged while they are used.
  const plat::testing::WindowInfo* ia = nullptr;
  const plat::testing::WindowInfo* ib = nullptr;
  for (auto& i : tree) {
    if (i.hwnd == a) ia = &i;
    if (i.hwnd == b) ib = &i;
  }
  ASSERT_TRUE(ia && ib);
  EXPECT_EQ(ia->cls, u"TapWnd");
  // The id is the number SetUp passed in the menu argument, which names a child window instead of
  // a menu.
  EXPECT_EQ(ia->id, 1);
  EXPECT_EQ(ia->text, u"a");
  EXPECT_EQ(ia->depth, 1);
  EXPECT_EQ(ia->parent, main);
  EXPECT_EQ(ia->rect.left, 10);
  // The bottom edge is exclusive: top 10 plus height 50.
  EXPECT_EQ(ia->rect.bottom, 60);
  EXPECT_TRUE(ia->visible);
  EXPECT_FALSE(ib->visible);
  EXPECT_EQ(GetDlgItem(main, 2), b);
}

}  // namespace

namespace {

// wParam and lParam of each WM_ACTIVATE, from all windows of the class in one list. The receiver
// is not stored; the tests tell it from the order and from the other window named in lParam.
std::vector<std::pair<WPARAM, LPARAM>> g_activations;
// WM_CLOSE posts a quit with code 5 and leaves the window alive, so a test can recognise the close
// by its code and must destroy the window itself.
LRESULT ActProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ACTIVATE) g_activations.push_back({wp, lp});
  if (msg == WM_CLOSE) {
    PostQuitMessage(5);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

TEST(Activation, FirstActivationComesFromNoWindowAndPopupsPassItOn) {
  plat::testing::Begin();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ActProc;
  wc.lpszClassName = u"ActWnd";
  RegisterClassW(&wc);
  g_activations.clear();
  // The default width and height are expected to fill the 240 by 320 screen.
  HWND main = CreateWindowExW(0, u"ActWnd", u"Ulmex", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                              nullptr, nullptr, nullptr);
  RECT r;
  GetWindowRect(main, &r);
  EXPECT_EQ(r.right - r.left, 240);
  EXPECT_EQ(r.bottom - r.top, 320);
  // No message loop has run yet: activation is sent during CreateWindowExW, not posted.
  ASSERT_EQ(g_activations.size(), 1u);
  EXPECT_EQ(g_activations[0], (std::pair<WPARAM, LPARAM>{WA_ACTIVE, 0}));
  HWND pop = CreateWindowExW(0, u"ActWnd", u"pop", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, main, nullptr,
                             nullptr, nullptr);
  // Creating and destroying the popup each add two entries, again without a loop, which takes the
  // count from one to five.
  DestroyWindow(pop);
  // main off, the popup on; the popup off, main on again: each names the other.
  ASSERT_EQ(g_activations.size(), 5u);
  EXPECT_EQ(g_activations[1], (std::pair<WPARAM, LPARAM>{WA_INACTIVE, (LPARAM)pop}));
  EXPECT_EQ(g_activations[2], (std::pair<WPARAM, LPARAM>{WA_ACTIVE, (LPARAM)main}));
  EXPECT_EQ(g_activations[3], (std::pair<WPARAM, LPARAM>{WA_INACTIVE, (LPARAM)main}));
  EXPECT_EQ(g_activations[4], (std::pair<WPARAM, LPARAM>{WA_ACTIVE, (LPARAM)pop}));
  // The host window losing and gaining focus arrives with no other window.
  plat::testing::HostActivate(false);
  plat::testing::HostActivate(true);
  plat::testing::RunUntilIdle();
  ASSERT_EQ(g_activations.size(), 7u);
  EXPECT_EQ(g_activations[5], (std::pair<WPARAM, LPARAM>{WA_INACTIVE, 0}));
  EXPECT_EQ(g_activations[6], (std::pair<WPARAM, LPARAM>{WA_ACTIVE, 0}));
  // A captioned window's close box asks it to close.
  HWND framed = CreateWindowExW(0, u"ActWnd", u"Course Manager", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                150, nullptr, nullptr, nullptr, nullptr);
  plat::testing::RunUntilIdle();
  EXPECT_TRUE(plat::testing::SavePng(plat::testing::TempDir() + "/framed.png"));
  // (12, 14) is just inside the corner at (10, 10), in the caption strip. The window must have
  // painted first, hence the run until idle.
  EXPECT_EQ(plat::testing::Pixel(12, 14), GetSysColor(COLOR_ACTIVECAPTION));
  GetWindowRect(framed, &r);
  // Eight pixels in from the top right corner hits the close box. r was read again because it
  // still held main's rectangle.
  plat::testing::Tap(r.right - 8, r.top + 8);
  plat::testing::RunFor(10);
  int code = 0;
  EXPECT_TRUE(plat::testing::QuitSeen(&code));
  EXPECT_EQ(code, 5);
  DestroyWindow(framed);
  DestroyWindow(main);
  plat::testing::RunUntilIdle();
}

}  // namespace
