// Raster operations on 8-bit and 24-bit targets, StretchBlt, colour
// conversion to paletted targets, DIB layouts and object lifetimes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/testing.h"
#include "platform/ui.h"

namespace {

// Draws small images through GDI calls and checks the result either with GetPixel, which answers
// in colours, or directly in bitmap memory, which shows stored indices and byte order. Most tests
// get their bitmaps from MakeDib, which leaves a Dib with its section selected into its own memory
// DC. The destructor unwinds that in order: old bitmap back, DC deleted, then the section, so the
// bitmap is no longer selected when it goes. Rops pairs each raster operation code with a function
// that computes the expected value, and the two raster tests run through the whole table. The
// fixture calls Begin before each test.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  // Points into memory owned by bmp, so it is valid only as long as the bitmap lives.
  BYTE* bits = nullptr;
  int w = 0, h = 0, bpp = 0, stride = 0;
  // Null checks let a Dib that was never filled go away quietly. A copy would release the same
  // handles twice, so pass a Dib by pointer.
  ~Dib() {
    if (dc) {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bmp) DeleteObject(bmp);
  }
  // Counts rows in memory order, so for a bottom-up section row 0 is the bottom of the image.
  BYTE* Row(int y) const { return bits + (size_t)y * stride; }
};

// A top-down (or bottom-up) DIB section with a colour table, selected into a memory DC.
void MakeDib(Dib* d, int w, int h, int bpp, const std::vector<RGBQUAD>& colors, bool topDown = true) {
  // BITMAPINFO declares a single colour, so the buffer is sized by hand for a full table of 256;
  // colors must not hold more.
  std::vector<BYTE> buf(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(buf.data());
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi->bmiHeader.biWidth = w;
  bmi->bmiHeader.biHeight = topDown ? -h : h;
  bmi->bmiHeader.biPlanes = 1;
  bmi->bmiHeader.biBitCount = WORD(bpp);
  bmi->bmiHeader.biCompression = BI_RGB;
  bmi->bmiHeader.biClrUsed = DWORD(colors.size());
  if (!colors.empty()) std::memcpy(bmi->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
  void* bits = nullptr;
  d->bmp = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A failed assertion returns from this helper only, not from the test that called it.
  ASSERT_TRUE(d->bmp);
  d->bits = static_cast<BYTE*>(bits);
  d->dc = CreateCompatibleDC(nullptr);
  d->old = SelectObject(d->dc, d->bmp);
  d->w = w;
  d->h = h;
  d->bpp = bpp;
  // Rows are padded to whole 32-bit units: 3 pixels at 24 bits are 72 bits, which round up to 96,
  // or 12 bytes.
  d->stride = ((w * bpp + 31) / 32) * 4;
}

// Entry i is grey level i, so an index and the channel value GetPixel reports are the same number,
// and a brush of RGB(P, P, P) has an exact match at index P.
std::vector<RGBQUAD> Grey() {
  std::vector<RGBQUAD> c(256);
  for (int i = 0; i < 256; ++i) c[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  return c;
}

struct RopCase {
  const char* name;
  DWORD rop;
  // Works on full unsigned values, so ~ also sets bits above the low eight; callers cut the result
  // to BYTE before comparing.
  std::function<unsigned(unsigned d, unsigned s, unsigned p)> f;
};

// The order matters: the 8-bit test picks entries 8 and 10 by position for its spot checks.
const std::vector<RopCase>& Rops() {
  static const std::vector<RopCase> k = {
      {"SRCCOPY", SRCCOPY, [](unsigned, unsigned s, unsigned) { return s; }},
      {"SRCAND", SRCAND, [](unsigned d, unsigned s, unsigned) { return s & d; }},
      {"SRCPAINT", SRCPAINT, [](unsigned d, unsigned s, unsigned) { return s | d; }},
      {"SRCINVERT", SRCINVERT, [](unsigned d, unsigned s, unsigned) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](unsigned d, unsigned s, unsigned) { return s & ~d; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](unsigned, unsigned s, unsigned) { return ~s; }},
      {"NOTSRCERASE", NOTSRCERASE, [](unsigned d, unsigned s, unsigned) { return ~(s | d); }},
      {"MERGECOPY", MERGECOPY, [](unsigned, unsigned s, unsigned p) { return p & s; }},
      {"MERGEPAINT", MERGEPAINT, [](unsigned d, unsigned s, unsigned) { return ~s | d; }},
      {"PATCOPY", PATCOPY, [](unsigned, unsigned, unsigned p) { return p; }},
      {"PATPAINT", PATPAINT, [](unsigned d, unsigned s, unsigned p) { return p | ~s | d; }},
      {"PATINVERT", PATINVERT, [](unsigned d, unsigned, unsigned p) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](unsigned d, unsigned, unsigned) { return ~d; }},
      {"BLACKNESS", BLACKNESS, [](unsigned, unsigned, unsigned) { return 0u; }},
      {"WHITENESS", WHITENESS, [](unsigned, unsigned, unsigned) { return ~0u; }},
  };
  return k;
}

class Gdi : public ::testing::Test {
 protected:
  void SetUp() override { plat::testing::Begin(); }
};

TEST_F(Gdi, RasterOperationsOn8BitTargetsWorkOnIndices) {
  const BYTE D = 0x5C, S = 0x3A, P = 0x96;
  // Spot checks of the table itself, worked out by hand.
  EXPECT_EQ(BYTE(Rops()[8].f(D, S, P)), 0xDD);   // MERGEPAINT
  // ~0x3A is 0xC5; or-ed with 0x5C it gives 0xDD, and 0x96 then adds the missing bit for 0xDF.
  EXPECT_EQ(BYTE(Rops()[10].f(D, S, P)), 0xDF);  // PATPAINT
  for (const RopCase& c : Rops()) {
    Dib dst, src;
    MakeDib(&dst, 4, 2, 8, Grey());
    MakeDib(&src, 4, 2, 8, Grey());
    std::memset(dst.bits, D, size_t(dst.stride) * 2);
    std::memset(src.bits, S, size_t(src.stride) * 2);
    HBRUSH br = CreateSolidBrush(RGB(P, P, P));
    // The pattern operand comes from the brush selected in the target DC, so it has to be in place
    // before the blit.
    HGDIOBJ ob = SelectObject(dst.dc, br);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 0, 2, 2, src.dc, 0, 0, c.rop)) << c.name;
    SelectObject(dst.dc, ob);
    DeleteObject(br);
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(dst.Row(y)[0], D) << c.name;  // outside the blit
      EXPECT_EQ(dst.Row(y)[1], BYTE(c.f(D, S, P))) << c.name;
      EXPECT_EQ(dst.Row(y)[2], BYTE(c.f(D, S, P))) << c.name;
      EXPECT_EQ(dst.Row(y)[3], D) << c.name;
    }
  }
}

