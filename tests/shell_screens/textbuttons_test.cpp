// Framed text buttons and text-label buttons on a plain parent window: pressed look, drags,
// commands, disabled buttons, the text layout, the shared resources and the button bar.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing.h"
#include "shell/textbuttons.h"

namespace {

// Drives framed text buttons and a button bar with simulated taps on a plain white parent window,
// then reads the screen's pixels back to see how they were drawn. The parent's window procedure
// records the wParam of each WM_COMMAND in g_commands, which the tests compare with the taps they
// made. Input and painting are given time through RunFor before pixels or commands are checked.
// Every test ends by requiring the shared frame resources to have no users left.
std::vector<WPARAM> g_commands;

// The window class has no background brush, so the white that the pixel counts rely on is painted
// here; returning 1 reports the erase as done.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) g_commands.push_back(wParam);
  if (message == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wParam), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The parent is a borderless popup at the screen's origin, so a button's position in it is also
// its screen position for taps and pixel reads.
class TextButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::Begin();
    // A window class stays registered for the whole process while SetUp runs for each test, and
    // registering the same name twice fails.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = ParentProc;
      wc.lpszClassName = u"TextButtonParent";
      registered = RegisterClassW(&wc) != 0;
    }
    parent_ = CreateWindowExW(0, u"TextButtonParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    g_commands.clear();
    plat::testing::RunFor(20);
  }
  void TearDown() override {
    // Destroying the parent takes the remaining buttons with it, so a test may leave its buttons
    // open and the use count still has to reach zero.
    DestroyWindow(parent_);
    EXPECT_EQ(LSButtonSharedUses(), 0);
  }
  // Pixels of a colour inside a rectangle of the screen.
  static int Count(const RECT& r, COLORREF c) {
    int n = 0;
    for (COLORREF p : plat::testing::Pixels(r)) n += p == c;
    return n;
  }
  HWND parent_ = nullptr;
};

constexpr COLORREF kLit = RGB(255, 0, 96);

TEST_F(TextButtons, PressLightsDragOffUnlightsAndOnlyAReleaseInsideCommands) {
  HWND b = LSButtonCreate(nullptr, parent_, 20, 40, 200, 50, 77, u"Slot 1", nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(b, nullptr);
  plat::testing::RunFor(20);
  // A patch left of the text, 20 by 10 pixels, so a count of 200 means that all of it has one
  // colour.
  const RECT body = {40, 60, 60, 70};
  EXPECT_EQ(Count(body, RGB(0, 0, 0)), 200);
  plat::testing::Press(120, 65);
  plat::testing::RunFor(20);
  EXPECT_EQ(Count(body, kLit), 200);
  // The button ends at y 90, so 150 is well outside while the press is still held.
  plat::testing::Move(120, 150);
  plat::testing::RunFor(20);
  EXPECT_EQ(Count(body, RGB(0, 0, 0)), 200);
  plat::testing::Release(120, 150);
  plat::testing::RunFor(20);
  EXPECT_TRUE(g_commands.empty());
  plat::testing::Tap(120, 65);
  plat::testing::RunFor(20);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0], WPARAM(77));
  EXPECT_EQ(Count(body, RGB(0, 0, 0)), 200);
}

TEST_F(TextButtons, ADisabledButtonIgnoresTapsAndGreysItsText) {
  HWND b = LSButtonCreate(nullptr, parent_, 20, 40, 200, 50, 5, u"WWWW", nullptr, nullptr, nullptr, nullptr);
  plat::testing::RunFor(20);
  const RECT text = {68, 48, 212, 82};
  EXPECT_GT(Count(text, RGB(255, 255, 255)), 20);
  SendMessageW(b, LSBM_DISABLE, 0, 0);
  plat::testing::Tap(120, 65);
  plat::testing::RunFor(20);
  EXPECT_TRUE(g_commands.empty());
  EXPECT_GT(Count(text, RGB(255, 255, 255)), 20);  // no redraw yet
  // Disabling stops taps at once but leaves the old white text on the screen; the grey appears
  // with this repaint.
  InvalidateRect(b, nullptr, FALSE);
  plat::testing::RunFor(20);
  EXPECT_EQ(Count(text, RGB(255, 255, 255)), 0);
  EXPECT_GT(Count(text, RGB(128, 128, 128)), 20);
  SendMessageW(b, LSBM_ENABLE, 0, 0);
  plat::testing::Tap(120, 65);
  plat::testing::RunFor(20);
  EXPECT_EQ(g_commands.size(), 1u);
}

