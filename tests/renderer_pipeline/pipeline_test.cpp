// Face loops over a small scene in the geometry pools, light rows and texture turning.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/clip.h"
#include "renderer/geompool.h"
#include "renderer/pipeline.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/view.h"
#include "tests/renderer_pipeline/game_view.h"
#include "tools/assetlib/texwrite.h"

namespace {

// Faces in pools of their own; the eye at (0, 0, 4) looks at the origin.
class FaceLoopTest : public GameViewTest {
 protected:
  void SetUp() override {
    GameViewTest::SetUp();
    rc.UpdateProjection();
    Camera cam;
    CameraInit(&cam);
    ViewSetCamera(&cam);
    ViewBuildFrustum();
    g_ModelViewMatrix = g_ViewMatrix;
    eye = cam.eye;
    pools.Install(vertices, faces, planes, texCoords, corners);
    calls.clear();
    polys.clear();
  }
  void TearDown() override { pools.Restore(); }

  // A face in the plane z = depth with the given corners (x, y, u, v) and normal +z.
  int32_t AddFace(const std::vector<std::array<float, 4>>& pts, float depth = 0.0f,
                  Vec3 normal = {0, 0, 1}) {
    const int32_t i = faceCount++;
    faces[i] = {i, cornerCount, static_cast<int32_t>(pts.size()), 0.0f, {0, 0, 0}};
    planes[i] = {normal, normal.z * depth};
    for (const auto& p : pts) {
      vertices[vertexCount] = {p[0], p[1], depth};
      texCoords[vertexCount] = {p[2], p[3]};
      corners[cornerCount++] = {vertexCount, vertexCount};
      ++vertexCount;
    }
    return i;
  }

  static void RecordTriangle(CRenderContext*, const AffineVertex* t) {
    calls.push_back({t[0], t[1], t[2]});
  }
  static void RecordPolygon(CRenderContext*, const ScreenPolygon* p) { polys.push_back(*p); }

