/*
 * Paints the texture pack from formulas and turns it into palette-indexed images. BuildPackImage
 * walks the list in pack order, checks side and name hash, and has DrawPackTexture make each
 * texture; that goes through DrawNamed, which picks a drawer by name, and ToIndices, which dithers
 * the painted colours down to palette indices. Drawers work on a Canvas of RGB texels that may be
 * clear, and tall or wide sprites are painted in their world proportions first and squeezed to a
 * square afterwards. Noise is keyed by position and a salt, so no random state passes between
 * drawings and their order does not affect the result.
 */
#include "tools/gamedata/textures.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "renderer/geomquery.h"
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/palette.h"
#include "tools/gamedata/texture_names.h"

namespace gamedata {
namespace {

constexpr float kPi = 3.14159265f;

// ---------------------------------------------------------------------------
// Resampling a sprite drawn with square world pixels into its square texture.

// Area sampling with 4 x 4 points per output texel; a texel is covered when at least half of
// its points are.
Canvas Resample(const Canvas& src, int side) {
  Canvas out(side, side, {}, false);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      Rgb sum;
      int covered = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // The sample points sit at 1/8, 3/8, 5/8 and 7/8 of the texel, mapped to source pixels.
          // For a 13 pixel wide source and side 64, the last point of x = 63 gives 63.875 * 13 /
          // 64 = 12.97, so pixel 12; the min guards the last pixel against rounding up.
          const int px = std::min(src.width() - 1, int((x + (sx + 0.5f) / 4) * src.width() / side));
          const int py = std::min(src.height() - 1, int((y + (sy + 0.5f) / 4) * src.height() / side));
          if (!src.Opaque(px, py)) continue;
          const Rgb c = src.At(px, py);
          sum.r += c.r, sum.g += c.g, sum.b += c.b;
          ++covered;
        }
      // The sum is divided by the covered points and not by 16, so clear points do not darken the
      // edge of a sprite. Eight or more covered points also rule out a division by zero.
      if (covered >= 8) out.Set(x, y, Scale(sum, 1.0f / float(covered)));
    }
  return out;
}

// Sprite drawers take the first texel (or the last of the first row, turned) as the colour
// key: keep the corners clear.
void ClearCorners(Canvas& c) {
  const int s = c.width() - 1, t = c.height() - 1;
  c.Clear(0, 0), c.Clear(s, 0), c.Clear(0, t), c.Clear(s, t);
}

// A sprite drawn in world proportions, squeezed into its square texture.
Canvas SpriteTexture(const Canvas& world, int side) {
  // Corners are cleared after the resampling, because a texel there may have come out covered.
  Canvas c = Resample(world, side);
  ClearCorners(c);
  return c;
}

// ---------------------------------------------------------------------------
// Ground textures: they repeat, so every pattern is periodic over the side.

struct GrassLook {
  Rgb dark, light;
  // Must be even for a striped texture to repeat: with 3 stripes the bands run 0, 1, 0 and two
  // equal bands would meet at the seam. A side that the count divides gives bands of equal width.
  int stripes;       // mowing stripes across the texture (0 none)
  float stripe;      // brightness step between stripes
  float blades;      // share of texels that carry a blade stroke
  int bladeLength;   // texels
  bool check = false;
};

// Builds the ground in two passes: a noise base with optional mowing bands, then blade strokes
// over it. Blades come second because they replace texels instead of blending with them.
Canvas Grass(int side, const GrassLook& g, int salt) {
  Canvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float t = 0.35f + 0.5f * TileFractal(x, y, side, 4, 4, salt);
      if (g.stripes > 0) {
        // With 4 stripes on 64 texels a band is 16 wide, so x = 20 falls in band 1 and is
        // brightened. The check adds the row band before taking the parity, so a step across
        // either border flips the shade.
        const int band = g.check ? ((x * g.stripes / side) + (y * g.stripes / side)) & 1 : (x * g.stripes / side) & 1;
        t += band ? g.stripe : -g.stripe;
      }
      c.Set(x, y, Mix(g.dark, g.light, t));
    }
  // Blades: short strokes leaning a little, lighter at the tip.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // A share of 0 skips all texels, as on the putting green. Since rows run downwards and
      // blades grow upwards, a lower blade is painted over the ones behind it.
      if (Hash01(x, y, salt + 7) >= g.blades) continue;
      const float lean = Hash01(x, y, salt + 9) - 0.5f;
      for (int k = 0; k < g.bladeLength; ++k) {
        // Strokes wrap round the borders so that the texture still tiles. Adding side keeps the
        // operand of % from going negative, which holds while a blade is no longer than the side.
        const int px = (x + int(std::lround(lean * k)) + side) % side, py = (y - k + side) % side;
        // The max avoids a division by zero for blades one texel long.
        const float tip = float(k) / float(std::max(1, g.bladeLength - 1));
        c.Set(px, py, Mix(Scale(g.dark, 0.85f), g.light, 0.3f + 0.6f * tip));
      }
    }
  return c;
}

// Mixes coarse noise with single-texel grain, then darkens wavy rake lines if there are any. With
// rakeLines 0 the same code gives the plain sand under the dune tufts.
Canvas Sand(int side, Rgb dark, Rgb light, int rakeLines, int salt) {
  Canvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float t = 0.55f + 0.25f * TileFractal(x, y, side, 8, 3, salt) + 0.25f * (Hash01(x, y, salt + 1) - 0.5f);
      if (rakeLines > 0) {
        // The phase gains a whole number of turns over the height and the sine completes one turn
        // over the width, so the lines join at the borders. With 6 lines on 64 texels they lie
        // about 10.7 texels apart.
        const float u = float(y) / side * rakeLines + 0.6f * std::sin(2 * kPi * x / side);
        // The sixth power narrows the sine to thin lines. Its negative half is cut off first,
        // since an even power would turn it positive and double the number of lines.
        t -= 0.18f * std::pow(std::max(0.0f, std::sin(2 * kPi * u)), 6.0f);
      }
      c.Set(x, y, Mix(dark, light, t));
    }
  return c;
}

