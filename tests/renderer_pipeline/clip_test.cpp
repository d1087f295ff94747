// Frustum and plane clipping over the clip vertex pool.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "renderer/clip.h"
#include "renderer/view.h"

namespace {

// A polygon of corners in the xy plane, clipped against x >= 0.
ClipList MakePolygon(std::initializer_list<std::array<float, 4>> corners) {
  // The returned list holds pointers into the shared pool, so the next call overwrites the corners
  // of this one. Each input corner is x, y, u, v.
  ClipPoolReset();
  ClipList l{};
  for (const auto& c : corners) {
    ClipVertex* v = &g_ClipVertexPool.vertices[g_ClipVertexPool.count++];
    *v = {c[0], c[1], 0.0f, c[2], c[3], 0.0f};
    l.corners[l.count++] = v;
  }
  return l;
}

const Plane kRightHalf = {{1.0f, 0.0f, 0.0f}, 0.0f};  // keeps x >= 0

// The return value, the length of the output list, and how many pool vertices the clip itself
// takes.
struct PlaneCase {
  const char* name;
  std::vector<std::array<float, 4>> corners;
  int32_t result;
  int32_t count;
  int32_t newVertices;
};

TEST(ClipPlane, Table) {
  // Each crossing costs one new vertex. One corner out of three is replaced by two crossings, 3 -
  // 1 + 2 = 4; two corners out leave 3 - 2 + 2 = 3. In the last case the corners on the plane
  // count as inside, yet both edges to the outer corner still make a crossing, so four corners
  // come out at only two positions.
  const PlaneCase cases[] = {
      {"inside", {{1, 0, 0, 0}, {2, 0, 0, 0}, {1, 1, 0, 0}}, 1, 3, 0},
      {"corner on plane", {{0, 0, 0, 0}, {2, 0, 0, 0}, {1, 1, 0, 0}}, 1, 3, 0},
      {"one corner out", {{-1, 0, 0, 0}, {2, 0, 0, 0}, {2, 2, 0, 0}}, 1, 4, 2},
      {"two corners out", {{-1, 0, 0, 0}, {2, 0, 0, 0}, {-1, 2, 0, 0}}, 1, 3, 2},
      {"fully out", {{-1, 0, 0, 0}, {-2, 0, 0, 0}, {-1, 1, 0, 0}}, 0, 0, 0},
      {"edge on plane, rest out", {{0, 0, 0, 0}, {-2, 0, 0, 0}, {0, 1, 0, 0}}, 1, 4, 2},
  };
  for (const PlaneCase& c : cases) {
    ClipPoolReset();
    ClipList in{};
    for (const auto& p : c.corners) {
      ClipVertex* v = &g_ClipVertexPool.vertices[g_ClipVertexPool.count++];
      *v = {p[0], p[1], 0.0f, p[2], p[3], 0.0f};
      in.corners[in.count++] = v;
    }
    // Taken after the input corners are stored, so the difference counts only vertices made by the
    // clip.
    const int32_t before = g_ClipVertexPool.count;
    ClipList out{};
    EXPECT_EQ(ClipPolygonPlaneUV(&in, &out, &kRightHalf), c.result) << c.name;
    EXPECT_EQ(out.count, c.count) << c.name;
    EXPECT_EQ(g_ClipVertexPool.count - before, c.newVertices) << c.name;
    for (int32_t k = 0; k < out.count; ++k) EXPECT_GE(out.corners[k]->x, 0.0f) << c.name;
  }
}

TEST(ClipPlane, InsideKeepsOwnPointersAndCrossingsInterpolateUV) {
  ClipList in = MakePolygon({{1, 0, 0, 0}, {2, 0, 0, 0}, {1, 1, 0, 0}});
  ClipList out{};
  ASSERT_EQ(ClipPolygonPlaneUV(&in, &out, &kRightHalf), 1);
  // Corners that survive are passed on by pointer, not copied into new pool vertices.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(out.corners[k], in.corners[k]);

  // Edge from x=-1 (u 0, v 10) to x=3 (u 8, v 2): crossing at t = 0.25.
  in = MakePolygon({{-1, 0, 0, 10}, {3, 0, 8, 2}, {3, 4, 8, 2}});
  ASSERT_EQ(ClipPolygonPlaneUV(&in, &out, &kRightHalf), 1);
  ASSERT_EQ(out.count, 4);
  // Order: crossing of edge 0-1, corner 1, corner 2, crossing of edge 2-0.
  EXPECT_FLOAT_EQ(out.corners[0]->x, 0.0f);
  // A quarter of the way along the edge, u = 0 + 0.25 x 8 = 2 and v = 10 + 0.25 x (2 - 10) = 8.
  EXPECT_FLOAT_EQ(out.corners[0]->u, 2.0f);
  EXPECT_FLOAT_EQ(out.corners[0]->v, 8.0f);
  EXPECT_EQ(out.corners[1], in.corners[1]);
  EXPECT_EQ(out.corners[2], in.corners[2]);
  EXPECT_FLOAT_EQ(out.corners[3]->x, 0.0f);
  // This edge runs from (3, 4) to (-1, 0) and crosses at t = 0.75: y = 4 - 0.75 x 4 = 1 and u = 8
  // - 0.75 x 8 = 2.
  EXPECT_FLOAT_EQ(out.corners[3]->y, 1.0f);
  EXPECT_FLOAT_EQ(out.corners[3]->u, 2.0f);

  // The position-only clipper leaves u and v of new vertices alone.
  in = MakePolygon({{-1, 0, 0, 10}, {3, 0, 8, 2}, {3, 4, 8, 2}});
  // Marks the next free slot, which the first crossing will take. It must come after MakePolygon,
  // which resets the pool and fills the slots before it.
  g_ClipVertexPool.vertices[g_ClipVertexPool.count].u = 99.0f;
  ASSERT_EQ(ClipPolygonPlane(&in, &out, &kRightHalf), 1);
  EXPECT_FLOAT_EQ(out.corners[0]->u, 99.0f);
}

class FrustumTest : public ::testing::Test {
 protected:
  // A plane keeps the points whose dot product with its normal is at least its distance: for the
  // second, -x >= -1 means x <= 1. Depth is not bounded.
  void SetUp() override {
    // Planes x >= -1, x <= 1, y >= -1, y <= 1 as the frustum.
    g_FrustumPlanes.planes[0] = {{1, 0, 0}, -1};
    g_FrustumPlanes.planes[1] = {{-1, 0, 0}, -1};
    g_FrustumPlanes.planes[2] = {{0, 1, 0}, -1};
    g_FrustumPlanes.planes[3] = {{0, -1, 0}, -1};
  }
};

TEST_F(FrustumTest, BeyondPlaneZeroLeavesOutputUntouched) {
  ClipList in = MakePolygon({{-3, 0, 0, 0}, {-2, 0, 0, 0}, {-2, 1, 0, 0}});
  ClipList out{};
  // A marker value: a polygon wholly beyond the first plane must return 0 without writing the
  // output count.
  out.count = 77;
  EXPECT_EQ(ClipPolygonFrustum(&in, &out), 0);
  EXPECT_EQ(out.count, 77);
  EXPECT_EQ(ClipPolygonFrustumUV(&in, &out), 0);
  EXPECT_EQ(out.count, 77);
}

TEST_F(FrustumTest, BigTriangleIsCutToTheSquare) {
  ClipList in = MakePolygon({{-10, -10, 0, 0}, {10, -10, 0, 0}, {0, 10, 0, 0}});
  ClipList out{};
  ASSERT_EQ(ClipPolygonFrustum(&in, &out), 1);
  // At y from -1 to 1 the triangle is at least 4.5 wide on either side of the centre, so it covers
  // the whole square and the square's outline is what remains.
  EXPECT_GE(out.count, 4);
  for (int32_t k = 0; k < out.count; ++k) {
    EXPECT_GE(out.corners[k]->x, -1.0001f);
    EXPECT_LE(out.corners[k]->x, 1.0001f);
    EXPECT_GE(out.corners[k]->y, -1.0001f);
    EXPECT_LE(out.corners[k]->y, 1.0001f);
  }
}

TEST_F(FrustumTest, Segments) {
  struct SegCase {
    const char* name;
    Vec3 a, b;
    int32_t count;
    Vec3 first, second;
  } cases[] = {
      {"both inside", {0, 0, 0}, {0.5f, 0.5f, 0}, 2, {0, 0, 0}, {0.5f, 0.5f, 0}},
      {"one end beyond", {0, 0, 0}, {3, 0, 0}, 3, {0, 0, 0}, {1, 0, 0}},
      {"both beyond one plane", {2, 0, 0}, {3, 0, 0}, 0, {}, {}},
  };
  for (const SegCase& c : cases) {
    ClipPoolReset();
    ClipList in{}, out{};
    // A marker again, but here the segment clipper has to overwrite it, even with 0 when nothing
    // is left. One end beyond gives a count of 3, of which the first two corners, the kept end and
    // the crossing at x = 1, are compared.
    out.count = 55;
    ClipAddPoint(&in, &c.a);
    ClipAddPoint(&in, &c.b);
    in.count = 2;
    ClipSegmentFrustum(&in, &out);
    ASSERT_EQ(out.count, c.count) << c.name;
    if (c.count >= 2) {
      EXPECT_FLOAT_EQ(out.corners[0]->x, c.first.x) << c.name;
      EXPECT_FLOAT_EQ(out.corners[0]->y, c.first.y) << c.name;
      EXPECT_FLOAT_EQ(out.corners[1]->x, c.second.x) << c.name;
      EXPECT_FLOAT_EQ(out.corners[1]->y, c.second.y) << c.name;
    }
  }
}

// The prepared test object and the plain function must agree on each point, including ones exactly
// on a plane, a negative zero, huge values and NaN, where ordered comparisons are false.
TEST_F(FrustumTest, InsideTestGivesTheCornerBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vec3 points[] = {{0, 0, 0},   {-1, 0, 0},  {1, 1, 0},   {-1.5f, 0, 0}, {0, 2, 5},
                         {3, -3, 0},  {nan, 0, 0}, {0, nan, 0}, {1e30f, 1e30f, 0},
                         {-0.0f, -1, 0}};
  const ClipInsideTest test(g_FrustumPlanes.planes);
  for (const Vec3& p : points)
    EXPECT_EQ(test.Bits(p), ClipInsideBits(p, g_FrustumPlanes.planes)) << p.x << " " << p.y;
}

TEST_F(FrustumTest, PlanesEveryCornerIsInsideArePassedOver) {
  // Each polygon clipped with and without the planes its corners all lie inside: the same
  // result, corners and texture coordinates to the bit.
  const std::vector<std::array<float, 4>> polygons[] = {
      {{0, 0.5f, 0, 0}, {0.5f, -3, 4, 1}, {0.7f, 0.2f, 2, 9}},     // beyond plane 3 only
      {{0, 0, 0, 0}, {3, 0.1f, 5, 5}, {0.2f, 0.9f, 1, 7}},         // beyond plane 1 only
      {{-2, 0, 0, 0}, {0.5f, -4, 3, 3}, {0.5f, 0.5f, 8, 1}},       // beyond planes 0 and 3
      {{0.3f, 1.7f, 1, 2}, {0.9f, 0.1f, 6, 6}, {-0.4f, 0.2f, 3, 0}},  // beyond plane 2 only
      {{-10, -10, 0, 0}, {10, -10, 9, 0}, {0, 10, 4, 9}},          // beyond all
  };
  for (size_t c = 0; c < std::size(polygons); ++c) {
    const std::vector<std::array<float, 4>>& corners = polygons[c];
    const auto clip = [&](bool known, std::vector<std::array<float, 4>>* kept) {
      ClipPoolReset();
      ClipList in{};
      // Starts with the bits of all four planes set. The AND over the corners keeps a bit only if
      // every corner is inside that plane, so a single corner at x = 3 clears the bit for x <= 1.
      uint32_t inside = 15;
      for (const auto& p : corners) {
        ClipVertex* v = &g_ClipVertexPool.vertices[g_ClipVertexPool.count++];
        *v = {p[0], p[1], 0.0f, p[2], p[3], 0.0f};
        in.corners[in.count++] = v;
        inside &= ClipInsideBits({p[0], p[1], 0.0f}, g_FrustumPlanes.planes);
      }
      ClipList out{};
      const int32_t r = known ? ClipPolygonFrustumUVKnown(&in, &out, inside)
                              : ClipPolygonFrustumUV(&in, &out);
      // Copied out as values because the next run resets the pool and reuses the vertices. This
      // also makes the order in which the two runs are evaluated irrelevant.
      for (int32_t k = 0; k < out.count; ++k)
        kept->push_back({out.corners[k]->x, out.corners[k]->y, out.corners[k]->u,
                         out.corners[k]->v});
      return r;
    };
    std::vector<std::array<float, 4>> all, known;
    EXPECT_EQ(clip(true, &known), clip(false, &all)) << c;
    // Two empty results would also match, so each polygon must leave something to compare.
    EXPECT_GT(all.size(), 2u) << c;
    ASSERT_EQ(known.size(), all.size()) << c;
    // Compares the bits, so even 0 against -0 would fail. The sizes have to be equal before this
    // reads both arrays.
    EXPECT_EQ(std::memcmp(all.data(), known.data(), all.size() * sizeof(all[0])), 0) << c;
  }
}

TEST(ClipPool, NeverRunsPastItsEnd) {
  // A jagged polygon that crosses the plane many times needs more crossing points than the
  // pool holds: the clip fails instead of writing past it.
  ClipPoolReset();
  ClipList in{};
  // The corners alternate between x = -1 and x = 1, so all 20 edges cross the plane, the closing
  // one from corner 19 to corner 0 included. The 20 crossings on top of 20 corners would take 40
  // vertices.
  for (int32_t k = 0; k < 20; ++k) {
    ClipVertex* v = &g_ClipVertexPool.vertices[g_ClipVertexPool.count++];
    *v = {(k & 1) ? 1.0f : -1.0f, static_cast<float>(k), 0, 0, 0, 0};
    in.corners[in.count++] = v;
  }
  ClipList out{};
  // Running out of vertices gives the same result as a polygon clipped away entirely: 0, with an
  // empty output list rather than a partial one.
  EXPECT_EQ(ClipPolygonPlane(&in, &out, &kRightHalf), 0);
  EXPECT_LE(g_ClipVertexPool.count, CLIP_VERTEX_MAX);
  EXPECT_EQ(out.count, 0);
}

}  // namespace
