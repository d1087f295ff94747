// The course view on a small course: hole loading and its failures, the turn-start club and
// aim, taps, water relief and the cameras of the view modes.
#include <gtest/gtest.h>

#include <cmath>

#include "round/courseview.h"
#include "viewfixture.h"

namespace {

using viewtest::ViewWorld;

float Dist(const Vec3& a, const Vec3& b) { return Vec3Distance(&a, &b); }

class CourseView : public ViewWorld {};

TEST_F(CourseView, LoadsTheHoleWithBankAndSprites) {
  CCourseView& v = g_CourseView;
  ASSERT_NE(v.holeModel, nullptr);
  ASSERT_NE(v.objectBank, nullptr);
  EXPECT_NE(v.arrowGroup, nullptr);
  ASSERT_NE(v.circleGroup, nullptr);
  EXPECT_EQ(v.holeModel->grid, &v.faceGrid);
  EXPECT_GE(v.wallTexture, 0);
  EXPECT_EQ(g_FrameBuffer.clearValue, g_TextureTable[v.wallTexture].pixels[0]);
  // The circle is scaled to 0.4 and stands on the cup; the flag is on the cup.
  ASSERT_EQ(v.circleGroup->faceCount, 2);
  const Face& f = g_FacePool[v.circleGroup->firstFace];
  const Face& g = g_FacePool[v.circleGroup->firstFace + 1];
  EXPECT_NEAR(f.center.x, 0.0f, 1e-3);
  EXPECT_NEAR((f.center.z + g.center.z) * 0.5f, -260.0f, 1e-3);
  // Every corner of the ring, shared by its two halves, moved once: 1.2 from the cup.
  for (int32_t i = 0; i < v.circleGroup->faceCount; ++i) {
    const Face& h = g_FacePool[v.circleGroup->firstFace + i];
    for (int32_t k = 0; k < h.vertexCount; ++k) {
      const Vec3& p = g_VertexPool[g_FaceVertexPool[h.firstVertex + k].vertex];
      EXPECT_NEAR(std::hypot(p.x, p.z + 260.0f), 1.2f, 1e-3f) << "face " << i << " corner " << k;
    }
  }
  EXPECT_FLOAT_EQ(g_SpritePool[v.flagGroup->firstSprite].position.z, -260.0f);
  // Sprite groups drawn by the view itself, with their sizes.
  for (SpriteGroup* g : {v.golfer.group, v.ballGroup, v.shadowGroup, v.flagGroup}) {
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->flags & SPRITEGROUP_OWN_DRAW);
  }
  EXPECT_FLOAT_EQ(g_SpritePool[v.golfer.group->firstSprite].width, 2.0f);
  EXPECT_FLOAT_EQ(g_SpritePool[v.ballGroup->firstSprite].height, 0.330209f * 2.5f);
  EXPECT_EQ(v.redraw, 1);
  EXPECT_NE(v.inset.pixels, nullptr);
  EXPECT_EQ(v.inset.shown.right, 240 - 5);
  EXPECT_EQ(v.inset.shown.top, 5);
  // Environment drawn within its ranges.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(CourseViewLoadHole(&v, 1), 1);
    EXPECT_LT(v.environment.windDirection, 1440);
    EXPECT_LT(v.environment.windSpeed, 10);
    EXPECT_LT(v.environment.slopeStrength, 9);
  }
}

TEST_F(CourseView, HoleZeroIsRefusedSilentlyAndMissingHolesFail) {
  plat::testing::ClearMessageBoxes();
  EXPECT_EQ(CourseViewLoadHole(&g_CourseView, 0), 0);
  EXPECT_TRUE(plat::testing::MessageBoxes().empty());
  plat::testing::AnswerMessageBoxes({IDIGNORE, IDIGNORE});
  EXPECT_EQ(CourseViewLoadHole(&g_CourseView, 2), 0);
  EXPECT_EQ(CourseViewLoadHole(&g_CourseView, 19), 0);
  const auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Can't Load Hole [2]");
  EXPECT_EQ(boxes[0].caption, u"Exception Error");
  EXPECT_EQ(boxes[1].text, u"Can't Load Hole [19]");
  EXPECT_EQ(g_CourseView.holeModel, nullptr);
  EXPECT_EQ(g_CourseView.objectBank, nullptr);
}

