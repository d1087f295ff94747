// Render types, z-buffer ownership, projection set-up and shade tables of the render context.
#include <gtest/gtest.h>

#include <vector>

#include "renderer/pipeline.h"
#include "renderer/project.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/sprite.h"
#include "renderer/texture.h"
#include "tests/renderer_pipeline/game_view.h"

namespace {

class ContextTest : public GameViewTest {};

TEST_F(ContextTest, ProjectionOfTheGameViewInBothOrientations) {
  rc.UpdateProjection();
  EXPECT_FLOAT_EQ(rc.projectionScale, 240.0f);
  EXPECT_EQ(g_ProjectionInfo.widthInt, 240);
  EXPECT_EQ(g_ProjectionInfo.heightInt, 296);
  EXPECT_FLOAT_EQ(rc.centreX, 120.0f);
  EXPECT_FLOAT_EQ(rc.centreY, 148.0f);
  rc.SetRenderType(RENDER_LANDSCAPE);
  EXPECT_EQ(g_ProjectionInfo.widthInt, 296);
  EXPECT_EQ(g_ProjectionInfo.heightInt, 240);
  EXPECT_FLOAT_EQ(rc.centreX, 120.0f);  // frame-buffer coordinates either way
  EXPECT_FLOAT_EQ(rc.centreY, 148.0f);
  EXPECT_EQ(rc.pitch, 240);
  EXPECT_EQ(rc.project, &ProjectCameraPointLandscape);
  EXPECT_EQ(rc.transformProject, &TransformProjectVertexLandscape);
  // Camera up goes to growing screen x.
  Vec3 out, c = {0.0f, 1.0f, -4.0f};
  rc.project(&rc, &out, &c);
  EXPECT_FLOAT_EQ(out.x, 180.0f);
  EXPECT_FLOAT_EQ(out.y, 148.0f);
  EXPECT_FLOAT_EQ(out.z, -4.0f);
}

TEST_F(ContextTest, InstallationTable) {
  struct Row {
    int32_t type;
    FaceLoopFn loop;
    PolygonFillFn fill;
    SpanFillerFn span;
    SpriteDrawerFn sprite;
  } rows[] = {
      {RENDER_FLAT, FaceLoopFlat, FillPolygonFlat, nullptr, DrawSprite},
      {RENDER_TEXTURED, FaceLoopTextured, FillPolygonFlat, nullptr, DrawSprite},
      {RENDER_WIREFRAME, FaceLoopFlat, DrawPolygonOutline, nullptr, DrawSprite},
      {RENDER_TEXTURED_Z, FaceLoopTexturedZ, FillPolygonFlat, SpanFillTexturedPerspZ, DrawSpriteZ},
      {RENDER_TEXTURED_Z_FAST, FaceLoopTexturedZFast, FillPolygonFlat, SpanFillTexturedPerspZ,
       DrawSpriteZ},
      {RENDER_LIT_FLAT, FaceLoopLitFlat, FillPolygonFlat, SpanFillLitFlatZ, DrawSprite},
      {RENDER_LIT_TEXTURED, FaceLoopLitTextured, FillPolygonFlat, SpanFillLitTexturedPerspZ,
       DrawSpriteZ},
  };
  for (const Row& r : rows) {
    rc.SetRenderType(r.type);
    EXPECT_EQ(rc.faceLoop, r.loop) << r.type;
    EXPECT_EQ(rc.polygonFill, r.fill) << r.type;
    if (r.span) {
      EXPECT_EQ(rc.spanFiller, r.span) << r.type;
    }
    EXPECT_EQ(rc.spriteDrawer, r.sprite) << r.type;
  }
  rc.SetRenderType(RENDER_TEXTURED);
  EXPECT_EQ(rc.triangleFill, &FillTriangleTexturedAffine);
  // Wireframe then type 6: untextured groups keep the outline fill.
  rc.SetRenderType(RENDER_WIREFRAME);
  rc.SetRenderType(RENDER_TEXTURED_NOZ);
  EXPECT_EQ(rc.polygonFill, &DrawPolygonOutline);
  EXPECT_EQ(rc.spanFiller, &SpanFillTexturedPersp);
  EXPECT_EQ(rc.renderType, RENDER_TEXTURED_NOZ);
  // Types 5 and 8 pick their landscape loops, also when the orientation switch re-applies them.
  rc.SetRenderType(RENDER_LIT_TEXTURED);
  rc.SetRenderType(RENDER_LANDSCAPE);
  EXPECT_EQ(rc.faceLoop, &FaceLoopLitTexturedLandscape);
  rc.SetRenderType(RENDER_TEXTURED_Z_FAST);
  EXPECT_EQ(rc.faceLoop, &FaceLoopTexturedZFastLandscape);
}

TEST_F(ContextTest, RecordingOfTypes) {
  rc.SetRenderType(RENDER_TEXTURED_Z_FAST);
  EXPECT_EQ(rc.renderType, RENDER_TEXTURED_Z_FAST);
  rc.SetRenderType(RENDER_LIT_FLAT);  // installed, not recorded
  EXPECT_EQ(rc.renderType, RENDER_TEXTURED_Z_FAST);
  EXPECT_EQ(rc.faceLoop, &FaceLoopLitFlat);
  for (int32_t bad : {2, 9, 12, -1}) {
    rc.SetRenderType(bad);
    EXPECT_EQ(rc.renderType, RENDER_TEXTURED_Z_FAST) << bad;
    EXPECT_EQ(rc.faceLoop, &FaceLoopLitFlat) << bad;
  }
  // The orientation switch re-applies the recorded type, not type 7.
  rc.SetRenderType(RENDER_LANDSCAPE);
  EXPECT_EQ(rc.faceLoop, &FaceLoopTexturedZFastLandscape);
  rc.SetRenderType(RENDER_PORTRAIT);
  EXPECT_EQ(rc.faceLoop, &FaceLoopTexturedZFast);
}

TEST_F(ContextTest, ZBufferIsMadeOnceAndFreedWithTheViewport) {
  rc.SetRenderType(RENDER_TEXTURED_Z);
  float* z = rc.zBuffer;
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(rc.zBufferSize, 240u * 296u * 4u);
  // The display set-up asks again after the type made one: the same buffer stays.
  EXPECT_EQ(rc.AllocZBuffer(), 1);
  EXPECT_EQ(rc.zBuffer, z);
  rc.SetRenderType(RENDER_LIT_TEXTURED);
  EXPECT_EQ(rc.zBuffer, z);
  z[5] = 1.0f;
  rc.ClearZBuffer();
  EXPECT_EQ(z[5], 0.0f);
  // A new viewport frees it; the next z type makes one of the new size.
  rc.SetViewport(100, 50);
  EXPECT_EQ(rc.zBuffer, nullptr);
  rc.SetRenderType(RENDER_TEXTURED_Z);
  ASSERT_NE(rc.zBuffer, nullptr);
  EXPECT_EQ(rc.zBufferCapacity, 100u * 50u * 4u);
  rc.FreeBuffers();
  EXPECT_EQ(rc.zBuffer, nullptr);
  rc.FreeBuffers();
}

TEST_F(ContextTest, ZFillersWithoutZBufferDrawNothing) {
  rc.UpdateProjection();
  uint8_t tex[4] = {1, 2, 3, 4};
  rc.texels = tex;
  rc.textureMask = 3;
  rc.textureLog2 = 1;
  rc.flatColour = 9;
  ScreenPolygon p{};
  p.v[0] = {10, 10, 1, 0, 0};
  p.v[1] = {10, 20, 1, 0, 0};
  p.v[2] = {20, 20, 1, 0, 0};
  p.count = 3;
  SpanFillTexturedPerspZ(&rc, &p);
  SpanFillLitFlatZ(&rc, &p);
  for (uint8_t b : frame) ASSERT_EQ(b, 0);
}

TEST_F(ContextTest, ShadeTableRows) {
  // A grey ramp palette: entry i is (i, i, i).
  std::vector<PaletteEntry> pal(256);
  for (int i = 0; i < 256; ++i) {
    const uint8_t v = static_cast<uint8_t>(i);
    pal[i] = {v, v, v, 0};
  }
  PaletteEntry* saved = g_Palette;
  g_Palette = pal.data();
  rc.BuildShadeTable(SHADE_LEVELS);
  uint8_t* table = rc.shadeTable;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0 * 256 + 200], 13);    // 200 x 0.06875 = 13.75
  EXPECT_EQ(table[13 * 256 + 200], 192);  // 200 x 0.9625
  EXPECT_EQ(table[14 * 256 + 200], 206);  // 200 x 1.03125
  EXPECT_EQ(table[15 * 256 + 250], 255);  // 250 x 1.1, clamped
  rc.BuildShadeTable(SHADE_LEVELS);  // the same table is rewritten
  EXPECT_EQ(rc.shadeTable, table);
  uint8_t* tint = MakeTintTable(1.0f, 0.5f, 0.5f);
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint[100], 67);  // nearest grey to (100, 50, 50)
  delete[] tint;
  g_Palette = saved;
}

}  // namespace