TEST_F(Gdi, RasterOperationsOn24BitTargetsWorkOnEachChannel) {
  // The three channels differ in every operand, so a swapped channel shows up in the result.
  const COLORREF D = RGB(0x5C, 0x12, 0xF0), S = RGB(0x3A, 0xA5, 0x0F), P = RGB(0x96, 0x33, 0xCC);
  for (const RopCase& c : Rops()) {
    Dib dst, src;
    MakeDib(&dst, 3, 1, 24, {});
    MakeDib(&src, 3, 1, 24, {});
    for (int x = 0; x < 3; ++x) {
      SetPixel(dst.dc, x, 0, D);
      SetPixel(src.dc, x, 0, S);
    }
    HBRUSH br = CreateSolidBrush(P);
    HGDIOBJ ob = SelectObject(dst.dc, br);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 0, 1, 1, src.dc, 1, 0, c.rop)) << c.name;
    SelectObject(dst.dc, ob);
    DeleteObject(br);
    // A COLORREF keeps red in bits 0 to 7, green from bit 8 and blue from bit 16, hence the shifts
    // 0, 8 and 16.
    auto ch = [&](int shift) {
      return BYTE(c.f((D >> shift) & 0xFF, (S >> shift) & 0xFF, (P >> shift) & 0xFF));
    };
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(ch(0), ch(8), ch(16))) << c.name;
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), D) << c.name;
    // Stored as blue, green, red bytes.
    EXPECT_EQ(dst.bits[3], ch(16)) << c.name;
    // Pixel 1 starts at byte 3, so its red is byte 5; for SRCCOPY that is 0x3A, with 0x0F for blue
    // at byte 3.
    EXPECT_EQ(dst.bits[5], ch(0)) << c.name;
  }
}

