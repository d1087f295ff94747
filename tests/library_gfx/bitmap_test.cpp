/*
 * Draws plain, masked and turned bitmaps and digit strips onto small in-memory canvases and
 * compares single pixels with the source image. Images are made in code, written as BMP bytes and
 * turned into bitmap objects, by CreateFromBmp or, for turned ones, by Turned. Drawing a turned
 * bitmap depends on the global orientation, so it must match the one the bitmap was built for; a
 * guard sets and restores it. Objects that own GDI handles are released by Free or
 * BitmapHolderFree, the latter for objects made with new.
 */
#include <gtest/gtest.h>

#include "library/bmprasterizer.h"
#include "library/maskedbitmap.h"
#include "library/rotation.h"
#include "tests/library_gfx/gfxtest.h"
#include "tools/gfxlib/bmpwrite.h"

using namespace gfxlib;

namespace {

// Blue occurs in none of the images drawn on this background, so it marks pixels that were left
// alone.
const COLORREF kBlue = RGB(0, 0, 255);

// Sets the orientation for one scope and restores it at the end, also when a fatal check leaves
// the test early.
struct OrientationGuard {
  explicit OrientationGuard(int o) : saved(g_screenOrientation) { g_screenOrientation = o; }
  ~OrientationGuard() { g_screenOrientation = saved; }
  int saved;
};

// A 24-bit image whose pixel (x, y) has red x * 8 + 8, green y * 8 + 8.
Image Gradient(int w, int h) {
  // Each position has its own colour, so a shifted or mirrored draw is noticed. The added 8 keeps
  // pixel (0, 0) from being black, and the colours stay within a byte up to coordinate 30, where
  // they reach 248.
  Image img = MakeImage(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.At(x, y) = uint32_t((x * 8 + 8) << 16 | (y * 8 + 8) << 8);
  return img;
}
// The same colour as a COLORREF, which has red in the low byte, while image pixels have it in the
// high one. Pixel (2, 1) is 0x181000 in the image and RGB(24, 16, 0) here.
COLORREF GradientAt(int x, int y) { return RGB(x * 8 + 8, y * 8 + 8, 0); }

// A plain bitmap object of the image turned for orientation o.
CPlainBitmap* Turned(const Image& img, int o) {
  // Parses the BMP bytes, makes a bitmap already turned for o and attaches it to a new object. The
  // caller frees the object with BitmapHolderFree.
  Bytes b = WriteBmp(img);
  BmpInfo info;
  EXPECT_EQ(BmpParse(b.data(), DWORD(b.size()), &info), 1);
  HBITMAP bmp = BmpCreateRotatedBitmap(GetDC(NULL), &info, o, NULL, NULL);
  CPlainBitmap* obj = new CPlainBitmap();
  EXPECT_EQ(obj->Attach(bmp, BmpCreatePalette(&info)), 1);
  return obj;
}

TEST(PlainBitmap, FromBmpDrawsItsPixels) {
  Image img = MakeImage(4, 3, 8);
  img.palette = {0x000000, 0xFF0000, 0x00FF00};
  img.At(0, 0) = 1;
  img.At(3, 2) = 2;
  Bytes b = WriteBmp(img);
  CPlainBitmap bmp;
  ASSERT_EQ(bmp.CreateFromBmp(b.data(), DWORD(b.size())), 1);
  EXPECT_EQ(bmp.width, 4);
  EXPECT_EQ(bmp.height, 3);
  EXPECT_NE(bmp.palette, HPALETTE(0));
  DibCanvas canvas(20, 20, kBlue);
  ASSERT_NE(bmp.Draw(canvas.dc, 5, 6), 0);
  // The image's origin goes to (5, 6), so its last pixel (3, 2) is at (8, 8). Pixel (6, 6) is
  // black and not blue because a plain bitmap has no transparency, and x = 9 is the first column
  // past its width of 4.
  EXPECT_EQ(canvas.At(5, 6), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(8, 8), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(6, 6), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(9, 6), kBlue);
  // A part with a raster operation.
  ASSERT_NE(bmp.DrawPart(canvas.dc, 0, 0, 1, 1, 3, 2, SRCCOPY), 0);
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 255, 0));
  bmp.Free();
  EXPECT_EQ(bmp.bitmap, HBITMAP(0));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST(PlainBitmap, TextAndBlankBitmaps) {
  HDC screen = GetDC(NULL);
  HFONT font = RotCreateFont(u"DejaVu Sans", 16, FW_NORMAL, FALSE, ORIENT_NORMAL);
  CPlainBitmap text;
  ASSERT_EQ(text.CreateText(u"Hole 7", screen, font, RGB(255, 255, 255), RGB(0, 0, 255)), 1);
  // Measures the text on a separate DC with the same font, to have an independent value for the
  // bitmap's size. The old font is selected back before the DC is deleted, so the font is free to
  // be deleted at the end.
  HDC probe = CreateCompatibleDC(screen);
  HGDIOBJ oldFont = SelectObject(probe, font);
  SIZE extent;
  GetTextExtentPoint32W(probe, u"Hole 7", 6, &extent);
  SelectObject(probe, oldFont);
  DeleteDC(probe);
  EXPECT_EQ(text.width, extent.cx);
  EXPECT_EQ(text.height, extent.cy);
  DibCanvas canvas(100, 40, RGB(0, 0, 0));
  ASSERT_NE(text.Draw(canvas.dc, 0, 0), 0);
  int white = 0, blue = 0;
  for (int y = 0; y < extent.cy; ++y)
    for (int x = 0; x < extent.cx; ++x) {
      // Only exact matches count, so smoothed edge pixels fall into neither group. The background
      // must outnumber the strokes, which would fail if the two colours were exchanged.
      white += canvas.At(x, y) == RGB(255, 255, 255);
      blue += canvas.At(x, y) == RGB(0, 0, 255);
    }
  EXPECT_GT(white, 10);
  EXPECT_GT(blue, white);
  EXPECT_EQ(canvas.At(extent.cx, 0), RGB(0, 0, 0));
  text.Free();

  CPlainBitmap blank;
  ASSERT_EQ(blank.CreateBlank(screen, 7, 5), 1);
  EXPECT_EQ(blank.width, 7);
  EXPECT_EQ(blank.height, 5);
  EXPECT_NE(blank.dc, HDC(0));
  CPlainBitmap into;
  Bytes b = WriteBmp(Gradient(3, 3));
  ASSERT_EQ(into.CreateFromBmp(b.data(), DWORD(b.size())), 1);
  // DrawTo draws into the target's own DC. A blank bitmap keeps one open for this, while the
  // unready object below has none, so it gets a message box and the result 0.
  ASSERT_NE(into.DrawTo(&blank, 1, 1), 0);
  EXPECT_EQ(GetPixel(blank.dc, 1, 1), GradientAt(0, 0));
  CPlainBitmap unready;
  EXPECT_EQ(into.DrawTo(&unready, 0, 0), 0);
  auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Says("bitmap is not ready"));
  into.Free();
  blank.Free();
  DeleteObject(font);
  ReleaseDC(NULL, screen);
}

