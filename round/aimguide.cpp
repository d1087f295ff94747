// The aim guide: a darkened band along the predicted flight of a full-power straight shot
// with the current club, from the ball to its first touchdown, ended by a yellow triangle.
#include <algorithm>
#include <cstring>

#include "renderer/framebuffer.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/screenmode.h"
#include "round/upcalls.h"
#include "round/viewdraw.h"

// Kept between draws: a call with recompute 0 draws the points of the last trace again.
AimGuidePath g_AimGuidePath;

// Projects through the current g_ModelViewMatrix, which must be set beforehand. The camera looks
// along minus z, so w is positive for a point in front of it. A point with c.z of 0 gets w = 0 and
// falls on the screen centre.
void ProjectScreenMark(CRenderContext* rc, const Vec3* point, ScreenMark* out) {
  Vec3 c;
  Mat34TransformPoint(&c, point, &g_ModelViewMatrix);
  const float w = c.z == 0.0f ? 0.0f : -1.0f / c.z;
  const float k = w * g_ProjectionInfo.projectionScale;
  float x, y;
  // In landscape the picture lies on its side, so camera y drives screen x and camera x drives
  // screen y.
  if (rc->landscape) {
    x = rc->centreX + c.y * k;
    y = rc->centreY + c.x * k;
  } else {
    x = rc->centreX + c.x * k;
    y = rc->centreY - c.y * k;
  }
  // Points close to the camera plane project to huge values, and converting a float outside the
  // int range is undefined, so the clamp comes before the cast.
  out->x = static_cast<int32_t>(std::clamp(x, -1.0e6f, 1.0e6f));
  out->y = static_cast<int32_t>(std::clamp(y, -1.0e6f, 1.0e6f));
  // The band is 0.4 yards wide, scaled by distance: k = 30 gives 12 pixels and a half width of 6.
  // The minimum of 2 keeps half at 1 or more.
  int32_t size = static_cast<int32_t>(std::clamp(0.4f * k, -1.0e6f, 1.0e6f));
  if (size < 2) size = 2;
  out->half = size / 2;
  out->depth = w;
}

// Flies a copy of g_Ball, so the real ball stays where it is. A putter starts rolling at launch
// and the first preview step returns 0, which leaves a path of one point and no band.
void AimGuideTrace(CRenderContext* rc, Model* hole, AimGuidePath* path) {
  CBall scratch;
  std::memset(&scratch, 0, sizeof(scratch));
  BallReset(&scratch);
  scratch = g_Ball;
  ShotLaunchInfo shot{};
  shot.power = 1.0f;
  shot.spinKind = 0;
  shot.curve = 0.0f;
  shot.club = InfoGetClub(nullptr);
  Vec3Sub(&shot.direction, &g_CourseView.aimPoint, &g_Ball.position);
  const float len = Vec3Length(&shot.direction);
  // With the aim point on the ball the direction stays zero, which avoids a division by zero.
  if (len > 0.0f) Vec3Scale(&shot.direction, 1.0f / len);
  shot.flags = 0;
  BallLaunch(&scratch, &shot);
  ProjectScreenMark(rc, &scratch.position, &path->points[0]);
  path->count = 1;
  int32_t n = 1;
  while (path->count < AIM_GUIDE_POINTS) {
    for (int32_t i = 0; i < n; ++i)
      if (!BallPreviewStep(&scratch, hole)) return;
    if (scratch.state != BALL_FLYING) return;
    ProjectScreenMark(rc, &scratch.position, &path->points[path->count]);
    ++path->count;
    // Points spread out along the flight: points 1 to 6 are one step apart, 7 to 12 two steps, and
    // so on. A long flight thus fits into AIM_GUIDE_POINTS.
    if ((path->count - 1) % 6 == 0) ++n;
  }
}

