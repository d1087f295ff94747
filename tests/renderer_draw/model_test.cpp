// Draw primitives, camera binding, fitting and model drawing through the context.
#include <cmath>
#include <vector>

#include "platform/base/types.h"
#include "renderer/camerabind.h"
#include "renderer/clip.h"
#include "renderer/drawprim.h"
#include "renderer/geompool.h"
#include "renderer/pipeline.h"
#include "tests/renderer_draw/drawfixture.h"

namespace {

bool SameVec(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A camera at eye looking at target, up along +y.
Camera Looking(Vec3 eye, Vec3 target) {
  Camera c;
  const Vec3 up = {eye.x, eye.y + 100.0f, eye.z};
  CameraSet(&c, &eye, &target, &up);
  return c;
}

using PrimitiveTest = DrawTest;

TEST_F(PrimitiveTest, RectanglesLinesAndMarkers) {
  rc.flatColour = 0x105;  // the low byte is the palette index
  rc.FillRect(-5, -5, 5, 5);
  EXPECT_EQ(Drawn(), 36);
  EXPECT_EQ(At(5, 5), 0x05);
  EXPECT_EQ(At(6, 5), kBack);
  rc.FillRect(230, 290, 1000, 1000);
  EXPECT_EQ(Drawn(), 36 + 10 * 6);

  Clear();
  DrawLineRaw(&rc, 0, 0, 10, 5);
  EXPECT_EQ(At(10, 4), 0x05);
  EXPECT_EQ(At(10, 5), kBack);
  EXPECT_EQ(Drawn(), 11);
  Clear();
  rc.DrawLineClipped(0, 0, 100, 0, 10, -5, 20, 5);
  EXPECT_EQ(Drawn(), 10);
  EXPECT_EQ(At(10, 0), 0x05);
  Clear();
  DrawLineRaw(&rc, -1000, 100, 5000, 100);  // far ends, kept to the frame
  EXPECT_EQ(Drawn(), kW);

  // Tint without a table does nothing; with one it remaps.
  Clear();
  rc.tintTable = nullptr;
  rc.TintRect(0, 0, 9, 9);
  EXPECT_EQ(Drawn(), 0);
  uint8_t tint[256] = {};
  tint[kBack] = 0x77;
  rc.tintTable = tint;
  rc.TintRect(-3, 0, 9, 0);
  EXPECT_EQ(Drawn(), 10);

  // Markers: nothing for a point behind the camera, else the block up to the point.
  Clear();
  const Vec3 behind = {0.0f, 0.0f, 5.0f}, onEye = {0.0f, 0.0f, 0.0f};
  rc.DrawMarker(&behind, 2, 3, 0, 0);
  rc.DrawMarker(&onEye, 2, 3, 0, 0);
  EXPECT_EQ(Drawn(), 0);
  const Vec3 ahead = {0.0f, 0.0f, -10.0f};
  rc.DrawMarker(&ahead, 2, 3, 1, -1);  // (120, 148) moved by (1, -1)
  EXPECT_EQ(Drawn(), 3 * 4);
  EXPECT_EQ(At(121, 147), 0x05);
  EXPECT_EQ(At(119, 144), 0x05);
  EXPECT_EQ(At(118, 147), kBack);
}

TEST_F(PrimitiveTest, LinesClipToTheFrustum) {
  const Camera cam = Looking({0, 0, 0}, {0, 0, -1});
  rc.PushCamera(&cam);
  rc.flatColour = 9;
  const Vec3 a = {-100.0f, 0.0f, -10.0f}, b = {-90.0f, 0.0f, -10.0f};
  DrawLine3D(&rc, &a, &b);
  const Vec3 c = {0.0f, 0.0f, 10.0f}, d = {1.0f, 1.0f, 20.0f};  // behind the eye
  DrawLine3D(&rc, &c, &d);
  EXPECT_EQ(Drawn(), 0);
  // Across the whole view: cut at the side planes, drawn from edge to edge.
  const Vec3 e = {-100.0f, 0.0f, -10.0f}, f = {100.0f, 0.0f, -10.0f};
  rc.DrawLine3DOffset(&e, &f, 0, 0);
  EXPECT_EQ(At(0, 148), 9);
  EXPECT_EQ(At(kW - 1, 148), 9);
  EXPECT_EQ(Drawn(), kW);
  Clear();
  Box3 box = {{-1, -1, -12}, {1, 1, -8}};
  DrawBox3D(&rc, &box);
  EXPECT_GT(Drawn(), 0);
  EXPECT_EQ(At(120, 148), kBack);
}

using CameraTest = DrawTest;

TEST_F(CameraTest, PushPopClampAndScreenPoints) {
  const Camera c0 = rc.camera;
  const Camera c1 = Looking({1, 2, 3}, {0, 0, 0}), c2 = Looking({5, 5, 5}, {0, 1, 0});
  rc.PushCamera(&c1);
  rc.PushCamera(&c2);  // the second push overwrites the saved camera
  EXPECT_TRUE(SameVec(g_EyePosition, c2.eye));
  rc.PopCamera();
  EXPECT_TRUE(SameVec(rc.camera.eye, c1.eye));
  EXPECT_TRUE(SameVec(g_EyePosition, c1.eye));
  rc.PopCamera();
  EXPECT_TRUE(SameVec(rc.camera.eye, c1.eye));
  (void)c0;

  const Box3 box = {{-10, 0, -10}, {10, 20, 10}};
  rc.SetCameraBox(&box);
  const Vec3 inEye = {0, 5, 3}, target = {0, 0, 0};
  rc.LookAtLevel(&inEye, &target);
  const Camera before = rc.camera;
  rc.ClampEyeToBox();
  EXPECT_EQ(std::memcmp(&before, &rc.camera, sizeof(Camera)), 0);
  const Vec3 outEye = {0, 25, 30};
  rc.LookAtLevel(&outEye, &target);
  const Camera out = rc.camera;
  rc.ClampEyeToBox();
  EXPECT_TRUE(SameVec(rc.camera.eye, Vec3{0, 20, 10}));
  EXPECT_FLOAT_EQ(rc.camera.target.y, -5.0f);
  EXPECT_FLOAT_EQ(rc.camera.target.z, -20.0f);
  EXPECT_FLOAT_EQ(rc.camera.upPoint.y - rc.camera.eye.y, out.upPoint.y - out.eye.y);
  EXPECT_NEAR(rc.camera.zAxis.y, out.zAxis.y, 1e-6f);
  EXPECT_NEAR(rc.camera.zAxis.z, out.zAxis.z, 1e-6f);

  const int32_t pts[][2] = {{0, 0}, {17, 250}, {239, 295}, {-4, 400}};
  for (const auto& p : pts) {
    int32_t x = p[0], y = p[1];
    rc.ConvertScreenPoint(&x, &y, 1);
    EXPECT_EQ(x, p[1]);
    EXPECT_EQ(y, kW - p[0]);
    rc.ConvertScreenPoint(&x, &y, 0);
    EXPECT_EQ(x, p[0]);
    EXPECT_EQ(y, p[1]);
    rc.RotateScreenPoint(&x, &y, 1);
    rc.RotateScreenPoint(&x, &y, 0);
    EXPECT_EQ(x, p[0]);
    EXPECT_EQ(y, p[1]);
  }
  int32_t x = 130, y = 148;  // 10 right of the centre turns to 10 below it
  rc.RotateScreenPoint(&x, &y, 1);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 158);
}

// The camera looks at a 2 x 2 x 2 box from +z; "fits" means under 100 x 100 pixels.
TEST_F(CameraTest, FitBoxStopsWhereTheAnswerChanges) {
  const Box3 box = {{-1, -1, -1}, {1, 1, 1}};
  auto fitsAt = [&](float z) {
    Camera c = Looking({0, 0, z}, {0, 0, 0});
    rc.PushCamera(&c);
    Vec3 a = box.min, b = box.max;
    rc.ProjectPoint(&a, &g_ModelViewMatrix);
    rc.ProjectPoint(&b, &g_ModelViewMatrix);
    rc.PopCamera();
    return std::fabs(b.x - a.x) < 100.0f && std::fabs(b.y - a.y) < 100.0f;
  };
  struct Case {
    float start;
    bool fitsAtStart;
  } cases[] = {{50.0f, true}, {3.0f, false}};
  for (const Case& c : cases) {
    ASSERT_EQ(fitsAt(c.start), c.fitsAtStart);
    rc.camera = Looking({0, 0, c.start}, {0, 0, 0});
    RECT r;
    rc.FitBox(&box, 100.0f, 100.0f, &r);
    const float z = rc.camera.eye.z;
    EXPECT_EQ(z, std::round(z));
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);  // max projects above min: ordered
    if (c.fitsAtStart) {
      // One step past the last fitting position.
      EXPECT_FALSE(fitsAt(z));
      EXPECT_TRUE(fitsAt(z + 1.0f));
      EXPECT_TRUE(r.right - r.left >= 99 || r.bottom - r.top >= 99);
    } else {
      // The first fitting position.
      EXPECT_TRUE(fitsAt(z));
      EXPECT_FALSE(fitsAt(z - 1.0f));
      EXPECT_LT(r.right - r.left, 100);
    }
    EXPECT_TRUE(SameVec(g_EyePosition, rc.camera.eye));  // the view follows the camera
  }
  // A box behind the eye never changes its answer: the steps are bounded.
  const Box3 behind = {{-1, -1, 99}, {1, 1, 101}};
  rc.camera = Looking({0, 0, 50}, {0, 0, 0});
  rc.FitBox(&behind, 100.0f, 100.0f, nullptr);
  EXPECT_LE(std::fabs(rc.camera.eye.z - 50.0f), static_cast<float>(FIT_MAX_STEPS) + 1.0f);
}