TEST(PlainBitmap, TwentyFourBitsMakePlainButNotMasked) {
  Bytes b = WriteBmp(Gradient(3, 3));
  CPlainBitmap plain;
  ASSERT_EQ(plain.CreateFromBmp(b.data(), DWORD(b.size())), 1);
  // A 24-bit image carries its colours in the pixels, so there is no palette to make.
  EXPECT_EQ(plain.palette, HPALETTE(0));
  plain.Free();
  CMaskedBitmap masked;
  // Both handles must be null afterwards: a refused image may not leave half of the pair behind.
  EXPECT_EQ(masked.CreateFromBmp(b.data(), DWORD(b.size()), b.data(), DWORD(b.size())), 0);
  EXPECT_EQ(masked.bitmap, HBITMAP(0));
  EXPECT_EQ(masked.mask, HBITMAP(0));
  // Malformed data makes nothing.
  Bytes bad = b;
  // The file and info headers take 14 + 40 bytes, so 30 bytes end inside the info header.
  bad.resize(30);
  EXPECT_EQ(plain.CreateFromBmp(bad.data(), DWORD(bad.size())), 0);
  TakeBoxes();
}

TEST(MaskedBitmap, MaskKeepsTheBackground) {
  // Image: a red cross on black; mask: black under the cross, white elsewhere.
  Image img = MakeImage(5, 5, 8), mask = MakeImage(5, 5, 8, 1);
  img.palette = {0x000000, 0xFF0000};
  mask.palette = {0x000000, 0xFFFFFF};
  for (int i = 0; i < 5; ++i) {
    // Column 2 and row 2 form the cross. The mask is cleared at exactly the same pixels, so the
    // black around the cross is not drawn.
    img.At(2, i) = img.At(i, 2) = 1;
    mask.At(2, i) = mask.At(i, 2) = 0;
  }
  Bytes ib = WriteBmp(img), mb = WriteBmp(mask);
  CMaskedBitmap m;
  ASSERT_EQ(m.CreateFromBmp(ib.data(), DWORD(ib.size()), mb.data(), DWORD(mb.size())), 1);
  EXPECT_EQ(BitmapGetKind(&m), BITMAP_KIND_MASKED);
  DibCanvas canvas(10, 10, kBlue);
  ASSERT_NE(m.Draw(canvas.dc, 1, 1), 0);
  // With the image at (1, 1), canvas (3, 1) is the top of the cross at image (2, 0), and (1, 1)
  // and (5, 5) are two of its corners.
  EXPECT_EQ(canvas.At(3, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(1, 3), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(1, 1), kBlue);
  EXPECT_EQ(canvas.At(5, 5), kBlue);
  // Part draw: the right half only.
  DibCanvas part(10, 10, kBlue);
  // Takes columns 3 and 4 of the image. Image and mask must be read from the same offset: (0, 2)
  // is the arm of the cross at image (3, 2), and (0, 0) is background at image (3, 0).
  ASSERT_NE(m.DrawPart(part.dc, 0, 0, 2, 5, 3, 0), 0);
  EXPECT_EQ(part.At(0, 2), RGB(255, 0, 0));
  EXPECT_EQ(part.At(0, 0), kBlue);
  EXPECT_EQ(part.At(2, 2), kBlue);
  m.Free();
}

TEST(TurnedDraw, WholeDrawUnderFiveLandsAtTheRightEdge) {
  // A 20 x 10 stored bitmap at logical (0, 0) of a 240 x 320 area.
  OrientationGuard g(ORIENT_ROT270);
  CPlainBitmap* obj = Turned(Gradient(10, 20), ORIENT_ROT270);
  EXPECT_EQ(obj->width, 20);
  EXPECT_EQ(obj->height, 10);
  DibCanvas canvas(240, 320, kBlue);
  const SIZE area{240, 320};
  // The 20 stored columns end at the right edge, so they cover x = 240 - 20 = 220 to 239, and the
  // 10 rows cover y = 0 to 9.
  ASSERT_NE(obj->DrawRotated(canvas.dc, 0, 0, &area), 0);
  EXPECT_EQ(canvas.At(219, 0), kBlue);
  EXPECT_NE(canvas.At(220, 0), kBlue);
  EXPECT_EQ(canvas.At(239, 0), GradientAt(0, 0));  // logical (0, 0) is screen (239, 0)
  EXPECT_EQ(canvas.At(239, 10), kBlue);
  BitmapHolderFree(&obj);
  EXPECT_EQ(obj, nullptr);
}

TEST(TurnedDraw, PartDrawsPlaceEveryPixelLikeRotPoint) {
  const Image img = Gradient(12, 9);
  const SIZE area{40, 50};
  for (int o : {ORIENT_NORMAL, ORIENT_ROT180, ORIENT_ROT270, ORIENT_ROT90}) {
    // The guard is inside the loop, so each round builds and draws its bitmap under one
    // orientation.
    OrientationGuard g(o);
    CPlainBitmap* obj = Turned(img, o);
    DibCanvas canvas(40, 50, kBlue);
    // The logical part (3, 2)-(8, 6) drawn at logical (10, 20).
    ASSERT_NE(obj->DrawPartRotated(canvas.dc, 10, 20, 5, 4, 3, 2, SRCCOPY, &area), 0) << o;
    int drawn = 0;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 5; ++i) {
        int sx, sy;
        // RotPoint gives the screen position of a logical pixel, here independently of the draw
        // call. Under ORIENT_ROT270 with this width of 40, logical (10, 20) goes to (39 - 20, 10)
        // = (19, 10).
        RotPoint(10 + i, 20 + j, &sx, &sy, &area);
        EXPECT_EQ(canvas.At(sx, sy), GradientAt(3 + i, 2 + j)) << "orientation " << o << " at " << i << "," << j;
        ++drawn;
      }
    // Nothing else was touched.
    int others = 0;
    // The loop above has matched 5 x 4 = 20 pixels. If more than these differ from the background,
    // the part was drawn too large or partly in the wrong place.
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 40; ++x)
        if (canvas.At(x, y) != kBlue) ++others;
    EXPECT_EQ(others, drawn) << o;
    BitmapHolderFree(&obj);
  }
}