void CourseViewDrawAimGuide(CRenderContext* rc, Model* hole, HDC dc, AimGuidePath* path, int32_t recompute) {
  (void)dc;
  if (recompute) AimGuideTrace(rc, hole, path);
  if (path->count <= 0) return;
  const bool wide = g_ScreenInfo.wide != 0;
  const ScreenMark& last = path->points[path->count - 1];
  if (wide)
    DrawDownTriangle(&g_CourseView, rc->drawTarget, last.x, last.y, g_MarkerColours[MARKER_YELLOW]);
  else
    DrawDownTriangle(&g_CourseView, rc->drawTarget, last.x, last.y - 10, g_MarkerColours[MARKER_YELLOW]);
  const ScreenMark& first = path->points[0];
  // The bounds restart from the first mark, otherwise the area of the previous draw would leak
  // into the min and max below.
  path->bounds = wide ? RECT{first.x, first.y - first.half, first.x, first.y + first.half}
                      : RECT{first.x - first.half, first.y, first.x + first.half, first.y};
  for (int32_t i = 0; i + 1 < path->count; ++i) {
    const ScreenMark* a = &path->points[i];
    const ScreenMark* b = &path->points[i + 1];
    ScreenMark q[4];
    if (!wide) {
      // A segment without height has no rows to fill. The swap puts the upper mark first, so the
      // corners run in the same order whether the path climbs or falls on screen.
      if (a->y == b->y) continue;
      if (b->y < a->y) std::swap(a, b);
      q[0] = {a->x - a->half, a->y, 0, a->depth};
      q[1] = {b->x - b->half, b->y, 0, b->depth};
      q[2] = {b->x + b->half, b->y, 0, b->depth};
      q[3] = {a->x + a->half, a->y, 0, a->depth};
    } else {
      if (a->x == b->x) continue;
      // The wide layout spreads the band along y instead, and the mark with the larger x comes
      // first.
      if (b->x > a->x) std::swap(a, b);
      q[0] = {a->x, a->y - a->half, 0, a->depth};
      q[1] = {b->x, b->y - b->half, 0, b->depth};
      q[2] = {b->x, b->y + b->half, 0, b->depth};
      q[3] = {a->x, a->y + a->half, 0, a->depth};
    }
    // A quad that fails the frame test is dropped whole, not clipped, and adds nothing to the
    // bounds.
    if (!ScreenPointsInFrame(q, 4)) continue;
    TintPolygon poly{};
    for (int32_t k = 0; k < 4; ++k) {
      poly.v[k] = {q[k].x, q[k].y, q[k].depth};
      path->bounds.left = std::min<LONG>(path->bounds.left, q[k].x);
      path->bounds.top = std::min<LONG>(path->bounds.top, q[k].y);
      // Right and bottom are exclusive, so a corner at x = 40 needs right = 41.
      path->bounds.right = std::max<LONG>(path->bounds.right, q[k].x + 1);
      path->bounds.bottom = std::max<LONG>(path->bounds.bottom, q[k].y + 1);
    }
    poly.count = 4;
    rc->ShadePolygonZ(&poly);
  }
  // The triangle's rows belong to the area the animation shows.
  const int32_t tx = wide ? last.x : last.x - 5, ty = wide ? last.y - 5 : last.y - 10;
  // The box is 10 by 10. A last mark at (100, 80) gives x 95 to 105 and y 70 to 80, or x 100 to
  // 110 and y 75 to 85 when wide.
  path->bounds.left = std::min<LONG>(path->bounds.left, tx);
  path->bounds.top = std::min<LONG>(path->bounds.top, ty);
  path->bounds.right = std::max<LONG>(path->bounds.right, tx + 10);
  path->bounds.bottom = std::max<LONG>(path->bounds.bottom, ty + 10);
}

void AimGuideDraw(CRenderContext* rc, Model* hole, HDC dc, int32_t recompute) {
  // Each shade level is a table of 256 entries, and level 7 exists only with more than 7 levels.
  // Otherwise the current tint table stays in use.
  if (rc->shadeTable != nullptr && rc->shadeLevels > 7) rc->tintTable = rc->shadeTable + 7 * 256;
  CourseViewDrawAimGuide(rc, hole, dc, &g_AimGuidePath, recompute);
}
