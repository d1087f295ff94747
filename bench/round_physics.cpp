// Shots per second of the ball simulation on a generated hole: rolling ground of triangles in
// bands of tee ground, fairway, rough, a bunker, water and the green around the cup.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "renderer/geomquery.h"
#include "round/ball.h"
#include "round/objy10.h"
#include "tools/coursewriter/holewrite.h"

namespace {

// 20 x 6 = 120 units across, x from -60 to 60, and 60 x 6 = 360 along, z from 20 down to -340. The
// bounds and play area in Hole repeat these edges as plain numbers.
constexpr int kCellsX = 20, kCellsZ = 60;
constexpr float kCell = 6.0f, kX0 = -60.0f, kZ0 = 20.0f;

// Waves of up to 2 units on a slope that drops 0.05 a row, 3 units over the whole hole.
float Height(int i, int j) {
  return 2.0f * std::sin(float(i) * 0.4f) * std::cos(float(j) * 0.15f) + float(j) * -0.05f;
}

// Judges a cell by its centre, and the first match wins, so the tee rows are tee ground right out
// to the sides. Cell (10, 53) has its centre at (3, -301), about 3 units from the cup, and is
// green.
const char* Band(int i, int j) {
  const float x = kX0 + (float(i) + 0.5f) * kCell, z = kZ0 - (float(j) + 0.5f) * kCell;
  if (z > 0) return "tg";
  if (std::fabs(x) > 35) return "rough";
  if (z < -150 && z > -165 && x > 5) return "bunker";
  if (z < -200 && z > -215 && x < -10) return "water";
  if (std::hypot(x, z + 300) < 20) return "green";
  return "fair";
}

// Loads into the global geometry pools and empties them again when destroyed, so only one may
// exist at a time.
struct Hole {
  HoleHeader header = {};
  Model* model = nullptr;
  Hole() {
    coursewriter::HoleDesc h;
    // Column 10 is x = 0, and rows 3 and 53 lie at z = 2 and -298, the nearest grid rows to the
    // tee and the cup.
    h.route = {{0, Height(10, 3), 0}, {0, 0, -150}, {0, Height(10, 53), -300}};
    h.outOfBounds = {{-60, 20}, {60, 20}, {60, -340}, {-60, -340}};
    h.playArea = {20, -60, -340, 60};
    for (int j = 0; j <= kCellsZ; ++j)
      for (int i = 0; i <= kCellsX; ++i) h.vertices.push_back({kX0 + float(i) * kCell, Height(i, j), kZ0 - float(j) * kCell});
    std::vector<std::string> names = {"tg", "fair", "rough", "bunker", "water", "green"};
    for (const std::string& name : names) {
      coursewriter::HoleObject o;
      o.name = name;
      o.colour = std::array<uint8_t, 3>{20, 180, 20};
      for (int j = 0; j < kCellsZ; ++j)
        for (int i = 0; i < kCellsX; ++i) {
          // Each cell has one band, so its two triangles go into exactly one of the objects.
          if (name != Band(i, j)) continue;
          const int16_t a = int16_t(j * (kCellsX + 1) + i), b = int16_t(a + 1), c = int16_t(a + kCellsX + 1),
                        d = int16_t(c + 1);
          // Corners ordered so that the normals point up.
          o.faces.push_back({{a, b, d}, {}});
          o.faces.push_back({{a, d, c}, {}});
        }
      h.objects.push_back(o);
    }
    GeoSetSilent(1);
    // The hole is written out as a course chunk and read back by the loader, so the simulation
    // runs on loaded data.
    const coursewriter::Bytes chunk = coursewriter::WriteHoleChunk(h);
    model = Objy10Load(chunk.data(), uint32_t(chunk.size()), &header, nullptr);
  }
  ~Hole() {
    ModelFree(model);
    HoleHeaderFree(&header);
    GeoFreePools();
  }
};

void Shots(benchmark::State& state, bool wind) {
  Hole hole;
  if (!hole.model) {
    state.SkipWithError("hole did not load");
    return;
  }
  CBall ball = {};
  BallReset(&ball);
  BallSetCourse(&ball, hole.model, nullptr);
  BallSetPlayArea(&ball, hole.header.stored.playArea);
  BallSetCup(&ball, &hole.header.routePoints[2]);
  BallSetTee(&ball, &hole.header.routePoints[0]);
  const EnvironmentInfo env = {300, 6, 800, 5};
  BallSetEnvironment(&ball, &env);
  int64_t shots = 0, steps = 0;
  int club = 0;
  for (auto _ : state) {
    const Vec3 tee = {0.0f, Height(10, 3), -2.0f};
    BallSetPosition(&ball, &tee);
    // Looks up the lie at the tee just set, so it has to follow BallSetPosition.
    BallLookupLie(&ball);
    ball.windOn = wind ? 1 : 0;
    // Power and the second setting vary with the club: club 13 gets 0.93 and 3. The wind runs also
    // set the third value to 0.3.
    const ShotLaunchInfo shot = {0.9f + 0.01f * float(club % 10), club % 5, wind ? 0.3f : 0.0f, club, {0.05f, 0, -1}, 0};
    BallLaunch(&ball, &shot);
    // Ends when BallStep returns zero, or after 1000 steps so that a ball that never settles
    // cannot hang the run.
    for (int k = 0; k < 1000 && BallStep(&ball); ++k) ++steps;
    benchmark::DoNotOptimize(ball.position);
    ++shots;
    club = (club + 1) % 17;
  }
  state.SetItemsProcessed(shots);
  state.counters["steps/shot"] = shots ? double(steps) / double(shots) : 0.0;
}

void BM_ShotsToRest(benchmark::State& state) { Shots(state, false); }
void BM_ShotsToRestWithWind(benchmark::State& state) { Shots(state, true); }
BENCHMARK(BM_ShotsToRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShotsToRestWithWind)->Unit(benchmark::kMicrosecond);

}  // namespace
