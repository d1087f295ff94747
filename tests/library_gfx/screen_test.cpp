// A test screen drawn through the window system and saved as PNG files to
// look at: a masked bitmap over a background, an image button pressed and
// released, and text upright and turned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/rotation.h"
#include "platform/testing.h"
#include "tests/library_gfx/gfxtest.h"
#include "tools/gfxlib/bankwrite.h"
#include "tools/gfxlib/bmpwrite.h"

using namespace gfxlib;

namespace {

CBitmapBank* g_bank = nullptr;

// A ball: red disc with a white highlight on black, and its mask.
void MakeBall(Bytes* image, Bytes* mask) {
  Image img = MakeImage(40, 40, 8, 0), m = MakeImage(40, 40, 8, 1);
  img.palette = {0x000000, 0xE02020, 0xFFFFFF};
  m.palette = {0x000000, 0xFFFFFF};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const int dx = x - 20, dy = y - 20;
      if (dx * dx + dy * dy < 19 * 19) {
        img.At(x, y) = (dx + 7) * (dx + 7) + (dy + 7) * (dy + 7) < 25 ? 2 : 1;
        m.At(x, y) = 0;
      }
    }
  *image = WriteBmp(img);
  *mask = WriteBmp(m);
}

// A button face: a yellow arrow on grey.
Bytes MakeFace() {
  Image img = MakeImage(36, 24, 8, 0);
  img.palette = {0xC0C0C0, 0xE0C000};
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 36; ++x)
      if (x >= 8 && x < 28 && std::abs(y - 12) <= (x - 8) / 2) img.At(x, y) = 1;
  return WriteBmp(img);
}

LRESULT ScreenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    // Background: horizontal bands of green.
    for (int band = 0; band < 16; ++band) {
      RECT r{0, band * 20, 240, band * 20 + 20};
      HBRUSH br = CreateSolidBrush(RGB(40, 100 + band * 8, 60));
      FillRect(hdc, &r, br);
      DeleteObject(br);
    }
    const SIZE area{240, 320};
    int kind = 0;
    CPlainBitmap* ball = g_bank->FindBitmap(1, &kind);
    if (kind == BITMAP_KIND_MASKED) static_cast<CMaskedBitmap*>(ball)->Draw(hdc, 20, 20);
    static_cast<CMaskedBitmap*>(ball)->Draw(hdc, 45, 35);  // overlapping the first through its mask
    // Upright text.
    HFONT upright = RotCreateFont(u"DejaVu Sans", 18, FW_BOLD, FALSE, ORIENT_NORMAL);
    HGDIOBJ old = SelectObject(hdc, upright);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(255, 255, 255));
    RECT line{0, 90, 240, 115};
    RotDrawText(hdc, u"Upright", &line, RDT_HCENTER | RDT_VCENTER, &area);
    // Turned text: the logical (landscape) top line, along the right edge.
    const int saved = g_screenOrientation;
    g_screenOrientation = ORIENT_ROT270;
    HFONT turned = RotCreateFont(u"DejaVu Sans", 18, FW_BOLD, FALSE, ORIENT_ROT270);
    SelectObject(hdc, turned);
    SetTextColor(hdc, RGB(255, 255, 0));
    RECT wide{0, 0, 320, 24};
    RotDrawText(hdc, u"Wide", &wide, RDT_HCENTER, &area);
    g_screenOrientation = saved;
    SelectObject(hdc, old);
    DeleteObject(upright);
    DeleteObject(turned);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::string ShotPath(const char* name) { return plat::testing::TempDir() + "/" + name; }

TEST(TestScreen, MaskedBitmapButtonAndText) {
  HDC screen = GetDC(NULL);
  Bytes ball, mask;
  MakeBall(&ball, &mask);
  Bytes block = WriteBank({{1, 2, ball}, {2, 0, mask}, {3, 0, MakeFace()}});
  CBitmapBank bank;
  ASSERT_EQ(bank.LoadBlock(block.data(), DWORD(block.size()), screen, ORIENT_NORMAL), 1);
  g_bank = &bank;
  ReleaseDC(NULL, screen);

  WNDCLASSW wc{};
  wc.lpfnWndProc = ScreenProc;
  wc.lpszClassName = u"GfxTestScreen";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, u"GfxTestScreen", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, NULL, NULL, NULL,
                              NULL);
  ASSERT_NE(hwnd, HWND(0));
  RECT rect{20, 140, 100, 180};
  CImageButton* button = BitmapButtonCreate(NULL, hwnd, &rect, 9, BBS_BANKIDS, (HBRUSH)GetStockObject(LTGRAY_BRUSH),
                                            (HBRUSH)GetStockObject(GRAY_BRUSH), NULL, &bank, 3, 0);
  ASSERT_NE(button, nullptr);
  RECT rect2{120, 140, 200, 180};
  CImageButton* other = BitmapButtonCreate(NULL, hwnd, &rect2, 10, BBS_BANKIDS | BBS_TOGGLE,
                                           (HBRUSH)GetStockObject(LTGRAY_BRUSH), (HBRUSH)GetStockObject(GRAY_BRUSH),
                                           NULL, &bank, 3, 0);
  ASSERT_NE(other, nullptr);
  PumpUntilIdle();

  SendMessageW(button->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PumpUntilIdle();
  ASSERT_TRUE(plat::testing::SavePng(ShotPath("library_gfx_pressed.png")));
  // Lit: the pressed button's background is the lit brush, the image moved by one.
  EXPECT_EQ(plat::testing::Pixel(25, 145), RGB(128, 128, 128));
  EXPECT_EQ(plat::testing::Pixel(63, 161), RGB(0xE0, 0xC0, 0));  // the face, one pixel down and right
  EXPECT_EQ(plat::testing::Pixel(43, 149), RGB(0xC0, 0xC0, 0xC0));  // the face's corner
  EXPECT_EQ(plat::testing::Pixel(42, 148), RGB(128, 128, 128));
  SendMessageW(button->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  PumpUntilIdle();
  ASSERT_TRUE(plat::testing::SavePng(ShotPath("library_gfx_released.png")));
  EXPECT_EQ(plat::testing::Pixel(25, 145), RGB(192, 192, 192));
  EXPECT_EQ(plat::testing::Pixel(62, 160), RGB(0xE0, 0xC0, 0));
  EXPECT_EQ(plat::testing::Pixel(42, 148), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(plat::testing::Pixel(21, 141), RGB(255, 255, 255));  // the bevel's light
  EXPECT_EQ(plat::testing::Pixel(20, 141), RGB(0, 0, 0));        // the outline
  // The masked ball: red inside, the background through its corners.
  EXPECT_EQ(plat::testing::Pixel(40, 40), RGB(0xE0, 0x20, 0x20));
  EXPECT_EQ(plat::testing::Pixel(21, 21), RGB(40, 108, 60));

  DestroyWindow(hwnd);
  g_bank = nullptr;
  TakeBoxes();
}

}  // namespace