// Adds two wave patterns to tiling noise. The factors of u and v are whole numbers, so the waves
// close up at the borders; a fractional factor would show a seam.
Canvas Water(int side, int salt) {
  Canvas c(side, side);
  const Rgb deep{20, 70, 140}, light{110, 180, 230};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float u = 2 * kPi * x / side, v = 2 * kPi * y / side;
      const float ripple = std::sin(v * 3 + std::sin(u * 2) * 1.5f) * 0.5f + std::sin(u * 4 + v * 2) * 0.25f;
      float t = 0.35f + 0.25f * TileFractal(x, y, side, 4, 3, salt) + 0.2f * ripple;
      // The ripple peaks at 0.75 when both waves crest together, so this threshold leaves small
      // bright spots near those crests.
      if (ripple > 0.62f) t += 0.35f;  // glints
      c.Set(x, y, Mix(deep, light, t));
    }
  return c;
}

// Cracks along the borders of tiling cells (distance to the nearest and second seed).
Canvas Cracked(int side, Rgb dark, Rgb light, int cells, int salt) {
  Canvas c(side, side);
  const float cell = float(side) / cells;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float d1 = 1e9f, d2 = 1e9f;
      const int cx = int(x / cell), cy = int(y / cell);
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
          const int gx = cx + i, gy = cy + j;
          // Only the hash uses the wrapped cell, while the seed position keeps the unwrapped one.
          // With side 64 and 5 cells, a texel in cell 4 looks at gx = 5: it takes the jitter of
          // cell 0 but places the seed from x = 64 on, just where the next repeat has it. The
          // extra + cells brings -1 round to 4.
          const int wx = (gx % cells + cells) % cells, wy = (gy % cells + cells) % cells;
          const float sx = (gx + Hash01(wx, wy, salt)) * cell, sy = (gy + Hash01(wx, wy, salt + 1)) * cell;
          const float d = std::hypot(x + 0.5f - sx, y + 0.5f - sy);
          if (d < d1) d2 = d1, d1 = d; else if (d < d2) d2 = d;
        }
      float t = 0.45f + 0.35f * TileFractal(x, y, side, 4, 3, salt + 3);
      // The two distances are nearly equal close to the border between two cells, so a small
      // difference marks a crack.
      if (d2 - d1 < 1.2f) t = 0.08f;
      c.Set(x, y, Mix(dark, light, t));
    }
  return c;
}

// Lays eight rows of boards across the side, with grain running along x. The side must be at least
// 8, or the plank height becomes 0 and the divisions below fail.
Canvas Planks(int side, int salt) {
  Canvas c(side, side);
  const Rgb dark{70, 44, 22}, light{178, 130, 80};
  const int plank = side / 8;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Grain and plank ends are shifted by row, and the brightness is hashed by row, so
      // neighbouring boards differ.
      const int row = y / plank;
      const float grain = std::sin((x + row * 13) * 2 * kPi / side * 3 + 3 * TileFractal(x, y, side, 4, 2, salt));
      float t = 0.5f + 0.15f * grain + 0.2f * (Hash01(row, 0, salt) - 0.5f);
      if (y % plank == 0) t = 0.05f;                                          // seam
      // Two joints per row, half a side apart and staggered by 23 texels a row. On 64 texels row 1
      // has them at x = 41 and x = 9.
      if ((x + row * 23) % side == 0 || (x + row * 23) % side == side / 2) t = 0.12f;  // plank ends
      c.Set(x, y, Mix(dark, light, t));
    }
  return c;
}

Canvas Litter(int side, Rgb ground, Rgb leafA, Rgb leafB, float leaves, int salt) {
  Canvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      c.Set(x, y, Scale(ground, 0.7f + 0.5f * TileFractal(x, y, side, 4, 3, salt)));
  // Turns a coverage share into a number of leaves, at 12 texels a leaf: 1.2 on a side of 64 gives
  // int(409.6) = 409.
  const int n = int(leaves * side * side / 12);
  for (int k = 0; k < n; ++k) {
    const float x = Hash01(k, 1, salt) * side, y = Hash01(k, 2, salt) * side;
    const Rgb col = Mix(leafA, leafB, Hash01(k, 3, salt));
    const float a = Hash01(k, 4, salt) * kPi;
    // Draw the leaf and its wrapped copies so that the texture repeats.
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) {
        const float px = x + ox * side, py = y + oy * side;
        c.Stroke(px - std::cos(a) * 1.5f, py - std::sin(a) * 1.5f, px + std::cos(a) * 1.5f, py + std::sin(a) * 1.5f,
                 1.0f, 0.6f, col);
      }
  }
  return c;
}