// Holes or data that the set-up refuses: each gives the box and leaves no model.
class BrokenCourse : public ViewWorld {
 protected:
  void SetUp() override {
    loadHole_ = false;
    ViewWorld::SetUp();
  }
  void ExpectRefused() {
    plat::testing::ClearMessageBoxes();
    plat::testing::AnswerMessageBoxes({IDIGNORE});
    EXPECT_EQ(CourseViewLoadHole(&g_CourseView, 1), 0);
    const auto boxes = plat::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Can't Load Hole [1]");
    EXPECT_EQ(g_CourseView.holeModel, nullptr);
    EXPECT_FALSE(plat::testing::QuitSeen());
  }
};

TEST_F(BrokenCourse, MissingBankGroupsTexturesOrSpritesFailTheLoad) {
  // No "circle" in the bank.
  Put("Darudir/odata.bno", Str(assetlib::WriteObjb(viewtest::ObjectBank(false))));
  ExpectRefused();
  Put("Darudir/odata.bno", Str(assetlib::WriteObjb(viewtest::ObjectBank(true))));
  // No "wall" texture.
  TxiFreeAll();
  const auto tex = assetlib::WritePackedTextures(viewtest::CourseTextures(false));
  ASSERT_GT(TxiLoadPacked(tex.data(), uint32_t(tex.size()), 1), 0);
  ExpectRefused();
  TxiFreeAll();
  const auto full = assetlib::WritePackedTextures(viewtest::CourseTextures(true));
  ASSERT_GT(TxiLoadPacked(full.data(), uint32_t(full.size()), 1), 0);
  // Holes without one of the four sprite groups, and a cut chunk.
  for (const char* missing : {"swing", "ball", "shadow", "holeflag"}) {
    coursewriter::HoleDesc h = viewtest::CourseHole();
    std::erase_if(h.spriteGroups, [&](const auto& g) { return g.name == missing; });
    coursewriter::CourseWriter c;
    c.AddHole(1, h);
    Put("Darudir/test.crs", Str(c.bytes()));
    SCOPED_TRACE(missing);
    ExpectRefused();
  }
  coursewriter::Bytes chunk = coursewriter::WriteHoleChunk(viewtest::CourseHole());
  chunk.resize(chunk.size() / 2);
  packlib::PackWriter pack;
  pack.Add("HL01", chunk, packlib::Storage::kStored);
  Put("Darudir/test.crs", Str(pack.bytes()));
  ExpectRefused();
  // Without the bank file.
  Put("Darudir/test.crs", Str([] {
        coursewriter::CourseWriter c;
        c.AddHole(1, viewtest::CourseHole());
        return c.bytes();
      }()));
  std::remove((root_ + "/Darudir/odata.bno").c_str());
  ExpectRefused();
}

TEST_F(CourseView, TurnStartChoosesClubAndAim) {
  struct Case {
    Vec3 ball;
    int club;  // chosen
  } cases[] = {
      {{0, 0, -111}, 8},   // 149 from the cup: club 9 (150) rounded down to 8
      {{0, 0, 0}, 0},      // 260: beyond the longest carry
      {{0, 0, -160}, 12},  // 100: club 13 (110) rounded down to 12
      {{5, 0, -200}, 16},  // 60: no club is shorter than club 16 (70)
  };
  for (const Case& c : cases) {
    PlaceBall(c.ball);
    const int expected = c.club;
    EXPECT_EQ(InfoGetClub(nullptr), expected) << c.ball.z;
    EXPECT_EQ(g_CourseView.flagVisible, 1);
    // The aim lies at the club's carry from the ball, level with it.
    EXPECT_NEAR(Dist(g_CourseView.aimPoint, g_Ball.position), ClubDistanceTable[expected], 0.01f);
    EXPECT_FLOAT_EQ(g_CourseView.aimPoint.y, g_Ball.position.y);
    EXPECT_EQ(g_aimCarryYards, ClubDistanceTable[expected]);
    // It heads along the route, ahead of the ball.
    EXPECT_LT(g_CourseView.aimPoint.z, g_Ball.position.z);
  }
}

