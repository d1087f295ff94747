// Frames per second and pixels per second of the renderer pipeline at the game's 240 x 296:
// a terrain with raised blocks, and the peer's scene (bench/renderer_peer.sh runs the two
// side by side), upright and Wide.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "renderer/geompool.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/view.h"

namespace {

constexpr int32_t kW = 240, kH = 296;
constexpr int32_t kGrid = 48;  // kGrid x kGrid terrain quads, plus the sides of raised blocks

// Holds the pixels, texture and palette, while the geometry sits in the global pools. SetUpContext
// hands out raw pointers into these vectors, so a scene must outlive the drawing, and replacing it
// or resizing a vector calls for a new setup.
struct Scene {
  std::vector<uint8_t> frame = std::vector<uint8_t>(kW * kH);
  int32_t texLog2 = 6;
  std::vector<uint8_t> texture = std::vector<uint8_t>(64 * 64);
  std::vector<PaletteEntry> palette = std::vector<PaletteEntry>(256);
  int32_t faces = 0;
  // The up value is a point, not a direction: less the eye it is 10 up and 2 back. BuildPeerScene
  // follows the same form.
  Vec3 eye = {0.0f, 9.0f, 6.0f}, target = {0.0f, 0.0f, -30.0f}, up = {0.0f, 19.0f, 8.0f};
};

void FillPalette(Scene* s) {
  // Three different ramps over the index, the last one keeping the low byte: c = 40 gives 40, 215
  // and 280 & 255 = 24.
  for (int32_t c = 0; c < 256; ++c)
    s->palette[c] = {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                     static_cast<uint8_t>((c * 7) & 255), 0};
}

// Fresh pools of the given sizes holding the four texture coordinates; the load state for
// adding faces over them.
ModelLoadState StartPools(const GeometryCounts& counts, const std::array<TexCoord, 4>& uv) {
  GeoFreePools();
  GeoAllocPools(&counts);
  for (const TexCoord& t : uv) g_TexCoordPool[g_TexCoordCount++] = t;
  ModelLoadState st;
  ModelLoadStateInit(&st);
  // The four coordinates were stored from the start of the emptied pool, so the faces' texture
  // indices 0 to 3 count from zero.
  st.texCoordBase = 0;
  return st;
}

// Stays within 1.5 either way. It shapes the terrain and also seats the blocks on it, so both have
// to use the same function.
float Height(int32_t i, int32_t j) {
  return 1.5f * std::sin(static_cast<float>(i) * 0.35f) * std::cos(static_cast<float>(j) * 0.27f);
}

// A rolling terrain of quads with raised blocks on it, built through the pool appenders.
void BuildScene(Scene* s) {
  const int32_t blocks = 64;
  // 2401 + 512 = 2913 vertices and 2304 + 320 = 2624 quads. The vertex loops append without a
  // bounds check, so a change to the grid or the blocks has to be carried into these sums.
  GeometryCounts counts{};
  counts.vertices = (kGrid + 1) * (kGrid + 1) + blocks * 8;
  counts.texCoords = 4;
  counts.faces = kGrid * kGrid + blocks * 5;
  counts.faceVertices = counts.faces * 4;
  ModelLoadState st = StartPools(counts, {{{0, 0}, {0, 63}, {63, 63}, {63, 0}}});
  // Row by row, x from -48 to 48 and z from 0 to -96, so vertex (i, j) has index j * 49 + i, which
  // the quads below rely on.
  for (int32_t j = 0; j <= kGrid; ++j)
    for (int32_t i = 0; i <= kGrid; ++i)
      g_VertexPool[g_VertexCount++] = {static_cast<float>(i - kGrid / 2) * 2.0f, Height(i, j),
                                       -static_cast<float>(j) * 2.0f};
  const int16_t tc[4] = {0, 1, 2, 3};
  for (int32_t j = 0; j < kGrid; ++j)
    for (int32_t i = 0; i < kGrid; ++i) {
      const int16_t a = static_cast<int16_t>(j * (kGrid + 1) + i);
      // Counter-clockwise seen from above: normal up.
      const int16_t q[4] = {a, static_cast<int16_t>(a + 1), static_cast<int16_t>(a + kGrid + 2),
                            static_cast<int16_t>(a + kGrid + 1)};
      GeoAddFace(4, q, tc, &st);
    }
  for (int32_t b = 0; b < blocks; ++b) {
    // The multipliers scatter the blocks the same way each time, with x in -40 to 38 and z in -83
    // to -4, inside the terrain. Block 1 lands at x = 34, z = -57.
    const float cx = static_cast<float>((b * 37) % 40 - 20) * 2.0f;
    const float cz = -static_cast<float>((b * 53) % 80) - 4.0f;
    // Turns the position back into grid indices, dropping the fraction: block 1 gives i = 41 and j
    // = 28.
    const float y0 = Height(static_cast<int32_t>(cx / 2 + kGrid / 2), static_cast<int32_t>(-cz / 2));
    // Read before the eight corners are appended, so the side table can index from it.
    const int16_t v0 = static_cast<int16_t>(g_VertexCount);
    // Bit 0 of k picks the x side, bit 1 the z side and bit 2 top or bottom. The bottom is sunk 1
    // unit below the ground height, so the block does not float where the ground slopes.
    for (int32_t k = 0; k < 8; ++k)
      g_VertexPool[g_VertexCount++] = {cx + ((k & 1) ? 1.5f : -1.5f), y0 + ((k & 4) ? 3.0f : -1.0f),
                                       cz + ((k & 2) ? -1.5f : 1.5f)};
    // Four walls and the top, wound to face outwards. The underside is in the ground and left out,
    // hence five faces a block in the counts.
    const int16_t sides[5][4] = {{0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}, {4, 5, 7, 6}};
    for (const auto& f : sides) {
      const int16_t q[4] = {static_cast<int16_t>(v0 + f[0]), static_cast<int16_t>(v0 + f[1]),
                            static_cast<int16_t>(v0 + f[2]), static_cast<int16_t>(v0 + f[3])};
      GeoAddFace(4, q, tc, &st);
    }
  }
  s->faces = g_FaceCount;
  // A checker of 8-texel squares: odd squares run 40 to 103 along x, even ones 160 to 223 along y,
  // so neighbouring squares never share a colour.
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      s->texture[y * 64 + x] = static_cast<uint8_t>(((x / 8 + y / 8) & 1) ? 40 + x : 160 + y);
  FillPalette(s);
}

// The peer's scene: a 50 x 50 grid of 2-unit cells split into 5000 triangles over rolling
// heights, a 128 x 128 texture, the eye 8 up and 2 back looking 12 degrees down; about 61% of
// the upright frame is covered.
void BuildPeerScene(Scene* s) {
  constexpr int32_t grid = 50;
  constexpr float step = 2.0f;
  GeometryCounts counts{};
  // 2601 vertices, 5000 triangles and 15000 corners, again exactly what the loops below append.
  counts.vertices = (grid + 1) * (grid + 1);
  counts.texCoords = 4;
  counts.faces = 2 * grid * grid;
  counts.faceVertices = counts.faces * 3;
  ModelLoadState st = StartPools(counts, {{{0, 0}, {127, 0}, {127, 127}, {0, 127}}});
  for (int32_t j = 0; j <= grid; ++j)
    for (int32_t i = 0; i <= grid; ++i) {
      const float x = static_cast<float>(i - grid / 2) * step, z = -static_cast<float>(j) * step;
      g_VertexPool[g_VertexCount++] = {x, std::sin(x * 0.15f) * std::cos(z * 0.11f) * 3.0f, z};
    }
  for (int32_t j = 0; j < grid; ++j)
    for (int32_t i = 0; i < grid; ++i) {
      const int16_t a = static_cast<int16_t>(j * (grid + 1) + i);
      const int16_t b = static_cast<int16_t>(a + 1), c = static_cast<int16_t>(a + grid + 2),
                    d = static_cast<int16_t>(a + grid + 1);
      // Both triangles use the diagonal a-c, and u0 and u1 give a and c the same texture
      // coordinates in each, so the texture runs on across the split.
      const int16_t t0[3] = {a, b, c}, t1[3] = {a, c, d};
      const int16_t u0[3] = {0, 1, 2}, u1[3] = {0, 2, 3};
      GeoAddFace(3, t0, u0, &st);
      GeoAddFace(3, t1, u1, &st);
    }
  s->faces = g_FaceCount;
  // Must agree with the texture's real size, 2^7 = 128 a side, since SetUpContext derives the side
  // and the index mask from it.
  s->texLog2 = 7;
  s->texture.assign(128 * 128, 0);
  for (int32_t i = 0; i < 128 * 128; ++i) s->texture[i] = static_cast<uint8_t>((i * 7) & 255);
  FillPalette(s);
  // The target is 10 units along the view line, at about y = 5.92 and z = -7.78. The up point is
  // the eye plus a unit vector at right angles to that line.
  const float a = 12.0f * 3.14159265f / 180.0f;
  s->eye = {0.0f, 8.0f, 2.0f};
  s->target = {0.0f, 8.0f - 10.0f * std::sin(a), 2.0f - 10.0f * std::cos(a)};
  s->up = {0.0f, 8.0f + std::cos(a), 2.0f - std::sin(a)};
}

// Readies both the context and the renderer's globals (palette, camera, frustum, model-view
// matrix, light) for one scene. The globals are shared by all contexts, so the last setup wins and
// a context must be set up again after another has been.
void SetUpContext(CRenderContext* rc, Scene* s, int32_t type, bool landscape) {
  g_Palette = s->palette.data();
  rc->SetViewport(kW, kH);
  rc->SetAspect(1.0f);
  rc->SetFrameBuffer(s->frame.data(), 8);
  rc->SetRenderType(type);
  rc->UpdateProjection();
  rc->BuildShadeTable(SHADE_LEVELS);
  // Orientation goes through the same setter as the drawing type, as a second call, so either type
  // can be combined with either orientation.
  if (landscape) rc->SetRenderType(RENDER_LANDSCAPE);
  rc->texels = s->texture.data();
  rc->textureLog2 = s->texLog2;
  rc->textureSide = 1 << s->texLog2;
  // Covers the texel indices of the whole square texture: 6 gives 4095 for 64 x 64, 7 gives 16383
  // for 128 x 128.
  rc->textureMask = (1u << (2 * s->texLog2)) - 1;
  Camera cam;
  CameraSet(&cam, &s->eye, &s->target, &s->up);
  ViewSetCamera(&cam);
  ViewBuildFrustum();
  // The vertices are already in world coordinates, so the view matrix alone serves as the
  // model-view matrix.
  g_ModelViewMatrix = g_ViewMatrix;
  LightReset();
  ViewSetCamera(&cam);
}

void Frames(benchmark::State& state, int32_t type, bool landscape, void (*build)(Scene*)) {
  static Scene scene;
  // Puts back the default texture size and camera before building, so nothing of a previous peer
  // scene remains. The context is set up afterwards because the assignment replaces the vectors it
  // points into.
  scene = Scene();
  build(&scene);
  CRenderContext rc;
  SetUpContext(&rc, &scene, type, landscape);
  for (auto _ : state) {
    // Both clears are inside the timed loop, so the rate is for whole frames and not for the face
    // loop alone.
    std::memset(scene.frame.data(), 0, scene.frame.size());
    rc.ClearZBuffer();
    rc.faceLoop(&rc, 0, scene.faces, &scene.eye);
    benchmark::DoNotOptimize(scene.frame.data());
  }
  // The z-buffer still holds the last frame, and as the frames are alike it stands for all of
  // them. A depth above zero counts as a drawn pixel.
  int64_t covered = 0;
  for (int32_t i = 0; i < kW * kH; ++i) covered += rc.zBuffer[i] > 0.0f;
  state.counters["faces"] = scene.faces;
  state.counters["covered %"] = 100.0 * static_cast<double>(covered) / (kW * kH);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["screen px/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kW * kH, benchmark::Counter::kIsRate);
  state.counters["covered px/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * covered), benchmark::Counter::kIsRate);
  GeoFreePools();
}

// The peer's scene upright and Wide in alternating blocks of frames in one process, each view
// timed on its own, so that both meet the same load of a shared machine and their ratio holds
// still where separate runs swing. Every block of a view must draw the same frame.
void BM_AlternatingPeerViews(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  // One benchmark iteration therefore draws 80 frames, 40 for each view. The time reported per
  // iteration covers them all, so read the counters for the rate of a single view.
  constexpr int32_t kBlock = 40;
  static Scene scene;
  scene = Scene();
  BuildPeerScene(&scene);
  CRenderContext rc[2];
  double seconds[2] = {0.0, 0.0};
  int64_t frames[2] = {0, 0};
  uint64_t sums[2] = {0, 0};
  for (auto _ : state) {
    for (int32_t v = 0; v < 2; ++v) {
      // The setup is repeated for each block because the camera and matrices are global, and it is
      // kept off the clock.
      state.PauseTiming();
      SetUpContext(&rc[v], &scene, RENDER_LIT_TEXTURED, v == 1);
      state.ResumeTiming();
      // This clock brackets the drawing only, so the checksum below does not enter the per-view
      // seconds.
      const Clock::time_point t0 = Clock::now();
      for (int32_t i = 0; i < kBlock; ++i) {
        std::memset(scene.frame.data(), 0, scene.frame.size());
        rc[v].ClearZBuffer();
        rc[v].faceLoop(&rc[v], 0, scene.faces, &scene.eye);
        benchmark::DoNotOptimize(scene.frame.data());
      }
      seconds[v] += std::chrono::duration<double>(Clock::now() - t0).count();
      frames[v] += kBlock;
      // Folds the frame's bytes in order into one number, so a changed or displaced pixel shows up
      // as a different sum.
      uint64_t h = 1469598103934665603ull;
      for (uint8_t b : scene.frame) h = (h ^ b) * 1099511628211ull;
      // Zero marks a view that has no sum yet; its first block sets the reference for later ones.
      if (sums[v] == 0) sums[v] = h;
      if (h != sums[v]) {
        state.SkipWithError("a block drew another frame");
        break;
      }
    }
  }
  // Without time on both views there is no rate to divide by.
  if (seconds[0] <= 0.0 || seconds[1] <= 0.0) return;
  const double up = static_cast<double>(frames[0]) / seconds[0];
  const double wide = static_cast<double>(frames[1]) / seconds[1];
  state.counters["upright frames/s"] = up;
  state.counters["wide frames/s"] = wide;
  // Above 1 when Wide is the faster view.
  state.counters["wide/upright"] = wide / up;
  GeoFreePools();
}
BENCHMARK(BM_AlternatingPeerViews);

void BM_FrameLitTexturedPortrait(benchmark::State& s) {
  Frames(s, RENDER_LIT_TEXTURED, false, BuildScene);
}
void BM_FrameLitTexturedLandscape(benchmark::State& s) {
  Frames(s, RENDER_LIT_TEXTURED, true, BuildScene);
}
void BM_FrameTexturedZPortrait(benchmark::State& s) {
  // Draws the same scene as the lit pair, so the gap between them is the cost of the render type.
  Frames(s, RENDER_TEXTURED_Z_FAST, false, BuildScene);
}
void BM_FrameTexturedZLandscape(benchmark::State& s) {
  Frames(s, RENDER_TEXTURED_Z_FAST, true, BuildScene);
}
void BM_PeerSceneUpright(benchmark::State& s) {
  Frames(s, RENDER_LIT_TEXTURED, false, BuildPeerScene);
}
void BM_PeerSceneWide(benchmark::State& s) { Frames(s, RENDER_LIT_TEXTURED, true, BuildPeerScene); }
// The face loop of the peer's scene with a fill that only counts polygons and corners: the
// back-face test, clipping and projection on their own, upright (0) and Wide (1).
void BM_PeerSceneFacesOnly(benchmark::State& state) {
  static Scene scene;
  scene = Scene();
  BuildPeerScene(&scene);
  CRenderContext rc;
  SetUpContext(&rc, &scene, RENDER_LIT_TEXTURED, state.range(0) != 0);
  // Static because a lambda without captures, needed for a plain function pointer, can still reach
  // them. They are zeroed here since the function is run more than once in a process.
  static int64_t polygons, corners;
  polygons = corners = 0;
  // Installed after SetUpContext, so the setup's own calls come before it. No pixel or depth is
  // written, which is why the loop below clears no buffers.
  rc.spanFiller = [](CRenderContext*, const ScreenPolygon* poly) {
    ++polygons;
    corners += poly->count;
  };
  for (auto _ : state) {
    rc.faceLoop(&rc, 0, scene.faces, &scene.eye);
    benchmark::ClobberMemory();
  }
  state.counters["polygons/frame"] =
      static_cast<double>(polygons) / static_cast<double>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  GeoFreePools();
}
BENCHMARK(BM_PeerSceneFacesOnly)->Arg(0)->Arg(1);
BENCHMARK(BM_PeerSceneUpright);
BENCHMARK(BM_PeerSceneWide);
BENCHMARK(BM_FrameLitTexturedPortrait);
BENCHMARK(BM_FrameLitTexturedLandscape);
BENCHMARK(BM_FrameTexturedZPortrait);
BENCHMARK(BM_FrameTexturedZLandscape);

// One screen-filling quad with perspective, the z-buffer cleared before each fill.
void Spans(benchmark::State& state, SpanFillerFn fill) {
  static Scene scene;
  CRenderContext rc;
  SetUpContext(&rc, &scene, RENDER_TEXTURED_Z, false);
  // Only the first four 64-texel rows get a ramp; the rest of the texture stays zero.
  for (int32_t c = 0; c < 256; ++c) scene.texture[c] = static_cast<uint8_t>(c);
  // Eight rows of 256 entries into the shade table. It is set here because the filler is called
  // directly, without the face loop.
  rc.tintTable = rc.shadeTable + 8 * 256;
  ScreenPolygon p{};
  // The last two values are texture coordinates already multiplied by the third: 32 / 0.5 and 3.2
  // / 0.05 both give 64, the texture's full side. The third falls tenfold from the top edge to the
  // bottom, which gives the strong perspective.
  p.v[0] = {0, 0, 0.5f, 0.0f, 0.0f};
  p.v[1] = {0, kH, 0.05f, 0.0f, 3.2f};
  p.v[2] = {kW, kH, 0.05f, 3.2f, 3.2f};
  p.v[3] = {kW, 0, 0.5f, 32.0f, 0.0f};
  p.count = 4;
  for (auto _ : state) {
    // Without this a second fill would be tested against the depths of the first. It is done for
    // all fillers, so its cost is the same in each figure.
    rc.ClearZBuffer();
    fill(&rc, &p);
    benchmark::DoNotOptimize(scene.frame.data());
  }
  state.counters["px/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH,
                                              benchmark::Counter::kIsRate);
}

void BM_SpanTexturedPerspZ(benchmark::State& s) { Spans(s, SpanFillTexturedPerspZ); }
void BM_SpanTexturedPersp(benchmark::State& s) { Spans(s, SpanFillTexturedPersp); }
void BM_SpanLitTexturedPerspZ(benchmark::State& s) { Spans(s, SpanFillLitTexturedPerspZ); }
BENCHMARK(BM_SpanTexturedPerspZ);
BENCHMARK(BM_SpanTexturedPersp);
BENCHMARK(BM_SpanLitTexturedPerspZ);

}  // namespace
