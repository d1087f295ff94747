// The inner loops of the 2D primitives and the scaled texture blits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "renderer/rasterprim.h"
#include "renderer/texblit.h"

namespace {

struct Image {
  int32_t w, h;
  std::vector<uint8_t> px;
  Image(int32_t w_, int32_t h_, uint8_t fill = 0) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
  RasterTarget Target() { return {px.data(), w, h}; }
  uint8_t At(int32_t x, int32_t y) const { return px[size_t(y) * w + x]; }
  std::set<std::pair<int, int>> Lit(uint8_t c) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (At(x, y) == c) s.insert({x, y});
    return s;
  }
};

// The plain walk, one step per pixel from the first end, kept to the window.
std::set<std::pair<int, int>> ReferenceWalk(int x0, int y0, int x1, int y1, int l, int t, int r,
                                            int b) {
  std::set<std::pair<int, int>> s;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int x = x0, y = y0, e = 0;
  auto plot = [&] {
    if (x >= l && x < r && y >= t && y < b) s.insert({x, y});
  };
  if (dx > dy) {
    for (int i = 0; i <= dx; ++i) {
      e += dy;
      plot();
      if (e > dx) {
        e -= dx;
        y += sy;
      }
      x += sx;
    }
  } else {
    for (int i = 0; i <= dy; ++i) {
      e += dx;
      plot();
      if (e > 0) {
        e -= dy;
        x += sx;
      }
      y += sy;
    }
  }
  return s;
}

TEST(RasterLine, EndRuleAndSinglePixel) {
  Image img(16, 16);
  RasterTarget t = img.Target();
  RasterLineWalk(&t, 0, 0, 10, 5, 0, 0, 16, 16, 7);
  EXPECT_EQ(img.At(10, 4), 7);
  EXPECT_EQ(img.At(10, 5), 0);
  EXPECT_EQ(img.Lit(7).size(), 11u);

  Image one(4, 4);
  RasterTarget t1 = one.Target();
  RasterLineWalk(&t1, 2, 2, 2, 2, 0, 0, 4, 4, 9);
  EXPECT_EQ(one.Lit(9), (std::set<std::pair<int, int>>{{2, 2}}));

  // A taller line moves sideways right after its first pixel.
  Image tall(8, 8);
  RasterTarget t2 = tall.Target();
  RasterLineWalk(&t2, 0, 0, 2, 6, 0, 0, 8, 8, 3);
  EXPECT_EQ(tall.At(0, 0), 3);
  EXPECT_EQ(tall.At(1, 1), 3);
}