// Takes the canvas by value, paints on it and returns it, so it can be laid over the result of
// another ground drawer. The canvas must be square, as its width serves for both directions. A
// tuft is a fan of five strokes from one root.
Canvas Tufts(Canvas c, Rgb blade, Rgb tip, int count, int height, int salt) {
  const int side = c.width();
  for (int k = 0; k < count; ++k) {
    const float x = Hash01(k, 11, salt) * side, y = Hash01(k, 12, salt) * side;
    for (int b = 0; b < 5; ++b) {
      const float dx = (b - 2) * 1.3f + (Hash01(k, b, salt + 5) - 0.5f) * 1.5f;
      // The nine copies include one for each neighbouring repeat, so a tuft cut off at one border
      // continues at the opposite one. This relies on Stroke accepting points outside the canvas.
      for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
          const float px = x + ox * side, py = y + oy * side;
          c.Stroke(px, py, px + dx, py - height, 0.6f, 0.4f, Mix(blade, tip, 0.2f * b));
        }
    }
  }
  return c;
}

// ---------------------------------------------------------------------------
// Sprites.

Canvas Ball(int side) {
  Canvas c(side, side, {}, false);
  const float r = side * 0.44f, cx = side / 2.0f, cy = side / 2.0f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
      const float d2 = dx * dx + dy * dy;
      if (d2 > 1) continue;
      // The light centre lies up and to the left of the middle. The brightness is 1 there and
      // drops with distance; at the lower right rim the distance is about 1.5, giving 0.33, which
      // the clamp lifts to 0.45 so that the ball does not go black.
      const float light = std::clamp(1.0f - 0.45f * std::hypot(dx + 0.35f, dy + 0.35f), 0.45f, 1.0f);
      c.Set(x, y, Scale({255, 255, 250}, light));
    }
  ClearCorners(c);
  return c;
}

Canvas Shadow(int side) {
  Canvas c(side, side, {}, false);
  c.FillEllipse(side / 2.0f, side / 2.0f, side * 0.46f, side * 0.34f, {30, 44, 26});
  ClearCorners(c);
  return c;
}

Canvas HoleFlag(int side) {
  // World 0.6 wide, 3.0 high: drawn 13 x 64 with square pixels.
  Canvas w(13, 64, {}, false);
  // The pole fills one pixel of 13, about five texels after the squeeze. The flag's points are x,
  // y pairs that touch the pole at x = 7 and reach the right border.
  w.FillRect(6, 0, 7, 64, {245, 245, 245});
  w.FillRect(7, 0, 7.6f, 64, {150, 150, 150});
  std::vector<float> flag = {7, 1, 13, 7, 7, 13};
  w.FillPolygon(flag, {230, 20, 20});
  w.FillRect(7, 10, 10, 12, {160, 10, 10});
  return SpriteTexture(w, side);
}

Canvas HoleCup(int side) {
  Canvas c(side, side, {}, false);
  c.FillEllipse(side / 2.0f, side / 2.0f, side * 0.48f, side * 0.42f, {230, 235, 225});
  // The dark ellipse sits half a texel lower than the light one, so the rim shows thicker at the
  // top: at side 16, about 2.1 texels against 1.1 at the bottom.
  c.FillEllipse(side / 2.0f, side / 2.0f + 0.5f, side * 0.40f, side * 0.32f, {20, 20, 18});
  ClearCorners(c);
  return c;
}

Canvas ObMark(int side) {
  // World 1.0 wide, 1.5 high.
  Canvas w(22, 32, {}, false);
  w.FillRect(8, 2, 14, 32, {240, 240, 236});
  w.FillRect(12, 2, 14, 32, {176, 176, 170});
  // The red top is painted after the shaded right side and covers it, so the band has one flat
  // colour.
  w.FillRect(8, 2, 14, 7, {220, 30, 30});
  w.FillRect(7, 30, 15, 32, {60, 50, 40});
  return SpriteTexture(w, side);
}

Canvas TutorMark(int side) {
  Canvas c(side, side, {}, false);
  const float m = side / 2.0f;
  // Four arrow heads in the corners, pointing at the centre.
  for (const float dx : {-1.0f, 1.0f})
    for (const float dy : {-1.0f, 1.0f}) {
      // (ux, uy) is close to a unit vector along the diagonal and (px, py) is the same vector
      // turned a quarter; heads are laid out along the first and widened along the second.
      const float ux = dx * 0.7071f, uy = dy * 0.7071f, px = -uy, py = ux;
      const float tip = side * 0.45f, base = side * 0.68f, half = side * 0.12f;
      auto head = [&](float grow) {
        return std::vector<float>{m + ux * (tip - grow), m + uy * (tip - grow),
                                  m + ux * (base + grow) + px * (half + grow), m + uy * (base + grow) + py * (half + grow),
                                  m + ux * (base + grow) - px * (half + grow), m + uy * (base + grow) - py * (half + grow)};
      };
      // The dark head, one texel larger all round, goes under the orange one and remains as its
      // outline.
      c.FillPolygon(head(1.0f), {24, 24, 24});
      c.FillPolygon(head(0.0f), {255, 120, 0});
    }
  // The rings are full discs painted from large to small. They follow the heads because the yellow
  // disc's radius, 0.46 of the side, just reaches past their tips at 0.45.
  c.FillEllipse(m, m, side * 0.46f, side * 0.46f, {255, 230, 0});
  c.FillEllipse(m, m, side * 0.34f, side * 0.34f, {24, 24, 24});
  c.FillEllipse(m, m, side * 0.28f, side * 0.28f, {255, 255, 255});
  c.FillEllipse(m, m, side * 0.16f, side * 0.16f, {230, 20, 20});
  ClearCorners(c);
  return c;
}

