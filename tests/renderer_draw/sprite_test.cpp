// Sprites, billboards, ground sprites and texture blits placed through the context.
#include <vector>

#include "platform/base/types.h"
#include "renderer/billboard.h"
#include "renderer/geompool.h"
#include "renderer/sprite.h"
#include "tests/renderer_draw/drawfixture.h"

namespace {

using SpriteTest = DrawTest;

// 1/depth of a sprite 20 units ahead is exactly the 0.05 limit and passes; a hair nearer
// does not; the near drawer takes everything from 2 units on.
TEST_F(SpriteTest, NearLimitOfTheSpriteDrawers) {
  ASSERT_EQ(rc.SelectSpriteTexture(0), 1);
  EXPECT_EQ(-1.0f / -20.0f, 0.05f);
  struct Case {
    void (*draw)(CRenderContext*, const Vec3*, float, float);
    float depth;
    bool drawn;
  } cases[] = {
      {DrawSprite, 20.0f, true},       {DrawSprite, 19.99f, false},
      {DrawSpriteZ, 20.0f, true},      {DrawSpriteZ, 19.99f, false},
      {DrawSpriteZNear, 19.0f, true},  {DrawSpriteZNear, 2.0f, true},
      {DrawSpriteZNear, 1.99f, false},
  };
  for (const Case& c : cases) {
    Clear();
    const Vec3 pos = {0.0f, 0.0f, -c.depth};
    c.draw(&rc, &pos, 0.05f * c.depth, 0.1f * c.depth);  // 12 x 24 pixels at every depth
    EXPECT_EQ(Drawn() > 0, c.drawn) << c.depth;
  }
  // The golf round raises the limit for one group of sprites.
  Clear();
  rc.spriteNearLimit = 0.15f;
  const Vec3 near = {0.0f, 0.0f, -7.0f};
  DrawSpriteZ(&rc, &near, 0.35f, 0.7f);
  EXPECT_GT(Drawn(), 0);
  // Placement: the bottom centre of the picture at the projected point; z = 1/depth.
  Clear();
  const Vec3 pos = {0.0f, 0.0f, -20.0f};
  DrawSpriteZNear(&rc, &pos, 1.0f, 2.0f);  // 24 x 24
  EXPECT_EQ(At(108, 124), kBack);          // texel 0 is the key
  EXPECT_EQ(Z(108, 124), 0.0f);
  EXPECT_EQ(At(112, 124), 0x41);           // du = 2048 / 24 = 85: texel 1 from column 4
  EXPECT_EQ(Z(112, 124), 0.05f);
  EXPECT_EQ(At(131, 147), 0x40 + 63);
  EXPECT_EQ(At(132, 147), kBack);
  EXPECT_EQ(At(131, 148), kBack);
}

// A billboard over the whole screen: the first visible column and row start inside the
// texture, and the last column and row of the frame stay untouched.
TEST_F(SpriteTest, BillboardsKeepOffTheLastColumnAndRow) {
  ASSERT_EQ(rc.SelectSpriteTexture(0), 1);
  const Sprite big = {{0.0f, -10.0f, -10.0f}, 0.1f, 0.1f};  // stands below the frame
  RECT r;
  rc.DrawBillboardZ(&big, &r, 1000, 1000, 1);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, kW - 1);
  EXPECT_EQ(r.bottom, kH - 1);
  // Corner (-380, -612); du = dv = 2048 / 1000 = 2: column 0 is texel 760 >> 8 = 2, row 0
  // texel 1224 >> 8 = 4.
  EXPECT_EQ(At(0, 0), 0x40 + 4 * 8 + 2);
  for (int32_t y = 0; y < kH; ++y) EXPECT_EQ(At(kW - 1, y), kBack) << y;
  for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(At(x, kH - 1), kBack) << x;
  EXPECT_NE(At(kW - 2, kH - 2), kBack);

  Clear();
  std::vector<uint8_t> save(1000 * 1000);
  rc.DrawBillboardSaveUnder(&big, &r, 1000, 1000, save.data());
  for (int32_t y = 0; y < kH; ++y) EXPECT_EQ(At(kW - 1, y), kBack) << y;
  for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(At(x, kH - 1), kBack) << x;

  // The near sprite drawer goes to the edge.
  Clear();
  DrawSpriteZNear(&rc, &big.position, 10.0f, 20.0f);  // 480 x 480 from (-120, -92)
  EXPECT_NE(At(kW - 1, kH - 1), kBack);
}

