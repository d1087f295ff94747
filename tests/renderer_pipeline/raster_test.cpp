// Golden fixtures for the span fillers, shade polygons and triangle fills.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "renderer/raster.h"
#include "renderer/rendercontext.h"

namespace {

constexpr int32_t kW = 64, kH = 48, kGuard = 4096;

// A context drawing into a small buffer with guard zones on both sides.
class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mem.assign(kGuard + kW * kH + kGuard, 0xEE);
    pixels = mem.data() + kGuard;
    std::memset(pixels, 0, kW * kH);
    rc.SetViewport(kW, kH);
    rc.SetAspect(1.0f);
    rc.SetFrameBuffer(pixels, 8);
    ASSERT_EQ(rc.AllocZBuffer(), 1);
    rc.ClearZBuffer();
    for (int i = 0; i < 256; ++i) plusOne[i] = static_cast<uint8_t>(i + 1);
    // A 64 x 64 texture whose texel (u, v) is u + 64 v (low byte).
    for (int i = 0; i < 64 * 64; ++i) texture[i] = static_cast<uint8_t>(i);
    rc.texels = texture;
    rc.textureLog2 = 6;
    rc.textureSide = 64;
    rc.textureMask = 64 * 64 - 1;
  }

  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (mem[i] != 0xEE || mem[kGuard + kW * kH + i] != 0xEE) return false;
    return true;
  }

  uint8_t At(int x, int y) const { return pixels[y * kW + x]; }
  int CountNonZero() const {
    int n = 0;
    for (int i = 0; i < kW * kH; ++i) n += pixels[i] != 0;
    return n;
  }

  CRenderContext rc;
  std::vector<uint8_t> mem;
  uint8_t* pixels = nullptr;
  uint8_t plusOne[256];
  uint8_t texture[64 * 64];
};

TintPolygon Tint(std::initializer_list<TintVertex> v) {
  TintPolygon p{};
  for (const TintVertex& c : v) p.v[p.count++] = c;
  return p;
}

ScreenPolygon Screen(std::initializer_list<ScreenVertex> v) {
  ScreenPolygon p{};
  for (const ScreenVertex& c : v) p.v[p.count++] = c;
  return p;
}

TEST_F(RasterTest, SharedEdgeHasNoGapAndNoDoubleWrite) {
  rc.tintTable = plusOne;
  // A quadrilateral cut along a slanted diagonal into two counter-clockwise triangles.
  const TintVertex a{5, 3, 1}, b{7, 40, 1}, c{50, 44, 1}, d{45, 2, 1};
  TintPolygon t1 = Tint({a, b, c});
  TintPolygon t2 = Tint({a, c, d});
  rc.ShadePolygon(&t1);
  rc.ShadePolygon(&t2);
  TintPolygon whole = Tint({a, b, c, d});
  std::vector<uint8_t> once(pixels, pixels + kW * kH);
  std::memset(pixels, 0, kW * kH);
  rc.ShadePolygon(&whole);
  int covered = 0;
  for (int i = 0; i < kW * kH; ++i) {
    EXPECT_LE(once[i], 1) << "pixel " << i << " written twice";
    EXPECT_EQ(once[i], pixels[i]) << "pixel " << i;
    covered += once[i];
  }
  EXPECT_GT(covered, 1000);
}

TEST_F(RasterTest, ClockwisePolygonDrawsNothing) {
  rc.tintTable = plusOne;
  rc.flatColour = 9;
  TintPolygon cw = Tint({{5, 3, 1}, {45, 2, 1}, {50, 44, 1}});
  rc.ShadePolygon(&cw);
  rc.ShadePolygonZ(&cw);
  ScreenPolygon s = Screen({{5, 3, 1, 0, 0}, {45, 2, 1, 0, 0}, {50, 44, 1, 0, 0}});
  SpanFillTexturedPerspZ(&rc, &s);
  SpanFillTexturedPersp(&rc, &s);
  SpanFillLitFlatZ(&rc, &s);
  EXPECT_EQ(CountNonZero(), 0);
  // The same corners counter-clockwise draw.
  ScreenPolygon ccw = Screen({{5, 3, 1, 0, 0}, {50, 44, 1, 0, 0}, {45, 2, 1, 0, 0}});
  SpanFillLitFlatZ(&rc, &ccw);
  EXPECT_GT(CountNonZero(), 100);
}