// Paints the gradient with clouds, then the tree line over it, and the clear colour last, since
// the gradient also writes texel (0, 0).
Canvas Sky(int side) {
  Canvas c(side, side);
  const Rgb top{40, 80, 170}, mid{110, 160, 225}, haze{215, 232, 248};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float t = float(y) / (side - 1);
      Rgb s = t < 0.6f ? Mix(top, mid, t / 0.6f) : Mix(mid, haze, (t - 0.6f) / 0.4f);
      // Tripling y squeezes the noise vertically, which makes the clouds wide and flat. The band
      // below fades them out away from t = 0.35.
      const float cloud = TileFractal(x, y * 3, side, 4, 4, 77);
      const float band = std::exp(-std::pow((t - 0.35f) / 0.2f, 2.0f));
      // The mix starts at 0 on the threshold, so clouds have soft edges: a value of 0.47 gives a
      // quarter of the cloud colour.
      if (cloud * band > 0.42f) s = Mix(s, {250, 250, 252}, (cloud * band - 0.42f) * 5);
      c.Set(x, y, s);
    }
  // A distant, hazy tree line along the bottom.
  for (int x = 0; x < side; ++x) {
    const int h = int(side * (0.05f + 0.05f * TileNoise(x / 6.0f, 0, side / 6, 21) + 0.03f * Hash01(x, 0, 22)));
    // The haze grows with height, from nearly none at the bottom row to a third at the top of the
    // trees.
    for (int y = side - h; y < side; ++y) c.Set(x, y, Mix({60, 100, 70}, {120, 150, 130}, float(side - y) / (3.0f * h)));
  }
  // The first texel is the frame's clear colour, the ground beyond the course in the top
  // and flight views: a dark grass green.
  c.Set(0, 0, {34, 70, 32});
  return c;
}

Canvas Tree(int side, bool pine, float worldW, float worldH) {
  // The width follows the world proportions at a height of 64: 9 by 13 gives 44 pixels and 6 by 15
  // gives 26. The trunk goes first so that the crown hides its top.
  const int ww = int(std::lround(64 * worldW / worldH)), wh = 64;
  Canvas w(ww, wh, {}, false);
  const float cx = ww / 2.0f;
  const Rgb barkDark{50, 30, 14}, barkLight{120, 80, 44};
  w.Stroke(cx, wh - 1.0f, cx, wh * 0.35f, ww * 0.07f, ww * 0.04f, barkDark);
  w.Stroke(cx - 0.6f, wh - 1.0f, cx - 0.6f, wh * 0.4f, ww * 0.03f, ww * 0.015f, barkLight);
  if (pine) {
    for (int tier = 0; tier < 5; ++tier) {
      // Tiers start 0.14 of the height apart but are 0.26 high, so they overlap without gaps. The
      // last one ends at 0.84, which leaves the trunk visible below, and its half width of 0.48
      // nearly fills the canvas.
      const float top = wh * (0.02f + tier * 0.14f), bottom = top + wh * 0.26f;
      const float half = ww * (0.18f + tier * 0.075f);
      std::vector<float> tri = {cx, top, cx + half, bottom, cx - half, bottom};
      w.FillPolygon(tri, Mix({12, 50, 24}, {30, 80, 40}, 0.3f + 0.1f * tier));
      std::vector<float> lit = {cx, top + 2, cx + half * 0.9f, bottom - 1, cx + half * 0.2f, bottom - 1};
      w.FillPolygon(lit, {46, 104, 52});
    }
  } else {
    // The crown: a cluster of leaf blobs, shaded from the upper left.
    for (int k = 0; k < 26; ++k) {
      // The square root spreads the blobs evenly over the crown's area; without it they would
      // crowd in the middle.
      const float a = Hash01(k, 0, 5) * 2 * kPi, r = std::sqrt(Hash01(k, 1, 5));
      const float bx = cx + std::cos(a) * r * ww * 0.32f, by = wh * 0.36f + std::sin(a) * r * wh * 0.26f;
      const float br = ww * (0.12f + 0.06f * Hash01(k, 2, 5));
      const float shade = std::clamp(0.5f - (bx - cx) / ww - (by - wh * 0.36f) / wh + 0.2f * Hash01(k, 3, 5), 0.0f, 1.0f);
      w.FillEllipse(bx, by, br, br * 0.9f, Mix({18, 60, 22}, {90, 150, 60}, shade));
    }
    for (int k = 0; k < 40; ++k) {  // leaf highlights
      const float x = cx + (Hash01(k, 7, 5) - 0.5f) * ww * 0.7f, y = wh * (0.12f + 0.45f * Hash01(k, 8, 5));
      const float dx = (x - cx) / (ww * 0.4f), dy = (y - wh * 0.36f) / (wh * 0.3f);
      // Highlights outside the crown's ellipse are dropped, so no loose leaves float beside the
      // tree.
      if (dx * dx + dy * dy < 0.9f) w.FillEllipse(x, y, 1.2f, 1.0f, {130, 180, 80});
    }
  }
  return SpriteTexture(w, side);
}

// Heaps overlapping dark blobs up from the bottom of a wide, low canvas, then dots them with
// flowers.
Canvas Gorse(int side) {
  Canvas w(side, int(side * 1.8f / 3.2f), {}, false);
  const float cx = w.width() / 2.0f, base = w.height() - 1.0f;
  for (int k = 0; k < 18; ++k) {
    const float x = cx + (Hash01(k, 0, 31) - 0.5f) * w.width() * 0.75f;
    const float y = base - Hash01(k, 1, 31) * w.height() * 0.55f - 2;
    w.FillEllipse(x, y, w.width() * 0.14f, w.height() * 0.22f, Mix({16, 50, 20}, {50, 96, 40}, Hash01(k, 2, 31)));
  }
  for (int k = 0; k < 30; ++k) {
    const float x = cx + (Hash01(k, 3, 31) - 0.5f) * w.width() * 0.8f;
    const float y = base - 2 - Hash01(k, 4, 31) * w.height() * 0.7f;
    // A flower is placed where a blob already covers the spot, so none hangs in the air around the
    // bush.
    if (w.Opaque(int(x), int(y))) w.FillEllipse(x, y, 0.9f, 0.9f, {250, 220, 30});
  }
  return SpriteTexture(w, side);
}

