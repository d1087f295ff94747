/*
 * Drives real bitmap buttons by sending them mouse and BBM_ messages, while a parent window
 * procedure records in g_log what they report and answers with the veto a test has set. The
 * fixture makes a fresh parent, images and log for each test. A plain button with three images
 * opens a modal popup inside its release handler, so Release does not return until that popup
 * closes. Whatever has to happen in the popup must therefore be queued with After before Release.
 */
#include <gtest/gtest.h>

#include <vector>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/rotation.h"
#include "platform/testing.h"
#include "tests/library_gfx/gfxtest.h"
#include "tools/gfxlib/bankwrite.h"
#include "tools/gfxlib/bmpwrite.h"

using namespace gfxlib;

namespace {

// The parent: records what buttons tell it, and can act on a click.
struct ParentLog {
  std::vector<WPARAM> commands;
  std::vector<LPARAM> commandWindows;
  std::vector<std::pair<UINT, LPARAM>> notes;
  // The answer to BBN_PRESS and BBN_RELEASE; nonzero makes the button drop that press or release.
  LRESULT veto = 0;
  CImageButton* destroyOnClick = nullptr;
  DWORD currentAtClick = 0xFFFFFFFF;
  CImageButton* watch = nullptr;
};
ParentLog g_log;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      g_log.commands.push_back(wParam);
      g_log.commandWindows.push_back(lParam);
      // Read before the destroy below, after which the button must not be touched.
      if (g_log.watch) g_log.currentAtClick = g_log.watch->current;
      if (g_log.destroyOnClick) DestroyWindow(g_log.destroyOnClick->hwnd);
      return 0;
    case BBN_PRESS:
    case BBN_RELEASE:
      g_log.notes.push_back({msg, lParam});
      return g_log.veto;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

CPlainBitmap* Solid(int w, int h, uint32_t colour) {
  Image img = MakeImage(w, h, 24, colour);
  Bytes b = WriteBmp(img);
  CPlainBitmap* obj = new CPlainBitmap();
  EXPECT_EQ(obj->CreateFromBmp(b.data(), DWORD(b.size())), 1);
  return obj;
}

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = ParentLog();
    g_tutorialActive = 0;
    // A window class name can be registered only once per process, while SetUp runs for every
    // test.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ParentProc;
      wc.lpszClassName = u"GfxTestParent";
      wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
      ASSERT_NE(RegisterClassW(&wc), 0);
      registered = true;
    }
    // A borderless window at (0, 0), so client coordinates of the parent are also screen
    // coordinates; the popup tests tap by them.
    parent = CreateWindowExW(0, u"GfxTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, NULL, NULL, NULL,
                             NULL);
    ASSERT_NE(parent, HWND(0));
    for (uint32_t c : {0xFF0000u, 0x00FF00u, 0x0000FFu}) images.push_back(Solid(20, 10, c));
    TakeBoxes();
  }
  void TearDown() override {
    // The parent goes first and takes its child buttons with it; only then can the images they
    // draw be freed.
    if (parent) DestroyWindow(parent);
    for (CPlainBitmap*& img : images) BitmapHolderFree(&img);
    g_tutorialActive = 0;
    TakeBoxes();
  }
  // A null ends the image list, so with images at 1 the later arguments do not count. The
  // parameter hides the member of the same name, hence this->images. The default rectangle is a 50
  // x 30 button at (10, 10).
  CImageButton* Make(DWORD style, int images = 1, const RECT& rect = {10, 10, 60, 40}) {
    return BitmapButtonCreate(NULL, parent, &rect, 77, style, NULL, NULL, NULL, this->images[0],
                              images > 1 ? this->images[1] : nullptr, images > 2 ? this->images[2] : nullptr,
                              nullptr);
  }
  static void Press(CImageButton* b, int x, int y) {
    SendMessageW(b->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  }
  static void Move(CImageButton* b, int x, int y) { SendMessageW(b->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
  static void Release(CImageButton* b, int x, int y) { SendMessageW(b->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

  HWND parent = nullptr;
  std::vector<CPlainBitmap*> images;
};

TEST_F(ButtonTest, PushClickSendsCommandWithHighWordZero) {
  CImageButton* b = Make(0);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(IsWindowVisible(b->hwnd));
  EXPECT_EQ(b->pressOffset, 1);
  EXPECT_EQ(reinterpret_cast<CImageButton*>(GetWindowLongPtrW(b->hwnd, GWLP_USERDATA)), b);
  Press(b, 5, 5);
  EXPECT_EQ(b->state, BBST_LIT | BBST_PRESSED);
  // The capture keeps mouse messages coming to the button when the pointer leaves it, so a release
  // outside still ends the press.
  EXPECT_EQ(GetCapture(), b->hwnd);
  Release(b, 5, 5);
  EXPECT_EQ(b->state, 0u);
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(LOWORD(g_log.commands[0]), 77);
  EXPECT_EQ(HIWORD(g_log.commands[0]), 0);
  EXPECT_EQ(g_log.commandWindows[0], reinterpret_cast<LPARAM>(b->hwnd));
  EXPECT_NE(GetCapture(), b->hwnd);
}

TEST_F(ButtonTest, PressMoveOutReleaseSendsNothing) {
  CImageButton* b = Make(0);
  Press(b, 5, 5);
  Move(b, 70, 5);  // out: unlit
  EXPECT_EQ(b->state, BBST_PRESSED);
  Move(b, 3, 3);  // back in: lit
  EXPECT_EQ(b->state, BBST_LIT | BBST_PRESSED);
  Move(b, 5, 0xFFF0);  // above the button (negative y read unsigned): out
  EXPECT_EQ(b->inside, 0u);
  Release(b, 5, 0xFFF0);
  EXPECT_TRUE(g_log.commands.empty());
  EXPECT_EQ(b->state, 0u);
}

TEST_F(ButtonTest, ToggleFlipsAndReportsItsState) {
  CImageButton* b = Make(BBS_TOGGLE);
  Press(b, 5, 5);
  Release(b, 5, 5);
  ASSERT_EQ(g_log.commands.size(), 1u);
  // The high word is the state after the click: 1 for switched on, 0 once the second click has
  // switched it off.
  EXPECT_EQ(HIWORD(g_log.commands[0]), 1);
  EXPECT_EQ(b->state, BBST_LIT);
  Press(b, 5, 5);
  Release(b, 5, 5);
  ASSERT_EQ(g_log.commands.size(), 2u);
  EXPECT_EQ(HIWORD(g_log.commands[1]), 0);
  EXPECT_EQ(b->state, 0u);
}

TEST_F(ButtonTest, TwoStatePlacementAndImages) {
  // With right and bottom 0 the rectangle gives only the corner, and the window takes the image's
  // 20 x 10.
  CImageButton* atCorner = Make(BBS_TWOSTATE, 2, {30, 40, 0, 0});
  RECT r;
  GetWindowRect(atCorner->hwnd, &r);
  RECT pr;
  GetWindowRect(parent, &pr);
  EXPECT_EQ(r.left - pr.left, 30);
  EXPECT_EQ(r.top - pr.top, 40);
  EXPECT_EQ(r.right - r.left, 20);
  EXPECT_EQ(r.bottom - r.top, 10);
  CImageButton* centred = Make(BBS_TWOSTATE, 2, {0, 100, 100, 130});
  GetWindowRect(centred->hwnd, &r);
  // Centred in the 100 x 30 rectangle: (100 - 20) / 2 = 40 across and 100 + (30 - 10) / 2 = 110
  // down.
  EXPECT_EQ(r.left - pr.left, 40);
  EXPECT_EQ(r.top - pr.top, 110);
  // No popup and no image change for two-state buttons.
  SendMessageW(centred->hwnd, BBM_SETIMAGE, 1, 0);
  EXPECT_EQ(centred->current, 0u);
  EXPECT_EQ(BitmapButtonShowPopup(centred, parent), 0);
}

TEST_F(ButtonTest, SetStateAndSetImageRules) {
  CImageButton* b = Make(0, 3);
  // The pressed bit is filtered out, so this message cannot fake a press.
  SendMessageW(b->hwnd, BBM_SETSTATE, 1 | BBST_PRESSED, 0);
  EXPECT_EQ(b->state, 1u);
  SendMessageW(b->hwnd, BBM_SETSTATE, 0, 1);
  Press(b, 5, 5);
  SendMessageW(b->hwnd, BBM_SETSTATE, 0, 1);  // ignored while pressed
  EXPECT_EQ(b->state, BBST_LIT | BBST_PRESSED);
  // Releasing outside ends the press without a click; inside, a button with three images would
  // open its popup and the call would not return.
  Move(b, 90, 90);
  Release(b, 90, 90);
  SendMessageW(b->hwnd, BBM_SETIMAGE, 2, 1);
  EXPECT_EQ(b->current, 2u);
  SendMessageW(b->hwnd, BBM_SETIMAGE, 3, 1);  // out of range: ignored
  SendMessageW(b->hwnd, BBM_SETIMAGE, WPARAM(-1), 1);
  EXPECT_EQ(b->current, 2u);
  CImageButton* off = Make(BBS_DISABLED);
  SendMessageW(off->hwnd, BBM_SETSTATE, 1, 1);
  Press(off, 5, 5);
  Release(off, 5, 5);
  EXPECT_EQ(off->state, 0u);
  EXPECT_TRUE(g_log.commands.empty());
}

TEST_F(ButtonTest, TutorialVetoesPressAndRelease) {
  CImageButton* b = Make(0);
  g_tutorialActive = 1;
  g_log.veto = 1;
  Press(b, 5, 6);
  EXPECT_EQ(b->state, 0u);
  ASSERT_EQ(g_log.notes.size(), 1u);
  EXPECT_EQ(g_log.notes[0].first, UINT(BBN_PRESS));
  // The notice carries screen coordinates: the button's corner (10, 10) plus (5, 6) gives (15,
  // 16).
  EXPECT_EQ(GET_X_LPARAM(g_log.notes[0].second), b->windowRect.left + 5);
  EXPECT_EQ(GET_Y_LPARAM(g_log.notes[0].second), b->windowRect.top + 6);
  g_log.veto = 0;
  Press(b, 5, 6);
  EXPECT_EQ(b->state, BBST_LIT | BBST_PRESSED);
  g_log.veto = 1;
  Release(b, 5, 6);
  // A vetoed release leaves the press pending, so the next Release can still complete the click.
  EXPECT_TRUE(g_log.commands.empty());
  EXPECT_EQ(g_log.notes.back().first, UINT(BBN_RELEASE));
  g_log.veto = 0;
  Release(b, 5, 6);
  EXPECT_EQ(g_log.commands.size(), 1u);
}

int g_destroyCalls = 0;
void CountDestroy(HWND hwnd, HDC hdc, CImageButton*) {
  // Counts only calls with both handles null, the form in which the button's end is reported.
  if (!hwnd && !hdc) ++g_destroyCalls;
}

TEST_F(ButtonTest, DestroyedByItsOwnClick) {
  // The parent closes its screen on the click, destroying the button inside
  // the button's own release handler.
  RECT rect{10, 10, 60, 40};
  CImageButton* b = BitmapButtonCreate(NULL, parent, &rect, 5, 0, NULL, NULL, CountDestroy, images[0], nullptr);
  ASSERT_NE(b, nullptr);
  // Copied now, because b must not be used after the click.
  HWND hwnd = b->hwnd;
  g_destroyCalls = 0;
  g_log.destroyOnClick = b;
  Press(b, 5, 5);
  Release(b, 5, 5);
  EXPECT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_destroyCalls, 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ButtonTest, CreationErrors) {
  RECT rect{0, 0, 10, 10};
  std::vector<CPlainBitmap*> many(33, images[0]);
  CImageButton* b = BitmapButtonCreate(
      NULL, parent, &rect, 1, 0, NULL, NULL, NULL, many[0], many[1], many[2], many[3], many[4], many[5], many[6],
      many[7], many[8], many[9], many[10], many[11], many[12], many[13], many[14], many[15], many[16], many[17],
      many[18], many[19], many[20], many[21], many[22], many[23], many[24], many[25], many[26], many[27], many[28],
      many[29], many[30], many[31], many[32], nullptr);
  EXPECT_EQ(b, nullptr);
  auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "BitmapButton");
  EXPECT_TRUE(boxes[0].Says("argument error"));

  EXPECT_EQ(BitmapButtonCreate(NULL, parent, &rect, 1, BBS_BANKIDS, NULL, NULL, NULL, nullptr, 0), nullptr);
  boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Says("argument error"));

  Bytes block = WriteBank({{40, 0, WriteBmp(MakeImage(8, 8, 8))}, {41, 0, WriteBmp(MakeImage(6, 6, 8))}});
  CBitmapBank bank;
  HDC screen = GetDC(NULL);
  ASSERT_EQ(bank.LoadBlock(block.data(), DWORD(block.size()), screen, ORIENT_NORMAL), 1);
  ReleaseDC(NULL, screen);
  // Id 42 is not in the bank, and one missing id refuses the whole button; the closing 0 ends the
  // list.
  EXPECT_EQ(BitmapButtonCreate(NULL, parent, &rect, 1, BBS_BANKIDS, NULL, NULL, NULL, &bank, 40, 42, 0), nullptr);
  boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Says("argument error:not found"));
  CImageButton* ok = BitmapButtonCreate(NULL, parent, &rect, 1, BBS_BANKIDS, NULL, NULL, NULL, &bank, 40, 41, 0);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->imageCount, 2u);
  EXPECT_EQ(ok->images[1], bank.FindBitmap(41, nullptr));
  // The button points at bitmaps held by bank, which is destroyed at the end of this test, before
  // TearDown removes the parent; the button has to go first.
  DestroyWindow(ok->hwnd);
}