TEST_F(CourseView, OnTheGreenThePutterAimsAtTheCup) {
  PlaceBall({0, 1, -245});
  EXPECT_EQ(g_Ball.lie, LIE_GREEN);
  EXPECT_EQ(InfoGetClub(nullptr), CLUB_PUTTER);
  EXPECT_EQ(g_CourseView.flagVisible, 1);
  Vec3 d;
  Vec3Sub(&d, &g_CourseView.aimPoint, &g_Ball.position);
  EXPECT_NEAR(d.x, 0.0f, 1e-4);
  EXPECT_LT(d.z, 0.0f);
  EXPECT_NEAR(Vec3Length(&d), ClubDistanceTable[17], 1e-3);
  PlaceBall({0, 1, -251});  // 9 from the cup
  EXPECT_EQ(g_CourseView.flagVisible, 0);
  PlaceBall({0, 1, -250});  // 10 from the cup
  EXPECT_EQ(g_CourseView.flagVisible, 1);
}

TEST_F(CourseView, RoutePointIndexLooksAheadOnly) {
  const Vec3 p = {0, 0, -100};
  // Ahead of z -100 lie route points 2 (-180) and 3 (-260).
  EXPECT_EQ(CourseViewRoutePointIndex(&g_CourseView, &p, 80), 2);
  EXPECT_EQ(CourseViewRoutePointIndex(&g_CourseView, &p, 160), 3);
  const Vec3 past = {0, 0, -270};
  EXPECT_EQ(CourseViewRoutePointIndex(&g_CourseView, &past, 50), 3);  // none ahead: the cup
  EXPECT_EQ(CourseViewRouteLength(&g_CourseView, 0), int(90 + std::sqrt(8100.0f + 100) + std::sqrt(6400.0f + 1 + 100)));
}

TEST_F(CourseView, BehindTheTeeTheAimUsesTheFirstRoutePoint) {
  // Route index 0 is the nearest fitting point ahead: no earlier point to halve towards.
  coursewriter::HoleDesc h = viewtest::CourseHole();
  h.route = {{0, 0, -20}, {0, 1, -260}};
  coursewriter::CourseWriter c;
  c.AddHole(1, h);
  Put("Darudir/test.crs", Str(c.bytes()));
  LoadHole();
  PlaceBall({0, 0, 10});
  EXPECT_EQ(InfoGetClub(nullptr), 0);
  EXPECT_NEAR(g_CourseView.aimPoint.x, 0.0f, 1e-4);
  EXPECT_LT(g_CourseView.aimPoint.z, 10.0f);
}

TEST_F(CourseView, SetAimWithoutDirectionFacesTheCup) {
  g_CourseView.aimPoint = g_Ball.position;
  CourseViewSetAim(&g_CourseView, &g_Ball.position, 5, 0);
  EXPECT_NEAR(g_CourseView.aimPoint.x, 0.0f, 1e-4);
  EXPECT_NEAR(g_CourseView.aimPoint.z, -190.0f, 1e-3);
  CourseViewSetAim(&g_CourseView, &g_Ball.position, 99, 0);  // out of range: club 0
  EXPECT_NEAR(Dist(g_CourseView.aimPoint, g_Ball.position), 230.0f, 1e-3);
}

TEST_F(CourseView, TapAboveTheHorizonAimsAtItsMirrorInFront) {
  UseMode(VIEW_NORMAL);
  InfoSetClub(9);
  // A tap high in the sky: the ray meets the ball's plane behind the camera.
  CourseViewTap(&g_CourseView, 150, 5);
  const Vec3 a = g_CourseView.aimPoint;
  EXPECT_LT(a.z, g_Ball.position.z);
  EXPECT_NEAR(Dist(a, g_Ball.position), 150.0f, 0.01f);
  // A tap on the ground right of centre aims right of the hole.
  CourseViewTap(&g_CourseView, 200, 200);
  EXPECT_GT(g_CourseView.aimPoint.x, 0.0f);
  EXPECT_LT(g_CourseView.aimPoint.z, 0.0f);
}

