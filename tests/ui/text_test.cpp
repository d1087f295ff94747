// Text: turned fonts draw the upright text turned, pixel for pixel; extents,
// DrawText layout, and glyphs without grey edges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/ui.h"

namespace {

// A white 24-bit canvas in a memory DC.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  // The bitmap the DC held at first. It is put back before clean-up, because a bitmap must not be
  // deleted while it is selected.
  HGDIOBJ old;
  int w, h;
  Canvas(int w_, int h_) : w(w_), h(h_) {
    BITMAPINFO bmi{};
    // The negative height makes the rows run from the top down.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits;
    bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // With a transparent background, text changes only the glyph pixels and the rest stays white,
    // which Ink relies on.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  // Counts exact black only, so a grey edge pixel is not ink, nor is text in another colour.
  bool Ink(int x, int y) const { return GetPixel(dc, x, y) == RGB(0, 0, 0); }
  int InkCount() const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Ink(x, y);
    return n;
  }
};

// Escapement is in tenths of a degree, anticlockwise: 900 runs upwards. A negative height gives
// the character height without internal leading. The caller deletes the font.
HFONT Font(int escapement, int height = -14, const char16_t* face = u"Tahoma", int weight = FW_NORMAL) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfWeight = weight;
  // The terminator comes from the zeroed struct, so the name must be shorter than lfFaceName.
  for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override { plat::testing::Begin(); }
};

