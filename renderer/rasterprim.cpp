// Clipped rectangle fills and tints, and the stepping line walk.
#include "renderer/rasterprim.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The rectangle's bounds (inclusive) clipped to the image; false when nothing is left.
bool ClipInclusive(const RasterTarget* t, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  if (t->bits == nullptr || t->pitch <= 0 || t->height <= 0) return false;
  *x0 = std::max(left, 0);
  *y0 = std::max(top, 0);
  *x1 = std::min(right, t->pitch - 1);
  *y1 = std::min(bottom, t->height - 1);
  return *x0 <= *x1 && *y0 <= *y1;
}

using Wide = unsigned __int128;

}  // namespace

void RasterFillRect(const RasterTarget* t, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, uint8_t colour) {
  int32_t x0, y0, x1, y1;
  if (!ClipInclusive(t, left, top, right, bottom, &x0, &y0, &x1, &y1)) return;
  const size_t n = static_cast<size_t>(x1 - x0 + 1);
  uint8_t* row = t->bits + static_cast<size_t>(y0) * t->pitch + x0;
  for (int32_t y = y0; y <= y1; ++y, row += t->pitch) std::memset(row, colour, n);
}

void RasterTintRect(const RasterTarget* t, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, const uint8_t* tint) {
  int32_t x0, y0, x1, y1;
  if (tint == nullptr || !ClipInclusive(t, left, top, right, bottom, &x0, &y0, &x1, &y1)) return;
  const int32_t n = x1 - x0 + 1;
  uint8_t* row = t->bits + static_cast<size_t>(y0) * t->pitch + x0;
  for (int32_t y = y0; y <= y1; ++y, row += t->pitch)
    for (int32_t i = 0; i < n; ++i) row[i] = tint[row[i]];
}

void RasterLineWalk(const RasterTarget* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t colour) {
  if (t->bits == nullptr || t->pitch <= 0 || t->height <= 0) return;
  const int64_t wl = std::max(left, 0), wt = std::max(top, 0);
  const int64_t wr = std::min(right, t->pitch), wb = std::min(bottom, t->height);
  if (wl >= wr || wt >= wb) return;
  const int64_t ax = x0, ay = y0;
  const int64_t dx = std::abs(static_cast<int64_t>(x1) - ax);
  const int64_t dy = std::abs(static_cast<int64_t>(y1) - ay);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  // Along the major axis pixel i lies at step i; the minor steps taken before it follow
  // from the error thresholds, so the walk can start at the window's edge.
  const bool wide = dx > dy;
  const int64_t major0 = wide ? ax : ay, len = wide ? dx : dy, smaj = wide ? sx : sy;
  const int64_t lo = wide ? wl : wt, hi = (wide ? wr : wb) - 1;
  int64_t first, last;
  if (smaj > 0) {
    first = std::max<int64_t>(0, lo - major0);
    last = std::min(len, hi - major0);
  } else {
    first = std::max<int64_t>(0, major0 - hi);
    last = std::min(len, major0 - lo);
  }
  if (first > last) return;
  const uint64_t f = static_cast<uint64_t>(first);
  int64_t x, y, e;
  if (wide) {
    // Minor steps before pixel i: the largest c with c * dx < i * dy.
    const Wide p = static_cast<Wide>(f) * static_cast<uint64_t>(dy);
    const int64_t c = p == 0 ? 0 : static_cast<int64_t>((p - 1) / static_cast<uint64_t>(dx));
    e = static_cast<int64_t>(p - static_cast<Wide>(c) * static_cast<uint64_t>(dx));
    x = ax + sx * first;
    y = ay + sy * c;
  } else {
    // Minor steps before pixel j: the smallest k with k * dy >= j * dx.
    const Wide p = static_cast<Wide>(f) * static_cast<uint64_t>(dx);
    const int64_t k = dy == 0 ? 0 : static_cast<int64_t>((p + static_cast<uint64_t>(dy) - 1) /
                                                         static_cast<uint64_t>(dy));
    e = -static_cast<int64_t>(static_cast<Wide>(k) * static_cast<uint64_t>(dy) - p);
    x = ax + sx * k;
    y = ay + sy * first;
  }
  const uint8_t c8 = colour;
  if (wide) {
    for (int64_t i = first; i <= last; ++i) {
      e += dy;
      if (y >= wt && y < wb) t->bits[y * t->pitch + x] = c8;
      if (e > dx) {
        e -= dx;
        y += sy;
      }
      x += sx;
    }
  } else {
    for (int64_t i = first; i <= last; ++i) {
      e += dx;
      if (x >= wl && x < wr) t->bits[y * t->pitch + x] = c8;
      if (e > 0) {
        e -= dy;
        x += sx;
      }
      y += sy;
    }
  }
}