TEST(SpriteStrip, DrawNumberUsesOneCellPerDigit) {
  // Ten cells of 3 x 2, cell n in grey level n * 20.
  Image digits = MakeImage(30, 2, 24);
  // x / 3 is the cell number, and the factor 0x010101 copies the grey level into the three colour
  // bytes. Cell 7 has the level 140.
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 2; ++y) digits.At(x, y) = uint32_t((x / 3) * 20 * 0x010101);
  Bytes b = WriteBmp(digits);
  CPlainBitmap* obj = new CPlainBitmap();
  ASSERT_EQ(obj->CreateFromBmp(b.data(), DWORD(b.size())), 1);
  CSpriteStrip strip;
  EXPECT_EQ(strip.rop, SRCCOPY);
  // The strip takes over the object, so the test does not free it itself.
  strip.SetBitmap(obj, 3);
  DibCanvas canvas(40, 10, kBlue);
  const SIZE area{40, 10};
  // The digits of 407 take three columns each from x = 5: the 4 covers 5 to 7, the 0 covers 8 to
  // 10 and the 7 covers 11 to 13. The zero in the middle must be drawn, not skipped.
  strip.DrawNumber(canvas.dc, 5, 4, 407, &area);
  auto grey = [](int n) { return RGB(n * 20, n * 20, n * 20); };
  EXPECT_EQ(canvas.At(5, 4), grey(4));
  EXPECT_EQ(canvas.At(7, 5), grey(4));
  EXPECT_EQ(canvas.At(8, 4), grey(0));
  EXPECT_EQ(canvas.At(11, 4), grey(7));
  EXPECT_EQ(canvas.At(14, 4), kBlue);
  EXPECT_EQ(canvas.At(4, 4), kBlue);
  DibCanvas none(40, 10, kBlue);
  // Zero and negative numbers draw nothing at all, not even a single 0.
  strip.DrawNumber(none.dc, 5, 4, 0, &area);
  strip.DrawNumber(none.dc, 5, 4, -3, &area);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(none.At(x, 4), kBlue);
  strip.SetBitmap(nullptr, 0);  // frees the strip's own object
  EXPECT_EQ(strip.bitmap, nullptr);
}

TEST(BitmapHolder, BankObjectsAreOnlyDropped) {
  CPlainBitmap owned;
  owned.kindFlags |= BITMAP_BANK_OWNED;
  CPlainBitmap* p = &owned;
  BitmapHolderFree(&p);  // a delete here would fail on a stack object
  EXPECT_EQ(p, nullptr);
  // An object without the bank's flag is deleted, and the holder is cleared in both cases. A null
  // holder is accepted too.
  CPlainBitmap* heap = new CMaskedBitmap();
  BitmapHolderFree(&heap);
  EXPECT_EQ(heap, nullptr);
  BitmapHolderFree(nullptr);
}

}  // namespace
