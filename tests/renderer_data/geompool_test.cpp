/*
 * Exercises the shared geometry pools: allocating, growing and freeing them, adding faces and
 * sprites, refusing bad ones and moving a range of faces. The tests on PoolTest start from freshly
 * allocated pools and read results straight from the global arrays and counters, so the index a
 * test expects depends on what it added before. The first two tests use no fixture, and the
 * allocation test frees the pools itself after its attempts, including the failed ones.
 */
#include "renderer/geompool.h"
#include "renderer/view.h"

#include "platform/testing.h"

#include "tests/renderer_data/geom_fixture.h"

namespace {

TEST(GeoPools, FreeZeroesAndEmptyCountsAllocate) {
  GeometryCounts none = {};
  EXPECT_EQ(GeoAllocPools(&none), 1);
  GeoFreePools();
  EXPECT_EQ(g_VertexCount + g_FaceCount + g_FacePlaneCount + g_TexCoordCount + g_FaceVertexCount + g_SpriteCount, 0);
  EXPECT_EQ(g_VertexPool, nullptr);
  EXPECT_EQ(g_SpritePool, nullptr);

  GeometryCounts bad = {};
  bad.vertices = -1;
  EXPECT_EQ(GeoAllocPools(&bad), 0);
  GeoFreePools();
  // A vertex holds three floats, so this count asks for more than 24 GB, past what a 32-bit byte
  // size can express. It has to be refused rather than wrap round to a small block.
  bad.vertices = 0x7FFFFFFF;
  EXPECT_EQ(GeoAllocPools(&bad), 0);
  GeoFreePools();
}

TEST(GeoPools, CountsRecordRoundTrip) {
  GeometryCounts c = {1, 2, 3, 4, 5, 6, 7, 8, 9, -10};
  uint8_t bytes[GEOMETRY_COUNTS_SIZE];
  GeometryCountsEncode(&c, bytes);
  // Words are 4 bytes, low byte first. The vertex count is the second word and so starts at byte
  // 4; -10 is 0xFFFFFFF6 in the tenth word, whose top byte is byte 39.
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes[39], 0xFF);
  GeometryCounts back;
  GeometryCountsDecode(&back, bytes);
  EXPECT_EQ(back.vertices, 2);
  EXPECT_EQ(back.sprites, -10);
}

TEST_F(PoolTest, FaceRecordsPlaneCentreAndRunningBounds) {
  const int32_t f0 = AddFace({{1, 0, 0}, {0, 0, 1}, {0, 0, 0}});
  ASSERT_EQ(f0, 0);
  EXPECT_EQ(state_.bounds.min.x, 0.0f);
  EXPECT_EQ(state_.bounds.max.x, 1.0f);
  EXPECT_EQ(state_.bounds.max.z, 1.0f);
  EXPECT_EQ(state_.bounds.max.y, 0.0f);

  const int32_t f1 = AddFlatQuad(10, 10, 12, 14, 5);
  ASSERT_EQ(f1, 1);
  EXPECT_EQ(g_FacePool[f0].plane, f0);
  EXPECT_EQ(g_FacePool[f1].plane, f1);
  EXPECT_EQ(g_FacePool[f1].firstVertex, 3);
  EXPECT_EQ(g_FacePool[f1].vertexCount, 4);
  // The running box still holds the origin.
  EXPECT_EQ(state_.bounds.min.y, 0.0f);
  EXPECT_EQ(state_.bounds.max.x, 12.0f);
  EXPECT_EQ(state_.bounds.max.y, 5.0f);
  // The centre lies midway between 10 and 12 and between 10 and 14. The squared radius reaches out
  // to a corner: 1 * 1 + 2 * 2 = 5.
  EXPECT_FLOAT_EQ(g_FacePool[f1].center.x, 11.0f);
  EXPECT_FLOAT_EQ(g_FacePool[f1].center.z, 12.0f);
  EXPECT_FLOAT_EQ(g_FacePool[f1].radiusSq, 5.0f);
  const Plane& p = g_FacePlanePool[g_FacePool[f1].plane];
  EXPECT_EQ(p.normal.y, 1.0f);
  EXPECT_EQ(p.d, 5.0f);

  AddGroup(0, 1);
  AddGroup(1, 1);
  ModelComputeBounds(&model_);
  EXPECT_EQ(model_.bounds.min.x, 0.0f);
  EXPECT_EQ(model_.bounds.max.z, 14.0f);
  EXPECT_EQ(model_.bounds.max.y, 5.0f);
}