// ---------------------------------------------------------------------------
// Golfers: a figure in profile, facing the ball on its right, drawn in world units
// (2 wide, 4 high; feet at the bottom centre) onto square pixels, then squeezed into the
// square texture.

struct GolferLook {
  // Index into kCloth. The shirt ramp also colours the cap, while the hair colour is used for
  // golfers without one.
  int shirt;     // cloth hue
  Rgb trousers;
  Rgb hair;
  bool cap;
};
// Indexed by the golfer digit of the texture name, so the order must agree with the descriptions
// in the pack list.
const GolferLook kGolfers[kGolferCount] = {
    {kClothRed, {50, 50, 60}, {60, 36, 20}, false},
    {kClothNavy, {200, 190, 150}, {30, 24, 20}, false},
    {kClothGold, {60, 60, 70}, {140, 90, 40}, true},
    {kClothTeal, {240, 240, 236}, {20, 16, 14}, true},
};

// Joint positions in the golfer's world units, with x growing towards the ball and y upwards from
// the ground. The front foot is missing because Golfer keeps it at a fixed place, which stops it
// sliding between frames.
struct Pose {
  float hipX, hipY, neckX, neckY, headX, headY;  // body
  float handX, handY, clubX, clubY;              // hands and club head
  float frontKneeX, backKneeX, backFootX, backHeelUp;
};
// Address, takeaway, half back, top, downswing, impact, follow-through, finish; then the
// idle pose looking down the hole.
const Pose kPoses[kSwingFrames + 1] = {
    {-0.12f, 1.45f, 0.22f, 2.45f, 0.38f, 2.70f, 0.34f, 1.30f, 0.92f, 0.06f, 0.12f, -0.10f, -0.22f, 0},
    {-0.14f, 1.45f, 0.20f, 2.46f, 0.36f, 2.72f, 0.14f, 1.42f, -0.62f, 0.45f, 0.12f, -0.12f, -0.22f, 0},
    {-0.16f, 1.46f, 0.16f, 2.48f, 0.34f, 2.74f, -0.16f, 1.95f, -0.30f, 3.00f, 0.14f, -0.14f, -0.22f, 0},
    {-0.18f, 1.47f, 0.12f, 2.50f, 0.32f, 2.76f, -0.10f, 2.60f, 0.62f, 3.05f, 0.16f, -0.14f, -0.22f, 0},
    {-0.10f, 1.45f, 0.18f, 2.46f, 0.36f, 2.72f, -0.02f, 1.85f, -0.78f, 2.20f, 0.18f, -0.08f, -0.22f, 0},
    {-0.04f, 1.44f, 0.22f, 2.45f, 0.38f, 2.70f, 0.30f, 1.30f, 0.94f, 0.06f, 0.20f, -0.02f, -0.20f, 0.05f},
    {0.04f, 1.50f, 0.18f, 2.55f, 0.30f, 2.80f, 0.52f, 2.05f, 0.86f, 3.05f, 0.22f, 0.06f, -0.14f, 0.12f},
    {0.06f, 1.56f, 0.06f, 2.68f, 0.14f, 2.95f, 0.10f, 2.62f, -0.64f, 2.72f, 0.20f, 0.14f, -0.04f, 0.20f},
    {-0.04f, 1.58f, 0.00f, 2.70f, 0.06f, 2.98f, 0.18f, 1.50f, 0.62f, 0.05f, 0.08f, -0.06f, -0.18f, 0},
};