// Starting the walk at the window's edge must give exactly the pixels of the full walk.
TEST(RasterLine, ClippedWalkMatchesFullWalk) {
  struct Case {
    int x0, y0, x1, y1, l, t, r, b;
  };
  std::vector<Case> cases = {
      {-20, -7, 30, 12, 0, 0, 24, 18},  {30, 12, -20, -7, 0, 0, 24, 18},
      {-5, 40, 10, -30, 0, 0, 24, 18},  {3, -100, 9, 100, 0, 0, 24, 18},
      {-50, 5, 70, 5, 0, 0, 24, 18},    {12, -3, 12, 30, 0, 0, 24, 18},
      {0, 0, 23, 17, 4, 3, 20, 15},     {23, 0, 0, 17, -10, -10, 100, 100},
      {-1000, -999, 1000, 1001, 0, 0, 24, 18}, {5, 5, 5, 5, 6, 0, 24, 18},
  };
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coord(-60, 80);
  for (int i = 0; i < 300; ++i)
    cases.push_back({coord(rng), coord(rng), coord(rng), coord(rng), 0, 0, 24, 18});
  for (const Case& c : cases) {
    Image img(24, 18);
    RasterTarget t = img.Target();
    RasterLineWalk(&t, c.x0, c.y0, c.x1, c.y1, c.l, c.t, c.r, c.b, 1);
    const int l = std::max(c.l, 0), tp = std::max(c.t, 0);
    const int r = std::min(c.r, 24), b = std::min(c.b, 18);
    EXPECT_EQ(img.Lit(1), ReferenceWalk(c.x0, c.y0, c.x1, c.y1, l, tp, r, b))
        << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

TEST(RasterLine, FarEndsStayInsideAndFinish) {
  Image img(24, 18);
  RasterTarget t = img.Target();
  RasterLineWalk(&t, INT32_MIN, INT32_MIN + 7, INT32_MAX, INT32_MAX - 3, 0, 0, 24, 18, 5);
  RasterLineWalk(&t, INT32_MAX, 9, INT32_MIN, 9, 0, 0, 24, 18, 5);
  for (int x = 0; x < 24; ++x) EXPECT_EQ(img.At(x, 9), 5) << x;
}

TEST(RasterRect, FillAndTintClipToImage) {
  Image img(20, 10);
  RasterTarget t = img.Target();
  RasterFillRect(&t, -5, -5, 5, 5, 4);
  const auto lit = img.Lit(4);
  EXPECT_EQ(lit.size(), 36u);
  EXPECT_TRUE(lit.count({5, 5}));
  EXPECT_FALSE(lit.count({6, 5}));

  RasterFillRect(&t, 15, 8, 40, 40, 6);  // cut at the last column and row
  EXPECT_EQ(img.Lit(6).size(), 5u * 2u);
  RasterFillRect(&t, 30, 0, 40, 5, 8);  // wholly outside
  RasterFillRect(&t, 6, 6, 5, 5, 8);    // inverted
  EXPECT_TRUE(img.Lit(8).empty());

  uint8_t tint[256];
  for (int i = 0; i < 256; ++i) tint[i] = uint8_t(255 - i);
  RasterTintRect(&t, 4, 4, 100, 4, tint);
  EXPECT_EQ(img.At(4, 4), 251);  // was 4
  EXPECT_EQ(img.At(6, 4), 255);  // was 0
  EXPECT_EQ(img.At(19, 4), 255);
  EXPECT_EQ(img.At(4, 5), 4);
}

// A 16x16 texture whose texel holds its column (low nibble) and row (high nibble).
struct Texture {
  uint8_t px[256];
  Texture() {
    for (int v = 0; v < 16; ++v)
      for (int u = 0; u < 16; ++u) px[v * 16 + u] = uint8_t(v << 4 | u);
  }
  TexBlitSource Source(uint8_t key = 0xFF) const { return {px, 4, 255, key}; }
};

TEST(TexBlit, LeftAndTopClippingMoveTheTextureStart) {
  Texture tex;
  const TexBlitSource src = tex.Source();
  Image img(40, 40, 0xEE);
  RasterTarget t = img.Target();
  TexBlitSteps s;
  // 32 x 32 pixels (two per texel) at (-6, -10): the first column is texel 3, the first row 5.
  ASSERT_TRUE(TexBlitClip(&s, -6, -10, 32, 32, 16, 40, 40));
  EXPECT_EQ(s.x0, 0);
  EXPECT_EQ(s.y0, 0);
  EXPECT_EQ(s.x1, 26);
  EXPECT_EQ(s.y1, 22);
  TexBlitCopy(&t, &s, &src);
  EXPECT_EQ(img.At(0, 0), 0x53);
  EXPECT_EQ(img.At(25, 21), 0xFF);  // the far corner still ends on the last texel
  EXPECT_EQ(img.At(26, 0), 0xEE);
  EXPECT_EQ(img.At(0, 22), 0xEE);
  int32_t rect[4];
  TexBlitRect(&s, 40, 40, rect);
  EXPECT_EQ(rect[0], 0);
  EXPECT_EQ(rect[3], 22);

  // Right and bottom ends lowered to the limits keep the left texels in place.
  Image img2(40, 40, 0xEE);
  RasterTarget t2 = img2.Target();
  ASSERT_TRUE(TexBlitClip(&s, 20, 30, 32, 32, 16, 39, 39));
  TexBlitCopy(&t2, &s, &src);
  EXPECT_EQ(img2.At(20, 30), 0x00);
  EXPECT_EQ(img2.At(38, 38), 0x49);
  EXPECT_EQ(img2.At(39, 38), 0xEE);
  EXPECT_EQ(img2.At(38, 39), 0xEE);

  EXPECT_FALSE(TexBlitClip(&s, 0, 0, 0, 8, 16, 40, 40));
  EXPECT_FALSE(TexBlitClip(&s, 0, 0, 8, -1, 16, 40, 40));
  // Wholly off the image: an empty window and a rectangle with nothing inside.
  ASSERT_TRUE(TexBlitClip(&s, -100, 50, 32, 32, 16, 40, 40));
  TexBlitCopy(&t2, &s, &src);
  TexBlitRect(&s, 40, 40, rect);
  EXPECT_GE(rect[0], rect[2]);
}

TEST(TexBlit, ColourKeyLeavesPixelAndZ) {
  Texture tex;
  const TexBlitSource src = tex.Source(0x11);  // column 1, row 1
  Image img(16, 16, 0xEE);
  RasterTarget t = img.Target();
  std::vector<float> z(256, 0.01f);
  z[2 * 16 + 2] = 0.9f;  // something nearer at (2, 2)
  TexBlitSteps s;
  ASSERT_TRUE(TexBlitClip(&s, 0, 0, 16, 16, 16, 16, 16));
  TexBlitKeyedZ(&t, &s, &src, z.data(), 0.5f, true, nullptr);
  EXPECT_EQ(img.At(1, 1), 0xEE);
  EXPECT_EQ(z[1 * 16 + 1], 0.01f);
  EXPECT_EQ(img.At(2, 2), 0xEE);
  EXPECT_EQ(z[2 * 16 + 2], 0.9f);
  EXPECT_EQ(img.At(3, 2), 0x23);
  EXPECT_EQ(z[2 * 16 + 3], 0.5f);

  // An equal z-buffer value does not pass the strict test; the ground test takes it.
  Image g(16, 16, 0xEE);
  RasterTarget tg = g.Target();
  std::vector<float> zg(256, 0.5f);
  TexBlitKeyedZ(&tg, &s, &src, zg.data(), 0.5f, false, nullptr);
  EXPECT_EQ(g.Lit(0xEE).size(), 256u);
  TexBlitGround(&tg, &s, &src, zg.data(), 0.5f);
  EXPECT_EQ(g.At(5, 5), 0x55);
  EXPECT_EQ(g.At(1, 1), 0xEE);
  zg[7] = 0.6f;
  g.px[7] = 0xEE;
  TexBlitGround(&tg, &s, &src, zg.data(), 0.5f);
  EXPECT_EQ(g.At(7, 0), 0xEE);
}

TEST(TexBlit, SaveUnderKeepsTheCoveredBytesRowByRow) {
  Texture tex;
  const TexBlitSource src = tex.Source(0x04);
  Image img(12, 12);
  for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = uint8_t(i * 7 + 3);
  const std::vector<uint8_t> before = img.px;
  RasterTarget t = img.Target();
  TexBlitSteps s;
  ASSERT_TRUE(TexBlitClip(&s, -2, 3, 8, 8, 16, 11, 11));  // 6 x 8 visible
  std::vector<uint8_t> save(48, 0);
  TexBlitSaveUnder(&t, &s, &src, save.data());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(save[y * 6 + x], before[(y + 3) * 12 + x]);
  EXPECT_EQ(img.At(0, 3), before[3 * 12]);  // texel (4, 0) is the key
  EXPECT_EQ(img.At(1, 3), 0x06);
  EXPECT_EQ(img.At(6, 3), before[3 * 12 + 6]);
}

TEST(TexBlit, RegionIsClippedAndMasked) {
  Texture tex;
  const TexBlitSource src = tex.Source();
  Image img(10, 10, 0xEE);
  RasterTarget t = img.Target();
  // Texels 4..12 x 2..10 into (-2, -2)..(14, 14): two pixels per texel, cut on every side.
  TexBlitRegion(&t, &src, 4, 2, 12, 10, -2, -2, 14, 14);
  EXPECT_EQ(img.At(0, 0), 0x35);
  EXPECT_EQ(img.At(9, 9), 0x79);
  TexBlitRegion(&t, &src, 0, 0, 4, 4, 3, 3, 3, 8);  // empty: no division by zero
  // Texels beyond the texture are masked into it instead of reading past it.
  Image w(4, 4, 0xEE);
  RasterTarget tw = w.Target();
  TexBlitRegion(&tw, &src, 14, 14, 18, 18, 0, 0, 4, 4);
  EXPECT_EQ(w.At(1, 0), 0xEF);
  EXPECT_EQ(w.At(2, 1), 0x00);  // row 15, column 16: past the last texel, wrapped to the first
  EXPECT_EQ(w.At(3, 3), 0x21);
}

}  // namespace
