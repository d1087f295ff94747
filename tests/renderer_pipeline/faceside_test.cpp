// Whole-face accept and reject against the frustum planes, checked against the clipper itself.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "renderer/clip.h"
#include "renderer/geompool.h"
#include "renderer/view.h"
#include "tests/renderer_pipeline/game_view.h"

namespace {

// The eye at the origin looking down -z, 45 degrees each side.
class FaceSideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_FrustumPlanes;
    const float h = std::sqrt(0.5f);
    g_FrustumPlanes.planes[0] = {{h, 0.0f, -h}, 0.0f};   // left: x >= z
    g_FrustumPlanes.planes[1] = {{-h, 0.0f, -h}, 0.0f};  // right: x <= -z
    g_FrustumPlanes.planes[2] = {{0.0f, h, -h}, 0.0f};   // bottom
    g_FrustumPlanes.planes[3] = {{0.0f, -h, -h}, 0.0f};  // top
    pools.Install(vertices, faces, planes, texCoords, corners);
  }
  void TearDown() override {
    pools.Restore();
    g_FrustumPlanes = saved_;
  }
  // Face 0 as the triangle a, b, c.
  void SetTriangle(const std::array<Vec3, 3>& t) {
    for (int32_t k = 0; k < 3; ++k) {
      vertices[k] = t[k];
      texCoords[k] = {static_cast<float>(k), 1.0f};
      corners[k] = {k, k};
    }
    faces[0] = {0, 0, 3, 0.0f, {0, 0, 0}};
    planes[0] = {{0, 0, 1}, 0.0f};
  }

  Vec3 vertices[3];
  Face faces[1];
  Plane planes[1];
  TexCoord texCoords[3];
  FaceVertex corners[3];
  PoolSwap pools;
  FrustumPlanes saved_;
};

TEST_F(FaceSideTest, Table) {
  struct Case {
    const char* name;
    std::array<Vec3, 3> t;
    FaceSide side;
  };
  const Case cases[] = {
      {"centre", {{{-1, -1, -5}, {1, -1, -5}, {0, 1, -5}}}, FaceSide::Inside},
      {"corner on the left plane", {{{-5, 0, -5}, {1, -1, -5}, {0, 1, -5}}}, FaceSide::Inside},
      {"beyond the left plane", {{{-9, 0, -5}, {-8, 1, -5}, {-8, -1, -5}}}, FaceSide::Beyond},
      {"beyond the right plane", {{{9, 0, -5}, {8, 1, -5}, {8, -1, -5}}}, FaceSide::Beyond},
      {"beyond the top plane", {{{0, 9, -5}, {1, 8, -5}, {-1, 8, -5}}}, FaceSide::Beyond},
      {"behind the eye", {{{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}}, FaceSide::Beyond},
      {"across the left plane", {{{-7, 0, -5}, {1, -1, -5}, {0, 1, -5}}}, FaceSide::Across},
      {"across left, far below", {{{-7, -20, -5}, {1, -21, -5}, {0, -20, -5}}},
       FaceSide::Beyond},
      // Across the left plane and below the bottom one by less than the rounding margin:
      // only clipping can tell.
      {"across left, a hair below", {{{-7, -5.00001f, -5}, {1, -5.00002f, -5}, {0, -5.00001f, -5}}},
       FaceSide::Across},
  };
  for (const Case& c : cases) {
    SetTriangle(c.t);
    EXPECT_EQ(static_cast<int>(ClipFaceSide(0)), static_cast<int>(c.side)) << c.name;
  }
}

// Triangles scattered around the frustum's edges: a face found inside comes out of the
// clipper as it went in, a face found beyond comes out of it with nothing.
TEST_F(FaceSideTest, AgreesWithTheClipper) {
  uint32_t seed = 12345;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  int32_t count[3] = {0, 0, 0};
  for (int32_t i = 0; i < 4000; ++i) {
    const float z = next(-12.0f, 2.0f), x = next(-1.6f, 1.6f) * std::fabs(z),
                y = next(-1.6f, 1.6f) * std::fabs(z), size = next(0.01f, 3.0f);
    std::array<Vec3, 3> t;
    for (Vec3& p : t) p = {x + next(-size, size), y + next(-size, size), z + next(-size, size)};
    SetTriangle(t);
    const FaceSide side = ClipFaceSide(0);
    ++count[static_cast<int>(side)];
    ClipPoolReset();
    ClipList in{}, out{};
    ClipGatherFaceUV(0, &in);
    const int32_t kept = ClipPolygonFrustumUV(&in, &out);
    if (side == FaceSide::Inside) {
      ASSERT_EQ(kept, 1) << i;
      ASSERT_EQ(out.count, 3) << i;
      for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(out.corners[k], in.corners[k]) << i;
      EXPECT_EQ(g_ClipVertexPool.count, 3) << i;
    } else if (side == FaceSide::Beyond) {
      EXPECT_EQ(kept, 0) << i;
    }
  }
  for (int32_t c : count) EXPECT_GT(c, 400);
}

}  // namespace