TEST_F(RasterTest, EqualDepthIsNotOverwritten) {
  ScreenPolygon s = Screen({{4, 4, 0.5f, 0, 0}, {4, 20, 0.5f, 0, 0}, {30, 20, 0.5f, 0, 0},
                            {30, 4, 0.5f, 0, 0}});
  rc.flatColour = 3;
  SpanFillLitFlatZ(&rc, &s);
  const int first = CountNonZero();
  EXPECT_EQ(first, 26 * 16);
  rc.flatColour = 4;
  SpanFillLitFlatZ(&rc, &s);
  rc.texels = texture;
  SpanFillTexturedPerspZ(&rc, &s);
  EXPECT_EQ(At(10, 10), 3);
  // A nearer copy does draw.
  for (int k = 0; k < 4; ++k) s.v[k].w = 0.6f;
  SpanFillLitFlatZ(&rc, &s);
  EXPECT_EQ(At(10, 10), 4);
}

TEST_F(RasterTest, DrawOrderDoesNotMatterWithZ) {
  // Two crossing quads whose depths cross too.
  ScreenPolygon p = Screen({{2, 2, 0.2f, 0, 0}, {2, 40, 0.2f, 0, 0}, {60, 40, 0.8f, 0, 0},
                            {60, 2, 0.8f, 0, 0}});
  ScreenPolygon q = Screen({{2, 10, 0.7f, 0, 0}, {2, 30, 0.7f, 0, 0}, {60, 30, 0.32f, 0, 0},
                            {60, 10, 0.32f, 0, 0}});
  auto draw = [&](const ScreenPolygon& a, uint8_t ca, const ScreenPolygon& b, uint8_t cb) {
    std::memset(pixels, 0, kW * kH);
    rc.ClearZBuffer();
    rc.flatColour = ca;
    SpanFillLitFlatZ(&rc, &a);
    rc.flatColour = cb;
    SpanFillLitFlatZ(&rc, &b);
    return std::vector<uint8_t>(pixels, pixels + kW * kH);
  };
  const auto pq = draw(p, 1, q, 2);
  const auto qp = draw(q, 2, p, 1);
  EXPECT_EQ(pq, qp);
  EXPECT_EQ(pq[20 * kW + 5], 2);   // q in front on the left
  EXPECT_EQ(pq[20 * kW + 55], 1);  // p in front on the right
}

TEST_F(RasterTest, PerspectiveSpansOfBlockSizes) {
  // Constant depth, u.w running 0 .. W across the span: pixel i shows texel i; the right end
  // pixel is not drawn.
  // u grows by 1 + 1/64 per pixel, so that pixel i stays inside texel i.
  for (int32_t width : {1, 31, 32, 33, 63}) {
    std::memset(pixels, 0xFF, kW * kH);
    rc.ClearZBuffer();
    const int32_t x0 = 0, y0 = 5;
    const float W = static_cast<float>(width) * (1.0f + 1.0f / 64.0f);
    ScreenPolygon s = Screen({{x0, y0, 1, 0, 0},
                              {x0, y0 + 1, 1, 0, 0},
                              {x0 + width, y0 + 1, 1, W, 0},
                              {x0 + width, y0, 1, W, 0}});
    SpanFillTexturedPerspZ(&rc, &s);
    for (int32_t i = 0; i < width; ++i) ASSERT_EQ(At(x0 + i, y0), i) << "width " << width;
    if (x0 + width < kW) {
      EXPECT_EQ(At(x0 + width, y0), 0xFF) << "width " << width;
    }
    EXPECT_EQ(At(x0, y0 + 1), 0xFF);
  }
}

TEST_F(RasterTest, PerspectiveDivideKeepsConstantTexel) {
  // u = u.w / w stays 5.5 and v 2.5 although w changes fourfold across the span.
  ScreenPolygon s = Screen({{0, 0, 0.1f, 0.55f, 0.25f},
                            {0, 3, 0.1f, 0.55f, 0.25f},
                            {60, 3, 0.4f, 2.2f, 1.0f},
                            {60, 0, 0.4f, 2.2f, 1.0f}});
  SpanFillTexturedPersp(&rc, &s);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(At(x, y), 5 + 2 * 64) << x << "," << y;
}

TEST_F(RasterTest, TextureRepeatsAndSpillsIntoNextRow) {
  // u from 62 to 66 on row v = 0: texels 62, 63 then 64 + 0 and 64 + 1 (the next row).
  ScreenPolygon s = Screen({{0, 0, 1, 62, 0}, {0, 1, 1, 62, 0}, {4, 1, 1, 66, 0}, {4, 0, 1, 66, 0}});
  SpanFillTexturedPersp(&rc, &s);
  EXPECT_EQ(At(0, 0), 62);
  EXPECT_EQ(At(1, 0), 63);
  EXPECT_EQ(At(2, 0), 64);
  EXPECT_EQ(At(3, 0), 65);
}