// Not drawn: behind the eye, or a size of 0: the given rectangle is emptied in both
// orientations and nothing is written. A minimum size draws a tiny billboard that large.
TEST_F(SpriteTest, RejectedPicturesEmptyTheirRectangle) {
  std::vector<uint8_t> save(64 * 64);
  enum Op { kSaveUnder, kZ, kZTinted, kGround, kGroundSaveUnder };
  uint8_t tint[256];
  for (int32_t i = 0; i < 256; ++i) tint[i] = static_cast<uint8_t>(i ^ 1);
  rc.tintTable = tint;
  for (int32_t landscape = 0; landscape < 2; ++landscape) {
    rc.SetRenderType(landscape ? RENDER_LANDSCAPE : RENDER_PORTRAIT);
    ASSERT_EQ(rc.SelectSpriteTexture(0), 1);
    for (int32_t op = kSaveUnder; op <= kGroundSaveUnder; ++op) {
      const struct {
        Sprite sprite;
        int32_t minSize;
        bool drawn;
      } cases[] = {
          {{{0.0f, 0.0f, 5.0f}, 1.0f, 1.0f}, 0, false},    // behind the eye
          {{{0.0f, 0.0f, -1.0f}, 1.0f, 1.0f}, 0, op == kGround},  // 1 unit ahead
          {{{0.0f, 0.0f, -10.0f}, 0.0f, 0.0f}, 0, false},  // no size
          {{{0.0f, 0.0f, -10.0f}, 0.001f, 0.001f}, 3, true},  // below a pixel, minimum 3
      };
      for (const auto& c : cases) {
        Clear();
        RECT r = {1, 2, 3, 4};
        const Sprite* s = &c.sprite;
        switch (op) {
          case kSaveUnder: rc.DrawBillboardSaveUnder(s, &r, c.minSize, 40, save.data()); break;
          case kZ: rc.DrawBillboardZ(s, &r, c.minSize, 40, 1); break;
          case kZTinted: rc.DrawBillboardZTinted(s, &r, c.minSize, 40, 1); break;
          case kGround: rc.DrawGroundSprite(s, &r, c.minSize, c.minSize, 40, 40); break;
          case kGroundSaveUnder:
            rc.DrawGroundSpriteSaveUnder(s, &r, c.minSize, c.minSize, 40, 40, save.data());
            break;
        }
        const bool empty = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
        if (!c.drawn) {
          EXPECT_TRUE(empty) << "op " << op << " landscape " << landscape;
          EXPECT_EQ(Drawn(), 0) << "op " << op << " landscape " << landscape;
        } else if (c.minSize == 3) {
          EXPECT_EQ(r.right - r.left, 3) << "op " << op << " landscape " << landscape;
          EXPECT_EQ(r.bottom - r.top, 3) << "op " << op << " landscape " << landscape;
        }
      }
    }
  }
}

// The ground sprite draws over terrain up to 5 units in front of it, equal values included.
TEST_F(SpriteTest, GroundSpriteDepthWindow) {
  ASSERT_EQ(rc.SelectSpriteTexture(1), 1);
  // Seen from 10 units up, the sprite lies along the ground towards -z.
  Camera cam;
  const Vec3 eye = {0.0f, 10.0f, 0.0f}, target = {0.0f, 0.0f, -20.0f}, up = {0.0f, 110.0f, 0.0f};
  CameraSet(&cam, &eye, &target, &up);
  ViewSetCamera(&cam);
  g_ModelViewMatrix = g_ViewMatrix;
  const Sprite s = {{0.0f, 0.0f, -20.0f}, 1.0f, 4.0f};
  Vec3 c;
  Mat34TransformPoint(&c, &s.position, &g_ModelViewMatrix);
  const float limit = -1.0f / (c.z + 5.0f);
  std::fill(rc.zBuffer, rc.zBuffer + kW * kH, limit);
  RECT r;
  rc.DrawGroundSprite(&s, &r, 0, 0, 1000, 1000);
  ASSERT_LT(r.left, r.right);
  ASSERT_LT(r.top, r.bottom);
  EXPECT_EQ(At(r.left + 5, r.top + 5), 0x21);
  Clear();
  std::fill(rc.zBuffer, rc.zBuffer + kW * kH, limit * 1.01f);
  rc.DrawGroundSprite(&s, &r, 0, 0, 1000, 1000);
  EXPECT_EQ(Drawn(), 0);
  EXPECT_EQ(Z(r.left + 5, r.top + 5), limit * 1.01f);
}