TEST_F(PoolTest, NormalsFromTheFirstNonParallelEdges) {
  const int32_t up = AddFace({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  Vec3 n;
  EXPECT_EQ(GeoFaceNormal(&n, up), 1);
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_FLOAT_EQ(n.y, 1.0f);
  EXPECT_EQ(n.z, 0.0f);

  // First three corners on one line, the fourth turns the outline.
  const int32_t later = AddFace({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {2, 0, 1}});
  // The first two edges are both (0, 0, 1), so their cross product is zero. Crossing the second
  // with the third, (2, 0, -1), gives (0, 2, 0), which normalises to straight up.
  ASSERT_GE(later, 0);
  EXPECT_EQ(GeoFaceNormal(&n, later), 1);
  EXPECT_NEAR(n.y, 1.0f, 1e-6f);

  const int32_t line = AddFace({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
  ASSERT_GE(line, 0);  // kept, with "Troubled Face Normal" to the sink
  EXPECT_EQ(GeoFaceNormal(&n, line), 0);
}

TEST_F(PoolTest, RefusedFacesAppendNothing) {
  const int16_t idx[4] = {0, 1, 2, 3};
  const int16_t tex[4] = {0, 0, 0, 0};
  AddVertex(0, 0, 0);
  AddVertex(1, 0, 0);
  AddVertex(0, 0, 1);
  // Two corners (a box, unless silenced), a vertex outside the pool, a negative vertex.
  plat::testing::Begin();
  EXPECT_EQ(GeoAddFace(2, idx, tex, &state_), 0);
  GeoSetSilent(1);
  EXPECT_EQ(GeoAddFace(2, idx, tex, &state_), 0);
  GeoSetSilent(0);
  ASSERT_EQ(plat::testing::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::testing::MessageBoxes()[0].text, u"[0] face has [2] vertices");
  EXPECT_EQ(GeoAddFace(4, idx, tex, &state_), 0);
  const int16_t negative[3] = {0, -1, 2};
  EXPECT_EQ(GeoAddFace(3, negative, tex, &state_), 0);
  EXPECT_EQ(g_FaceCount, 0);
  EXPECT_EQ(g_FacePlaneCount, 0);
  EXPECT_EQ(g_FaceVertexCount, 0);
  EXPECT_EQ(GeoAddFace(3, idx, tex, &state_), 1);

  // A full face pool refuses instead of writing past it.
  while (g_FaceCount < g_PoolCapacity.faces) ASSERT_EQ(GeoAddFace(3, idx, tex, &state_), 1);
  // The fixture's 64 triangles use 192 of its 256 corner slots, so there is still room for corners
  // and it is the face limit that refuses.
  EXPECT_EQ(GeoAddFace(3, idx, tex, &state_), 0);
  EXPECT_EQ(g_FaceCount, g_PoolCapacity.faces);

  const Vec3 pos = {1, 2, 3};
  state_.spriteWidth = 0.5f;
  for (int i = 0; i < g_PoolCapacity.sprites; ++i) EXPECT_EQ(GeoAddSprite(&pos, &state_), i);
  EXPECT_EQ(GeoAddSprite(&pos, &state_), -1);
  EXPECT_EQ(g_SpritePool[0].width, 0.5f);
}

TEST_F(PoolTest, GrowKeepsContents) {
  AddFlatQuad(0, 0, 1, 1, 2);
  GeometryCounts more = {};
  more.vertices = 10;
  more.faces = 3;
  ASSERT_EQ(GeoPoolsGrow(&more), 1);
  // Growing adds to the capacity instead of replacing it: 256 + 10 and 64 + 3. The checks below
  // index through the pool globals again, not through pointers taken before the call.
  EXPECT_EQ(g_PoolCapacity.vertices, 266);
  EXPECT_EQ(g_PoolCapacity.faces, 67);
  EXPECT_EQ(g_VertexPool[2].z, 1.0f);
  EXPECT_EQ(g_FacePlanePool[0].d, 2.0f);
  EXPECT_EQ(g_FaceCount, 1);
}

}  // namespace

// Two quads of a ring share an edge: moving the range moves each shared corner once.
TEST_F(PoolTest, MovingFacesMovesSharedCornersOnce) {
  for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 1}, Vec3{1, 0, 0},
                        Vec3{2, 0, 1}, Vec3{2, 0, 0}})
    AddVertex(p.x, p.y, p.z);
  const int16_t t[4] = {0, 0, 0, 0};
  const int16_t a[4] = {0, 1, 2, 3}, b[4] = {3, 2, 4, 5};
  ASSERT_EQ(GeoAddFace(4, a, t, &state_), 1);
  ASSERT_EQ(GeoAddFace(4, b, t, &state_), 1);
  Mat34 m;
  Mat34Identity(&m);
  Mat34ScaleUniform(&m, 0.5f);
  m.t = Vec3{10, 3, -20};
  GeoTransformFaces(0, 2, &m);
  const float x[6] = {0, 0, 1, 1, 2, 2}, z[6] = {0, 1, 1, 0, 1, 0};
  for (int32_t v = 0; v < 6; ++v) {
    // Vertices 2 and 3 belong to both quads. Moved once, vertex 2 goes from x = 1 to 10.5; moved
    // once per face it would end at 10 + 0.5 * 10.5 = 15.25.
    EXPECT_FLOAT_EQ(g_VertexPool[v].x, 10 + 0.5f * x[v]) << v;
    EXPECT_FLOAT_EQ(g_VertexPool[v].y, 3.0f) << v;
    EXPECT_FLOAT_EQ(g_VertexPool[v].z, -20 + 0.5f * z[v]) << v;
  }
  // Planes and centres follow the moved corners.
  EXPECT_FLOAT_EQ(g_FacePlanePool[g_FacePool[1].plane].d, 3.0f);
  EXPECT_FLOAT_EQ(g_FacePool[1].center.x, 10.75f);
  EXPECT_FLOAT_EQ(g_FacePool[0].center.z, -19.75f);
  // A range reaching past the pool moves what lies inside it and nothing else.
  GeoTransformFaces(1, 100, &m);
  // Only face 1 is in range. Vertex 0 belongs to face 0 and stays, while vertex 4 goes from 11 to
  // 10 + 0.5 * 11 = 15.5.
  EXPECT_FLOAT_EQ(g_VertexPool[0].x, 10.0f);
  EXPECT_FLOAT_EQ(g_VertexPool[4].x, 15.5f);
}