// Paints one pose in one golfer's colours, from the farthest part to the nearest, as later strokes
// cover earlier ones. Both indices are used unchecked: golfer must be below kGolferCount, and
// frame may go up to kSwingFrames, the idle pose.
Canvas Golfer(int side, int golfer, int frame) {
  constexpr int kW = 48, kH = 96;  // 24 pixels per world unit
  // Maps x from -1 to 1 onto 0 to 48 and, below, y from 0 to 4 onto 96 down to 0, since canvas
  // rows grow downwards.
  auto X = [](float x) { return kW / 2.0f + x * 24; };
  auto Y = [](float y) { return kH - y * 24; };
  Canvas w(kW, kH, {}, false);
  const GolferLook& g = kGolfers[golfer];
  const Pose& p = kPoses[frame];
  const RampInfo shirt = kCloth[g.shirt];
  const GolferLook look = g;
  const auto& pal = GamePalette();
  // Looks up a palette index as a colour, so shirt and skin start from shades the palette really
  // holds.
  auto C = [&](uint8_t i) { return Rgb{float(pal[i].red), float(pal[i].green), float(pal[i].blue)}; };
  const Rgb shirtMid = C(Ramp(shirt, 0.5f)), shirtShade = C(Ramp(shirt, 0.25f));
  const Rgb skin = C(Ramp(kSkin, 0.55f)), trousers = look.trousers, shade = Scale(trousers, 0.7f);
  const Rgb shoe{240, 240, 240}, shaft{170, 170, 176}, clubHead{60, 60, 66};
  // Back leg first, then the club behind the body when it is raised, body, front leg, arms.
  w.Stroke(X(p.hipX - 0.05f), Y(p.hipY), X(p.backKneeX), Y(0.78f), 3.4f, 3.0f, shade);
  w.Stroke(X(p.backKneeX), Y(0.78f), X(p.backFootX), Y(0.12f + p.backHeelUp), 3.0f, 2.6f, shade);
  w.Stroke(X(p.backFootX - 0.05f), Y(0.05f + p.backHeelUp * 0.5f), X(p.backFootX + 0.22f), Y(0.04f), 2.0f, 1.8f, shoe);
  // A club head well above the hands means the club is painted before the torso. The downswing
  // just passes, with 2.20 against 1.85 + 0.3 = 2.15; at the finish 2.72 is below 2.92, so the
  // club lies over the shoulders.
  const bool clubBehind = p.clubY > p.handY + 0.3f;
  auto club = [&] {
    w.Stroke(X(p.handX), Y(p.handY), X(p.clubX), Y(p.clubY), 0.8f, 0.8f, shaft);
    w.Stroke(X(p.clubX), Y(p.clubY), X(p.clubX + 0.12f), Y(p.clubY), 1.8f, 1.6f, clubHead);
  };
  if (clubBehind) club();
  w.Stroke(X(p.hipX), Y(p.hipY), X(p.neckX), Y(p.neckY - 0.1f), 5.0f, 5.4f, shirtMid);      // torso
  w.Stroke(X(p.hipX - 0.08f), Y(p.hipY), X(p.neckX - 0.1f), Y(p.neckY - 0.15f), 2.0f, 2.4f, shirtShade);
  w.Stroke(X(p.hipX + 0.05f), Y(p.hipY), X(p.frontKneeX), Y(0.78f), 3.6f, 3.2f, trousers);  // front leg
  w.Stroke(X(p.frontKneeX), Y(0.78f), X(0.08f), Y(0.12f), 3.2f, 2.8f, trousers);
  w.Stroke(X(0.04f), Y(0.05f), X(0.30f), Y(0.04f), 2.0f, 1.8f, shoe);
  w.FillRect(X(p.hipX) - 5, Y(p.hipY) - 1, X(p.hipX) + 5, Y(p.hipY) + 2, {30, 26, 24});    // belt
  // Arms from the shoulder to the hands, with a bend at the elbow.
  const float sx = p.neckX + 0.02f, sy = p.neckY - 0.2f;
  // The elbow is the midpoint of shoulder and hands, pushed back when the hands are above the
  // shoulder and forward otherwise. At address that gives x = (0.24 + 0.34) / 2 + 0.06 = 0.35.
  const float ex = (sx + p.handX) / 2 + (p.handY > sy ? -0.12f : 0.06f), ey = (sy + p.handY) / 2 - 0.05f;
  w.Stroke(X(sx), Y(sy), X(ex), Y(ey), 2.6f, 2.2f, shirtMid);
  w.Stroke(X(ex), Y(ey), X(p.handX), Y(p.handY), 2.0f, 1.8f, skin);
  w.FillEllipse(X(p.handX), Y(p.handY), 2.2f, 2.2f, {245, 245, 240});  // glove
  if (!clubBehind) club();
  // Head, hair or cap.
  w.FillEllipse(X(p.headX), Y(p.headY), 4.6f, 5.0f, skin);
  if (look.cap) {
    w.FillEllipse(X(p.headX - 0.02f), Y(p.headY + 0.1f), 4.8f, 3.0f, C(Ramp(shirt, 0.8f)));
    w.Stroke(X(p.headX), Y(p.headY + 0.08f), X(p.headX + 0.32f), Y(p.headY + 0.04f), 1.2f, 1.0f, C(Ramp(shirt, 0.8f)));
  } else {
    w.FillEllipse(X(p.headX - 0.06f), Y(p.headY + 0.1f), 4.6f, 3.4f, look.hair);
  }
  w.FillEllipse(X(p.headX + 0.14f), Y(p.headY - 0.02f), 0.8f, 0.8f, {30, 20, 16});  // eye
  return SpriteTexture(w, side);
}

// ---------------------------------------------------------------------------
// Lie icons: a close view of the ball on its ground, in a rounded square.

Canvas LieIcon(int side, Canvas ground, float ballSink, int grassOver, bool crater, bool tee) {
  // Layers ground, crater or tee, ball, blades and rim in that order. ballSink is the share of the
  // ball's height hidden in the ground, and a negative value lifts the ball clear of it.
  Canvas c(side, side, {}, false);
  const float m = side / 2.0f, r = side * 0.2f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Distance past the inner square, which rounds the corners with a radius of 5. At side 32
      // texel (0, 0) gives 4.5 both ways, and 40.5 > 25 leaves it clear; (1, 1) gives 24.5 and is
      // filled.
      const float dx = std::max(0.0f, std::fabs(x + 0.5f - m) - (m - 5)), dy = std::max(0.0f, std::fabs(y + 0.5f - m) - (m - 5));
      if (dx * dx + dy * dy <= 25.0f) c.Set(x, y, ground.At(x % ground.width(), y % ground.height()));
    }
  const float bx = m, by = m + 2 + ballSink * r;
  if (crater) c.FillEllipse(bx, by + r * 0.4f, r * 1.5f, r * 0.8f, {120, 96, 60});
  if (tee) {
    c.FillRect(bx - 1, by + r * 0.8f, bx + 1, by + r * 2.4f, {230, 200, 60});
    c.FillRect(bx - 3, by + r * 0.7f, bx + 3, by + r * 1.0f, {230, 200, 60});
  }
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = (x + 0.5f - bx) / r, dy = (y + 0.5f - by) / r;
      // Cuts the sunken ball off at ground level. With side 32 and sink 0.3 the radius is 6.4 and
      // the centre 19.92, so the ball spans 13.52 to 26.32 and is cut near 22.48, hiding 3.84 of
      // 12.8.
      if (dx * dx + dy * dy > 1 || y + 0.5f > by + r * (1.0f - 2.0f * ballSink) + 0.01f) continue;
      if (!c.Opaque(x, y)) continue;
      const float light = std::clamp(1.0f - 0.45f * std::hypot(dx + 0.35f, dy + 0.35f), 0.45f, 1.0f);
      c.Set(x, y, Scale({255, 255, 250}, light));
    }
  // Blades over the ball.
  for (int k = 0; k < grassOver; ++k) {
    // The salt is fixed, so icons with more blades repeat the first blades of those with fewer,
    // moved down with the ball.
    const float x = side * (0.2f + 0.6f * Hash01(k, 0, 55)), y = by + r * (0.6f + 0.6f * Hash01(k, 1, 55));
    const float h = side * (0.12f + 0.18f * Hash01(k, 2, 55)), lean = (Hash01(k, 3, 55) - 0.5f) * 6;
    c.Stroke(x, y, x + lean, y - h, 0.8f, 0.4f, Mix({30, 80, 30}, {120, 170, 70}, Hash01(k, 4, 55)));
  }
  // A dark rim keeps the icon readable on any ground.
  Canvas out = c;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      if (!c.Opaque(x, y)) continue;
      // The border tests come first, so the neighbour reads after them stay inside the canvas.
      const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1 || !c.Opaque(x - 1, y) || !c.Opaque(x + 1, y) ||
                        !c.Opaque(x, y - 1) || !c.Opaque(x, y + 1);
      if (edge) out.Set(x, y, {24, 24, 24});
    }
  ClearCorners(out);
  return out;
}