TEST_F(SpriteTest, TextureBlits) {
  ASSERT_EQ(rc.SelectSpriteTexture(0), 1);
  // Cut on the left only: the right end stays, column 0 shows texel 10 x du >> 8 = 1.
  RECT r = {-10, 0, 30, 8};
  rc.BlitTexture(&r);
  EXPECT_EQ(r.left, -10);
  EXPECT_EQ(At(0, 0), 0x41);
  EXPECT_EQ(At(29, 7), 0x40 + 63);
  EXPECT_EQ(At(30, 0), kBack);
  EXPECT_EQ(Drawn(), 30 * 8);
  // Keyed: texel 0 left out; empty rectangles draw nothing.
  Clear();
  const RECT k = {0, 0, 8, 8};
  rc.BlitTextureKeyed(&k);
  EXPECT_EQ(At(0, 0), kBack);
  EXPECT_EQ(Drawn(), 63);
  Clear();
  RECT empty = {5, 5, 5, 50};
  rc.BlitTexture(&empty);
  const RECT inverted = {9, 9, 2, 2};
  rc.BlitTextureKeyed(&inverted);
  rc.BlitTextureRegion(0, 0, 8, 8, 4, 4, 4, 9);
  EXPECT_EQ(Drawn(), 0);
  // Landscape turns the caller's rectangle into frame coordinates and writes it back.
  rc.SetRenderType(RENDER_LANDSCAPE);
  RECT l = {10, 20, 50, 60};
  rc.BlitTexture(&l);
  EXPECT_EQ(l.left, 240 - 60);
  EXPECT_EQ(l.top, 10);
  EXPECT_EQ(l.right, 240 - 20);
  EXPECT_EQ(l.bottom, 50);
  EXPECT_EQ(Drawn(), 40 * 40);
  EXPECT_NE(At(180, 10), kBack);
  // A region far off the frame is cut, not written past the image.
  Clear();
  rc.BlitTextureRegion(0, 0, 8, 8, -400, 200, 400, 900);
  EXPECT_EQ(Drawn(), kW * (kH - 200));
}

TEST_F(SpriteTest, TextureSelection) {
  rc.SelectTexture(1);
  EXPECT_EQ(rc.currentTexture, 1);
  EXPECT_EQ(rc.texels, tex1);
  EXPECT_EQ(rc.textureSide, 8);
  EXPECT_EQ(rc.textureMask, 63u);
  rc.SelectTexture(-1);  // a negative index changes nothing, nor does one past the table
  rc.SelectTexture(7);
  EXPECT_EQ(rc.currentTexture, 1);
  EXPECT_EQ(rc.texels, tex1);
  // The same index again with a new image in its entry selects the new one.
  uint8_t other[16] = {};
  entries[1] = {2u, 0, 4, 4, 2, nullptr, other, TEXTURE_KIND_SHARED};
  rc.SelectTexture(1);
  EXPECT_EQ(rc.texels, other);
  EXPECT_EQ(rc.textureSide, 4);
  entries[1] = {2u, 0, 8, 8, 3, nullptr, tex1, TEXTURE_KIND_SHARED};
  EXPECT_EQ(rc.SelectSpriteTexture(-1), 0);
  EXPECT_EQ(rc.SelectSpriteTexture(2), 0);
  EXPECT_EQ(rc.SelectSpriteTexture(1), 1);
  EXPECT_EQ(rc.texels, tex1);
  EXPECT_EQ(rc.colourKey, 0x20);
  // Turned in landscape: the first texel of the upright image ends the first row.
  rc.SetRenderType(RENDER_LANDSCAPE);
  tex0[7] = 0x33;  // set after the turn: the last texel of the first stored row
  EXPECT_EQ(rc.SelectSpriteTexture(0), 1);
  EXPECT_EQ(rc.colourKey, 0x33);
  // A table entry too small for its log2 field is drawn at a side it can hold.
  entries[1].log2Width = 5;
  rc.SelectTexture(1);
  EXPECT_EQ(rc.textureSide, 8);
}

}  // namespace