TEST_F(Gdi, MaskThenImageDrawsOnlyTheOpaquePixels) {
  // An 8-bit image (black where transparent) and its mask (white there)
  // drawn onto a 24-bit background with SRCAND then SRCPAINT.
  std::vector<RGBQUAD> pal = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};  // black, white, red
  Dib img, mask, back;
  MakeDib(&img, 2, 1, 8, pal);
  MakeDib(&mask, 2, 1, 8, pal);
  MakeDib(&back, 2, 1, 24, {});
  img.bits[0] = 2;   // red, opaque
  img.bits[1] = 0;   // transparent
  mask.bits[0] = 0;  // opaque
  mask.bits[1] = 1;
  RECT r{0, 0, 2, 1};
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  FillRect(back.dc, &r, green);
  DeleteObject(green);
  // The black mask pixel clears the background where the image will go, and the white one leaves
  // the green alone.
  BitBlt(back.dc, 0, 0, 2, 1, mask.dc, 0, 0, SRCAND);
  // Red or-ed onto black stays pure red, and black or-ed onto green changes nothing. In the
  // opposite order the mask would blacken the red pixel just drawn.
  BitBlt(back.dc, 0, 0, 2, 1, img.dc, 0, 0, SRCPAINT);
  EXPECT_EQ(GetPixel(back.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(back.dc, 1, 0), RGB(0, 160, 0));
}

TEST_F(Gdi, StretchBltAtZoomTwoRepeatsEachPixel) {
  Dib src;
  MakeDib(&src, 4, 3, 8, Grey());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.Row(y)[x] = BYTE(10 + y * 4 + x);
  for (int bpp : {8, 24}) {
    Dib dst;
    MakeDib(&dst, 10, 8, bpp, bpp == 8 ? Grey() : std::vector<RGBQUAD>{});
    // The 8 x 6 result sits one pixel in from each edge of the 10 x 8 target, so a blit that
    // spills over reaches a corner checked below.
    ASSERT_TRUE(StretchBlt(dst.dc, 1, 1, 8, 6, src.dc, 0, 0, 4, 3, SRCCOPY));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        // Halving with integer division maps back to the source pixel: x = 5, y = 3 gives 10 + 4 +
        // 2 = 16.
        int v = 10 + (y / 2) * 4 + x / 2;
        ASSERT_EQ(GetPixel(dst.dc, x + 1, y + 1), RGB(v, v, v)) << bpp << " at " << x << "," << y;
      }
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dst.dc, 9, 7), RGB(0, 0, 0));
  }
  // A block of a frame buffer: (10, 20)-(30, 40) at zoom 2 lands at (20, 40), 40 x 40.
  Dib frame, screen;
  MakeDib(&frame, 64, 64, 8, Grey());
  MakeDib(&screen, 128, 128, 24, {});
  // Only rows 20 to 39 are lit, so a wrong source row brings in black.
  for (int y = 0; y < 64; ++y) std::memset(frame.Row(y), y < 20 || y >= 40 ? 0 : 200, 64);
  StretchBlt(screen.dc, 20, 40, 40, 40, frame.dc, 10, 20, 20, 20, SRCCOPY);
  EXPECT_EQ(GetPixel(screen.dc, 20, 40), RGB(200, 200, 200));
  EXPECT_EQ(GetPixel(screen.dc, 59, 79), RGB(200, 200, 200));
  EXPECT_EQ(GetPixel(screen.dc, 60, 79), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(screen.dc, 59, 80), RGB(0, 0, 0));
}

