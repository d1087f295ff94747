// The DIB frame buffer: creation, clears, rectangle copies and zoomed blits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ui.h"
#include "renderer/framebuffer.h"

namespace {

// A grey ramp in which index i is the colour (i, i, i).
std::vector<PaletteEntry> Grey() {
  std::vector<PaletteEntry> p(256);
  for (int i = 0; i < 256; ++i) p[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  return p;
}

// The steps share one surface and build on each other's pixels, so their order matters.
TEST(FrameBuffer, CreateClearCopyAndRelease) {
  const auto pal = Grey();
  HDC screen = GetDC(nullptr);
  CDibSurface fb;
  ASSERT_EQ(fb.CreateBack(screen, pal.data()), 0);  // no front image yet
  ASSERT_EQ(fb.Create(screen, 240, 296, pal.data()), 1);
  ASSERT_EQ(fb.CreateBack(screen, pal.data()), 1);
  EXPECT_EQ(fb.size, 240 * 296);
  EXPECT_EQ(fb.bitsPerPixel, 8);
  fb.clearValue = 0x37;
  fb.Clear();
  EXPECT_EQ(fb.bits[0], 0x37);
  EXPECT_EQ(fb.bits[fb.size - 1], 0x37);
  // Value first, then start offset: only the last two of the 71040 bytes become 9.
  fb.ClearFrom(9, fb.size - 2);
  EXPECT_EQ(fb.bits[fb.size - 3], 0x37);
  EXPECT_EQ(fb.bits[fb.size - 1], 9);
  fb.ClearFrom(1, fb.size + 100);  // past the end: nothing

  // With the back image zeroed, any non-zero byte in it must have been copied.
  std::memset(fb.backBits, 0, fb.size);
  // Left equals right, so the rectangle has no width despite its ten rows.
  RECT empty = {10, 10, 10, 20};
  fb.CopyRectToBack(&empty);
  EXPECT_EQ(fb.backBits[10 * 240 + 10], 0);
  // A rectangle reaching outside the image copies only its inside part.
  RECT wide = {-50, 290, 1000, 1000};
  fb.CopyRectToBack(&wide);
  // The last pixel, offset 71039, carries the 9 written by ClearFrom; row 289 lies just above the
  // rectangle.
  EXPECT_EQ(fb.backBits[295 * 240 + 239], 9);
  EXPECT_EQ(fb.backBits[289 * 240], 0);

  // A saved block put back, clipped at the right edge.
  std::vector<uint8_t> saved(20 * 4);
  for (size_t i = 0; i < saved.size(); ++i) saved[i] = uint8_t(100 + i);
  // Ten of the 20 columns fit, yet the source still advances 20 bytes a row: column 239 of the
  // second row reads saved[29], which is 129.
  RECT r = {230, 5, 250, 9};
  fb.PutBackRect(&r, saved.data());
  EXPECT_EQ(fb.backBits[5 * 240 + 230], 100);
  EXPECT_EQ(fb.backBits[6 * 240 + 239], 100 + 20 + 9);

  fb.Release();
  fb.Release();
  EXPECT_EQ(fb.frontDc, nullptr);
  EXPECT_EQ(fb.width, 0);
  ReleaseDC(nullptr, screen);
}

TEST(FrameBuffer, BlitBackRectAtZoomTwo) {
  const auto pal = Grey();
  HDC screen = GetDC(nullptr);
  CDibSurface fb;
  ASSERT_EQ(fb.Create(screen, 64, 64, pal.data()), 1);
  ASSERT_EQ(fb.CreateBack(screen, pal.data()), 1);
  // The largest value is 63 + 126 = 189, so 255 can mark untouched destination pixels.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) fb.backBits[y * 64 + x] = uint8_t(x + 2 * y);
  DibImage dst;
  ASSERT_EQ(CDibSurface::CreateDib8(screen, 128, 128, &dst, pal.data()), 1);
  std::memset(dst.bits, 255, 128 * 128);
  fb.zoom = 2.0f;
  RECT r = {10, 20, 30, 40};
  fb.BlitBackRect(dst.dc, &r);
  // The 20 x 20 block lands at (20, 40) as 40 x 40.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const bool inside = x >= 20 && x < 60 && y >= 40 && y < 80;
      // For example, (23, 45) shows source pixel (11, 22), whose value is 11 + 44 = 55.
      const uint8_t want = inside ? uint8_t(10 + (x - 20) / 2 + 2 * (20 + (y - 40) / 2)) : 255;
      ASSERT_EQ(dst.bits[y * 128 + x], want) << x << "," << y;
    }
  // The DC goes first because GDI won't delete a bitmap still selected into one.
  DeleteDC(dst.dc);
  DeleteObject(dst.bitmap);
  ReleaseDC(nullptr, screen);
}

}  // namespace