// Ends a popup left open (a test that failed), so the test does not hang.
bool g_popupForced = false;
// Has to be called before Release, which blocks while the popup is open. The callback does nothing
// if no dialog is open by then; g_popupForced tells the test that the popup did not close by
// itself.
void GuardPopup() {
  g_popupForced = false;
  plat::testing::After(3000, [] {
    if (HWND dlg = plat::testing::FindByClass(WC_DIALOG)) {
      g_popupForced = true;
      EndDialog(dlg, 0);
    }
  });
}

TEST_F(ButtonTest, PopupChoiceBecomesTheImage) {
  // Three 20 x 10 images: the popup opens over the button at screen (10, 10),
  // its items side by side inside a 2-pixel frame.
  CImageButton* b = Make(0, 3);
  g_log.watch = b;
  Press(b, 5, 5);
  GuardPopup();
  plat::testing::After(10, [] { plat::testing::Tap(10 + 2 + 20 + 5, 10 + 2 + 5); });  // the second item
  Release(b, 5, 5);
  EXPECT_FALSE(g_popupForced);
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_log.currentAtClick, 1u);  // chosen before WM_COMMAND
  EXPECT_EQ(b->current, 1u);
  EXPECT_EQ(plat::testing::FindByClass(WC_DIALOG), HWND(0));

  // A tap on the frame, outside the items, closes it with the image unchanged.
  Press(b, 5, 5);
  GuardPopup();
  plat::testing::After(10, [] { plat::testing::Tap(10, 10); });
  Release(b, 5, 5);
  EXPECT_FALSE(g_popupForced);
  EXPECT_EQ(b->current, 1u);
  EXPECT_EQ(g_log.commands.size(), 2u);

  // The tutorial can swallow the popup's press; the next tap still chooses.
  g_tutorialActive = 1;
  g_log.veto = 0;
  Press(b, 5, 5);
  GuardPopup();
  plat::testing::After(10, [] {
    // Set only once the popup is open; earlier it would veto the button's own release, and no
    // popup would appear.
    g_log.veto = 1;
    plat::testing::Tap(10 + 2 + 40 + 5, 10 + 2 + 5);  // vetoed: stays open
  });
  plat::testing::After(1000, [] {  // late and elsewhere: not a double tap
    g_log.veto = 0;
    plat::testing::Tap(10 + 2 + 40 + 12, 10 + 2 + 3);  // the third item
  });
  Release(b, 5, 5);
  EXPECT_FALSE(g_popupForced);
  EXPECT_EQ(b->current, 2u);
}

