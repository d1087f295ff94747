// Whole frames of a small terrain scene drawn by every face loop, upright and turned, from
// views wholly inside, across and outside the frustum. Each frame and its z-buffer are
// checked against a stored checksum, so any change to a single pixel or depth shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "renderer/geompool.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/view.h"
#include "tests/renderer_frames/span_target.h"

namespace {

// Frame size for both the context and the pixel buffer. The checksums in kCases hold only for this
// size, grid and texture, so changing one of these constants invalidates them.
constexpr int32_t kW = 240, kH = 296;
constexpr int32_t kGrid = 16;    // kGrid x kGrid terrain cells, half of them split in two
constexpr int32_t kTexLog2 = 5;  // 32 x 32 texture

// Heights stay within 1.2 of zero, so the box tops at y = 4 clear the terrain. The formula uses no
// random numbers, because the stored checksums need the same scene on each run.
float Height(int32_t i, int32_t j) {
  return 1.2f * std::sin(static_cast<float>(i) * 0.7f) * std::cos(static_cast<float>(j) * 0.45f);
}

// Terrain of quads and triangle pairs, with open boxes standing on it (their faces meet the
// terrain and cross each other).
void BuildScene() {
  GeoFreePools();
  const int32_t boxes = 6;
  GeometryCounts counts{};
  counts.vertices = (kGrid + 1) * (kGrid + 1) + boxes * 8;
  counts.texCoords = 4;
  // Room for the worst case of two triangles per cell and four vertices per face. Since every
  // other cell is one quad, the terrain makes 384 faces and the boxes 30, 414 in all out of 542
  // reserved.
  counts.faces = 2 * kGrid * kGrid + boxes * 5;
  counts.faceVertices = counts.faces * 4;
  ASSERT_TRUE(GeoAllocPools(&counts));
  // Texture corners are given in texels and run from 0 to 31, the last texel, not to 32.
  const float side = static_cast<float>((1 << kTexLog2) - 1);
  const TexCoord uv[4] = {{0, 0}, {0, side}, {side, side}, {side, 0}};
  for (const TexCoord& t : uv) g_TexCoordPool[g_TexCoordCount++] = t;
  ModelLoadState st;
  ModelLoadStateInit(&st);
  st.texCoordBase = 0;
  // Stored row by row, so grid point (i, j) is vertex j * 17 + i; the face loop below relies on
  // this order. x runs from -24 to 24 and z from 0 to -48.
  for (int32_t j = 0; j <= kGrid; ++j)
    for (int32_t i = 0; i <= kGrid; ++i)
      g_VertexPool[g_VertexCount++] = {static_cast<float>(i - kGrid / 2) * 3.0f, Height(i, j),
                                       -static_cast<float>(j) * 3.0f};
  for (int32_t j = 0; j < kGrid; ++j)
    for (int32_t i = 0; i < kGrid; ++i) {
      // The four corners run counter-clockwise seen from above. For i = 1, j = 0 they are a = 1, b
      // = 2, c = 19 and d = 18, with c and d in the next row away. Reversing the order would turn
      // the face downwards.
      const int16_t a = static_cast<int16_t>(j * (kGrid + 1) + i);
      const int16_t b = static_cast<int16_t>(a + 1), c = static_cast<int16_t>(a + kGrid + 2),
                    d = static_cast<int16_t>(a + kGrid + 1);
      // Quads and split cells alternate like a chessboard, so faces of three and four vertices lie
      // side by side. A split cell is cut along the diagonal a-c.
      if ((i + j) & 1) {
        const int16_t q[4] = {a, b, c, d}, tq[4] = {0, 1, 2, 3};
        GeoAddFace(4, q, tq, &st);
      } else {
        const int16_t t0[3] = {a, b, c}, t1[3] = {a, c, d};
        const int16_t u0[3] = {0, 1, 2}, u1[3] = {0, 2, 3};
        GeoAddFace(3, t0, u0, &st);
        GeoAddFace(3, t1, u1, &st);
      }
    }
  // The remainders scatter the boxes in a repeatable way: box 0 stands at x = -18, z = -5 and box
  // 1 at x = 11, z = -22.
  for (int32_t b = 0; b < boxes; ++b) {
    const float cx = static_cast<float>((b * 29) % 36 - 18);
    const float cz = -static_cast<float>((b * 17) % 40) - 5.0f;
    const int16_t v0 = static_cast<int16_t>(g_VertexCount);
    // The bits of k choose the corner: bit 0 the right side, bit 1 the far side, bit 2 the top.
    // Corner 5 is therefore right, near and top.
    for (int32_t k = 0; k < 8; ++k)
      g_VertexPool[g_VertexCount++] = {cx + ((k & 1) ? 2.0f : -2.0f), (k & 4) ? 4.0f : -1.0f,
                                       cz + ((k & 2) ? -2.0f : 2.0f)};
    // Four walls and the top, with no bottom face. Each is listed counter-clockwise as seen from
    // outside, matching the terrain.
    const int16_t sides[5][4] = {{0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6},
                                 {4, 5, 7, 6}};
    const int16_t tq[4] = {0, 1, 2, 3};
    for (const auto& f : sides) {
      const int16_t q[4] = {static_cast<int16_t>(v0 + f[0]), static_cast<int16_t>(v0 + f[1]),
                            static_cast<int16_t>(v0 + f[2]), static_cast<int16_t>(v0 + f[3])};
      GeoAddFace(4, q, tq, &st);
    }
  }
}

// up is a point near the eye, not a direction, so moving an eye means moving its up point by the
// same amount.
struct View {
  const char* name;
  Vec3 eye, target, up;
};

// Wholly inside: high and far back, the whole scene in view. Across: low at the front edge,
// looking along the terrain, so faces cross every side plane. Outside: looking away.
const View kViews[] = {
    {"inside", {0.0f, 120.0f, 60.0f}, {0.0f, 0.0f, -24.0f}, {0.0f, 121.0f, 59.0f}},
    {"across", {2.0f, 5.0f, -6.0f}, {-4.0f, 0.0f, -30.0f}, {2.0f, 6.0f, -6.0f}},
    {"corner", {-20.0f, 8.0f, -40.0f}, {10.0f, -2.0f, -10.0f}, {-20.0f, 9.0f, -40.0f}},
    {"outside", {0.0f, 5.0f, 10.0f}, {0.0f, 5.0f, 40.0f}, {0.0f, 6.0f, 10.0f}},
};


// type goes to SetRenderType, view is an index into kViews, and sum is the checksum Draw must
// return.
struct Case {
  int32_t type;
  bool landscape;
  int32_t view;
  uint64_t sum;
};

// The scene is built once and only read by the tests. Each Draw makes its own context and sets the
// global camera, frustum and lights again, so the cases do not depend on their order.
class FramesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildScene(); }
  static void TearDownTestSuite() { GeoFreePools(); }

  // Draws the whole scene and returns the checksum of the frame and its z-buffer.
  uint64_t Draw(const Case& c, int32_t* drawn) {
    std::vector<uint8_t> frame(kW * kH, 0);
    std::vector<uint8_t> texture(1 << (2 * kTexLog2));
    const int32_t side = 1 << kTexLog2;
    // Blocks of 4 x 4 texels alternate between a ramp along x and a ramp along y; texel (5, 0) is
    // 31. No texel is 0, the value that marks an untouched pixel in the count below.
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x)
        texture[y * side + x] = static_cast<uint8_t>(((x / 4 + y / 4) & 1) ? 16 + x * 3 : 130 + y * 3);
    std::vector<PaletteEntry> palette(256);
    for (int32_t i = 0; i < 256; ++i)
      palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                    static_cast<uint8_t>((i * 7) & 255), 0};
    // The global points into a local vector, so it has to be cleared before this function returns.
    g_Palette = palette.data();
    CRenderContext rc;
    rc.SetViewport(kW, kH);
    rc.SetAspect(1.0f);
    rc.SetFrameBuffer(frame.data(), 8);
    if (c.type == RENDER_LIT_FLAT) {
      EXPECT_TRUE(rc.AllocZBuffer());  // the type needs one made
    }
    // The same setter takes the drawing type and the orientation, so a landscape case needs a
    // second call after the type is chosen.
    rc.SetRenderType(c.type);
    rc.UpdateProjection();
    rc.BuildShadeTable(SHADE_LEVELS);
    if (c.landscape) rc.SetRenderType(RENDER_LANDSCAPE);
    g_Palette = nullptr;  // read only by the shade table build
    // These fields are filled by hand instead of through SelectTexture, so they must agree with
    // each other: log2 5, side 32, mask 1023.
    rc.texels = texture.data();
    rc.textureLog2 = kTexLog2;
    rc.textureSide = side;
    rc.textureMask = static_cast<uint32_t>(side * side - 1);
    rc.flatColour = 77;
    rc.litBaseColour = 90;
    const View& v = kViews[c.view];
    Camera cam;
    CameraSet(&cam, &v.eye, &v.target, &v.up);
    ViewSetCamera(&cam);
    // Needs both the projection and the camera set above.
    ViewBuildFrustum();
    // The vertices are already in world coordinates, so the view matrix alone serves as the
    // model-view matrix.
    g_ModelViewMatrix = g_ViewMatrix;
    LightReset();
    // Depths are part of the checksum, so they must start from a known state.
    if (rc.zBuffer != nullptr) rc.ClearZBuffer();
    // A function that returns a value cannot use ASSERT, so the failure is recorded here and the
    // next line avoids calling a null pointer.
    EXPECT_NE(rc.faceLoop, nullptr);
    if (rc.faceLoop == nullptr) return 0;
    rc.faceLoop(&rc, 0, g_FaceCount, &v.eye);
    *drawn = 0;
    for (uint8_t p : frame) *drawn += p != 0;
    // The second hash continues from the first, so one number covers pixels and depths. Depths are
    // hashed as raw bytes, so even a last-bit change in a float shows.
    uint64_t h = Fnv(kFnvStart, frame.data(), frame.size());
    if (rc.zBuffer != nullptr)
      h = Fnv(h, rc.zBuffer, static_cast<size_t>(rc.pitch) * rc.bufferHeight * sizeof(float));
    return h;
  }
};

