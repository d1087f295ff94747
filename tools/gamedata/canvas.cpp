/*
 * Paints procedural pictures in float RGB and turns them into palette entries at the end. The
 * shapes test pixel centres and write through Set, which clips and marks the pixel as covered;
 * Blend changes colour without touching coverage. Hash01 feeds TileNoise, which feeds TileFractal,
 * giving textures that repeat without a seam. ToIndices is the last step: it reads colour and
 * coverage together.
 */
#include "tools/gamedata/canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/gamedata/palette.h"

namespace gamedata {

Rgb Mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Canvas::Canvas(int width, int height, Rgb fill, bool opaque)
    : w_(width), h_(height), px_(size_t(width) * size_t(height), fill),
      cover_(size_t(width) * size_t(height), opaque ? 1 : 0) {}

void Canvas::Set(int x, int y, Rgb c) {
  if (!Inside(x, y)) return;
  px_[Index(x, y)] = c;
  cover_[Index(x, y)] = 1;
}

void Canvas::Blend(int x, int y, Rgb c, float alpha) {
  if (!Inside(x, y)) return;
  px_[Index(x, y)] = Mix(px_[Index(x, y)], c, alpha);
}

void Canvas::Clear(int x, int y) {
  if (Inside(x, y)) cover_[Index(x, y)] = 0;
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgb c) {
  // The centre test leaves out the far edges, so two rectangles sharing an edge never both claim a
  // pixel: x from 1.5 to 3.5 takes pixels 1 and 2, and one starting at 3.5 begins with pixel 3.
  for (int y = std::max(0, int(std::floor(y0))); y < std::min(h_, int(std::ceil(y1))); ++y)
    for (int x = std::max(0, int(std::floor(x0))); x < std::min(w_, int(std::ceil(x1))); ++x)
      if (x + 0.5f >= x0 && x + 0.5f < x1 && y + 0.5f >= y0 && y + 0.5f < y1) Set(x, y, c);
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, Rgb c) {
  if (rx <= 0 || ry <= 0) return;
  for (int y = std::max(0, int(cy - ry) - 1); y <= std::min(h_ - 1, int(cy + ry) + 1); ++y)
    for (int x = std::max(0, int(cx - rx) - 1); x <= std::min(w_ - 1, int(cx + rx) + 1); ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) Set(x, y, c);
    }
}

void Canvas::Stroke(float x0, float y0, float x1, float y1, float r0, float r1, Rgb c) {
  const float rmax = std::max(r0, r1);
  const int xa = std::max(0, int(std::min(x0, x1) - rmax) - 1), xb = std::min(w_ - 1, int(std::max(x0, x1) + rmax) + 1);
  const int ya = std::max(0, int(std::min(y0, y1) - rmax) - 1), yb = std::min(h_ - 1, int(std::max(y0, y1) + rmax) + 1);
  const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      const float px = x + 0.5f - x0, py = y + 0.5f - y0;
      // t marks the nearest point on the segment; clamping it to the ends is what makes them
      // round. With equal end points t stays 0 and the stroke is a dot of radius r0.
      const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
      const float ex = px - t * dx, ey = py - t * dy, r = r0 + (r1 - r0) * t;
      if (ex * ex + ey * ey <= r * r) Set(x, y, c);
    }
}

void Canvas::FillPolygon(const std::vector<float>& xy, Rgb c) {
  const size_t n = xy.size() / 2;
  if (n < 3) return;
  for (int y = 0; y < h_; ++y) {
    const float py = y + 0.5f;
    for (int x = 0; x < w_; ++x) {
      const float px = x + 0.5f;
      bool in = false;
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // Each edge crossed to the right of the centre flips the state. The first test also
        // guarantees that yi and yj differ, so the division is never by zero.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
      }
      if (in) Set(x, y, c);
    }
  }
}

float Hash01(int x, int y, int salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float TileNoise(float x, float y, int period, int salt) {
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  const float fx = x - xi, fy = y - yi;
  // In C++ % keeps the sign, so the period is added to wrap negative cells: with period 4, -1
  // becomes 3.
  auto at = [&](int a, int b) {
    return Hash01(((a % period) + period) % period, ((b % period) + period) % period, salt);
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
  const float bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
  return top + (bottom - top) * sy;
}

float TileFractal(int x, int y, int side, int baseCells, int octaves, int salt) {
  float sum = 0, weight = 0, amp = 1;
  int cells = baseCells;
  for (int o = 0; o < octaves; ++o) {
    // With side 64 and 4 cells, 64 texels cover 4 cells, the very period given to TileNoise, so
    // the octave closes on itself. Doubling the cells keeps this true for the next one.
    const float k = float(cells) / float(side);
    sum += amp * TileNoise((x + 0.5f) * k, (y + 0.5f) * k, cells, salt + o * 101);
    weight += amp;
    amp *= 0.5f;
    cells *= 2;
  }
  // Dividing by the summed weights, 1.75 for three octaves, keeps the result in 0 to 1; octaves
  // must be at least 1.
  return sum / weight;
}

std::vector<uint8_t> ToIndices(const Canvas& c, float dither) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<uint8_t> out(size_t(c.width()) * size_t(c.height()), kKey);
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      if (!c.Opaque(x, y)) continue;
      // Spreads 0 to 15 over -dither to +dither: with dither 6, entry 0 gives -6 and entry 15
      // gives +6. All three channels take the same shift.
      const float d = (float(kBayer[y & 3][x & 3]) / 15.0f - 0.5f) * 2.0f * dither;
      const Rgb p = c.At(x, y);
      out[size_t(y) * size_t(c.width()) + size_t(x)] =
          NearestIndex(int(std::lround(p.r + d)), int(std::lround(p.g + d)), int(std::lround(p.b + d)));
    }
  return out;
}

}  // namespace gamedata
