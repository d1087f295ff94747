// The course view's test world: the small course written to a fresh device root and loaded
// through the view.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../common/device_root.h"
#include "platform/testing.h"
#include "renderer/framebuffer.h"
#include "renderer/geomquery.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/viewdraw.h"
#include "round/viewutil.h"
#include "shell/infopanel.h"
#include "shell/scorecard.h"
#include "tools/assetlib/objbwrite.h"
#include "tools/assetlib/texwrite.h"
#include "tools/coursewriter/holewrite.h"
#include "viewdata.h"
#include "viewsetup.h"

namespace viewtest {

LRESULT CALLBACK PlainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// A device root with the course, the texture table loaded, a play window, display mode 1
// and hole 1 loaded with one local player on the tee.
class ViewWorld : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    plat::testing::Begin();
    GeoSetSilent(1);
    Put("Darudir/odata.bno", Str(assetlib::WriteObjb(ObjectBank(withCircle_))));
    coursewriter::CourseWriter course;
    course.AddHole(1, hole_);
    Put("Darudir/test.crs", Str(course.bytes()));
    UtilSetDataDir(u"\\Darudir\\");
    const auto tex = assetlib::WritePackedTextures(CourseTextures(withWall_));
    ASSERT_GT(TxiLoadPacked(tex.data(), uint32_t(tex.size()), 1), 0);
    int32_t pars[18] = {4, 3, 5};
    CourseSetCurrent(u"test", u"Test Course", pars);
    lstrcpynW(g_currentCourse.path, u"\\Darudir\\test.crs", kCoursePathChars);
    OpenWindow();
    ScreenInfoInit(&g_ScreenInfo);
    g_displayMode = DISPLAY_NONE;
    ScreenSetDisplayMode(DISPLAY_240X296);
    plat::testing::RunUntilIdle();  // the info panel starts collapsed
    MarkerColoursInit();
    RoundReset(&g_Round, 1);
    g_Players[0].powerFactor = 1.0f;
    g_Round.currentPlayer = 0;
    ScoreCardSetPlayer(0, u"Ann", 0, 0);
    if (loadHole_) LoadHole();
  }
  void TearDown() override {
    g_ScreenTextLog = nullptr;
    CourseViewRelease(&g_CourseView);
    ScreenDeleteFonts(&g_ScreenInfo);
    g_FrameBuffer.Release();
    g_RenderContext.FreeBuffers();
    if (g_hwndMain != nullptr) DestroyWindow(g_hwndMain);
    g_hwndMain = nullptr;
    TxiFreeAll();
    GeoSetSilent(0);
    DeviceRoot::TearDown();
  }
  static std::string Str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

  void OpenWindow() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = PlainWndProc;
      wc.lpszClassName = u"ViewTestMain";
      RegisterClassW(&wc);
      registered = true;
    }
    g_hwndMain = CreateWindowExW(0, u"ViewTestMain", u"Ulmex", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(g_hwndMain, nullptr);
    ErrorHWND = g_hwndMain;
  }

  // The hole and the global ball on its tee, as a hole set-up makes them.
  void LoadHole() {
    ASSERT_EQ(CourseViewLoadHole(&g_CourseView, 1), 1);
    SetUpLoadedHole(EnvironmentInfo{0, 0, 0, 0});
    CCourseView& v = g_CourseView;
    if (v.saveUnder[0] == nullptr) v.saveUnder[0] = new uint8_t[SAVE_UNDER_BYTES];
    if (v.saveUnder[1] == nullptr) v.saveUnder[1] = new uint8_t[SAVE_UNDER_BYTES];
    PlaceBall({0, 0, 0});
  }
  // Puts the ball (and the current player's) at p and prepares the turn there.
  void PlaceBall(Vec3 p) {
    BallSetPosition(&g_Ball, &p);
    g_Players[0].ball = p;
    CourseViewPrepareShot(&g_CourseView, &g_Ball);
    g_Ball.launchPoint = g_Ball.position;
  }
  // Sets the render type of a view mode and places its camera (as the round does).
  void UseMode(int32_t mode) {
    g_RenderContext.SetRenderType(mode == VIEW_TOP ? RENDER_TEXTURED : mode == VIEW_GREEN ? RENDER_TEXTURED_NOZ
                                                                                          : RENDER_TEXTURED_Z_FAST);
    CourseViewPlaceCamera(&g_CourseView, mode, &g_Ball);
    g_Round.viewMode = mode;
  }
  // A whole frame of a mode: scene into the front, overlays into the back, shown.
  void Frame(int32_t mode) {
    UseMode(mode);
    HDC dc = GetDC(g_hwndMain);
    CourseViewRedraw(&g_CourseView, dc, &g_FrameBuffer, mode);
    g_FrameBuffer.CopyFrontToBack();
    CourseViewDrawOverlay(&g_CourseView, dc, mode);
    g_FrameBuffer.BlitBack(dc, 0, 0);
    ReleaseDC(g_hwndMain, dc);
  }
  // Pixels of the front or back image that differ between two copies.
  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
  static std::vector<uint8_t> Back() {
    return std::vector<uint8_t>(g_FrameBuffer.backBits, g_FrameBuffer.backBits + g_FrameBuffer.size);
  }
  static std::vector<uint8_t> Front() {
    return std::vector<uint8_t>(g_FrameBuffer.bits, g_FrameBuffer.bits + g_FrameBuffer.size);
  }

  coursewriter::HoleDesc hole_ = CourseHole();
  bool withWall_ = true;
  bool withCircle_ = true;
  bool loadHole_ = true;
};

// The play window shows the back image, as the round's paint does.
inline LRESULT CALLBACK PlainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (g_FrameBuffer.backDc != nullptr) g_FrameBuffer.BlitBack(dc, 0, 0);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace viewtest