TEST_F(Gdi, ConversionToAPalettedTargetTakesTheNearestEntry) {
  // RGBQUAD lists blue first, so entry 1 is a red and entry 2 a green.
  std::vector<RGBQUAD> pal = {{0, 0, 0, 0}, {0, 0, 200, 0}, {0, 180, 0, 0}, {255, 255, 255, 0}};
  Dib dst, src;
  MakeDib(&dst, 5, 1, 8, pal);
  MakeDib(&src, 5, 1, 24, {});
  const COLORREF in[5] = {RGB(190, 20, 10), RGB(30, 30, 30), RGB(250, 240, 245), RGB(10, 150, 40),
                          RGB(60, 50, 70)};
  // The last input, (60, 50, 70), is the least obvious: its squared distance is 11000 to black,
  // 25400 to the green and 27000 to the red.
  const BYTE want[5] = {1, 0, 3, 2, 0};
  for (int x = 0; x < 5; ++x) SetPixel(src.dc, x, 0, in[x]);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 5, 1, src.dc, 0, 0, SRCCOPY));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.bits[x], want[x]) << x;
  // Solid fills and single pixels take the nearest entry as well.
  HBRUSH br = CreateSolidBrush(RGB(20, 170, 20));
  RECT r{0, 0, 1, 1};
  FillRect(dst.dc, &r, br);
  DeleteObject(br);
  EXPECT_EQ(dst.bits[0], 2);
  // SetPixel returns the colour really stored, here the white entry and not the colour asked for.
  EXPECT_EQ(SetPixel(dst.dc, 1, 0, RGB(240, 250, 250)), RGB(255, 255, 255));
  EXPECT_EQ(dst.bits[1], 3);
  // A logical palette answers the same way.
  std::vector<BYTE> lp(sizeof(LOGPALETTE) + 4 * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(lp.data());
  log->palVersion = 0x300;
  log->palNumEntries = 4;
  // Copied by field name because PALETTEENTRY starts with red and RGBQUAD with blue.
  for (int i = 0; i < 4; ++i) log->palPalEntry[i] = {pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue, 0};
  HPALETTE hp = CreatePalette(log);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(GetNearestPaletteIndex(hp, in[x]), UINT(want[x]));
  DeleteObject(hp);
}

TEST_F(Gdi, PaletteIndexedDibTakesItsColoursFromTheSelectedPalette) {
  std::vector<BYTE> lp(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(lp.data());
  log->palVersion = 0x300;
  log->palNumEntries = 3;
  log->palPalEntry[0] = {10, 20, 30, 0};
  log->palPalEntry[1] = {40, 50, 60, 0};
  log->palPalEntry[2] = {70, 80, 90, 0};
  HPALETTE hp = CreatePalette(log);
  HDC dc = CreateCompatibleDC(nullptr);
  // The palette must be in the DC before the section is created, since DIB_PAL_COLORS looks its
  // indices up there.
  SelectPalette(dc, hp, FALSE);
  EXPECT_EQ(RealizePalette(dc), 3u);
  std::vector<BYTE> buf(sizeof(BITMAPINFOHEADER) + 2 * sizeof(WORD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(buf.data());
  bmi->bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  WORD* idx = reinterpret_cast<WORD*>(buf.data() + sizeof(BITMAPINFOHEADER));
  // Two lookups lead to a colour: pixel value 0 selects idx[0], which is 2, and palette entry 2 is
  // (70, 80, 90).
  idx[0] = 2;
  idx[1] = 0;
  void* bits;
  HBITMAP bm = CreateDIBSection(dc, bmi, DIB_PAL_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bm);
  HGDIOBJ old = SelectObject(dc, bm);
  static_cast<BYTE*>(bits)[0] = 0;
  static_cast<BYTE*>(bits)[1] = 1;
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(70, 80, 90));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(10, 20, 30));
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  // Deleted after the DC, because the palette is still selected there until then.
  DeleteObject(hp);
}

TEST_F(Gdi, BottomUpAndTopDownDibsShowTheSameImage) {
  Dib up, down, dst;
  MakeDib(&up, 2, 2, 8, Grey(), false);
  MakeDib(&down, 2, 2, 8, Grey(), true);
  MakeDib(&dst, 2, 2, 8, Grey());
  // Memory row 0 of a bottom-up DIB is the bottom row of the image.
  up.Row(0)[0] = 1;
  // The second memory row is the top of this two-row image, so GetPixel at y = 0 finds the 2.
  up.Row(1)[0] = 2;
  down.Row(0)[0] = 2;
  down.Row(1)[0] = 1;
  EXPECT_EQ(GetPixel(up.dc, 0, 0), RGB(2, 2, 2));
  BitBlt(dst.dc, 0, 0, 2, 2, up.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.Row(0)[0], 2);
  EXPECT_EQ(dst.Row(1)[0], 1);
  BITMAP b;
  ASSERT_EQ(GetObjectW(up.bmp, sizeof b, &b), (int)sizeof b);
  EXPECT_EQ(b.bmWidth, 2);
  EXPECT_EQ(b.bmBitsPixel, 8);
  EXPECT_EQ(b.bmBits, up.bits);
}

TEST_F(Gdi, BadHeadersAndStaleHandlesFailCleanly) {
  BITMAPINFO bmi{};
  // At one byte per pixel this would need ten thousand million bytes, more than a 32-bit size can
  // express.
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 100000, 100000, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  // Starts out non-null to prove that the failing call itself resets the pointer.
  void* bits = (void*)1;
  EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 7, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
  EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);

  // A bitmap deleted while selected stays usable until the DC lets it go.
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that could not store RGB(1, 2, 3).
  HBITMAP bm = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_NE(SetPixel(dc, 1, 1, RGB(1, 2, 3)), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(1, 2, 3));
  // Selecting the old bitmap drops the last use of bm, so the query below no longer finds an
  // object.
  SelectObject(dc, old);
  BITMAP b;
  EXPECT_EQ(GetObjectW(bm, sizeof b, &b), 0);
  DeleteDC(dc);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  // BLACKNESS needs no source, so the null source DC does not explain the failure; the deleted
  // target does.
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
}

