/*
 * Checks the small lookups (name hash, point in polygon, nearest palette entry, text to number)
 * and then the searches that find a face above, below or along a ray from a point. The searches
 * read the global pools through the fixture's model, so a test adds its faces first and then the
 * groups that cover them. A FaceHit goes both ways: its group and face are the hint going in and
 * the answer coming out, which is why several tests pass the same one on from call to call.
 */
#include "renderer/geomquery.h"

#include <cmath>

#include "tests/renderer_data/geom_fixture.h"

namespace {

TEST(HashName, KnownValuesAndSignedBytes) {
  EXPECT_EQ(HashName("abc"), 0x5229FC00u);
  EXPECT_EQ(HashName("abcd"), 0x89746464u);
  EXPECT_EQ(HashName(""), 0u);
  EXPECT_EQ(HashName(nullptr), 0u);
  // Bytes above 127 are sign-extended whatever the compiler's char is.
  EXPECT_EQ(HashName("\xE9"), 0xBEFFFD20u);
  EXPECT_EQ(HashName("caf\xE9"), 0xFFFFFFE9u);
  EXPECT_NE(HashName("arrow"), HashName("circle"));
}

TEST(PointInPolygon16, EvenOddWithEdgesAndCornersOnTheRow) {
  // On the square the right edge and both horizontal edges count as inside and the left edge as
  // outside. Row 5 of the diamond runs through its left and right corners; counting such a corner
  // twice would flip the answers at x = 4 and x = 11.
  const int16_t square[] = {0, 0, 10, 0, 10, 10, 0, 10};
  const int16_t diamond[] = {5, 0, 10, 5, 5, 10, 0, 5};
  const struct {
    const int16_t* poly;
    int32_t x, y, inside;
  } cases[] = {
      {square, 5, 5, 1},   {square, 15, 5, 0}, {square, 10, 5, 1},  {square, 5, 0, 1},  {square, 5, 10, 1},
      {square, 10, 10, 1}, {square, 0, 5, 0},  {square, 0, 0, 0},   {square, -3, 5, 0}, {diamond, -1, 5, 0},
      {diamond, 4, 5, 1},  {diamond, 5, 5, 1}, {diamond, 11, 5, 0}, {diamond, 5, 1, 1}, {diamond, 1, 1, 0},
  };
  // One state serves all the calls and is not initialised here, so PointInPolygon16 must set up
  // what it reads from it.
  PolyCrossState state;
  // Coordinates across the whole 16-bit range.
  const int16_t wide[] = {-32000, -32000, 32000, -32000, 32000, 32000, -32000, 32000};
  // Coordinate differences reach 64000, which overflows 16 bits, and a product of two of them is
  // about 4.1 thousand million, which overflows a signed 32-bit integer.
  EXPECT_EQ(PointInPolygon16(&state, 4, wide, 31999, -31999), 1);
  EXPECT_EQ(PointInPolygon16(&state, 4, wide, -32768, 0), 0);
  for (const auto& c : cases)
    EXPECT_EQ(PointInPolygon16(&state, 4, c.poly, c.x, c.y), c.inside)
        << (c.poly == square ? "square " : "diamond ") << c.x << "," << c.y;
}

TEST(PaletteNearest, SmallestDistanceFirstOfTies) {
  PaletteEntry pal[256] = {};
  for (int i = 0; i < 256; ++i) pal[i] = {255, 255, 255, 0};
  pal[7] = {30, 20, 10, 0};  // blue, green, red
  pal[9] = {30, 20, 10, 0};
  pal[200] = {0, 0, 250, 0};
  // The arguments run red, green, blue while the entries are stored blue first. Entries 7 and 9
  // both match exactly, and the lower index wins.
  EXPECT_EQ(PaletteNearest(pal, 10, 20, 30), 7);
  EXPECT_EQ(PaletteNearest(pal, 255, 0, 0), 200);
  EXPECT_EQ(PaletteNearest(pal, 255, 255, 255), 0);
  // Index 0 also stands for a missing palette, so the result alone does not tell that from a real
  // match.
  EXPECT_EQ(PaletteNearest(nullptr, 1, 2, 3), 0);
}

TEST(TextNumbers, NarrowTextToNumbers) {
  EXPECT_EQ(StrToIntA("  -42x"), -42);
  EXPECT_FLOAT_EQ(StrToFloatA("2.5"), 2.5f);
  WCHAR wide[8];
  // The returned length leaves out the terminator. Bytes are sign-extended, so 0xE9 widens to
  // 0xFFE9 and not to 0x00E9.
  EXPECT_EQ(StrWidenA(wide, "a\xE9"), 2);
  EXPECT_EQ(wide[0], u'a');
  EXPECT_EQ(wide[1], 0xFFE9);
  EXPECT_EQ(wide[2], 0);
}

TEST_F(PoolTest, FlatFaceEdgeTolerance) {
  const int32_t f = AddFlatQuad(0, 0, 10, 10, 0);
  const Vec3 onEdge = {10, 0, 5}, justOut = {10.0005f, 0, 5}, out = {10.01f, 0, 5}, inside = {3, 0, 3};
  EXPECT_EQ(GeoPointInFace(f, &onEdge), 1);
  // The allowance here is 0.01 / 10 = 0.001 units: 0.0005 outside passes, 0.01 outside does not.
  EXPECT_EQ(GeoPointInFace(f, &justOut), 1);  // within 0.01 / edge length 10
  EXPECT_EQ(GeoPointInFace(f, &out), 0);
  EXPECT_EQ(GeoPointInFace(f, &inside), 1);
  // A wall (normal along x) uses the 3D edge test.
  const int32_t wall = AddFace({{0, 0, 0}, {0, 10, 0}, {0, 10, 10}, {0, 0, 10}});
  Vec3 n;
  ASSERT_EQ(GeoFaceNormal(&n, wall), 1);
  EXPECT_NEAR(std::fabs(n.x), 1.0f, 1e-6f);
  // The first point is 0.3 off the plane of the wall and still counts, because the outline is
  // tested and not the distance to the plane.
  const Vec3 onWall = {0.3f, 5, 5}, offWall = {0, 11, 5};
  EXPECT_EQ(GeoPointOnFace(wall, &onWall), 1);
  EXPECT_EQ(GeoPointOnFace(wall, &offWall), 0);
}

TEST_F(PoolTest, GroundSearchUsesTheHintAndThenAllGroups) {
  AddFlatQuad(0, 0, 10, 10, 1);    // group 0
  AddFlatQuad(10, 0, 20, 10, 2);   // group 1
  AddFace({{20, 0, 0}, {20, 4, 10}, {30, 4, 10}, {30, 0, 0}});  // group 1, a slope
  AddGroup(0, 1);
  AddGroup(1, 2);

  FaceHit hit = {-1, -1, {0, 0, 0}};
  // The slope rises 4 over 10 in z, so z = 5 gives height 2 and z = 7.5 gives 3. The point's own
  // height plays no part: this one is far above the face and the next one below it.
  const Vec3 p = {25, 50, 5};
  ASSERT_EQ(GeoFindGroundFace(&model_, &p, &hit), 1);
  EXPECT_EQ(hit.group, 1);
  EXPECT_EQ(hit.face, 2);
  EXPECT_FLOAT_EQ(hit.point.y, 2.0f);

  // Still on the hint face: group and face stay, the point follows.
  const Vec3 q = {22, 0, 7.5f};
  ASSERT_EQ(GeoFindGroundFace(&model_, &q, &hit), 1);
  EXPECT_EQ(hit.face, 2);
  EXPECT_FLOAT_EQ(hit.point.y, 3.0f);

  // A hint face that no longer holds the point: the hint group first, then the others.
  const Vec3 r = {5, 0, 5};
  ASSERT_EQ(GeoFindGroundFace(&model_, &r, &hit), 1);
  EXPECT_EQ(hit.group, 0);
  EXPECT_EQ(hit.face, 0);
  EXPECT_FLOAT_EQ(hit.point.y, 1.0f);

  const Vec3 away = {100, 0, 100};
  // A miss leaves the group and face of the last hit in place, so they can still serve as the hint
  // for the next search.
  const FaceHit before = hit;
  EXPECT_EQ(GeoFindGroundFace(&model_, &away, &hit), 0);
  EXPECT_EQ(hit.face, before.face);
  EXPECT_EQ(hit.group, before.group);

  // Hints outside the tables are ignored rather than read.
  hit = {1, 1000, {0, 0, 0}};
  ASSERT_EQ(GeoFindGroundFace(&model_, &r, &hit), 1);
  EXPECT_EQ(hit.face, 0);
  hit = {77, -5, {0, 0, 0}};
  ASSERT_EQ(GeoFindGroundFace(&model_, &p, &hit), 1);
  EXPECT_EQ(hit.face, 2);

  Vec3 under;
  EXPECT_EQ(GeoFindFaceUnder(&model_, &q, &under), 2);
  EXPECT_EQ(ModelFindGroupOfFace(&model_, 2), 1);
  // Face 3 is one past the last face of group 1, which covers faces 1 and 2.
  EXPECT_EQ(ModelFindGroupOfFace(&model_, 3), -1);
}

TEST_F(PoolTest, BridgeOverWaterGivesTheUpperFace) {
  AddFlatQuad(0, 0, 10, 10, 0);   // water
  AddFlatQuad(2, 2, 8, 8, 1.5f);  // bridge
  AddGroup(0, 1, 12);
  AddGroup(1, 1, 13);
  FaceHit hit = {-1, -1, {0, 0, 0}};
  const Vec3 p = {5, 0.2f, 5};
  ASSERT_EQ(GeoFindHighestFace(&model_, &p, &hit), 1);
  EXPECT_EQ(hit.face, 1);
  EXPECT_EQ(hit.group, 1);
  EXPECT_FLOAT_EQ(hit.point.y, 1.5f);
  const Vec3 off = {50, 0, 50};
  EXPECT_EQ(GeoFindHighestFace(&model_, &off, &hit), 0);
  // Unlike the ground search, a miss here clears the face to -1.
  EXPECT_EQ(hit.face, -1);

  // Below the bridge deck, within its outline.
  hit = {1, 1, {0, 0, 0}};
  // The recheck looks at one known face and wants the point beneath it: height 0.2 is under the
  // deck at 1.5, height 2 is not.
  EXPECT_EQ(GeoRecheckHit(&model_, &p, &hit), 1);
  const Vec3 above = {5, 2, 5};
  EXPECT_EQ(GeoRecheckHit(&model_, &above, &hit), 0);

  const int32_t kinds[] = {12};
  // The group of the listed kind ends up hidden and the other one stays visible.
  ModelShowGroups(&model_, kinds, 1, 0, 1);
  EXPECT_EQ(groups_[0].flags & FACEGROUP_HIDDEN, FACEGROUP_HIDDEN);
  EXPECT_EQ(groups_[1].flags & FACEGROUP_HIDDEN, 0u);
}

TEST_F(PoolTest, RaysSegmentsAndPlanes) {
  AddFlatQuad(0, 0, 10, 10, 0);
  AddFlatQuad(0, 0, 10, 10, 3);
  AddGroup(0, 2);
  FaceHit hit = {-1, -1, {0, 0, 0}};
  const Vec3 origin = {5, 10, 5}, down = {0, -1, 0};
  ASSERT_EQ(GeoRayCast(&model_, &origin, &down, &hit), 1);
  // Face 0 was added first, but the ray reaches face 1 after 7 units and face 0 after 10; the
  // nearer one wins whatever the pool order.
  EXPECT_EQ(hit.face, 1);
  EXPECT_FLOAT_EQ(hit.point.y, 3.0f);
  const Vec3 up = {0, 1, 0};
  EXPECT_EQ(GeoRayCast(&model_, &origin, &up, &hit), 0);

  const Plane ground = {{0, 1, 0}, 2};
  const Vec3 a = {0, 0, 0}, b = {4, 4, 0}, c = {1, 5, 0};
  Vec3 out;
  ASSERT_EQ(GeoSegmentPlaneHit(&out, &a, &b, &ground), 1);
  EXPECT_FLOAT_EQ(out.x, 2.0f);
  EXPECT_EQ(GeoSegmentPlaneHit(&out, &b, &c, &ground), 0);

  Line3 line = {{1, -1, 0}, {0, 4, 0}};
  EXPECT_EQ(GeoIntersectHorizontalPlane(&out, &ground, &line), 0);  // direction z is 0
  line.direction.z = 1;
  // Line3 holds its direction first. From (0, 4, 0) along (1, -1, 1) the height 2 is reached after
  // two steps, at (2, 2, 2).
  ASSERT_EQ(GeoIntersectHorizontalPlane(&out, &ground, &line), 1);
  EXPECT_FLOAT_EQ(out.x, 2.0f);
  EXPECT_FLOAT_EQ(out.y, 2.0f);
  EXPECT_FLOAT_EQ(out.z, 2.0f);
}

TEST_F(PoolTest, FaceGridMatchesTheModelSearch) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) AddFlatQuad(i * 5.0f, j * 5.0f, i * 5.0f + 5, j * 5.0f + 5, static_cast<float>(i + j));
  AddGroup(0, 16);
  // AddGroup fills in neither the bounds nor the first face, so both are set before Build gets the
  // model.
  ModelComputeBounds(&model_);
  model_.firstFace = 0;
  CFaceGrid grid;
  ASSERT_EQ(grid.Alloc(3, 3, 200), 1);
  ASSERT_EQ(grid.Build(&model_), 1);
  EXPECT_GT(grid.used, 0);
  // The steps keep the samples off the multiples of 5 where quads meet, so exactly one quad holds
  // each sample. Nine cells over four by four quads do not line up, so cell borders cut through
  // faces.
  for (float x = 0.5f; x < 20; x += 1.7f) {
    for (float z = 0.5f; z < 20; z += 2.3f) {
      const Vec3 p = {x, 100, z};
      // Fresh hits for each sample keep an earlier answer from serving as the hint.
      FaceHit a = {0, -1, {0, 0, 0}}, b = {0, -1, {0, 0, 0}};
      ASSERT_EQ(GeoFindGroundFaceGrid(&model_, &p, &a, &grid), 1) << x << "," << z;
      ASSERT_EQ(GeoFindGroundFace(&model_, &p, &b), 1);
      EXPECT_FLOAT_EQ(a.point.y, b.point.y);
    }
  }
  // Outside the grid: the model search answers, nothing is read out of the cells.
  const Vec3 outside = {-50, 0, -50};
  FaceHit h = {0, -1, {0, 0, 0}};
  EXPECT_EQ(grid.CellIndex(&outside), -1);
  EXPECT_EQ(GeoFindGroundFaceGrid(&model_, &outside, &h, &grid), 0);
  CFaceGrid tiny;
  ASSERT_EQ(tiny.Alloc(3, 3, 4), 1);
  EXPECT_EQ(tiny.Build(&model_), 0);  // the list fills up
}

}  // namespace