// Two flat squares over each other in render type 0 and three sprite groups.
class ModelTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    GeoFreePools();
    GeometryCounts counts = {};
    counts.vertices = 8;
    counts.texCoords = 8;
    counts.faces = 2;
    counts.faceVertices = 8;
    counts.sprites = 2;
    ASSERT_EQ(GeoAllocPools(&counts), 1);
    ModelLoadState st;
    ModelLoadStateInit(&st);
    const int16_t idx[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    for (int32_t f = 0; f < 2; ++f) {
      const float z = f == 0 ? 0.0f : -0.5f;
      const Vec3 quad[4] = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
      for (const Vec3& v : quad) {
        g_VertexPool[g_VertexCount++] = v;
        g_TexCoordPool[g_TexCoordCount++] = {0.0f, 0.0f};
      }
      ASSERT_EQ(GeoAddFace(4, idx[f], idx[f], &st), 1);
    }
    st.spriteWidth = 0.5f;
    st.spriteHeight = 1.0f;
    const Vec3 left = {-7.0f, 0.0f, -16.0f}, right = {7.0f, 0.0f, -16.0f};  // 20 ahead
    GeoAddSprite(&left, &st);
    GeoAddSprite(&right, &st);
    groups[0] = {0, 1, 0x11, -1, 0, 0, 0, 0};
    groups[1] = {1, 1, 0x22, -1, 0, 0, 0, 0};
    sprites[0] = {0, 1, 0, 1, 0, 0, 0, 0, {}};                  // left sprite, texture 0
    sprites[1] = {1, 1, -9, 1, 0, 0, 0, SPRITEGROUP_HIDDEN, {}};  // hidden: skipped
    sprites[2] = {1, 1, -1, 1, 0, 0, 0, 0, {}};                 // no texture: stop here
    sprites[3] = {1, 1, 1, 1, 0, 0, 0, 0, {}};                  // right sprite, texture 1
    ModelClear(&model);
    model.groups = groups;
    model.groupCount = 2;
    model.spriteGroups = sprites;
    model.spriteGroupCount = 4;
    cam = Looking({0, 0, 4}, {0, 0, 0});
    rc.PushCamera(&cam);
    rc.SetRenderType(RENDER_FLAT);
  }
  void TearDown() override {
    GeoFreePools();
    DrawTest::TearDown();
  }

  Model model;
  FaceGroup groups[2];
  SpriteGroup sprites[4];
  Camera cam;
};