TEST_F(Gdi, ShapesUseThePenForTheOutlineAndTheBrushInside) {
  Dib d;
  MakeDib(&d, 20, 20, 24, {});
  RECT all{0, 0, 20, 20};
  FillRect(d.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ ob = SelectObject(d.dc, red);
  HGDIOBJ op = SelectObject(d.dc, GetStockObject(BLACK_PEN));
  // Right and bottom are exclusive: the outline runs through columns 2 to 9 and rows 2 to 7.
  Rectangle(d.dc, 2, 2, 10, 8);
  EXPECT_EQ(GetPixel(d.dc, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 9, 7), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 10, 8), RGB(255, 255, 255));
  MoveToEx(d.dc, 0, 15, nullptr);
  LineTo(d.dc, 5, 15);
  EXPECT_EQ(GetPixel(d.dc, 4, 15), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 5, 15), RGB(255, 255, 255));  // the end point is not drawn
  // The slanted side follows x + y = 21, so (13, 4) lies inside and (18, 8) outside.
  POINT tri[3] = {{12, 2}, {19, 2}, {12, 9}};
  Polygon(d.dc, tri, 3);
  EXPECT_EQ(GetPixel(d.dc, 13, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 18, 8), RGB(255, 255, 255));
  SelectObject(d.dc, ob);
  SelectObject(d.dc, op);
  DeleteObject(red);
}

}  // namespace

namespace {

TEST_F(Gdi, OtherDepthsKeepThePlatformsPixelLayout) {
  // 16 bits with bit-field masks (red in the low bits).
  std::vector<BYTE> buf(sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(buf.data());
  bmi->bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0};
  DWORD masks[3] = {0x1F, 0x3E0, 0x7C00};
  // With BI_BITFIELDS the three channel masks stand directly after the header, where a colour
  // table would otherwise begin.
  std::memcpy(buf.data() + sizeof(BITMAPINFOHEADER), masks, sizeof masks);
  void* bits;
  HBITMAP b16 = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(b16);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b16);
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  SetPixel(dc, 1, 0, RGB(0, 0, 255));
  auto* p16 = static_cast<uint16_t*>(bits);
  // Full red, 255, shrinks to the five-bit maximum 31, which is 0x1F in the low bits.
  EXPECT_EQ(p16[0], 0x001F);
  EXPECT_EQ(p16[1], 0x7C00);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteObject(b16);