TEST_F(Text, TurnedTextIsTheUprightTextTurnedPixelForPixel) {
  const char16_t* s = u"Ball Traveled 212.50 Yards";
  Canvas up(240, 40);
  HFONT f0 = Font(0);
  SelectObject(up.dc, f0);
  ExtTextOutW(up.dc, 5, 5, 0, nullptr, s, (UINT)std::char_traits<char16_t>::length(s), nullptr);
  int ink = up.InkCount();
  ASSERT_GT(ink, 150);
  struct Turn {
    int esc;
    int rx, ry;  // reference point on the turned canvas
  };
  // Each reference point is the upright (5, 5) turned with its canvas: 239 - 5 = 234 on the long
  // side and 39 - 5 = 34 on the short one.
  for (Turn t : {Turn{900, 5, 234}, Turn{2700, 34, 5}, Turn{1800, 234, 34}}) {
    bool quarter = t.esc != 1800;
    Canvas turned(quarter ? 40 : 240, quarter ? 240 : 40);
    HFONT f = Font(t.esc);
    SelectObject(turned.dc, f);
    ExtTextOutW(turned.dc, t.rx, t.ry, 0, nullptr, s, (UINT)std::char_traits<char16_t>::length(s), nullptr);
    // Equal counts rule out extra ink; together with the mapping below, which rules out missing
    // ink, they prove an exact match.
    EXPECT_EQ(turned.InkCount(), ink) << t.esc;
    int mismatches = 0;
    for (int v = 0; v < up.h; ++v)
      for (int u = 0; u < up.w; ++u) {
        if (!up.Ink(u, v)) continue;
        // Offset from the reference point, which the turn then maps. Upright pixel (15, 8) has du
        // 10 and dv 3, and goes to (8, 224) for 900, (31, 15) for 2700 and (224, 31) for 1800.
        int du = u - 5, dv = v - 5, x, y;
        if (t.esc == 900) {
          x = t.rx + dv;
          y = t.ry - du;
        } else if (t.esc == 2700) {
          x = t.rx - dv;
          y = t.ry + du;
        } else {
          x = t.rx - du;
          y = t.ry - dv;
        }
        mismatches += !turned.Ink(x, y);
      }
    EXPECT_EQ(mismatches, 0) << t.esc;
    // A font must not be deleted while selected, so a stock font, which needs no deleting, takes
    // its place first.
    SelectObject(turned.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
  SelectObject(up.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f0);
}

TEST_F(Text, GlyphsHaveNoGreyEdgesOnPalettedTargets) {
  Canvas c(120, 30);
  HFONT f = Font(0, -16, u"Arial", FW_BOLD);
  SelectObject(c.dc, f);
  SetTextColor(c.dc, RGB(200, 0, 0));
  TextOutW(c.dc, 2, 2, u"Hole 18", 7);
  int red = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      COLORREF p = GetPixel(c.dc, x, y);
      // Each pixel must be plain background or the exact text colour; any blend of the two would
      // be a smoothed edge.
      ASSERT_TRUE(p == RGB(255, 255, 255) || p == RGB(200, 0, 0)) << x << "," << y;
      red += p == RGB(200, 0, 0);
    }
  EXPECT_GT(red, 40);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(Text, ExtentsAndDrawTextLayout) {
  Canvas c(200, 100);
  HFONT f = Font(0, -12);
  SelectObject(c.dc, f);
  SIZE sz;
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"Par 4", 5, &sz));
  EXPECT_GT(sz.cx, 15);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
  EXPECT_EQ(sz.cy, tm.tmHeight);
  EXPECT_GE(tm.tmHeight, 12);

  // The partial extents add up to the whole, and fit counts what fits.
  int fit = 0, dx[5];
  // One pixel less than the full width leaves no room for the last character, so four fit. The
  // extents are still expected for all five.
  ASSERT_TRUE(GetTextExtentExPointW(c.dc, u"Par 4", 5, sz.cx - 1, &fit, dx, &sz));
  EXPECT_EQ(dx[4], sz.cx);
  EXPECT_EQ(fit, 4);

  RECT r{0, 0, 0, 0};
  // DT_CALCRECT draws nothing: it writes the measured size into r and returns the height. The
  // length -1 means the string ends at its terminator.
  EXPECT_EQ(DrawTextW(c.dc, u"Par 4", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_EQ(r.right, sz.cx);
  // Word breaks: a text wider than the rectangle takes more lines.
  RECT w{0, 0, 60, 0};
  int h = DrawTextW(c.dc, u"Changing swingbar speed disables recording", -1, &w, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(h, 3 * tm.tmHeight);
  EXPECT_LE(w.right, 60);
  // "&&" shows one ampersand; a lone "&" marks a prefix and is not shown.
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  DrawTextW(c.dc, u"A&&B", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(c.dc, u"A&B", -1, &b, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(a.right, b.right);

  // A line too long for its rectangle ends in an ellipsis inside it.
  RECT el{0, 60, 50, 80};
  // DT_NOCLIP turns clipping off, so only the shortening itself can keep the ink within 50 pixels.
  // The scan below covers the full canvas width to catch any spill.
  DrawTextW(c.dc, u"Changing swingbar speed", -1, &el, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  int right = -1;
  for (int y = 60; y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      if (c.Ink(x, y)) right = std::max(right, x);
  EXPECT_GT(right, 30);
  EXPECT_LT(right, 50);
  // Removes this ink, which the next scan would otherwise count as part of the centred text.
  RECT wipe{0, 0, 200, 100};
  FillRect(c.dc, &wipe, (HBRUSH)GetStockObject(WHITE_BRUSH));

  // Centred text: the ink sits in the middle of the rectangle.
  RECT box{0, 0, 200, 100};
  DrawTextW(c.dc, u"MENU", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Starting values outside the canvas, so the first ink pixel replaces them all; maxx still at -1
  // means nothing was drawn.
  int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (c.Ink(x, y)) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
      }
  ASSERT_GE(maxx, 0);
  // The tolerance is needed because the layout centres the text cell, while the ink fills only
  // part of it.
  EXPECT_NEAR((minx + maxx) / 2.0, 100, 3);
  EXPECT_NEAR((miny + maxy) / 2.0, 50, 4);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(Text, OpaqueBackgroundAndClippedRectangle) {
  Canvas c(100, 30);
  HFONT f = Font(0, -12);
  SelectObject(c.dc, f);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
  RECT clip{0, 0, 20, 30};
  // ETO_OPAQUE fills the whole rectangle, not just the area behind the text, and ETO_CLIPPED cuts
  // off the rest of the string. Right and bottom are exclusive, so (19, 29) is the last blue
  // pixel.
  ExtTextOutW(c.dc, 2, 2, ETO_CLIPPED | ETO_OPAQUE, &clip, u"Longest Drive", 13, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 255));   // the opaque rectangle
  EXPECT_EQ(GetPixel(c.dc, 19, 29), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc, 25, 5), RGB(255, 255, 255));  // clipped away
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(Text, SampleReadsWell) {
  // Writes a sample of the faces to look at.
  Canvas c(240, 120);
  int y = 2;
  for (const char16_t* face : {u"Tahoma", u"Arial", u"MS Sans Serif", u"System"}) {
    // Of these faces only System starts with S, so it alone is drawn bold.
    HFONT f = Font(0, -13, face, face[0] == u'S' ? FW_BOLD : FW_NORMAL);
    SelectObject(c.dc, f);
    std::u16string line = std::u16string(face) + u": Birdie 3 - Par 4 (212 yd)";
    TextOutW(c.dc, 2, y, line.c_str(), (int)line.size());
    y += 18;
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
  // This text runs upwards, so it starts near the bottom edge.
  HFONT t = Font(900, -13);
  SelectObject(c.dc, t);
  TextOutW(c.dc, 222, 118, u"Wide", 4);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(t);
  HDC screen = GetDC(nullptr);
  BitBlt(screen, 0, 0, 240, 120, c.dc, 0, 0, SRCCOPY);
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(plat::testing::SavePng(plat::testing::TempDir() + "/text-sample.png"));
  // The first line starts at (2, 2), so the corner keeps the canvas's white once the copy has
  // reached the screen.
  EXPECT_EQ(plat::testing::Pixel(0, 0), RGB(255, 255, 255));
}

}  // namespace