// ---------------------------------------------------------------------------

const GrassLook kFairway{{40, 110, 30}, {120, 190, 70}, 2, 0.12f, 0.05f, 2};
const GrassLook kTeeGrass{{40, 110, 30}, {120, 190, 70}, 8, 0.07f, 0.03f, 2, true};
const GrassLook kFringe{{34, 96, 28}, {100, 170, 60}, 4, 0.05f, 0.12f, 3};
const GrassLook kRough{{22, 70, 22}, {80, 140, 50}, 0, 0, 0.22f, 4};
const GrassLook kDeepRough{{12, 46, 16}, {60, 110, 40}, 0, 0, 0.35f, 6};
// Blade share 0 leaves the green smooth, with its fine stripes alone.
const GrassLook kGreen{{60, 150, 50}, {140, 215, 90}, 8, 0.05f, 0.0f, 1};
const GrassLook kLinksFair{{90, 120, 40}, {180, 200, 100}, 2, 0.05f, 0.06f, 2};
const GrassLook kLinksRough{{110, 120, 60}, {200, 200, 130}, 0, 0, 0.25f, 5};
const GrassLook kLinksDeep{{120, 100, 40}, {230, 200, 110}, 0, 0, 0.4f, 8};

const Rgb kSandDark{170, 140, 90}, kSandLight{250, 236, 190};

