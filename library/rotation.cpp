// Screen rotation: point, rectangle and size transforms.
#include "library/rotation.h"

#include <cstring>

#include "platform/ui.h"
#include "platform/base.h"

int g_screenOrientation = ORIENT_NORMAL;

// Top-left, in an output of w x h, of a box at (x, y) turned by `orientation`; boxW x boxH is
// the box's size after the turn.
static void TurnBox(int orientation, int x, int y, int boxW, int boxH, int w, int h, int* outX,
                    int* outY) {
  // A turned axis is measured back from the far edge, so the box's own size comes off as well. On
  // a 240 x 320 output a 1 x 1 box at (10, 20) lands at (219, 10) under ORIENT_ROT270 and at (20,
  // 309) under ORIENT_ROT90.
  switch (orientation) {
    case ORIENT_ROT180:
      *outX = w - x - boxW;
      *outY = h - y - boxH;
      break;
    case ORIENT_ROT270:
      *outX = w - y - boxW;
      *outY = x;
      break;
    case ORIENT_ROT90:
      *outX = y;
      *outY = h - x - boxH;
      break;
    default:
      *outX = x;
      *outY = y;
      break;
  }
}

// A point counts as a 1 x 1 box, so x = 0 under a half turn gives w - 1, the last pixel, and not
// w.
void RotPoint(int x, int y, int* outX, int* outY, const SIZE* area) {
  TurnBox(g_screenOrientation, x, y, 1, 1, area->cx, area->cy, outX, outY);
}

void RotBoxOrigin(int x, int y, int screenW, int screenH, int* outX, int* outY, const SIZE* area) {
  TurnBox(g_screenOrientation, x, y, screenW, screenH, area->cx, area->cy, outX, outY);
}

// The opposite turn, onto the logical frame (the screen's axes traded where they swap).
void UnrotPoint(int x, int y, int* outX, int* outY, const SIZE* area) {
  // The two quarter turns undo each other; upright and the half turn are their own inverses and
  // stay as they are.
  int opposite = g_screenOrientation;
  if (opposite == ORIENT_ROT270)
    opposite = ORIENT_ROT90;
  else if (opposite == ORIENT_ROT90)
    opposite = ORIENT_ROT270;
  const bool swap = opposite == ORIENT_ROT90 || opposite == ORIENT_ROT270;
  // The target frame is the logical one, so a quarter turn passes height as width. On a 240 x 320
  // screen under ORIENT_ROT270, (219, 10) is turned by ORIENT_ROT90 in 320 x 240 and gives (10,
  // 240 - 219 - 1) = (10, 20).
  TurnBox(opposite, x, y, 1, 1, swap ? area->cy : area->cx, swap ? area->cx : area->cy, outX,
          outY);
}

// Two turned corners (inclusive) to a rectangle with left/top the smaller
// coordinates and right/bottom exclusive.
static void NormaliseCorners(int x0, int y0, int x1, int y1, RECT* out) {
  // A turn may reverse either axis, so each is sorted by itself.
  out->left = x0 < x1 ? x0 : x1;
  out->right = (x0 < x1 ? x1 : x0) + 1;
  out->top = y0 < y1 ? y0 : y1;
  out->bottom = (y0 < y1 ? y1 : y0) + 1;
}

// Expects a rectangle at least one pixel wide and high. The input is read in full before the
// output is written, so both may be the same rectangle.
void RotRect(const RECT* in, RECT* out, const SIZE* area) {
  if (g_screenOrientation == ORIENT_NORMAL) {
    *out = *in;
    return;
  }
  int x0, y0, x1, y1;
  RotPoint(in->left, in->top, &x0, &y0, area);
  // The last pixel inside is turned, not the exclusive edge, which would land one pixel off. On
  // 240 x 320 under ORIENT_ROT270, (10, 20)-(30, 25) has the corners (219, 10) and (215, 29),
  // giving (215, 10)-(220, 30).
  RotPoint(in->right - 1, in->bottom - 1, &x1, &y1, area);
  NormaliseCorners(x0, y0, x1, y1, out);
}