  Vec3 eye;
  Vec3 vertices[96];
  Face faces[16];
  Plane planes[16];
  TexCoord texCoords[96];
  FaceVertex corners[96];
  int32_t faceCount = 0, vertexCount = 0, cornerCount = 0;
  PoolSwap pools;
  static std::vector<std::array<AffineVertex, 3>> calls;
  static std::vector<ScreenPolygon> polys;
};
std::vector<std::array<AffineVertex, 3>> FaceLoopTest::calls;
std::vector<ScreenPolygon> FaceLoopTest::polys;

bool SamePolygon(const ScreenPolygon& a, const ScreenPolygon& b) {
  if (a.count != b.count) return false;
  for (int32_t k = 0; k < a.count; ++k)
    if (a.v[k].x != b.v[k].x || a.v[k].y != b.v[k].y || a.v[k].w != b.v[k].w ||
        a.v[k].uw != b.v[k].uw || a.v[k].vw != b.v[k].vw)
      return false;
  return true;
}

TEST_F(FaceLoopTest, TexturedFanOrder) {
  // A pentagon, counter-clockwise on the screen, well inside the view.
  AddFace({{0, 1, 10, 0}, {-1, 0.2f, 0, 4}, {-0.6f, -1, 2, 10}, {0.6f, -1, 8, 10}, {1, 0.2f, 10, 4}});
  rc.SetRenderType(RENDER_TEXTURED);
  rc.triangleFill = RecordTriangle;
  rc.faceLoop(&rc, 0, 1, &eye);
  ASSERT_EQ(calls.size(), 3u);
  const float u[5] = {10, 0, 2, 8, 10};
  const int fan[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(calls[t][k].u, u[fan[t][k]]) << t << " " << k;
  // Projection: the top corner (0, 1, 0) lands 60 pixels above the centre (scale 240, depth 4).
  EXPECT_FLOAT_EQ(calls[0][0].x, 120.0f);
  EXPECT_FLOAT_EQ(calls[0][0].y, 148.0f - 60.0f);
}

TEST_F(FaceLoopTest, BackAndEdgeOnFacesAreSkipped) {
  AddFace({{0, 1, 0, 0}, {-1, -1, 0, 0}, {1, -1, 0, 0}}, 0.0f, {0, 0, -1});  // turned away
  // Edge-on: the eye (0, 0, 4) lies in the plane x = 0.
  faces[faceCount] = {faceCount, cornerCount, 3, 0, {0, 0, 0}};
  planes[faceCount] = {{1, 0, 0}, 0};
  for (Vec3 p : {Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{0, -1, -2}}) {
    vertices[vertexCount] = p;
    corners[cornerCount++] = {vertexCount, vertexCount};
    ++vertexCount;
  }
  ++faceCount;
  for (int32_t type : {RENDER_TEXTURED_Z, RENDER_TEXTURED_Z_FAST, RENDER_LIT_TEXTURED}) {
    rc.SetRenderType(type);
    rc.spanFiller = RecordPolygon;
    rc.faceLoop(&rc, 0, faceCount, &eye);
  }
  EXPECT_TRUE(polys.empty());
}

TEST_F(FaceLoopTest, PortraitAndLandscapeLoopsGiveTheSamePolygons) {
  AddFace({{0, 1.3f, 10, 0}, {-2.5f, -1, 0, 4}, {2, -2, 7, 9}});  // reaches past the view
  AddFace({{-0.5f, 0.5f, 1, 1}, {-0.5f, -0.5f, 1, 3}, {0.5f, -0.5f, 3, 3}, {0.5f, 0.5f, 3, 1}},
          -1.0f);
  for (int32_t orientation : {RENDER_PORTRAIT, RENDER_LANDSCAPE}) {
    rc.SetRenderType(orientation);
    std::vector<ScreenPolygon> results[2];
    for (int pass = 0; pass < 2; ++pass) {
      rc.SetRenderType(pass == 0 ? RENDER_TEXTURED_Z : RENDER_TEXTURED_Z_FAST);
      rc.spanFiller = RecordPolygon;
      polys.clear();
      rc.faceLoop(&rc, 0, faceCount, &eye);
      results[pass] = polys;
    }
    ASSERT_EQ(results[0].size(), 2u);
    ASSERT_EQ(results[1].size(), 2u);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(SamePolygon(results[0][i], results[1][i])) << i;
    // Every projected corner lies inside the frame buffer.
    for (const ScreenPolygon& p : results[0])
      for (int32_t k = 0; k < p.count; ++k) {
        EXPECT_GE(p.v[k].x, 0);
        EXPECT_LT(p.v[k].x, 240);
        EXPECT_GE(p.v[k].y, 0);
        EXPECT_LT(p.v[k].y, 296);
      }
  }
  // The landscape picture is the portrait one turned: camera up points to growing x.
  rc.SetRenderType(RENDER_PORTRAIT);
}

// A face of the most corners a model holds, larger than the view: every frustum plane cuts
// it, and every pipeline still draws it whole.
TEST_F(FaceLoopTest, FacesOfThirtyCornersAreClippedAndDrawn) {
  std::vector<std::array<float, 4>> ring;
  for (int32_t k = 0; k < GEO_FACE_CORNERS_MAX; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / GEO_FACE_CORNERS_MAX;
    ring.push_back({2.2f * std::cos(a), 2.2f * std::sin(a), 8 + 8 * std::cos(a), 8 + 8 * std::sin(a)});
  }
  ASSERT_EQ(GEO_FACE_CORNERS_MAX, 30);
  AddFace(ring);
  // The view reaches x = +-2 at the face: five corners beyond each side edge give way to two
  // crossing points each.
  for (int32_t type : {RENDER_TEXTURED_Z, RENDER_TEXTURED_Z_FAST}) {
    rc.SetRenderType(type);
    rc.spanFiller = RecordPolygon;
    polys.clear();
    rc.faceLoop(&rc, 0, 1, &eye);
    ASSERT_EQ(polys.size(), 1u) << type;
    EXPECT_EQ(polys[0].count, 24) << type;
  }
  rc.SetRenderType(RENDER_TEXTURED);
  rc.triangleFill = RecordTriangle;
  rc.faceLoop(&rc, 0, 1, &eye);
  EXPECT_EQ(calls.size(), 22u);
  rc.SetRenderType(RENDER_FLAT);
  rc.flatColour = 7;
  rc.faceLoop(&rc, 0, 1, &eye);
  // Across the whole width at mid-height; the top of the ring lies 132 rows above the centre.
  auto at = [&](int32_t x, int32_t y) { return frame[static_cast<size_t>(y) * 240 + x]; };
  for (int32_t x : {0, 60, 120, 180, 239}) EXPECT_EQ(at(x, 148), 7) << x;
  EXPECT_EQ(at(120, 20), 7);
  EXPECT_EQ(at(120, 10), 0);
}

TEST(LightRow, Values) {
  Mat34Identity(&g_CameraToWorld);
  LightReset();
  const Vec3 L = g_LightVector;
  // A normal at angle acos(l) from the light, in the plane of the light and the x axis.
  auto normalFor = [&](float l) {
    const float s = std::sqrt(1.0f - l * l);
    return Vec3{s, L.y * l, L.z * l};
  };
  struct {
    float l;
    int32_t row;
  } cases[] = {{-1.0f, 0}, {-0.45f, 4}, {0.0f, 8}, {0.55f, 12}, {0.99f, 15}, {1.0f, 15}};
  for (const auto& c : cases) {
    Vec3 n = normalFor(c.l);
    EXPECT_EQ(LightRowForNormal(&n, SHADE_LEVELS), c.row) << c.l;
  }
  // The exact light direction stays inside a table of any size.
  EXPECT_EQ(LightRowForNormal(&L, 4), 3);
}

TEST(TextureTurning, TwoByTwo) {
  uint8_t img[4] = {'a', 'b', 'c', 'd'};
  uint8_t scratch[4];
  ImageRotateClockwise(img, 2, scratch);
  EXPECT_EQ(std::string(img, img + 4), "cadb");
  ImageRotateCounterClockwise(img, 2, scratch);
  EXPECT_EQ(std::string(img, img + 4), "abcd");
}

TEST(TextureTurning, RoundTripOfEveryLoadedTexture) {
  // A packed image with textures of every side from 2 to 256, loaded into the table.
  assetlib::PackedTextureImage image;
  image.palette.resize(256);
  uint32_t seed = 12345;
  for (int32_t log2 = 1; log2 <= 8; ++log2) {
    assetlib::Texture8 t;
    t.name = "t" + std::to_string(log2);
    t.width = t.height = static_cast<uint16_t>(1 << log2);
    t.pixels.resize(size_t(t.width) * t.height);
    for (uint8_t& b : t.pixels) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    image.textures.push_back(t);
  }
  const assetlib::Bytes packed = assetlib::WritePackedTextures(image);
  ASSERT_EQ(TxiLoadPacked(packed.data(), static_cast<uint32_t>(packed.size()), 1), 1);
  ASSERT_EQ(g_TextureCount, 8);
  std::vector<std::vector<uint8_t>> original;
  for (int32_t i = 0; i < g_TextureCount; ++i) {
    const TextureEntry& e = g_TextureTable[i];
    original.emplace_back(e.pixels, e.pixels + e.width * e.height);
  }

  CRenderContext rc;
  rc.SetViewport(240, 296);
  rc.SetAspect(1.0f);
  rc.SetRenderType(RENDER_TEXTURED);
  rc.SetRenderType(RENDER_LANDSCAPE);
  EXPECT_EQ(rc.landscape, 1);
  for (int32_t i = 0; i < g_TextureCount; ++i) {
    const TextureEntry& e = g_TextureTable[i];
    const int32_t n = e.width;
    // Clockwise: the first texel of row 0 moves to the end of row 0.
    EXPECT_EQ(e.pixels[n - 1], original[i][0]) << i;
    EXPECT_NE(std::vector<uint8_t>(e.pixels, e.pixels + n * n), original[i]) << i;
  }
  rc.SetRenderType(RENDER_LANDSCAPE);  // already there: nothing turns
  EXPECT_EQ(g_TextureTable[7].pixels[255], original[7][0]);
  rc.SetRenderType(RENDER_PORTRAIT);
  EXPECT_EQ(rc.landscape, 0);
  for (int32_t i = 0; i < g_TextureCount; ++i) {
    const TextureEntry& e = g_TextureTable[i];
    EXPECT_EQ(std::vector<uint8_t>(e.pixels, e.pixels + e.width * e.height), original[i]) << i;
  }
  TxiFreeAll();
}

}  // namespace

namespace {

// One square face of the given half size and texture side in pools of its own, drawn with
// texture index `texture` in an n x n frame upright (pass 0) and in landscape (pass 1).
struct TwoFrames {
  std::vector<uint8_t> pixels[2];
  std::vector<bool> covered[2];  // the z-buffer written
};
TwoFrames DrawSquareBothWays(int32_t n, float half, float uvMax, int32_t texture) {
  // Kept beyond the call, as the pools point at them while it runs.
  static Vec3 vertices[4];
  static TexCoord uv[4];
  static FaceVertex corners[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  static Face face = {0, 0, 4, 0, {0, 0, 0}};
  static Plane plane = {{0, 0, 1}, 0};
  const Vec3 v[4] = {{-half, half, 0}, {-half, -half, 0}, {half, -half, 0}, {half, half, 0}};
  const TexCoord t[4] = {{0, 0}, {0, uvMax}, {uvMax, uvMax}, {uvMax, 0}};
  std::copy(v, v + 4, vertices);
  std::copy(t, t + 4, uv);
  PoolSwap pools;
  pools.Install(vertices, &face, &plane, uv, corners);
  const FaceGroup group = {0, 1, 0, texture, 0, 0, 0, 0};
  TwoFrames out;
  for (int32_t pass = 0; pass < 2; ++pass) {
    CRenderContext rc;
    std::vector<uint8_t>& f = out.pixels[pass];
    f.assign(n * n, 0);
    rc.SetViewport(n, n);
    rc.SetAspect(1.0f);
    rc.SetFrameBuffer(f.data(), 8);
    rc.SetRenderType(RENDER_TEXTURED_Z_FAST);
    rc.UpdateProjection();
    if (pass == 1) rc.SetRenderType(RENDER_LANDSCAPE);
    Camera cam;
    CameraInit(&cam);
    ViewSetCamera(&cam);
    ViewBuildFrustum();
    g_ModelViewMatrix = g_ViewMatrix;
    rc.ClearZBuffer();
    rc.DrawFaceGroup(&group, &cam.eye);
    for (int32_t i = 0; i < n * n; ++i) out.covered[pass].push_back(rc.zBuffer[i] != 0.0f);
    rc.SetRenderType(RENDER_PORTRAIT);
  }
  return out;
}

// A textured square face drawn upright and turned: the landscape frame is the upright frame
// turned, textures included.
TEST(Orientation, LandscapeFrameIsTheUprightFrameTurned) {
  constexpr int32_t n = 128;
  std::vector<uint8_t> tex(32 * 32);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) tex[y * 32 + x] = static_cast<uint8_t>(1 + (y / 16) * 2 + x / 16);
  TextureEntry entry{};
  entry.width = entry.height = 32;
  entry.log2Width = 5;
  entry.pixels = tex.data();
  entry.kind = 2;
  TextureEntry* savedTable = g_TextureTable;
  const int32_t savedCount = g_TextureCount;
  g_TextureTable = &entry;
  g_TextureCount = 1;
  const TwoFrames both = DrawSquareBothWays(n, 1.0f, 31.0f, 0);
  const std::vector<uint8_t>* frames = both.pixels;
  int32_t drawn = 0, same = 0;
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) {
      const uint8_t upright = frames[0][(n - 1 - x) * n + y];  // up is growing x in landscape
      const uint8_t turned = frames[1][y * n + x];
      drawn += upright != 0;
      same += upright != 0 && upright == turned;
    }
  EXPECT_GT(drawn, 3000);
  EXPECT_GT(same, drawn * 90 / 100);  // pixels differ only along edges and quadrant borders
  EXPECT_EQ(tex[0], 1);  // turned back
  EXPECT_EQ(tex[31], 2);