TEST_F(ModelTest, PaintersOrderAndTheSpriteGroupStop) {
  rc.DrawModel(&model);
  EXPECT_EQ(At(120, 148), 0x11);  // the first group is painted last, over the second
  EXPECT_NE(At(36, 140), kBack);   // left sprite
  EXPECT_EQ(At(204, 140), kBack);  // right sprite: after the group without a texture
  groups[0].flags = FACEGROUP_HIDDEN;
  sprites[2].baseTexture = 1;
  Clear();
  rc.DrawModel(&model);
  EXPECT_EQ(At(120, 148), 0x22);
  EXPECT_NE(At(204, 140), kBack);
}

// The fast types put the far plane 250 units ahead of the eye: a point 200 ahead lies on its
// near side (normal . p - d > 0), one 300 ahead beyond it, whichever way the camera looks.
TEST_F(ModelTest, FarPlaneLiesAheadOfTheEye) {
  rc.SetRenderType(RENDER_TEXTURED_Z_FAST);
  const struct {
    Vec3 eye, target;
  } cases[] = {{{0, 0, 4}, {0, 0, 0}}, {{10, 5, -3}, {40, 5, -3}}, {{0, 20, 0}, {3, 0, -4}}};
  for (const auto& c : cases) {
    const Camera look = Looking(c.eye, c.target);
    rc.PushCamera(&look);
    g_FarPlane = {};
    rc.DrawModel(&model);
    Vec3 ahead = {c.target.x - c.eye.x, c.target.y - c.eye.y, c.target.z - c.eye.z};
    const float len = std::sqrt(Vec3Dot(&ahead, &ahead));
    for (const float d : {200.0f, 300.0f}) {
      const Vec3 p = {c.eye.x + ahead.x / len * d, c.eye.y + ahead.y / len * d, c.eye.z + ahead.z / len * d};
      const float side = Vec3Dot(&g_FarPlane.normal, &p) - g_FarPlane.d;
      if (d < FAR_PLANE_DISTANCE)
        EXPECT_GT(side, 0.0f) << d;
      else
        EXPECT_LT(side, 0.0f) << d;
    }
  }
}