TEST_F(ButtonTest, PopupShowsHighlightImages) {
  CImageButton* b = Make(0, 3);
  std::vector<CPlainBitmap*> lit;
  for (uint32_t c : {0xFFFF00u, 0x00FFFFu, 0xFF00FFu}) lit.push_back(Solid(20, 10, c));
  ASSERT_EQ(BitmapButtonSetHighlightImages(b, lit[0], lit[1], lit[2]), 1);
  EXPECT_EQ(BitmapButtonSetHighlightImages(b, lit[0], lit[1], lit[2]), 0);  // only once
  // With highlight images the items are not inset: item 1 is at (30, 10) on the screen.
  static COLORREF underPointer, otherItem;
  underPointer = otherItem = 0;
  Press(b, 5, 5);
  GuardPopup();
  // Press without release: the pixels are read at 20 while the pointer is down, and the release at
  // 30 makes the choice.
  plat::testing::After(10, [] { plat::testing::Press(35, 15); });
  plat::testing::After(20, [] {
    underPointer = plat::testing::Pixel(35, 15);
    otherItem = plat::testing::Pixel(15, 15);
  });
  plat::testing::After(30, [] { plat::testing::Release(35, 15); });
  Release(b, 5, 5);
  EXPECT_FALSE(g_popupForced);
  EXPECT_EQ(underPointer, RGB(0, 255, 255));  // item 1's highlight image
  EXPECT_EQ(otherItem, RGB(255, 0, 0));       // item 0's own image
  EXPECT_EQ(b->current, 1u);
  // The button refers to the highlight images, so it is destroyed before they are freed; TearDown
  // frees only the fixture's own images.
  DestroyWindow(b->hwnd);
  for (CPlainBitmap*& img : lit) BitmapHolderFree(&img);
}