TEST_F(TextButtons, OneLineIsCentredAndASecondLineMakesThreeBands) {
  HWND b = LSButtonCreate(nullptr, parent_, 0, 100, 240, 66, 1, u"Line", nullptr, nullptr, nullptr, nullptr);
  plat::testing::RunFor(20);
  // The text area is 50 high from y 108: three bands of 16.
  const RECT top = {48, 108, 232, 124}, middle = {48, 124, 232, 140};
  EXPECT_EQ(Count(top, RGB(255, 255, 255)), 0);
  EXPECT_GT(Count(middle, RGB(255, 255, 255)), 10);
  // A second line ends the centring: the first line moves up, so white must now appear in the top
  // band.
  SendMessageW(b, LSBM_SETTEXT, 1, reinterpret_cast<LPARAM>(u"Second"));
  SendMessageW(b, LSBM_SETTEXT, 7, reinterpret_cast<LPARAM>(u"ignored"));
  InvalidateRect(b, nullptr, FALSE);
  plat::testing::RunFor(20);
  EXPECT_GT(Count(top, RGB(255, 255, 255)), 10);
  // The rounded corners show the parent's white.
  EXPECT_EQ(plat::testing::Pixel(0, 100), RGB(0, 0, 0));
}

TEST_F(TextButtons, TheFrameResourcesAreSharedByUse) {
  HWND a = LSButtonCreate(nullptr, parent_, 0, 0, 100, 40, 1, u"A", nullptr, nullptr, nullptr, nullptr);
  HWND b = LSButtonCreate(nullptr, parent_, 0, 50, 100, 40, 2, u"B", nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(LSButtonSharedUses(), 2);
  // The remaining button still holds its use after the first creator is gone.
  DestroyWindow(a);
  EXPECT_EQ(LSButtonSharedUses(), 1);
  DestroyWindow(b);
  EXPECT_EQ(LSButtonSharedUses(), 0);
}

TEST_F(TextButtons, ABarPlacesItsButtonsRightToLeft) {
  ButtonBar bar;
  ASSERT_EQ(ButtonBarInit(&bar, 3, nullptr, parent_, 230, 300, 3), 1);
  CImageButton* made[3];
  const char16_t* texts[3] = {u"Cancel", u"OK", u"Help"};
  for (int i = 0; i < 3; ++i) ASSERT_NE(made[i] = ButtonBarAdd(&bar, 10 + i, texts[i]), nullptr);
  EXPECT_EQ(ButtonBarAdd(&bar, 13, u"More"), nullptr);  // full
  // Widths depend on the button, so each expected right edge comes from the measured left edge
  // before it: a left of 180 would put the next right edge at 177.
  int right = 230;
  for (CImageButton* b : made) {
    RECT r;
    GetWindowRect(b->hwnd, &r);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(r.bottom - r.top, 19);
    right = r.left - 3;
  }
  plat::testing::RunFor(20);
  RECT first;
  GetWindowRect(made[0]->hwnd, &first);
  plat::testing::Press((first.left + first.right) / 2, (first.top + first.bottom) / 2);
  plat::testing::RunFor(20);
  // One pixel wide and nine high, from 5 to 14, hence the count of 9.
  const RECT edge = {first.left + 5, first.top + 5, first.left + 6, first.top + 14};
  EXPECT_EQ(Count(edge, kLit), 9);  // the pressed image's lit edge left of the text
  plat::testing::Release((first.left + first.right) / 2, (first.top + first.bottom) / 2);
  plat::testing::RunFor(20);
  ASSERT_EQ(g_commands.size(), 1u);
  // The low word of a command's wParam is the control id; the high word carries the notification
  // code.
  EXPECT_EQ(LOWORD(g_commands[0]), 10);
  // The parent is still open here, so the buttons disappear through this call and not through
  // TearDown.
  ButtonBarFree(&bar);
  EXPECT_EQ(plat::testing::FindByClass(u"Zentrik_Button_Control"), nullptr);
}

}  // namespace