// Faces turned to the eye: wholly inside all four side planes, wholly beyond one, or across.
struct Spread {
  // A face that lies outside the frustum but not wholly beyond any single plane counts as across.
  int32_t inside = 0, beyond = 0, across = 0;
};

// Sorts the faces by geometry alone, without drawing, using the same viewport, projection and
// camera steps as Draw.
Spread SpreadOver(const View& v) {
  CRenderContext rc;
  rc.SetViewport(kW, kH);
  rc.SetAspect(1.0f);
  rc.UpdateProjection();
  Camera cam;
  CameraSet(&cam, &v.eye, &v.target, &v.up);
  ViewSetCamera(&cam);
  ViewBuildFrustum();
  Spread s;
  for (int32_t i = 0; i < g_FaceCount; ++i) {
    const Face& f = g_FacePool[i];
    const Vec3& n = g_FacePlanePool[f.plane].normal;
    const Vec3& p0 = g_VertexPool[g_FaceVertexPool[f.firstVertex].vertex];
    // Skips faces whose plane has the eye on it or behind it. For level ground at y = 0 with its
    // normal up and the eye at y = 5, the sum is -5 and the face is kept.
    if (n.x * (p0.x - v.eye.x) + n.y * (p0.y - v.eye.y) + n.z * (p0.z - v.eye.z) >= 0.0f) continue;
    bool all = true, out = false;
    for (const Plane& pl : g_FrustumPlanes.planes) {
      int32_t in = 0;
      for (int32_t k = 0; k < f.vertexCount; ++k) {
        const Vec3& p = g_VertexPool[g_FaceVertexPool[f.firstVertex + k].vertex];
        in += Vec3Dot(&pl.normal, &p) >= pl.d;
      }
      // A vertex exactly on a plane counts as inside. A quad with 4, 4, 4 and 2 vertices inside
      // the four planes is across; with 4, 4, 4 and 0 it is beyond.
      all = all && in == f.vertexCount;
      out = out || in == 0;
    }
    if (all)
      ++s.inside;
    else if (out)
      ++s.beyond;
    else
      ++s.across;
  }
  return s;
}