  // 4 bits: the high nibble is the left pixel; 1 bit: the high bit is.
  Dib d4, d1;
  MakeDib(&d4, 3, 1, 4, {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}});
  MakeDib(&d1, 9, 1, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  d4.bits[0] = 0x21;
  EXPECT_EQ(GetPixel(d4.dc, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(d4.dc, 1, 0), RGB(255, 0, 0));
  SetPixel(d4.dc, 2, 0, RGB(250, 10, 0));
  // Pixel 2 is the high nibble of the second byte, and (250, 10, 0) is nearest to entry 1, the
  // red.
  EXPECT_EQ(d4.bits[1], 0x10);
  SetPixel(d1.dc, 0, 0, RGB(255, 255, 255));
  SetPixel(d1.dc, 8, 0, RGB(240, 240, 240));
  EXPECT_EQ(d1.bits[0], 0x80);
  EXPECT_EQ(d1.bits[1], 0x80);

  // Monochrome device bitmaps: colour to mono by the source's background
  // colour, mono to colour by the target's text and background colours.
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ mold = SelectObject(mdc, mono);
  Dib colour;
  MakeDib(&colour, 2, 1, 24, {});
  SetPixel(colour.dc, 0, 0, RGB(255, 0, 255));
  SetPixel(colour.dc, 1, 0, RGB(10, 20, 30));
  SetBkColor(colour.dc, RGB(255, 0, 255));
  // Pixels equal to the source's background colour become 1, which reads back as white; all others
  // become 0.
  BitBlt(mdc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mdc, 1, 0), RGB(0, 0, 0));
  Dib back;
  MakeDib(&back, 2, 1, 24, {});
  SetTextColor(back.dc, RGB(1, 2, 3));
  SetBkColor(back.dc, RGB(200, 100, 50));
  // Here 1 bits take the target's background colour and 0 bits its text colour, so pixel 0 turns
  // into (200, 100, 50).
  BitBlt(back.dc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(back.dc, 0, 0), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(back.dc, 1, 0), RGB(1, 2, 3));
  SelectObject(mdc, mold);
  DeleteDC(mdc);
  DeleteObject(mono);
  DeleteDC(dc);
}

}  // namespace

namespace {

TEST_F(Gdi, GetDIBitsAndSetDIBitsRoundTripThroughAnotherDepth) {
  Dib src;
  MakeDib(&src, 3, 2, 24, {});
  const COLORREF c[6] = {RGB(1, 2, 3), RGB(40, 50, 60), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9)};
  for (int i = 0; i < 6; ++i) SetPixel(src.dc, i % 3, i / 3, c[i]);
  // Read out as a bottom-up 32-bit image, write into a fresh top-down 24-bit one.
  BITMAPINFO bi{};
  // The positive height asks for bottom-up rows, and at 32 bits a row of 3 pixels is exactly 3
  // DWORDs, without padding.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> px(6);
  HDC screen = GetDC(nullptr);
  ASSERT_EQ(GetDIBits(screen, src.bmp, 0, 2, px.data(), &bi, DIB_RGB_COLORS), 2);
  // Scan line 0 of a bottom-up image is the bottom row; pixels are blue, green, red, unused.
  EXPECT_EQ(px[0], 0x0000FF00u);  // RGB(0, 255, 0)
  // Element 3 opens the second scan line, the top row. Blue is the lowest byte, so (1, 2, 3) reads
  // as 0x010203.
  EXPECT_EQ(px[3], 0x00010203u);  // RGB(1, 2, 3), top left
  Dib dst;
  MakeDib(&dst, 3, 2, 24, {});
  // The same header describes the buffer on the way in, so the rows flip back and each pixel
  // returns to its place.
  ASSERT_EQ(SetDIBits(screen, dst.bmp, 0, 2, px.data(), &bi, DIB_RGB_COLORS), 2);
  ReleaseDC(nullptr, screen);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetPixel(dst.dc, i % 3, i / 3), c[i]) << i;
}

}  // namespace