  g_TextureTable = savedTable;
  g_TextureCount = savedCount;
}

}  // namespace

namespace {

// A textured face square to the view whose 256 texels all differ, drawn from the loaded table
// upright and in landscape: away from the face's edges the landscape frame holds exactly the
// texels of the upright frame, turned.
TEST(Orientation, WideFrameShowsTheUprightTexelsExactly) {
  constexpr int32_t n = 128;
  TxiFreeAll();
  assetlib::PackedTextureImage image;
  image.palette.resize(256);
  assetlib::Texture8 t;
  t.name = "every";
  t.width = t.height = 16;
  for (int32_t i = 0; i < 256; ++i) t.pixels.push_back(static_cast<uint8_t>(i));
  image.textures.push_back(t);
  const assetlib::Bytes packed = assetlib::WritePackedTextures(image);
  ASSERT_EQ(TxiLoadPacked(packed.data(), static_cast<uint32_t>(packed.size()), 1), 1);
  // Texel borders off the pixel grid.
  const TwoFrames both = DrawSquareBothWays(n, 0.93f, 16.0f, TxiFindTexture(HashName("every")));
  const std::vector<uint8_t>* frames = both.pixels;
  const std::vector<bool>* covered = both.covered;
  // Pixels whose neighbours within two rows and columns are drawn in both frames.
  auto inside = [&](int32_t pass, int32_t x, int32_t y) {
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dx = -2; dx <= 2; ++dx) {
        const int32_t px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= n || py >= n || !covered[pass][py * n + px]) return false;
      }
    return true;
  };
  int32_t compared = 0, same = 0;
  std::vector<bool> seen(256, false);
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) {
      const int32_t ux = y, uy = n - 1 - x;  // up is growing x in landscape
      if (!inside(1, x, y) || !inside(0, ux, uy)) continue;
      const uint8_t upright = frames[0][uy * n + ux];
      ++compared;
      same += upright == frames[1][y * n + x];
      seen[upright] = true;
    }
  EXPECT_GT(compared, 2500);
  EXPECT_EQ(same, compared);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);  // every texel shows
  TxiFreeAll();
}

}  // namespace