TEST_F(CourseView, TapOnTheInsetMapsOntoTheHole) {
  UseMode(VIEW_NORMAL);
  InfoSetClub(0);
  const RECT r = g_CourseView.inset.shown;
  const Box3& b = g_CourseView.holeModel->bounds;
  // The top of the inset is the far end of the hole.
  CourseViewTap(&g_CourseView, (r.left + r.right) / 2, r.top + 1);
  Vec3 a = g_CourseView.aimPoint;
  EXPECT_LT(a.z, -200.0f);
  EXPECT_NEAR(Dist(a, g_Ball.position), 230.0f, 0.01f);
  // The left edge lies towards min x.
  CourseViewTap(&g_CourseView, r.left, (r.top + r.bottom) / 2);
  a = g_CourseView.aimPoint;
  EXPECT_LT(a.x, 0.0f);
  (void)b;
}

TEST_F(CourseView, ScreenToGroundRefusesAParallelRay) {
  UseMode(VIEW_NORMAL);
  Vec3 out;
  EXPECT_NE(CourseViewScreenToGround(&g_CourseView, &out, 0.0f, 120, 250), nullptr);
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  // A camera looking level: the centre row's ray runs parallel to the plane.
  const Vec3 eye = {0, 5, 10}, target = {0, 5, -10}, up = {0, 15, 10};
  g_RenderContext.LookAt(&eye, &up, &target);
  EXPECT_EQ(CourseViewScreenToGround(&g_CourseView, &out, 0.0f, int(g_RenderContext.centreX),
                                     int(g_RenderContext.centreY)),
            nullptr);
}

TEST_F(CourseView, WaterReliefWalksBackToDryGround) {
  // Shot from the fairway at z -100 into the water (-120 .. -140): back towards the launch point.
  const Vec3 launch = {0, 0, -100}, rest = {0, -0.2f, -130};
  BallSetPosition(&g_Ball, &rest);
  g_Ball.launchPoint = launch;
  CourseViewDropBall(&g_CourseView, &g_Ball, LIE_WATER);
  EXPECT_EQ(g_Ball.lie, LIE_FAIRWAY);
  // First dry point at z -119 or so, then 10 more towards the launch.
  EXPECT_NEAR(g_Ball.position.z, -109.0f, 1.01f);
  EXPECT_NEAR(g_Ball.position.x, 0.0f, 1e-4);
  // Resting at its own launch point: it walks towards the tee.
  BallSetPosition(&g_Ball, &rest);
  g_Ball.launchPoint = rest;
  CourseViewDropBall(&g_CourseView, &g_Ball, LIE_WATER);
  EXPECT_EQ(g_Ball.lie, LIE_FAIRWAY);
  EXPECT_GT(g_Ball.position.z, -120.0f);
}

TEST_F(CourseView, WaterReliefOutsideTheHoleRestartsTowardsTheTee) {
  // The polygon ends at z -125: the walk back from -130 to -119 would leave it... so a hole
  // whose boundary cuts the walk makes it restart towards the tee.
  coursewriter::HoleDesc h = viewtest::CourseHole();
  h.outOfBounds = {{-15, 20}, {15, 20}, {15, -300}, {-15, -300}};
  coursewriter::CourseWriter c;
  c.AddHole(1, h);
  Put("Darudir/test.crs", Str(c.bytes()));
  LoadHole();
  const Vec3 rest = {10, -0.2f, -130}, launch = {60, 0, -130};  // played from the right rough
  BallSetPosition(&g_Ball, &rest);
  g_Ball.launchPoint = launch;
  CourseViewDropBall(&g_CourseView, &g_Ball, LIE_WATER);
  // The first dry point (x 20) is outside the polygon: the drop goes towards the tee instead.
  EXPECT_LT(g_Ball.position.x, 10.0f);
  EXPECT_GT(g_Ball.position.z, -120.0f);
  EXPECT_NE(g_Ball.lie, LIE_WATER);
}