void RotSize(int w, int h, int* outW, int* outH) {
  // The bit is set in 5 and 6, the quarter turns, and clear in 0 and 3.
  if (g_screenOrientation & ORIENT_SWAP_AXES) {
    *outW = h;
    *outH = w;
  } else {
    *outW = w;
    *outH = h;
  }
}

// Equals RotPoint when `from` is ORIENT_NORMAL. Under a quarter turn the other layouts shift the
// result by h - w: in x for ORIENT_ROT180 and ORIENT_ROT90, in y for ORIENT_ROT180 and
// ORIENT_ROT270. ORIENT_ROT270 adds the shift, ORIENT_ROT90 subtracts it. Upright and the half
// turn ignore `from`.
void RotPointFrom(int x, int y, int* outX, int* outY, const SIZE* area, int from) {
  const int w = area->cx, h = area->cy;
  int rx = x, ry = y;
  switch (g_screenOrientation) {
    case ORIENT_ROT180:
      rx = w - 1 - x;
      ry = h - 1 - y;
      break;
    case ORIENT_ROT270:
      switch (from) {
        case ORIENT_ROT180:
          // With 240 x 320 the shift is 80: (10, 200) goes to (119, 90), where the default case
          // gives (39, 10).
          rx = h - 1 - y;
          ry = h - w + x;
          break;
        case ORIENT_ROT270:
          rx = w - 1 - y;
          ry = h - w + x;
          break;
        case ORIENT_ROT90:
          rx = h - 1 - y;
          ry = x;
          break;
        default:
          rx = w - 1 - y;
          ry = x;
          break;
      }
      break;
    case ORIENT_ROT90:
      switch (from) {
        case ORIENT_ROT180:
          // Here the shift is taken off: (10, 200) on 240 x 320 goes to (120, 229), where the
          // default case gives (200, 309).
          rx = w - h + y;
          ry = w - 1 - x;
          break;
        case ORIENT_ROT270:
          rx = y;
          ry = w - 1 - x;
          break;
        case ORIENT_ROT90:
          rx = w - h + y;
          ry = h - 1 - x;
          break;
        default:
          rx = y;
          ry = h - 1 - x;
          break;
      }
      break;
    default:
      break;
  }
  *outX = rx;
  *outY = ry;
}

void RotRectFrom(const RECT* in, RECT* out, const SIZE* area, int from) {
  if (g_screenOrientation == ORIENT_NORMAL) {
    *out = *in;
    return;
  }
  int x0, y0, x1, y1;
  RotPointFrom(in->left, in->top, &x0, &y0, area, from);
  // Inclusive corners again, as in RotRect; both get the same shift, so the size does not depend
  // on `from`.
  RotPointFrom(in->right - 1, in->bottom - 1, &x1, &y1, area, from);
  NormaliseCorners(x0, y0, x1, y1, out);
}

void ClampSpan(int lo, int hi, int min, int max, int* outLo, int* outHi) {
  // Taken before either end is overwritten. Only one end is corrected, so a span longer than
  // min..max still sticks out at the other.
  const int length = hi - lo;
  if (lo < min) {
    lo = min;
    hi = min + length;
  } else if (hi > max) {
    hi = max;
    lo = max - length;
  }
  *outLo = lo;
  *outHi = hi;
}

// Orientation codes, then their font escapements.
static const WORD kFontTable[8] = {0, 5, 3, 6, 0, 2700, 1800, 900};

int RotFontEscapement(int orientation) {
  // The code at i pairs with the escapement at 4 + i: ORIENT_ROT270 (5) is found at 1 and gives
  // entry 5, 2700.
  for (int i = 0; i < 4; ++i)
    if (kFontTable[i] == orientation) return kFontTable[4 + i];
  return 0;
}

// ---------------------------------------------------------------------------
// Turned drawing.

static POINT g_rotPoints[ROT_MAX_POINTS];