// Maps a texture name to its drawer and parameters. Salts differ between the ground textures so
// that their noise does not look alike. The shared sand and weeds canvases are built after the
// early returns, so names matched above do not pay for them.
Canvas DrawNamed(const std::string& n, int side) {
  if (n == "ball") return Ball(side);
  if (n == "shadow") return Shadow(side);
  if (n == "holeflag") return HoleFlag(side);
  if (n == "holecup") return HoleCup(side);
  if (n == "ob_mark") return ObMark(side);
  if (n == "tutor_mark") return TutorMark(side);
  if (n == "wall") return Sky(side);
  if (n == "t_tee") return Grass(side, kTeeGrass, 1);
  if (n == "t_fair") return Grass(side, kFairway, 2);
  if (n == "t_fringe") return Grass(side, kFringe, 3);
  if (n == "t_rough") return Grass(side, kRough, 4);
  if (n == "t_rough_deep") return Grass(side, kDeepRough, 5);
  if (n == "t_green") return Grass(side, kGreen, 6);
  if (n == "t_sand") return Sand(side, kSandDark, kSandLight, 6, 7);
  if (n == "t_water") return Water(side, 8);
  if (n == "t_forest") return Litter(side, {40, 50, 24}, {90, 60, 24}, {40, 90, 30}, 1.2f, 9);
  if (n == "t_wild") return Tufts(Litter(side, {90, 80, 44}, {70, 100, 40}, {120, 110, 60}, 0.5f, 10), {50, 90, 30}, {140, 150, 70}, 20, 5, 10);
  if (n == "t_hardpan") return Cracked(side, {70, 50, 30}, {190, 150, 100}, 5, 11);
  if (n == "t_bridge") return Planks(side, 12);
  if (n == "t_links_fair") return Grass(side, kLinksFair, 13);
  if (n == "t_links_rough") return Grass(side, kLinksRough, 14);
  if (n == "t_links_deep") return Grass(side, kLinksDeep, 15);
  if (n == "t_dune") return Tufts(Sand(side, kSandDark, kSandLight, 0, 16), {90, 120, 50}, {190, 190, 110}, 10, 7, 16);
  if (n == "tree_oak") return Tree(side, false, 9.0f, 13.0f);
  if (n == "tree_pine") return Tree(side, true, 6.0f, 15.0f);
  if (n == "gorse") return Gorse(side);
  // Lie icons.
  const Canvas sand = Sand(side, kSandDark, kSandLight, 3, 40);
  if (n == "lie_green") return LieIcon(side, Grass(side, kGreen, 41), -0.1f, 0, false, false);
  if (n == "lie_fair") return LieIcon(side, Grass(side, kFairway, 42), 0.0f, 0, false, false);
  if (n == "lie_tee") return LieIcon(side, Grass(side, kTeeGrass, 43), -0.8f, 0, false, true);
  if (n == "lie_bunker1") return LieIcon(side, sand, 0.0f, 0, false, false);
  if (n == "lie_bunker2") return LieIcon(side, sand, 0.3f, 0, false, false);
  if (n == "lie_bunker3") return LieIcon(side, sand, 0.4f, 0, true, false);
  if (n == "lie_rough1") return LieIcon(side, Grass(side, kRough, 44), 0.1f, 4, false, false);
  if (n == "lie_rough2") return LieIcon(side, Grass(side, kRough, 45), 0.2f, 10, false, false);
  if (n == "lie_rough3") return LieIcon(side, Grass(side, kDeepRough, 46), 0.3f, 22, false, false);
  const Canvas weeds = Tufts(Litter(side, {90, 80, 44}, {70, 100, 40}, {120, 110, 60}, 0.5f, 47), {50, 90, 30}, {140, 150, 70}, 6, 5, 47);
  if (n == "lie_wild1") return LieIcon(side, weeds, 0.0f, 2, false, false);
  if (n == "lie_wild2") return LieIcon(side, weeds, 0.2f, 8, false, false);
  if (n == "lie_wild3") return LieIcon(side, weeds, 0.35f, 18, false, false);
  if (n == "lie_forest") return LieIcon(side, Litter(side, {40, 50, 24}, {120, 70, 24}, {60, 100, 30}, 1.5f, 48), 0.0f, 0, false, false);
  if (n == "lie_bridge") return LieIcon(side, Planks(side, 49), 0.0f, 0, false, false);
  if (n == "lie_gr") return LieIcon(side, Cracked(side, {70, 50, 30}, {190, 150, 100}, 3, 50), 0.0f, 0, false, false);
  // Golfers: "swing<g><f>" and "swing_turn<g>".
  if (n.size() == 7 && n.compare(0, 5, "swing") == 0 && n[5] >= '0' && n[5] < '0' + kGolferCount && n[6] >= '1' &&
      n[6] < '1' + kSwingFrames)
    return Golfer(side, n[5] - '0', n[6] - '1');
  // Digits in the name are the indices: swing27 above is golfer 2, frame 6, and swing_turn2 is
  // golfer 2 in the pose after the last swing frame.
  if (n.size() == 11 && n.compare(0, 10, "swing_turn") == 0 && n[10] >= '0' && n[10] < '0' + kGolferCount)
    return Golfer(side, n[10] - '0', kSwingFrames);
  // An empty canvas stands for an unknown name; DrawPackTexture recognises it by its size.
  return Canvas(0, 0);
}

// Ground textures are opaque; everything drawn on the key is a sprite.
float DitherFor(const std::string& n) { return n.compare(0, 2, "t_") == 0 || n == "wall" ? 5.0f : 2.0f; }

}  // namespace

// Expands the pack list into a table once, on the first call, and hands out a reference that stays
// valid for the rest of the program. The # operator turns the names into strings.
const std::vector<TextureSpec>& PackTextureSpecs() {
#define OX_SPEC(name, side, text) {#name, side, text},
  static const std::vector<TextureSpec> specs = {OX_PACK_TEXTURES(OX_SPEC)};
#undef OX_SPEC
  return specs;
}

// Draws one listed texture. On failure it fills error and leaves out as it was, since both checks
// come before the first write.
bool DrawPackTexture(const std::string& name, assetlib::Texture8* out, std::string* error) {
  for (const TextureSpec& s : PackTextureSpecs()) {
    if (name != s.name) continue;
    const Canvas c = DrawNamed(name, s.side);
    if (c.width() != s.side || c.height() != s.side) {
      *error = "texture \"" + name + "\" has no drawing";
      return false;
    }
    out->name = name;
    out->width = out->height = uint16_t(s.side);
    out->pixels = ToIndices(c, DitherFor(name));
    // Left empty because the pixels index the shared game palette that BuildPackImage puts in the
    // pack.
    out->ownPalette.clear();
    return true;
  }
  *error = "texture \"" + name + "\" is not in the pack list";
  return false;
}

// Fills out with all textures in list order and stops at the first failure. Apart from the check
// on the first name, a failure leaves out with the textures drawn so far, so a caller must not use
// it after false.
bool BuildPackImage(assetlib::PackedTextureImage* out, std::string* error) {
  const std::vector<TextureSpec>& specs = PackTextureSpecs();
  if (!specs.empty() && std::string(specs[0].name) == "wall") {
    *error = "\"wall\" must not be the first texture of the pack";
    return false;
  }
  std::set<uint32_t> hashes;
  out->kind = assetlib::kPackedShared;
  out->palette = GamePalette();
  out->textures.clear();
  for (const TextureSpec& s : specs) {
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32.
    // The upper bound also keeps the side within the 16-bit width and height.
    if (s.side < 8 || s.side > 256 || (s.side & (s.side - 1)) != 0) {
      *error = std::string("texture \"") + s.name + "\": side " + std::to_string(s.side) + " is not a power of two from 8 to 256";
      return false;
    }
    // Catches two different names with equal hashes as well as a name listed twice.
    if (!hashes.insert(HashName(s.name)).second) {
      *error = std::string("texture \"") + s.name + "\" shares its name hash with another texture";
      return false;
    }
    assetlib::Texture8 t;
    if (!DrawPackTexture(s.name, &t, error)) return false;
    out->textures.push_back(std::move(t));
  }
  return true;
}

}  // namespace gamedata