TEST_F(RasterTest, LitTexturedRemapsThroughTint) {
  rc.tintTable = plusOne;
  ScreenPolygon s = Screen({{0, 0, 1, 3, 0}, {0, 1, 1, 3, 0}, {2, 1, 1, 5, 0}, {2, 0, 1, 5, 0}});
  SpanFillLitTexturedPerspZ(&rc, &s);
  EXPECT_EQ(At(0, 0), 4);
  EXPECT_EQ(At(1, 0), 5);
}

TEST_F(RasterTest, ShadePolygonZTestsButDoesNotWrite) {
  rc.tintTable = plusOne;
  std::memset(pixels, 10, kW * kH);
  float* z = rc.zBuffer;
  for (int i = 0; i < kW * kH; ++i) z[i] = (i % kW) < 20 ? 0.9f : 0.1f;
  TintPolygon t = Tint({{0, 0, 0.5f}, {0, 10, 0.5f}, {40, 10, 0.5f}, {40, 0, 0.5f}});
  rc.ShadePolygonZ(&t);
  EXPECT_EQ(At(5, 5), 10);   // behind what is there
  EXPECT_EQ(At(30, 5), 11);  // in front
  EXPECT_FLOAT_EQ(z[5 * kW + 30], 0.1f);
}

TEST_F(RasterTest, FlatTriangleDrawsRightEndAndWindingRule) {
  rc.flatColour = 7;
  // Counter-clockwise: the corner after the top lies on the left.
  ScreenPoint ccw[3] = {{10, 0}, {0, 10}, {20, 10}};
  FillTriangleFlat(&rc, ccw);
  EXPECT_EQ(At(10, 0), 7);  // the apex row has one pixel, both ends included
  EXPECT_EQ(At(1, 9), 7);
  EXPECT_EQ(At(19, 9), 7);
  EXPECT_EQ(At(10, 10), 0);  // the bottom row is not drawn
  const int full = CountNonZero();
  std::memset(pixels, 0, kW * kH);
  ScreenPoint cw[3] = {{10, 0}, {20, 10}, {0, 10}};
  FillTriangleFlat(&rc, cw);
  EXPECT_LT(CountNonZero(), full / 4);
}

TEST_F(RasterTest, AffineTriangleWithFlatTopUsesLowerPart) {
  // Flat top edge: u follows x on every row.
  AffineVertex t[3] = {{0, 0, 0, 0}, {0, 8, 0, 8}, {16, 0, 16, 0}};
  FillTriangleTexturedAffine(&rc, t);
  EXPECT_EQ(At(0, 0), 0);
  EXPECT_EQ(At(4, 0), 4);
  EXPECT_EQ(At(0, 3), 3 * 64);
  EXPECT_GT(CountNonZero(), 50);
}

TEST_F(RasterTest, WildCornersNeverWriteOutside) {
  rc.tintTable = plusOne;
  rc.flatColour = 5;
  const int32_t big = 2000000000;
  const TintVertex wild[][3] = {
      {{-big, -big, 1}, {-big, big, 1}, {big, big, 1}},
      {{-100, 5, 1}, {-100, 300, 1}, {300, 30, 1}},
      {{INT32_MIN, INT32_MIN, 1}, {INT32_MIN, INT32_MAX, 1}, {INT32_MAX, 0, 1}},
      {{30, -5000, 1}, {-7000, 20, 1}, {9000, 47, 1}},
  };
  int drew = 0;
  for (const auto& w : wild) {
    TintPolygon t = Tint({w[0], w[1], w[2]});
    std::memset(pixels, 0, kW * kH);
    rc.ShadePolygon(&t);
    drew += CountNonZero() > 0;
    rc.ShadePolygonZ(&t);
    ScreenPolygon s = Screen({{w[0].x, w[0].y, 1, 0, 0}, {w[1].x, w[1].y, 1, 0, 0},
                              {w[2].x, w[2].y, 1, 0, 0}});
    SpanFillTexturedPerspZ(&rc, &s);
    rc.ClearZBuffer();
    SpanFillLitFlatZ(&rc, &s);
    SpanFillTexturedPersp(&rc, &s);
    ScreenPoint p[3];
    AffineVertex a[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = {static_cast<float>(w[k].x), static_cast<float>(w[k].y)};
      a[k] = {p[k].x, p[k].y, 1e9f, -1e9f};
    }
    FillTriangleFlat(&rc, p);
    TintTriangle(&rc, p);
    FillTriangleTexturedAffine(&rc, a);
  }
  EXPECT_TRUE(GuardsIntact());
  EXPECT_GE(drew, 2);  // the parts of the last two inside the buffer are still drawn
}

}  // namespace
