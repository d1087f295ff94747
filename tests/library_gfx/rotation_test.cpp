/*
 * Checks how logical coordinates of a turned layout map onto a fixed portrait screen, first as
 * plain arithmetic and then through real GDI drawing. The mapping functions read the global
 * g_screenOrientation, so a test sets it through a guard before it calls them. The drawing tests
 * paint on a black DibCanvas and look at single pixels or at the bounds of what was lit. Expected
 * rectangles have exclusive right and bottom edges.
 */
#include <gtest/gtest.h>

#include <vector>

#include "library/rotation.h"
#include "tests/library_gfx/gfxtest.h"

namespace {

struct OrientationGuard {
  // The old value is saved in the initialiser, before the body overwrites the global. The
  // destructor puts it back even when an ASSERT leaves the test early, so no orientation leaks
  // into the next case.
  explicit OrientationGuard(int o) : saved(g_screenOrientation) { g_screenOrientation = o; }
  ~OrientationGuard() { g_screenOrientation = saved; }
  int saved;
};

const SIZE kArea{240, 320};

// With W = 240 and H = 320, ROT180 gives (W-1-x, H-1-y), ROT270 gives (W-1-y, x) and ROT90 gives
// (y, H-1-x). So (10, 20) under ROT90 lands on (20, 309). Each result is then turned back under
// the same orientation and must give the starting point.
TEST(Rotation, PointTableAndInverse) {
  struct Case {
    int orient, x, y, sx, sy;
  } cases[] = {
      {ORIENT_NORMAL, 5, 7, 5, 7},     {ORIENT_ROT180, 0, 0, 239, 319}, {ORIENT_ROT180, 10, 20, 229, 299},
      {ORIENT_ROT270, 0, 0, 239, 0},   {ORIENT_ROT270, 319, 239, 0, 319}, {ORIENT_ROT90, 0, 0, 0, 319},
      {ORIENT_ROT90, 319, 239, 239, 0}, {ORIENT_ROT90, 10, 20, 20, 309},
  };
  for (const Case& c : cases) {
    OrientationGuard g(c.orient);
    int sx, sy, lx, ly;
    RotPoint(c.x, c.y, &sx, &sy, &kArea);
    EXPECT_EQ(sx, c.sx) << c.orient << " " << c.x << "," << c.y;
    EXPECT_EQ(sy, c.sy) << c.orient << " " << c.x << "," << c.y;
    UnrotPoint(sx, sy, &lx, &ly, &kArea);
    EXPECT_EQ(lx, c.x) << c.orient;
    EXPECT_EQ(ly, c.y) << c.orient;
  }
}

TEST(Rotation, RectAndSize) {
  {
    OrientationGuard g(ORIENT_ROT270);
    // The last pixel inside is (29, 24), not (30, 25). The corners (10, 20) and (29, 24) go to
    // (219, 10) and (215, 29); sorting them and adding one to the far edges gives 215, 10, 220,
    // 30.
    RECT in{10, 20, 30, 25}, out;
    RotRect(&in, &out, &kArea);
    EXPECT_EQ(out.left, 215);
    EXPECT_EQ(out.top, 10);
    EXPECT_EQ(out.right, 220);
    EXPECT_EQ(out.bottom, 30);
    int w, h;
    RotSize(30, 20, &w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 30);
  }
  {
    OrientationGuard g(ORIENT_ROT180);
    RECT in{10, 20, 30, 25}, out;
    RotRect(&in, &out, &kArea);
    EXPECT_EQ(out.left, 210);
    EXPECT_EQ(out.top, 295);
    EXPECT_EQ(out.right, 230);
    EXPECT_EQ(out.bottom, 300);
    int w, h;
    // A half turn keeps width and height; the quarter turn above swaps them.
    RotSize(30, 20, &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
  }
  {
    // Whole screen maps onto the whole screen in every orientation.
    for (int o : {ORIENT_ROT90, ORIENT_ROT270}) {
      OrientationGuard g(o);
      RECT in{0, 0, 320, 240}, out;
      RotRect(&in, &out, &kArea);
      EXPECT_EQ(out.left, 0);
      EXPECT_EQ(out.top, 0);
      EXPECT_EQ(out.right, 240);
      EXPECT_EQ(out.bottom, 320);
    }
  }
}

TEST(Rotation, PointFromTable) {
  // Rows: from; columns: current orientation; the point (3, 4) in area (240, 320).
  const int x = 3, y = 4, W = 240, H = 320;
  // The columns for current orientation 0 and 3 don't depend on from, while those for 5 and 6 do.
  // Some results lie off the screen: from 6 to 6, the point (3, 4) becomes (-76, 316), so callers
  // can't assume a result inside the area.
  struct Case {
    int from, cur, ex, ey;
  } cases[] = {
      {0, 0, x, y},           {0, 3, W - 1 - x, H - 1 - y}, {0, 5, W - 1 - y, x},         {0, 6, y, H - 1 - x},
      {3, 0, x, y},           {3, 3, W - 1 - x, H - 1 - y}, {3, 5, H - 1 - y, H - W + x}, {3, 6, W - H + y, W - 1 - x},
      {5, 0, x, y},           {5, 3, W - 1 - x, H - 1 - y}, {5, 5, W - 1 - y, H - W + x}, {5, 6, y, W - 1 - x},
      {6, 0, x, y},           {6, 3, W - 1 - x, H - 1 - y}, {6, 5, H - 1 - y, x},         {6, 6, W - H + y, H - 1 - x},
  };
  for (const Case& c : cases) {
    OrientationGuard g(c.cur);
    int ox, oy;
    RotPointFrom(x, y, &ox, &oy, &kArea, c.from);
    EXPECT_EQ(ox, c.ex) << "from " << c.from << " cur " << c.cur;
    EXPECT_EQ(oy, c.ey) << "from " << c.from << " cur " << c.cur;
  }
  OrientationGuard g(ORIENT_ROT90);
  RECT in{10, 20, 30, 25}, out;
  RotRectFrom(&in, &out, &kArea, ORIENT_ROT90);
  // Corners (10,20) -> (W-H+20, H-1-10) = (-60, 309); (29,24) -> (-56, 290).
  EXPECT_EQ(out.left, -60);
  // One past the rightmost pixel column, -56.
  EXPECT_EQ(out.right, -55);
  EXPECT_EQ(out.top, 290);
  EXPECT_EQ(out.bottom, 310);
}

TEST(Rotation, ClampSpan) {
  // A span that sticks out is shifted, not cut: 95..110 in 10..100 becomes 85..100, still 15 long.
  // One longer than the range is pinned to min and runs past max, as 0..200 becomes 10..210.
  struct Case {
    int lo, hi, min, max, elo, ehi;
  } cases[] = {
      {5, 15, 10, 100, 10, 20},   {95, 110, 10, 100, 85, 100}, {20, 30, 10, 100, 20, 30},
      {-50, 0, 10, 100, 10, 60},  {0, 200, 10, 100, 10, 210},
  };
  for (const Case& c : cases) {
    int lo, hi;
    ClampSpan(c.lo, c.hi, c.min, c.max, &lo, &hi);
    EXPECT_EQ(lo, c.elo) << c.lo << ".." << c.hi;
    EXPECT_EQ(hi, c.ehi) << c.lo << ".." << c.hi;
  }
}

// Escapements are in tenths of a degree, counter-clockwise; a value that is no known orientation
// gives upright text.
TEST(Rotation, FontEscapements) {
  EXPECT_EQ(RotFontEscapement(ORIENT_NORMAL), 0);
  EXPECT_EQ(RotFontEscapement(ORIENT_ROT180), 1800);
  EXPECT_EQ(RotFontEscapement(ORIENT_ROT270), 2700);
  EXPECT_EQ(RotFontEscapement(ORIENT_ROT90), 900);
  EXPECT_EQ(RotFontEscapement(7), 0);
}

TEST(RotationGdi, FontsCarryTheEscapement) {
  for (int o : {ORIENT_NORMAL, ORIENT_ROT180, ORIENT_ROT270, ORIENT_ROT90}) {
    HFONT f = RotCreateFont(u"DejaVu Sans", 14, FW_BOLD, TRUE, o);
    ASSERT_NE(f, HFONT(0));
    LOGFONTW lf;
    ASSERT_NE(GetObjectW(f, sizeof lf, &lf), 0);
    EXPECT_EQ(lf.lfEscapement, RotFontEscapement(o));
    // In GDI's default graphics mode the escapement and the orientation of a font have to be
    // equal.
    EXPECT_EQ(lf.lfOrientation, RotFontEscapement(o));
    EXPECT_EQ(lf.lfHeight, 14);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    DeleteObject(f);
  }
}

// Bounds of the pixels that are not black.
RECT LitBounds(const DibCanvas& c, int w, int h) {
  // Starts inside out, so the first lit pixel sets all four edges. With nothing lit, left stays at
  // w and right at -1, which the caller's check that left is below right catches.
  RECT r{w, h, -1, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (c.At(x, y) != RGB(0, 0, 0)) {
        if (x < r.left) r.left = x;
        if (y < r.top) r.top = y;
        if (x >= r.right) r.right = x + 1;
        if (y >= r.bottom) r.bottom = y + 1;
      }
  return r;
}

TEST(RotationGdi, TextLandsInItsTurnedRectangle) {
  const SIZE area{120, 160};
  // Its centre is x = 80, so a short word stays on the canvas even in the 120-wide upright
  // orientations.
  const RECT logical{10, 20, 150, 44};  // a line of the turned (160 x 120) layout
  for (int o : {ORIENT_NORMAL, ORIENT_ROT180, ORIENT_ROT270, ORIENT_ROT90}) {
    OrientationGuard g(o);
    DibCanvas canvas(120, 160, RGB(0, 0, 0));
    HFONT f = RotCreateFont(u"DejaVu Sans", 16, FW_NORMAL, FALSE, o);
    HGDIOBJ old = SelectObject(canvas.dc, f);
    SetTextColor(canvas.dc, RGB(255, 255, 255));
    SetBkMode(canvas.dc, TRANSPARENT);
    RECT measure{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing, so the canvas is still black when RotDrawText runs.
    DrawTextW(canvas.dc, u"Wide", -1, &measure, DT_CALCRECT);
    const int th = RotDrawText(canvas.dc, u"Wide", &logical, RDT_HCENTER | RDT_VCENTER, &area);
    EXPECT_EQ(th, measure.bottom - measure.top);
    // The centred text's rectangle, turned: nothing is drawn outside it.
    const int tw = measure.right - measure.left;
    RECT centred{(10 + 150 - tw) >> 1, (20 + 44 - th) >> 1, 0, 0};
    centred.right = centred.left + tw;
    centred.bottom = centred.top + th;
    RECT expect;
    // Uses the orientation set by the guard, the same one the text was drawn with.
    RotRect(&centred, &expect, &area);
    RECT lit = LitBounds(canvas, 120, 160);
    EXPECT_LT(lit.left, lit.right) << "nothing drawn, orientation " << o;
    EXPECT_GE(lit.left, expect.left) << o;
    EXPECT_GE(lit.top, expect.top) << o;
    EXPECT_LE(lit.right, expect.right) << o;
    EXPECT_LE(lit.bottom, expect.bottom) << o;
    // The text runs along the turned screen: its long side follows the line.
    const bool swap = (o & ORIENT_SWAP_AXES) != 0;
    EXPECT_GT(swap ? lit.bottom - lit.top : lit.right - lit.left, swap ? lit.right - lit.left : lit.bottom - lit.top)
        << o;
    SelectObject(canvas.dc, old);
    DeleteObject(f);
  }
}

TEST(RotationGdi, PolylinesTurnAndRefuseTooManyPoints) {
  OrientationGuard g(ORIENT_ROT270);
  const SIZE area{20, 30};
  DibCanvas canvas(20, 30, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(canvas.dc, GetStockObject(WHITE_PEN));
  // Under ROT270 on a 20-wide area, (x, 0) goes to (19, x), so the line runs down column 19. GDI
  // leaves out a line's last point, which is why the check stops at row 4 and not 5.
  POINT line[2] = {{0, 0}, {5, 0}};  // logical top row: the screen's right column
  ASSERT_TRUE(RotPolyline(canvas.dc, line, 2, &area));
  EXPECT_EQ(canvas.At(19, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(19, 4), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
  std::vector<POINT> many(ROT_MAX_POINTS + 1, POINT{1, 1});
  EXPECT_FALSE(RotPolyline(canvas.dc, many.data(), int(many.size()), &area));
  EXPECT_FALSE(RotPolygon(canvas.dc, many.data(), int(many.size()), &area));
  // Exactly ROT_MAX_POINTS is still accepted; one more is refused.
  EXPECT_TRUE(RotPolygon(canvas.dc, many.data(), ROT_MAX_POINTS, &area));
  SelectObject(canvas.dc, old);
}

TEST(RotationGdi, FitRectToWorkArea) {
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  RECT in{work.left - 10, work.top + 5, work.left + 40, work.top + 25}, out;
  FitRectToWorkArea(&in, &out);
  EXPECT_EQ(out.left, work.left);
  EXPECT_EQ(out.right, work.left + 50);
  EXPECT_EQ(out.top, work.top + 5);
  // The two axes are handled apart: the width is too large to fit and stays put, while the height
  // of 10 is moved up to end at the work area's bottom.
  RECT wide{-5, work.bottom - 5, work.right + 10, work.bottom + 5};
  FitRectToWorkArea(&wide, &out);
  EXPECT_EQ(out.left, -5);  // not narrower than the rectangle: left alone
  EXPECT_EQ(out.bottom, work.bottom);
  EXPECT_EQ(out.top, work.bottom - 10);
}

}  // namespace
