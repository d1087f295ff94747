// Where sprites, billboards and ground sprites land in the landscape orientation: corner and
// turned sizes from the projected position, as the Wide style's ball, shadow and golfer need.
#include <cmath>
#include <vector>

#include "platform/base/types.h"
#include "renderer/geompool.h"
#include "renderer/sprite.h"
#include "tests/renderer_draw/drawfixture.h"

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

class PlacementTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    rc.SetRenderType(RENDER_TEXTURED_Z_FAST);
    rc.SetRenderType(RENDER_LANDSCAPE);
    // Looking down at the ground ahead, so that a length along z shows on the screen.
    const Vec3 eye = {0.0f, 0.0f, 0.0f}, target = {0.0f, -2.0f, -10.0f}, up = {0.0f, 100.0f, 0.0f};
    CameraSet(&cam, &eye, &target, &up);
    rc.PushCamera(&cam);
  }
  // The landscape projection of a world point with the scale s of its own depth (or the one
  // given), and that scale.
  struct Projected {
    float sx, sy, s, z;
  };
  Projected Project(const Vec3& p, float scale = 0.0f) const {
    Vec3 c;
    Mat34TransformPoint(&c, &p, &g_ModelViewMatrix);
    const float s = scale != 0.0f ? scale : g_ProjectionInfo.projectionScale * (-1.0f / c.z);
    return {rc.centreX + c.y * s, rc.centreY + c.x * s, s, c.z};
  }
  // The bounding box of the pixels that differ from the background.
  RECT Covered() const {
    RECT r = {kW, kH, 0, 0};
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        if (At(x, y) != kBack) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  Camera cam;
};

void ExpectRect(const RECT& got, int32_t x0, int32_t y0, int32_t w, int32_t h, const char* what) {
  EXPECT_EQ(got.left, x0) << what;
  EXPECT_EQ(got.top, y0) << what;
  EXPECT_EQ(got.right, x0 + w) << what;
  EXPECT_EQ(got.bottom, y0 + h) << what;
}

// Billboards: W = trunc(2 width s), H = trunc(height s), each clamped; the corner is
// (trunc(sx), trunc(sy) - H/2). The sprite drawers place the same way without a clamp.
TEST_F(PlacementTest, BillboardsAndSpritesInLandscape) {
  enum Op { kSaveUnder, kZ, kZTinted, kSprite, kSpriteZ };
  uint8_t tint[256];
  for (int32_t i = 0; i < 256; ++i) tint[i] = static_cast<uint8_t>(i ^ 1);
  rc.tintTable = tint;
  std::vector<uint8_t> save(96 * 96);
  const struct {
    Op op;
    Sprite sprite;
    int32_t minSize, maxSize;
  } cases[] = {
      {kSaveUnder, {{1.0f, -2.0f, -12.0f}, 0.6f, 1.5f}, 1, 90},
      {kSaveUnder, {{-2.0f, -1.0f, -9.0f}, 0.1f, 0.2f}, 6, 90},  // raised to the minimum
      {kZ, {{0.5f, -3.0f, -14.0f}, 0.8f, 2.5f}, 1, 90},
      {kZ, {{0.0f, -2.0f, -6.0f}, 2.0f, 4.0f}, 1, 30},  // lowered to the maximum
      {kZTinted, {{-1.5f, -2.5f, -11.0f}, 0.7f, 1.2f}, 1, 90},
      {kSprite, {{1.0f, -4.0f, -25.0f}, 1.5f, 3.0f}, 0, 0},
      {kSpriteZ, {{-2.0f, -5.0f, -30.0f}, 2.0f, 2.5f}, 0, 0},
  };
  for (const auto& c : cases) {
    Clear();
    ASSERT_EQ(rc.SelectSpriteTexture(1), 1);
    const Projected p = Project(c.sprite.position);
    ASSERT_LT(p.z, -2.0f);
    int32_t w = c.op >= kSprite && c.op == kSprite ? 2 * static_cast<int32_t>(c.sprite.width * p.s)
                                                   : static_cast<int32_t>(c.sprite.width * p.s * 2.0f);
    int32_t h = static_cast<int32_t>(c.sprite.height * p.s);
    if (c.op < kSprite) {
      w = Clamp(w, c.minSize, c.maxSize);
      h = Clamp(h, c.minSize, c.maxSize);
    }
    const int32_t x0 = static_cast<int32_t>(p.sx), y0 = static_cast<int32_t>(p.sy) - h / 2;
    RECT r = {-1, -1, -1, -1};
    switch (c.op) {
      case kSaveUnder: rc.DrawBillboardSaveUnder(&c.sprite, &r, c.minSize, c.maxSize, save.data()); break;
      case kZ: rc.DrawBillboardZ(&c.sprite, &r, c.minSize, c.maxSize, 1); break;
      case kZTinted: rc.DrawBillboardZTinted(&c.sprite, &r, c.minSize, c.maxSize, 0); break;
      case kSprite: DrawSprite(&rc, &c.sprite.position, c.sprite.width, c.sprite.height); break;
      case kSpriteZ: DrawSpriteZ(&rc, &c.sprite.position, c.sprite.width, c.sprite.height); break;
    }
    ASSERT_GT(w, 2) << c.op;
    ASSERT_GT(h, 2) << c.op;
    if (c.op < kSprite) ExpectRect(r, x0, y0, w, h, "rect");
    ExpectRect(Covered(), x0, y0, w, h, "pixels");
  }
}

