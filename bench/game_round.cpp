// The game program running an 18-hole round of four computers on the default course: the
// whole program (screens, round, drawing) on the driven clock, each frame drawn to the
// headless screen. Reports the frames drawn and frames per second of real time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/base.h"
#include "platform/testing.h"
#include "tests/game/driver.h"

namespace {

// Measures the whole game program by playing one scripted round against a temporary device root.
// main makes the directory and installs the game data before the benchmark runs, since the script
// opens its course from there, and removes the directory at the end. The benchmark times the run
// and turns the driver's totals into counters.
std::string g_root;

void BM_EighteenHolesOfFourComputers(benchmark::State& state) {
  double frames = 0, paints = 0, redraws = 0, seconds = 0, programSeconds = 0;
  for (auto _ : state) {
    plat::testing::Begin();
    gamedrive::Script s;
    // The steps run in order: counting is set up once the round has started and before play goes
    // on to the end.
    s.Then(gamedrive::StartRoundByCommand(u"\\Darudir\\oxdefault.crs", {{u"Cpu1", true, 0}, {u"Cpu2", true, 1}, {u"Cpu3", true, 2}, {u"Cpu4", true, 3}}))
        .Do("count frames", [] { gamedrive::CountFrames(); })
        .Then(gamedrive::PlayToEnd(8 * 60 * 60 * 1000));
    gamedrive::RunOptions o;
    o.wallBoundMs = 0;
    // Real time is taken around Run alone, leaving out the building of the script.
    const auto start = std::chrono::steady_clock::now();
    const gamedrive::RunResult r = gamedrive::Run(s, o);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok()) {
      // A failed run ends the benchmark before any counters are set.
      state.SkipWithError(r.failure.c_str());
      return;
    }
    seconds += took;
    programSeconds += r.programMs / 1000.0;
    frames += double(gamedrive::Frames().presents);
    paints += double(gamedrive::Frames().paints);
    redraws += double(gamedrive::Frames().viewRedraws);
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
  state.counters["view_redraws"] = benchmark::Counter(redraws, benchmark::Counter::kAvgIterations);
  // Already a ratio of totals, so it is not averaged over iterations: 3000 frames in 10 seconds
  // give 300.
  state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
  state.counters["game_minutes"] = benchmark::Counter(programSeconds / 60.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EighteenHolesOfFourComputers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/ox-bench-game-XXXXXX";
  // mkdtemp writes the final name into the array, which therefore has to be writable.
  if (!mkdtemp(tmpl)) return 1;
  g_root = tmpl;
  plat::SetDeviceRoot(g_root);
  std::string error;
  if (!gamedrive::InstallGameData(g_root, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::system(("rm -rf '" + g_root + "'").c_str());
  return 0;
}