// Turns the points into the scratch; NULL when there are too many.
static const POINT* TurnPoints(const POINT* points, int count, const SIZE* area) {
  // Upright, the caller's own array is passed on uncopied. Otherwise the result is the shared
  // scratch, good only until the next call.
  if (g_screenOrientation == ORIENT_NORMAL) return points;
  if (count < 0 || count > ROT_MAX_POINTS) return nullptr;
  for (int i = 0; i < count; ++i) {
    int x, y;
    RotPoint(points[i].x, points[i].y, &x, &y, area);
    g_rotPoints[i].x = x;
    g_rotPoints[i].y = y;
  }
  return g_rotPoints;
}

BOOL RotPolyline(HDC hdc, const POINT* points, int count, const SIZE* area) {
  // Checked here too because TurnPoints skips its own check when upright; the limit is thus the
  // same in every orientation.
  if (count > ROT_MAX_POINTS) return FALSE;
  const POINT* p = TurnPoints(points, count, area);
  return p ? Polyline(hdc, p, count) : FALSE;
}

BOOL RotPolygon(HDC hdc, const POINT* points, int count, const SIZE* area) {
  if (count > ROT_MAX_POINTS) return FALSE;
  const POINT* p = TurnPoints(points, count, area);
  return p ? Polygon(hdc, p, count) : FALSE;
}

HFONT RotCreateFont(LPCWSTR face, int height, int weight, BOOL italic, int orientation) {
  LOGFONTW lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWidth = 0;
  lf.lfEscapement = RotFontEscapement(orientation);
  // GDI expects both angles to be equal in its default graphics mode.
  lf.lfOrientation = lf.lfEscapement;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic ? 1 : 0);
  // Cuts a long name to fit with its NUL; with no face the name stays empty and GDI chooses by the
  // other fields.
  if (face) lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

int RotDrawText(HDC hdc, LPCWSTR text, const RECT* rect, UINT align, const SIZE* area) {
  RECT measure{0, 0, 0, 0};
  // DT_CALCRECT only measures and draws nothing; the font must already be selected into hdc.
  DrawTextW(hdc, text, -1, &measure, DT_CALCRECT);
  const int tw = measure.right - measure.left, th = measure.bottom - measure.top;
  RECT r = *rect;
  // From here r is the box to be turned, serving as both anchor and clip. In 0..100 a text 30 wide
  // is centred at 35..65.
  if (align & RDT_HCENTER) {
    r.left = (r.left + r.right - tw) >> 1;
    r.right = r.left + tw;
  }
  if (align & RDT_VCENTER) {
    r.top = (r.top + r.bottom - th) >> 1;
    r.bottom = r.top + th;
  }
  if (align & RDT_RIGHT) r.left = rect->right - tw;
  if (align & RDT_BOTTOM) r.top = rect->bottom - th;
  RECT s;
  RotRect(&r, &s, area);
  int x, y;
  // Picks the screen corner where the logical top-left of r ended up, since the turned font runs
  // from there. The - 1 steps back from an exclusive edge to the pixel inside.
  switch (g_screenOrientation) {
    case ORIENT_ROT180:
      x = s.right - 1;
      y = s.bottom - 1;
      break;
    case ORIENT_ROT270:
      x = s.right - 1;
      y = s.top;
      break;
    case ORIENT_ROT90:
      x = s.left;
      y = s.bottom - 1;
      break;
    default:
      x = s.left;
      y = s.top;
      break;
  }
  ExtTextOutW(hdc, x, y, ETO_CLIPPED, &s, text, UINT(lstrlenW(text)), NULL);
  return th;
}

void FitRectToWorkArea(const RECT* in, RECT* out) {
  *out = *in;
  RECT work;
  // On failure the output remains the plain copy made above.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
  int lo, hi;
  // An axis as long as the work area or longer keeps its position, as no slide could make it fit
  // with room to spare.
  if (work.right - work.left > in->right - in->left) {
    ClampSpan(in->left, in->right, work.left, work.right, &lo, &hi);
    out->left = lo;
    out->right = hi;
  }
  if (work.bottom - work.top > in->bottom - in->top) {
    ClampSpan(in->top, in->bottom, work.top, work.bottom, &lo, &hi);
    out->top = lo;
    out->bottom = hi;
  }
}