TEST_F(CourseView, WaterReliefWithNoDryGroundEnds) {
  coursewriter::HoleDesc h = viewtest::CourseHole();
  for (auto& o : h.objects) o.name = "water";
  coursewriter::CourseWriter c;
  c.AddHole(1, h);
  Put("Darudir/test.crs", Str(c.bytes()));
  LoadHole();
  const Vec3 rest = {0, 0, -130}, launch = {0, 0, -100};
  BallSetPosition(&g_Ball, &rest);
  g_Ball.launchPoint = launch;
  CourseViewDropBall(&g_CourseView, &g_Ball, LIE_WATER);  // bounded: returns
  EXPECT_FLOAT_EQ(g_Ball.position.z, -100.0f);
}

// Cameras.

class Cameras : public ViewWorld {
 protected:
  Camera Place(int mode) {
    CourseViewPlaceCamera(&g_CourseView, mode, &g_Ball);
    return g_RenderContext.camera;
  }
  static void ExpectSame(const Camera& a, const Camera& b) {
    EXPECT_FLOAT_EQ(a.eye.x, b.eye.x);
    EXPECT_FLOAT_EQ(a.eye.y, b.eye.y);
    EXPECT_FLOAT_EQ(a.eye.z, b.eye.z);
    EXPECT_FLOAT_EQ(a.target.y, b.target.y);
  }
};

TEST_F(Cameras, OnTheGreenTheBallViewsUseThePuttCamera) {
  PlaceBall({0, 1, -240});
  ASSERT_EQ(g_Ball.lie, LIE_GREEN);
  const Camera putt = Place(VIEW_PUTT);
  EXPECT_LT(putt.target.z, putt.eye.z);
  for (int mode : {VIEW_NORMAL, VIEW_FAR, VIEW_FAR_ALT, VIEW_TARGET}) {
    SCOPED_TRACE(mode);
    ExpectSame(Place(mode), putt);
  }
  // The putt camera stands back by 7.42 x width / height along its own axis.
  const Vec3 eye0 = {g_Ball.launchPoint.x, g_Ball.launchPoint.y + 3.0f, g_Ball.launchPoint.z};
  EXPECT_NEAR(Dist(putt.eye, eye0), 7.42f * 240.0f / 296.0f, 1e-3);
}

TEST_F(Cameras, ModesOutsideTheTableDoNothing) {
  const Camera before = Place(VIEW_NORMAL);
  for (int mode : {0, int(VIEW_RESTORE), 10, -1}) ExpectSame(Place(mode), before);
}

TEST_F(Cameras, NormalCameraIsLiftedAboveAHill) {
  // The eye of the Normal camera on this tee stands about 10 behind and 5.5 up; a hill
  // raised under it to 0.2 below the eye lifts it by 0.3 and lowers the target by 0.9.
  const Camera flat = Place(VIEW_NORMAL);
  coursewriter::HoleDesc h = viewtest::CourseHole();
  const float hill = flat.eye.y - 0.2f;
  const int16_t b = int16_t(h.vertices.size());
  h.vertices.push_back({-15, hill, 30});
  h.vertices.push_back({-15, hill, 7});
  h.vertices.push_back({15, hill, 7});
  h.vertices.push_back({15, hill, 30});
  coursewriter::HoleObject o;
  o.name = "rough";
  o.colour = std::array<uint8_t, 3>{10, 100, 10};
  o.faces.push_back({{b, int16_t(b + 3), int16_t(b + 2), int16_t(b + 1)}, {}});
  h.objects.push_back(o);
  coursewriter::CourseWriter c;
  c.AddHole(1, h);
  Put("Darudir/test.crs", Str(c.bytes()));
  LoadHole();
  const Camera lifted = Place(VIEW_NORMAL);
  ASSERT_GT(flat.eye.z, 7.0f);
  EXPECT_NEAR(lifted.eye.y, hill + 0.5f, 1e-3);
  EXPECT_NEAR(lifted.target.y, flat.target.y - 0.9f, 1e-3);
  EXPECT_FLOAT_EQ(lifted.eye.z, flat.eye.z);
}

