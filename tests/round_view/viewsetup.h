// Set-up steps of the course view's tests and benchmarks on a loaded course.
#pragma once

#include "renderer/rendercontext.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/screenmode.h"
#include "round/viewdraw.h"

namespace viewtest {

// The loaded hole's ball, markers, inset and flags, as a hole set-up makes them.
inline void SetUpLoadedHole(const EnvironmentInfo& env) {
  CCourseView& v = g_CourseView;
  v.environment = env;
  BallReset(&g_Ball);
  BallSetEnvironment(&g_Ball, &v.environment);
  BallSetCourse(&g_Ball, v.holeModel, nullptr);
  BallSetPlayArea(&g_Ball, v.header.stored.playArea);
  Vec3 cup, tee;
  CourseViewGetPinPoint(&v, &cup);
  CourseViewGetRoutePoint(&v, 0, &tee);
  BallSetCup(&g_Ball, &cup);
  BallSetTee(&g_Ball, &tee);
  CourseViewBuildObMarkers(&v);
  CourseViewBuildInset(&v, g_HudLayout.insetWidth, g_HudLayout.insetHeight);
  v.flagVisible = 1;
  v.active = 1;
}

// The upright or the Wide style as the round switches it: orientation, flag, re-layout.
inline void SetWideStyle(int wide) {
  g_RenderContext.SetRenderType(wide ? RENDER_LANDSCAPE : RENDER_PORTRAIT);
  g_ScreenInfo.wide = wide;
  ScreenSetDisplayMode(DISPLAY_RELAYOUT);
  ScreenSelectFont(&g_ScreenInfo, 0);
}

}  // namespace viewtest
