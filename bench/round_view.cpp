// Whole course-view frames on the small test course: the scene and static HUD into the front
// image, the golfer, ball, aim guide and inset markers into the back image, shown in the play
// window; upright and Wide, in the Normal view from the fairway.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/base.h"
#include "renderer/framebuffer.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/viewdraw.h"
#include "shell/infopanel.h"
#include "shell/scorecard.h"
#include "tests/round_view/viewdata.h"
#include "tests/round_view/viewsetup.h"

namespace {

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// next call reads the file. A failed write is not reported.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

LRESULT CALLBACK PlayWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// The course on a fresh device root, the play window, display mode 1, hole 1 with the ball
// on the fairway.
std::string g_root;

bool SetUpCourse() {
  char tmpl[] = "/tmp/ox-bench-view-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  const std::string root = tmpl;
  // Recorded before any step that can fail, so main can remove the directory even after a failed
  // setup.
  g_root = root;
  // Must come before the writes below, since opening a file for output does not create its folder.
  std::system(("mkdir -p '" + root + "/Darudir'").c_str());
  plat::SetDeviceRoot(root);
  Write(root + "/Darudir/odata.bno", assetlib::WriteObjb(viewtest::ObjectBank()));
  coursewriter::CourseWriter course;
  course.AddHole(1, viewtest::CourseHole());
  Write(root + "/Darudir/bench.crs", course.bytes());
  UtilSetDataDir(u"\\Darudir\\");
  GeoSetSilent(1);
  const auto tex = assetlib::WritePackedTextures(viewtest::CourseTextures());
  if (TxiLoadPacked(tex.data(), uint32_t(tex.size()), 1) <= 0) return false;
  // Only the first entry is 4, the others are zero; hole 1 is the only one used.
  int32_t pars[18] = {4};
  CourseSetCurrent(u"bench", u"Bench Course", pars);
  // Points the current course at the file written above. The copy is cut to the buffer and always
  // terminated.
  lstrcpynW(g_currentCourse.path, u"\\Darudir\\bench.crs", kCoursePathChars);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PlayWndProc;
  wc.lpszClassName = u"BenchPlay";
  RegisterClassW(&wc);
  g_hwndMain = CreateWindowExW(0, u"BenchPlay", u"Ulmex", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  ErrorHWND = g_hwndMain;
  ScreenInfoInit(&g_ScreenInfo);
  ScreenSetDisplayMode(DISPLAY_240X296);
  MarkerColoursInit();
  RoundReset(&g_Round, 1);
  g_Round.currentPlayer = 0;
  g_Players[0].powerFactor = 1.0f;
  ScoreCardSetPlayer(0, u"Bench", 0, 0);
  CCourseView& v = g_CourseView;
  // The hole comes first, then its environment, then the ball, and last the shot preparation,
  // which is given the placed ball.
  if (!CourseViewLoadHole(&v, 1)) return false;
  viewtest::SetUpLoadedHole(EnvironmentInfo{300, 4, 0, 0});
  const Vec3 ball = {6, 0, -60};
  BallSetPosition(&g_Ball, &ball);
  CourseViewPrepareShot(&v, &g_Ball);
  InfoSetHoleNumbers(1, 4, CourseViewRouteLength(&v, 0), 0, 0);
  return true;
}

// Style, render type and camera are set together and in this order, so each benchmark starts from
// its own orientation whichever ran before.
void SetWide(int wide) {
  viewtest::SetWideStyle(wide);
  g_RenderContext.SetRenderType(RENDER_TEXTURED_Z_FAST);
  CourseViewPlaceCamera(&g_CourseView, VIEW_NORMAL, &g_Ball);
  g_Round.viewMode = VIEW_NORMAL;
}

void CourseViewFrame(benchmark::State& state, int wide) {
  SetWide(wide);
  HDC dc = GetDC(g_hwndMain);
  for (auto _ : state) {
    // The scene is redrawn into the front image and copied over the back one, which wipes the last
    // frame's overlay. The overlay is then drawn on the back image alone, and that is what reaches
    // the window.
    CourseViewRedraw(&g_CourseView, dc, &g_FrameBuffer, VIEW_NORMAL);
    g_FrameBuffer.CopyFrontToBack();
    CourseViewDrawOverlay(&g_CourseView, dc, VIEW_NORMAL);
    g_FrameBuffer.BlitBack(dc, 0, 0);
    // Reading one pixel keeps the drawing from being treated as unused work.
    benchmark::DoNotOptimize(g_FrameBuffer.backBits[1000]);
  }
  ReleaseDC(g_hwndMain, dc);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CourseViewFrameUpright(benchmark::State& state) { CourseViewFrame(state, 0); }
void BM_CourseViewFrameWide(benchmark::State& state) { CourseViewFrame(state, 1); }
BENCHMARK(BM_CourseViewFrameUpright)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CourseViewFrameWide)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a value already in the environment, so another backend can be chosen from
  // outside. It is set before SetUpCourse creates the window.
  setenv("OX_BACKEND", "headless", 0);
  const bool ready = SetUpCourse();
  if (ready) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  // Runs after a failed setup too; the name is empty only if no directory was made, and then there
  // is nothing to remove.
  if (!g_root.empty()) std::system(("rm -rf '" + g_root + "'").c_str());
  return ready ? 0 : 1;
}