// Ground sprites lie between the position and the point `height` farther along -z, both
// projected with the position's scale s, giving (sx, sy) and (sx2, sy2). In landscape
// DrawGroundSprite is trunc(sx2 - sx) by 2 trunc(height s) from (trunc(sx), trunc(sy2) - H/2);
// DrawGroundSpriteSaveUnder is trunc(sy - sy2) by 2 trunc(width s) from (trunc(sx),
// trunc(sy) - H/2). Sizes are clamped to their own minimum and maximum.
TEST_F(PlacementTest, GroundSpritesInLandscape) {
  // Steeper, so that a length along the ground spans many pixels.
  const Vec3 eye = {0.0f, 0.0f, 0.0f}, target = {0.0f, -6.0f, -6.0f}, up = {0.0f, 100.0f, 0.0f};
  CameraSet(&cam, &eye, &target, &up);
  rc.PushCamera(&cam);
  std::vector<uint8_t> save(96 * 96);
  const struct {
    bool saveUnder;
    Sprite sprite;
    int32_t minW, minH, maxW, maxH;
  } cases[] = {
      {false, {{0.5f, -6.0f, -5.0f}, 0.4f, 1.0f}, 1, 1, 90, 90},
      {false, {{-1.0f, -6.0f, -6.0f}, 0.3f, 0.6f}, 1, 5, 90, 90},
      {false, {{0.0f, -6.0f, -5.0f}, 0.5f, 2.0f}, 1, 1, 90, 30},  // H lowered to its maximum
      {false, {{0.0f, -6.0f, -7.0f}, 0.5f, 0.3f}, 30, 1, 90, 90},  // W raised to its minimum
      // The save-under length runs along the turned screen's y, camera x: a sprite lying
      // along z has none there and takes its minimum width.
      {true, {{1.0f, -6.0f, -6.0f}, 0.5f, 1.0f}, 8, 1, 90, 90},
      {true, {{-0.5f, -6.0f, -6.0f}, 0.03f, 1.2f}, 5, 6, 90, 90},  // H raised to its minimum
      {true, {{0.0f, -6.0f, -8.0f}, 2.0f, 1.5f}, 12, 1, 90, 25},   // H lowered to its maximum
  };
  for (const auto& c : cases) {
    Clear();
    ASSERT_EQ(rc.SelectSpriteTexture(1), 1);
    const Projected p = Project(c.sprite.position);
    const Vec3 far = {c.sprite.position.x, c.sprite.position.y, c.sprite.position.z - c.sprite.height};
    const Projected q = Project(far, p.s);
    int32_t w, h, x0, y0;
    RECT r = {-1, -1, -1, -1};
    if (c.saveUnder) {
      w = Clamp(static_cast<int32_t>(p.sy - q.sy), c.minW, c.maxW);
      h = Clamp(2 * static_cast<int32_t>(c.sprite.width * p.s), c.minH, c.maxH);
      x0 = static_cast<int32_t>(p.sx);
      y0 = static_cast<int32_t>(p.sy) - h / 2;
      rc.DrawGroundSpriteSaveUnder(&c.sprite, &r, c.minW, c.minH, c.maxW, c.maxH, save.data());
    } else {
      w = Clamp(static_cast<int32_t>(q.sx - p.sx), c.minW, c.maxW);
      h = Clamp(2 * static_cast<int32_t>(c.sprite.height * p.s), c.minH, c.maxH);
      x0 = static_cast<int32_t>(p.sx);
      y0 = static_cast<int32_t>(q.sy) - h / 2;
      rc.DrawGroundSprite(&c.sprite, &r, c.minW, c.minH, c.maxW, c.maxH);
    }
    ASSERT_GT(w, 2) << c.saveUnder;
    ASSERT_GT(h, 2) << c.saveUnder;
    ExpectRect(r, x0, y0, w, h, c.saveUnder ? "save-under rect" : "ground rect");
    ExpectRect(Covered(), x0, y0, w, h, c.saveUnder ? "save-under pixels" : "ground pixels");
  }
}

}  // namespace