TEST_F(ModelTest, FaceGroupsAndFacesAs) {
  rc.SetRenderType(RENDER_TEXTURED_Z_FAST);
  ASSERT_EQ(rc.renderType, RENDER_TEXTURED_Z_FAST);
  rc.flatColour = 0x33;
  rc.DrawFacesAs(RENDER_FLAT, 1, 1, &cam.eye);
  EXPECT_EQ(At(120, 148), 0x33);
  EXPECT_EQ(rc.renderType, RENDER_TEXTURED_Z_FAST);
  EXPECT_EQ(rc.faceLoop, FaceLoopTexturedZFast);

  // A single group placed by a matrix: moved 100 to the right it leaves the view.
  Clear();
  rc.SetRenderType(RENDER_FLAT);
  Mat34 m;
  Mat34Identity(&m);
  rc.DrawFaceGroupTransformed(&groups[1], &m);
  EXPECT_EQ(At(120, 148), 0x22);
  Clear();
  m.t = {100.0f, 0.0f, 0.0f};
  rc.DrawFaceGroupTransformed(&groups[1], &m);
  EXPECT_EQ(Drawn(), 0);
}

}  // namespace

namespace {

// The group drawers: the installed drawer, the near drawer whatever the render type, a scale.
TEST_F(ModelTest, SpriteGroupDrawers) {
  g_SpritePool[0].position = {0.0f, 0.0f, -6.0f};  // 10 ahead: too near for the flat type's drawer
  rc.DrawSpriteGroup(&sprites[0]);
  EXPECT_EQ(Drawn(), 0);
  rc.DrawSpriteGroupZ(&sprites[0], 0);
  const int32_t near = Drawn();
  EXPECT_GT(near, 0);
  Clear();
  rc.DrawSpriteGroupZ(&sprites[2], 0);  // no texture: nothing
  rc.DrawSpriteGroup(nullptr);
  EXPECT_EQ(Drawn(), 0);
  g_SpritePool[0].position = {0.0f, 0.0f, -16.0f};
  rc.DrawSpriteGroup(&sprites[0]);
  const int32_t one = Drawn();
  Clear();
  DrawSpriteGroupScaled(&rc, &sprites[0], 0, 2.0f);
  EXPECT_GT(one, 0);
  EXPECT_GT(Drawn(), 3 * one);  // twice as wide and as tall
}

}  // namespace