// Guards the choice of views: if the scene or a camera moves, this shows whether the frames still
// exercise unclipped, clipped and rejected faces. The indices follow the order of kViews.
TEST_F(FramesTest, ViewsLieInsideAcrossAndOutsideTheFrustum) {
  const Spread in = SpreadOver(kViews[0]), across = SpreadOver(kViews[1]),
               corner = SpreadOver(kViews[2]), out = SpreadOver(kViews[3]);
  EXPECT_GT(in.inside, 200);
  EXPECT_EQ(in.across + in.beyond, 0);
  for (const Spread& s : {across, corner}) {
    EXPECT_GT(s.inside, 20);
    EXPECT_GT(s.across, 10);
    EXPECT_GT(s.beyond, 20);
  }
  EXPECT_EQ(out.inside + out.across, 0);
  EXPECT_GT(out.beyond, 100);
}

// Checksums of frames drawn before the face loops were made faster.
const Case kCases[] = {
    {0, false, 0, 0xb6fa3cd9ce077367ull},
    {0, false, 1, 0x2a20a59b1a133131ull},
    {0, false, 2, 0x5402e10da57bd1c1ull},
    {0, false, 3, 0x47bfa87989021125ull},
    {0, true, 0, 0xb5bbf1385b24923bull},
    {0, true, 1, 0x359451025abaeb79ull},
    {0, true, 2, 0x50f135b051ac7230ull},
    {0, true, 3, 0x47bfa87989021125ull},
    {1, false, 0, 0xf014dfc0cef79618ull},
    {1, false, 1, 0x97cb4e8bcbe77e34ull},
    {1, false, 2, 0x77bc0b0faf1a6c68ull},
    {1, false, 3, 0x47bfa87989021125ull},
    {1, true, 0, 0x95063cf973d7efe0ull},
    {1, true, 1, 0x62141f1aebf51973ull},
    {1, true, 2, 0x2f69b18b5fc5852dull},
    {1, true, 3, 0x47bfa87989021125ull},
    {3, false, 0, 0xb0bbb34f056a37d8ull},
    {3, false, 1, 0xa04f3737085594acull},
    {3, false, 2, 0x6b5ad4d3541c4357ull},
    {3, false, 3, 0x47bfa87989021125ull},
    {3, true, 0, 0xc39c0a9dde479229ull},
    {3, true, 1, 0xcc7f274fa073a47ull},
    {3, true, 2, 0xb97b694b7843b3bdull},
    {3, true, 3, 0x47bfa87989021125ull},
    {4, false, 0, 0x56d61fc1ff40dd13ull},
    {4, false, 1, 0x7d34ef1a50b8efc2ull},
    {4, false, 2, 0xdcde5bee007326fcull},
    {4, false, 3, 0x76affaa0da09c925ull},
    {4, true, 0, 0xae6c796d01f136e0ull},
    {4, true, 1, 0x61b46d1f1531ec3eull},
    {4, true, 2, 0x7de9b6b8fe5c698dull},
    {4, true, 3, 0x76affaa0da09c925ull},
    {5, false, 0, 0x56d61fc1ff40dd13ull},
    {5, false, 1, 0x7d34ef1a50b8efc2ull},
    {5, false, 2, 0xdcde5bee007326fcull},
    {5, false, 3, 0x76affaa0da09c925ull},
    {5, true, 0, 0xae6c796d01f136e0ull},
    {5, true, 1, 0x61b46d1f1531ec3eull},
    {5, true, 2, 0x7de9b6b8fe5c698dull},
    {5, true, 3, 0x76affaa0da09c925ull},
    {6, false, 0, 0x4900df8282fee5ccull},
    {6, false, 1, 0xd1b0147f49e55069ull},
    {6, false, 2, 0x38bad2a6eebcc585ull},
    {6, false, 3, 0x76affaa0da09c925ull},
    {6, true, 0, 0xd8b513b6fd98a9aeull},
    {6, true, 1, 0xa388f74e3900aabfull},
    {6, true, 2, 0x50b6699257269df4ull},
    {6, true, 3, 0x76affaa0da09c925ull},
    {7, false, 0, 0x2b0096f685282421ull},
    {7, false, 1, 0xaec587a617aed90eull},
    {7, false, 2, 0x9acd64402b0c723ull},
    {7, false, 3, 0x76affaa0da09c925ull},
    {7, true, 0, 0x9f92b0e565e5da3bull},
    {7, true, 1, 0x69fe72d6539b8379ull},
    {7, true, 2, 0x23378d9563cf230ull},
    {7, true, 3, 0x76affaa0da09c925ull},
    {8, false, 0, 0x1bebc07e5235cc9eull},
    {8, false, 1, 0x5dccb9b70d2f665cull},
    {8, false, 2, 0xb57257f080c64546ull},
    {8, false, 3, 0x76affaa0da09c925ull},
    {8, true, 0, 0x22486c49f6d56163ull},
    {8, true, 1, 0x1fbc69205962edc6ull},
    {8, true, 2, 0xb65ee301c54201f2ull},
    {8, true, 3, 0x76affaa0da09c925ull},
};

TEST_F(FramesTest, EveryFaceLoopDrawsTheStoredFrame) {
  for (const Case& c : kCases) {
    int32_t drawn = 0;
    const uint64_t h = Draw(c, &drawn);
    // View 3 looks away from the scene and must leave the frame empty, so its stored sums can
    // differ between types only through the z-buffer. Elsewhere at least a sixteenth of the 71040
    // pixels must be exceeded, or a fiftieth for wireframe, whose lines cover far less.
    if (c.view == 3)
      EXPECT_EQ(drawn, 0);
    else
      EXPECT_GT(drawn, c.type == RENDER_WIREFRAME ? kW * kH / 50 : kW * kH / 16) << "type " << c.type << " " << kViews[c.view].name;
    // A mismatch prints the new checksum as a complete kCases row, ready to replace the old one
    // when the change in output is intended.
    EXPECT_EQ(h, c.sum) << "type " << c.type << (c.landscape ? " landscape " : " portrait ")
                        << kViews[c.view].name << ": {" << c.type << ", "
                        << (c.landscape ? "true" : "false") << ", " << c.view << ", 0x"
                        << std::hex << h << "ull},";
  }
}

}  // namespace