TEST_F(Cameras, FarAndTargetStandFartherThanNormal) {
  const Camera normal = Place(VIEW_NORMAL);
  const Camera far = Place(VIEW_FAR);
  EXPECT_GT(far.eye.y, normal.eye.y + 3.0f);
  EXPECT_GT(far.eye.z, normal.eye.z);
  // Wide: the Normal camera stands farther back (width and height swapped).
  g_RenderContext.SetRenderType(RENDER_LANDSCAPE);
  const Camera wide = Place(VIEW_NORMAL);
  g_RenderContext.SetRenderType(RENDER_PORTRAIT);
  EXPECT_GT(wide.eye.z, normal.eye.z);
}

TEST_F(Cameras, TopViewTreatsNearPointsAsSeventyApart) {
  Vec3 a = {0, 0, -100}, b = {0, 0, -140};
  CameraSeparatePoints(&a, &b);
  EXPECT_NEAR(Dist(a, b), 70.0f, 1e-3);
  EXPECT_FLOAT_EQ(b.z, -170.0f);
  // b ahead of a after the move keeps its z; b behind a trades z values.
  Vec3 c = {0, 0, -100}, d = {0, 0, -20};
  CameraSeparatePoints(&c, &d);
  EXPECT_FLOAT_EQ(c.z, -20.0f);
  EXPECT_FLOAT_EQ(d.z, -100.0f);
  // The Top camera of a ball 40 from the cup equals that of a ball 70 from it.
  PlaceBall({0, 1, -220});
  const Camera near = Place(VIEW_TOP);
  PlaceBall({0, 0, -190});
  const Camera seventy = Place(VIEW_TOP);
  // The same camera over the moved pair: eye and target keep their offsets.
  EXPECT_NEAR(near.eye.y - near.target.y, seventy.eye.y - seventy.target.y, 0.05f);
  EXPECT_NEAR(near.eye.z - near.target.z, seventy.eye.z - seventy.target.z, 0.05f);
  EXPECT_NEAR(near.target.z - (-220.0f), seventy.target.z - (-190.0f), 0.05f);
  EXPECT_GT(near.eye.y - near.target.y, 20.0f);
}

TEST_F(Cameras, FlightCameraNearTheSideLooksFromAhead) {
  g_CourseView.predictedRest = {50, 0, -150};  // hole x -75 .. 75: outside -37.5 .. 37.5
  for (int i = 0; i < 10; ++i) {
    const Camera c = Place(VIEW_FLIGHT);
    EXPECT_FLOAT_EQ(c.eye.x, 0.0f);
    EXPECT_FLOAT_EQ(c.eye.z, -180.0f);
    EXPECT_FLOAT_EQ(c.target.x, 55.0f);
  }
}

TEST_F(Cameras, GreenCameraLooksDownOnTheCup) {
  g_Ball.launchPoint = {0, 0, -200};
  const Camera c = Place(VIEW_GREEN);
  EXPECT_FLOAT_EQ(c.target.z, -260.0f);
  // One unit from the cup towards the launch point (1 lower), then 8 up.
  EXPECT_NEAR(c.eye.y, 1.0f - 1.0f / 60.0f + 8.0f, 1e-3);
  EXPECT_NEAR(c.eye.z, -259.0f, 1e-3);
}

}  // namespace

namespace {

class WideTaps : public viewtest::ViewWorld {};

TEST_F(WideTaps, TapsFollowTheTurnedProjection) {
  viewtest::SetWideStyle(1);
  UseMode(VIEW_NORMAL);
  InfoSetClub(9);
  // The turned view's right is the frame's bottom, its top the frame's right edge.
  CourseViewTap(&g_CourseView, 60, 250);
  EXPECT_GT(g_CourseView.aimPoint.x, 0.0f);
  CourseViewTap(&g_CourseView, 60, 40);
  EXPECT_LT(g_CourseView.aimPoint.x, 0.0f);
  EXPECT_LT(g_CourseView.aimPoint.z, 0.0f);
  // Each tap aims at the club's carry.
  EXPECT_NEAR(Vec3Distance(&g_CourseView.aimPoint, &g_Ball.position), 150.0f, 0.01f);
  viewtest::SetWideStyle(0);
}

}  // namespace
