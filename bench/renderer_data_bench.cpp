// The ball's ground search: a rolling terrain of 48 x 48 cells, two triangles each
// (4608 faces in 16 groups of three rows), searched with a hint that still holds, a hint
// group without the face, and no hint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "renderer/geompool.h"
#include "renderer/geomquery.h"

namespace {

// The ground spans 48 x 4 = 192 units in x and z. kGroups has to divide kCells evenly, because a
// remainder would leave the last rows without faces.
constexpr int kCells = 48;
constexpr float kCell = 4.0f;
constexpr int kGroups = 16;

// The vertices and faces live in the global pools, which the constructor frees and refills, so a
// second instance would pull the geometry out from under the first. The model also points into
// this object's own groups vector, so a copy would still refer to the original.
struct Terrain {
  Model model = {};
  std::vector<FaceGroup> groups;
  CFaceGrid grid;

  Terrain() {
    GeoFreePools();
    GeometryCounts c = {};
    // 49 x 49 = 2401 vertices, 4608 faces and 13824 face corners. The vertex loop writes straight
    // into the pool by its counter, so these sizes must match what is added.
    c.vertices = (kCells + 1) * (kCells + 1);
    c.faces = kCells * kCells * 2;
    c.faceVertices = c.faces * 3;
    GeoAllocPools(&c);
    ModelLoadStateInit(&state);
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i)
        g_VertexPool[g_VertexCount++] = Vec3{i * kCell, 3.0f * std::sin(i * 0.3f) * std::cos(j * 0.2f), j * kCell};
    const int rowsPerGroup = kCells / kGroups;
    for (int g = 0; g < kGroups; ++g) {
      FaceGroup grp = {};
      grp.firstFace = g_FaceCount;
      for (int j = g * rowsPerGroup; j < (g + 1) * rowsPerGroup; ++j) {
        for (int i = 0; i < kCells; ++i) {
          // Vertices are stored row by row, so a + 49 is the neighbour one row on in z. The first
          // cell gives a = 0, d = 1, b = 49, cc = 50. Both triangles share the diagonal a-cc and
          // are wound with their normals up.
          const int16_t a = int16_t(j * (kCells + 1) + i), d = int16_t(a + 1);
          const int16_t b = int16_t(a + kCells + 1), cc = int16_t(b + 1);
          const int16_t t1[3] = {a, b, cc}, t2[3] = {a, cc, d}, tex[3] = {0, 0, 0};
          GeoAddFace(3, t1, tex, &state);
          GeoAddFace(3, t2, tex, &state);
        }
      }
      grp.faceCount = g_FaceCount - grp.firstFace;
      grp.texture = -1;
      groups.push_back(grp);
    }
    // Taken only after the last push_back, since a growing vector moves its storage.
    model.groups = groups.data();
    model.groupCount = kGroups;
    model.faceCount = g_FaceCount;
    ModelComputeBounds(&model);
    grid.Alloc(24, 24, 0xFFFF);
    grid.Build(&model);
  }
  ModelLoadState state;
};

// Built on the first call and then shared, so the searches all run over the same pools and no
// benchmark pays for the build.
Terrain& World() {
  static Terrain t;
  return t;
}

// Points spread over the terrain, as a ball's successive positions would not be.
std::vector<Vec3> Scattered(int n) {
  std::vector<Vec3> pts;
  // A fixed seed gives the same points in each run. The top 24 bits divided by 2^24 fit a float
  // exactly and stay below 1, so x and z stay inside [0, 192) and yield valid cell rows.
  uint32_t x = 12345;
  for (int i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    const float u = float(x >> 8) / float(1 << 24);
    x = x * 1664525u + 1013904223u;
    const float v = float(x >> 8) / float(1 << 24);
    pts.push_back(Vec3{u * kCells * kCell, 10.0f, v * kCells * kCell});
  }
  return pts;
}

void BM_GroundFaceHintHolds(benchmark::State& st) {
  Terrain& t = World();
  FaceHit hit = {-1, -1, {0, 0, 0}};
  Vec3 p = {101.0f, 10.0f, 99.5f};
  GeoFindGroundFace(&t.model, &p, &hit);
  float wobble = 0.0f;
  for (auto _ : st) {
    wobble = wobble > 0.5f ? 0.0f : wobble + 0.01f;
    Vec3 q = {p.x + wobble, p.y, p.z - wobble * 0.5f};
    benchmark::DoNotOptimize(GeoFindGroundFace(&t.model, &q, &hit));
  }
}
BENCHMARK(BM_GroundFaceHintHolds);

void BM_GroundFaceHintGroupOnly(benchmark::State& st) {
  Terrain& t = World();
  const std::vector<Vec3> pts = Scattered(1024);
  size_t k = 0;
  for (auto _ : st) {
    // The point lies in the hint group but off the hint face.
    const Vec3& p = pts[k++ & 1023];
    // Cell row, then group of three rows: z = 100 gives row 25 and group 8. The hint face is
    // always number 151 of the group's 288, whatever the point.
    const int32_t row = int32_t(p.z / kCell) / (kCells / kGroups);
    FaceHit hit = {row, t.groups[row].firstFace + ((t.groups[row].faceCount / 2 + 7) % t.groups[row].faceCount), {0, 0, 0}};
    benchmark::DoNotOptimize(GeoFindGroundFace(&t.model, &p, &hit));
  }
}
BENCHMARK(BM_GroundFaceHintGroupOnly);

void BM_GroundFaceHintMisses(benchmark::State& st) {
  Terrain& t = World();
  const std::vector<Vec3> pts = Scattered(1024);
  size_t k = 0;
  for (auto _ : st) {
    // Reset on each pass, otherwise the previous result would serve as a hint.
    FaceHit hit = {-1, -1, {0, 0, 0}};
    benchmark::DoNotOptimize(GeoFindGroundFace(&t.model, &pts[k++ & 1023], &hit));
  }
}
BENCHMARK(BM_GroundFaceHintMisses);

void BM_GroundFaceOffTerrain(benchmark::State& st) {
  Terrain& t = World();
  // x and z are both negative while the terrain starts at 0, so no face lies under the point and
  // the search has to come back without one.
  const Vec3 p = {-50.0f, 0.0f, -50.0f};
  for (auto _ : st) {
    FaceHit hit = {-1, -1, {0, 0, 0}};
    benchmark::DoNotOptimize(GeoFindGroundFace(&t.model, &p, &hit));
  }
}
BENCHMARK(BM_GroundFaceOffTerrain);

// Same points and empty hint as BM_GroundFaceHintMisses, so the two times compare the grid with
// the plain search.
void BM_GroundFaceGrid(benchmark::State& st) {
  Terrain& t = World();
  const std::vector<Vec3> pts = Scattered(1024);
  size_t k = 0;
  for (auto _ : st) {
    FaceHit hit = {-1, -1, {0, 0, 0}};
    benchmark::DoNotOptimize(GeoFindGroundFaceGrid(&t.model, &pts[k++ & 1023], &hit, &t.grid));
  }
}
BENCHMARK(BM_GroundFaceGrid);

void BM_HighestFace(benchmark::State& st) {
  Terrain& t = World();
  const std::vector<Vec3> pts = Scattered(1024);
  size_t k = 0;
  for (auto _ : st) {
    FaceHit hit = {-1, -1, {0, 0, 0}};
    benchmark::DoNotOptimize(GeoFindHighestFace(&t.model, &pts[k++ & 1023], &hit));
  }
}
BENCHMARK(BM_HighestFace);

}  // namespace
