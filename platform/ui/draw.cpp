// Lines and shapes: MoveToEx/LineTo, Polyline, Polygon, Rectangle, RoundRect
// and Ellipse with the DC's pen and brush.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/internal.h"

using namespace plat::ui;

namespace {

// What one outline needs, resolved once per call so the pixel loops look nothing up. `null` starts
// true, so a PenDraw returned early from PenFor draws nothing.
struct PenDraw {
  Target t;
  DWORD raw = 0;
  int width = 1;
  int rop2 = R2_COPYPEN;
  bool null = true;
};

// Keeps the resolved target even when the pen is PS_NULL, so callers can still read `t` for its
// origin. The colour is converted for this target's surface, so the result must not be reused with
// another one.
PenDraw PenFor(DCObj* dc) {
  PenDraw p;
  p.t = ResolveTarget(dc);
  if (!p.t.Valid() || !dc->pen || dc->pen->style == PS_NULL) return p;
  p.null = false;
  p.raw = ColorToRawFor(dc, *p.t.surf, dc->pen->color);
  p.width = dc->pen->width;
  p.rop2 = dc->rop2;
  return p;
}

void Dot(PenDraw& p, int x, int y) {
  if (p.width <= 1) {
    PlotPixel(p.t, x, y, p.raw, p.rop2);
    return;
  }
  // The square brush spans [-h, width - h): width 3 covers offsets -1 to 1, width 4 covers -2 to
  // 1, one more towards the top left.
  int h = p.width / 2;
  for (int dy = -h; dy < p.width - h; ++dy)
    for (int dx = -h; dx < p.width - h; ++dx) PlotPixel(p.t, x + dx, y + dy, p.raw, p.rop2);
}

// Device coordinates; the end point is not drawn.
void Segment(PenDraw& p, int x0, int y0, int x1, int y1) {
  if (p.null) return;
  // Bresenham with dy kept negative, so one error term serves every slope and direction. From
  // (0,0) to (3,1) err starts at 2 and the dots are (0,0), (1,0), (2,1). Leaving out the end lets
  // joined segments share a corner without plotting it twice, which matters for a ROP such as XOR.
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (!(x0 == x1 && y0 == y1)) {
    Dot(p, x0, y0);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Fills and outlines a shape given by a pixel test over its bounds (logical).
void Shape(DCObj* dc, RECT b, const std::function<bool(int, int)>& inside) {
  // `inside` is also asked about pixels one step beyond the bounds, so it must answer false there;
  // otherwise the outermost pixels would not count as edge.
  Target t = ResolveTarget(dc);
  if (!t.Valid()) return;
  PenDraw p = PenFor(dc);
  bool fill = dc->brush && !dc->brush->null;
  DWORD fillRaw = fill ? ColorToRawFor(dc, *t.surf, dc->brush->color) : 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) {
      if (!inside(x, y)) continue;
      // An inside pixel with an outside neighbour on one of four sides is outline. With a null pen
      // it falls through to the fill, so the shape keeps its full extent.
      bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (edge && !p.null) {
        PlotPixel(t, x + t.ox, y + t.oy, p.raw, p.rop2);
      } else if (fill) {
        PlotPixel(t, x + t.ox, y + t.oy, fillRaw, R2_COPYPEN);
      }
    }
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->cur;
  dc->cur = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  PenDraw p = PenFor(dc);
  // `cur` is stored in logical coordinates and the origin is added only here, so a viewport change
  // between MoveToEx and LineTo moves both ends. The position advances even if there is no valid
  // target.
  if (p.t.Valid()) Segment(p, dc->cur.x + p.t.ox, dc->cur.y + p.t.oy, x + p.t.ox, y + p.t.oy);
  dc->cur = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  PenDraw p = PenFor(dc);
  if (!p.t.Valid()) return FALSE;
  for (int i = 0; i + 1 < count; ++i)
    Segment(p, pts[i].x + p.t.ox, pts[i].y + p.t.oy, pts[i + 1].x + p.t.ox, pts[i + 1].y + p.t.oy);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  Target t = ResolveTarget(dc);
  if (!t.Valid()) return FALSE;
  // The fill goes first so that the outline lies on top. Two points enclose no area and get the
  // outline alone.
  if (dc->brush && !dc->brush->null && count >= 3) {
    DWORD raw = ColorToRawFor(dc, *t.surf, dc->brush->color);
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < count; ++i) {
      ymin = std::min<int>(ymin, pts[i].y);
      ymax = std::max<int>(ymax, pts[i].y);
    }
    std::vector<std::pair<double, int>> xs;
    for (int y = ymin; y <= ymax; ++y) {
      // Rows are sampled at pixel centres, and an edge covers the half-open span [y0, y1). A
      // vertex shared by two edges is therefore not counted twice, and the division below is never
      // by zero because horizontal edges were skipped.
      double cy = y + 0.5;
      xs.clear();
      for (int i = 0; i < count; ++i) {
        const POINT& a = pts[i];
        const POINT& b = pts[(i + 1) % count];
        if (a.y == b.y) continue;
        bool up = b.y > a.y;
        double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        if (cy < y0 || cy >= y1) continue;
        double x = a.x + (cy - a.y) * double(b.x - a.x) / double(b.y - a.y);
        xs.push_back({x, up ? 1 : -1});
      }
      std::sort(xs.begin(), xs.end());
      int wind = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        wind += xs[i].second;
        // WINDING fills while the running sum of edge directions is nonzero; otherwise the spans
        // after crossings 0, 2, 4 and so on are filled.
        bool in = dc->polyFill == WINDING ? wind != 0 : (i % 2) == 0;
        if (!in) continue;
        // Picks pixels whose centres lie in [left, right): crossings 2.0 and 5.0 give x0 = 2 and
        // x1 = 5, so pixels 2, 3 and 4.
        int x0 = (int)std::ceil(xs[i].first - 0.5), x1 = (int)std::ceil(xs[i + 1].first - 0.5);
        for (int x = x0; x < x1; ++x) PlotPixel(t, x + t.ox, y + t.oy, raw, R2_COPYPEN);
      }
    }
  }
  PenDraw p = PenFor(dc);
  for (int i = 0; i < count; ++i) {
    const POINT& a = pts[i];
    const POINT& b = pts[(i + 1) % count];
    Segment(p, a.x + t.ox, a.y + t.oy, b.x + t.ox, b.y + t.oy);
  }
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  Target t = ResolveTarget(dc);
  if (!t.Valid()) return FALSE;
  PenDraw p = PenFor(dc);
  if (dc->brush && !dc->brush->null) {
    // Right and bottom are exclusive. For (0,0,10,10) the outline runs along 0 and 9 and the fill
    // is {1,1,9,9}; a null pen gives {0,0,9,9}.
    RECT in = p.null ? RECT{left, top, right - 1, bottom - 1} : RECT{left + 1, top + 1, right - 1, bottom - 1};
    OffsetRect(&in, t.ox, t.oy);
    FillDeviceRect(t, in, ColorToRawFor(dc, *t.surf, dc->brush->color));
  }
  if (!p.null && right > left && bottom > top) {
    int l = left + t.ox, tp = top + t.oy, r = right - 1 + t.ox, b = bottom - 1 + t.oy;
    // Going round in one direction makes each side start on the corner the previous side left out.
    Segment(p, l, tp, r, tp);
    Segment(p, r, tp, r, b);
    Segment(p, r, b, l, b);
    Segment(p, l, b, l, tp);
  }
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
  if (a <= 0 || b <= 0) return TRUE;
  Shape(dc, RECT{left, top, right, bottom}, [&](int x, int y) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    // Tests the pixel centre against the unit circle. In a 4 x 4 box, pixel (0,0) gives u = v =
    // -0.75 and a sum of 1.125, outside; (1,0) gives 0.625, inside.
    double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
    return u * u + v * v <= 1.0;
  });
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  double rx = std::min(width, right - left) / 2.0, ry = std::min(height, bottom - top) / 2.0;
  Shape(dc, RECT{left, top, right, bottom}, [&](int x, int y) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    if (rx <= 0 || ry <= 0) return true;
    double px = x + 0.5, py = y + 0.5;
    // Moves the point to the nearest spot of the inner rectangle, so only the corner areas get
    // both u and v nonzero and are rounded. A zero radius was answered above and leaves a plain
    // rectangle.
    double cx = px < left + rx ? left + rx : (px > right - rx ? right - rx : px);
    double cy = py < top + ry ? top + ry : (py > bottom - ry ? bottom - ry : py);
    double u = (px - cx) / rx, v = (py - cy) / ry;
    return u * u + v * v <= 1.0;
  });
  return TRUE;
}
