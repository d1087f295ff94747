// Cameras, the view matrix and the frustum planes.
#include <gtest/gtest.h>

#include <cmath>

#include "renderer/rendercontext.h"
#include "renderer/view.h"

namespace {

void ExpectVec(const Vec3& a, float x, float y, float z, const char* what) {
  EXPECT_NEAR(a.x, x, 1e-5f) << what;
  EXPECT_NEAR(a.y, y, 1e-5f) << what;
  EXPECT_NEAR(a.z, z, 1e-5f) << what;
}

TEST(Camera, InitMoveAndOrbit) {
  Camera cam;
  CameraInit(&cam);
  ExpectVec(cam.xAxis, 1, 0, 0, "x");
  ExpectVec(cam.yAxis, 0, 1, 0, "y");
  ExpectVec(cam.zAxis, 0, 0, 1, "z");

  const Vec3 to = {10, 2, -3};
  CameraMoveTo(&cam, &to);
  ExpectVec(cam.eye, 10, 2, -3, "eye");
  ExpectVec(cam.zAxis, 0, 0, 1, "view direction kept");
  EXPECT_NEAR(Vec3Distance(&cam.eye, &cam.target), 4.0f, 1e-5f);

  // A quarter turn about the vertical through the target keeps height and distance.
  CameraInit(&cam);
  CameraOrbitTarget(&cam, 360, 1);
  EXPECT_NEAR(cam.eye.y, 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(cam.eye.x), 4.0f, 1e-5f);
  EXPECT_NEAR(cam.eye.z, 0.0f, 1e-5f);
}

TEST(View, MatrixPickRayAndFrustum) {
  CRenderContext rc;
  rc.SetViewport(240, 296);
  rc.SetAspect(1.0f);
  Camera cam;
  const Vec3 eye = {3, 5, 7}, target = {3, 5, -10}, up = {3, 9, 7};
  CameraSet(&cam, &eye, &target, &up);
  ViewSetCamera(&cam);
  Vec3 c;
  Mat34TransformPoint(&c, &target, &g_ViewMatrix);
  ExpectVec(c, 0, 0, -17, "target straight ahead");

  PickRay ray;
  ViewPickRay(&ray, 120, 148, &cam);
  ExpectVec(ray.direction, 0, 0, -1, "centre ray");
  ExpectVec(ray.origin, 3, 5, 7, "ray origin");

  ViewBuildFrustum();
  const FrustumPlanes built = g_FrustumPlanes;
  // Planes pass through the eye, lean at atan(0.5) sideways, and keep the target inside.
  for (int i = 0; i < 4; ++i) {
    const Plane& p = built.planes[i];
    EXPECT_NEAR(Vec3Dot(&p.normal, &eye), p.d - 0.0001f, 1e-4f) << i;
    EXPECT_GT(Vec3Dot(&p.normal, &target), p.d) << i;
  }
  EXPECT_NEAR(built.sinX / built.cosX, 2.0f, 1e-5f);
  // An edge point of the view on the left plane projects to column 0.
  const Vec3 leftEdge = {3 - 2.0f, 5, 3};  // depth 4, half width 2
  EXPECT_NEAR(Vec3Dot(&built.planes[0].normal, &leftEdge), built.planes[0].d, 1e-3f);

  Mat34 id;
  Mat34Identity(&id);
  ViewSetObjectTransform(&id);
  for (int i = 0; i < 4; ++i) {
    ExpectVec(g_FrustumPlanes.planes[i].normal, built.planes[i].normal.x,
              built.planes[i].normal.y, built.planes[i].normal.z, "identity object");
    EXPECT_FLOAT_EQ(g_FrustumPlanes.planes[i].d, built.planes[i].d);
  }
}

}  // namespace