TEST_F(ButtonTest, TurnedPopupOpensLeftOfTheButtonsRightEdge) {
  // Under orientation 5 the 20 x 10 images stand for 10 x 20 logical ones; the
  // 34 x 24 logical popup is 24 x 34 on the screen, its right edge on the
  // button's (screen x 60) and its top on the button's top (10).
  const int saved = g_screenOrientation;
  // Stays set from the creation of the button until its popup has closed; the old value is put
  // back for later tests.
  g_screenOrientation = ORIENT_ROT270;
  CImageButton* b = Make(0, 3);
  static RECT popup;
  popup = RECT{};
  Press(b, 5, 5);
  GuardPopup();
  plat::testing::After(10, [] {
    GetWindowRect(plat::testing::FindByClass(WC_DIALOG), &popup);
    // Items are 10 high from y = 12, so y = 27 falls in item 1 (22 to 31).
    plat::testing::Tap(45, 27);  // logical item 1 lies below item 0 on the screen
  });
  Release(b, 5, 5);
  g_screenOrientation = saved;
  EXPECT_FALSE(g_popupForced);
  // Width 20 + 2 * 2 = 24 and 60 - 24 = 36; height 3 * 10 + 2 * 2 = 34 and 10 + 34 = 44.
  EXPECT_EQ(popup.left, 36);
  EXPECT_EQ(popup.top, 10);
  EXPECT_EQ(popup.right, 60);
  EXPECT_EQ(popup.bottom, 44);
  EXPECT_EQ(b->current, 1u);
}

TEST(ButtonFrame, CornersAndOrigin) {
  RECT r{5, 6, 15, 26};
  POINT c[4];
  BitmapButtonFrameCorners(c, &r, FALSE);
  EXPECT_EQ(c[0].x, 5);
  // Corners are the last pixels inside: right 15 gives 14, bottom 26 gives 25.
  EXPECT_EQ(c[1].x, 14);
  EXPECT_EQ(c[2].y, 25);
  EXPECT_EQ(c[3].x, 5);
  // TRUE also moves the rectangle itself to (0, 0), keeping its 10 x 20 size, so r is changed for
  // the caller.
  BitmapButtonFrameCorners(c, &r, TRUE);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 20);
  EXPECT_EQ(c[2].x, 9);
  EXPECT_EQ(c[2].y, 19);
}

}  // namespace
