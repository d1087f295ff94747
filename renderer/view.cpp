// Cameras, the view matrices and the frustum planes built from them, and the light.
#include "renderer/view.h"

#include <cmath>

#include "renderer/rendercontext.h"

Mat34 g_ViewMatrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
Mat34 g_CameraToWorld = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
Mat34 g_ModelViewMatrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
Vec3 g_EyePosition;
// The eye in the space the frustum planes are built for. It equals g_EyePosition except while
// planes are being built for another transform.
Vec3 g_ObjectEye;
FrustumPlanes g_FrustumPlanes;
Vec3 g_LightVector = {0.0f, 0.894427f, -0.447214f};
int32_t g_LightEnabled;
float g_LightAmbient;

// upPoint is a position, not a direction: here it lies 4 above the eye, giving y axis (0, 1, 0)
// and z axis (0, 0, 1).
void CameraInit(Camera* cam) {
  Vec3Set(&cam->eye, 0.0f, 0.0f, 4.0f);
  Vec3Set(&cam->target, 0.0f, 0.0f, 0.0f);
  Vec3Set(&cam->upPoint, 0.0f, 4.0f, 4.0f);
  CameraUpdateAxes(cam);
}

void CameraSet(Camera* cam, const Vec3* eye, const Vec3* target, const Vec3* upPoint) {
  cam->eye = *eye;
  cam->target = *target;
  cam->upPoint = *upPoint;
  CameraUpdateAxes(cam);
}

// Rebuilds the axes from the three points and must follow each change to them. The z axis runs
// from target to eye, so the camera looks along its negative z. upPoint need not be square to the
// view: y is computed again from z and x. Eye and target must differ, and upPoint must not lie on
// the line through them, or an axis has no direction.
void CameraUpdateAxes(Camera* cam) {
  Vec3Sub(&cam->zAxis, &cam->eye, &cam->target);
  Vec3Normalize(&cam->zAxis);
  Vec3Sub(&cam->yAxis, &cam->upPoint, &cam->eye);
  Vec3Normalize(&cam->yAxis);
  Vec3Cross(&cam->xAxis, &cam->yAxis, &cam->zAxis);
  Vec3Normalize(&cam->xAxis);
  Vec3Cross(&cam->yAxis, &cam->zAxis, &cam->xAxis);
  Vec3Normalize(&cam->yAxis);
}

// Moves along the camera's own axes. All three points shift by the same offset, which keeps the
// viewing direction.
void CameraMove(Camera* cam, float dx, float dy, float dz) {
  Vec3 off, t;
  Vec3ScaleTo(&off, &cam->xAxis, dx);
  Vec3ScaleTo(&t, &cam->yAxis, dy);
  Vec3AddTo(&off, &t);
  Vec3ScaleTo(&t, &cam->zAxis, dz);
  Vec3AddTo(&off, &t);
  Vec3AddTo(&cam->eye, &off);
  Vec3AddTo(&cam->target, &off);
  Vec3AddTo(&cam->upPoint, &off);
  CameraUpdateAxes(cam);
}

void CameraMoveTo(Camera* cam, const Vec3* point) {
  Vec3 off;
  Vec3Sub(&off, point, &cam->eye);
  Vec3AddTo(&cam->eye, &off);
  Vec3AddTo(&cam->target, &off);
  Vec3AddTo(&cam->upPoint, &off);
  CameraUpdateAxes(cam);
}

// The target stays, so the camera turns as it moves; upPoint goes along to keep its place relative
// to the eye.
void CameraMoveEye(Camera* cam, const Vec3* v) {
  Vec3AddTo(&cam->eye, v);
  Vec3AddTo(&cam->upPoint, v);
  CameraUpdateAxes(cam);
}

void CameraMoveTarget(Camera* cam, const Vec3* v) {
  Vec3AddTo(&cam->target, v);
  CameraUpdateAxes(cam);
}

void CameraOrbitPoint(Camera* cam, const Vec3* point, AngleIndex angle, int32_t axis) {
  Mat34 m;
  Mat34RotateAxisAt(&m, point, angle, axis);
  Mat34TransformPoint(&cam->upPoint, &cam->upPoint, &m);
  Mat34TransformPoint(&cam->target, &cam->target, &m);
  Mat34TransformPoint(&cam->eye, &cam->eye, &m);
  CameraUpdateAxes(cam);
}

void CameraOrbitTarget(Camera* cam, AngleIndex angle, int32_t axis) {
  // A copy, so the pivot stays fixed while cam->target is itself rewritten.
  const Vec3 target = cam->target;
  CameraOrbitPoint(cam, &target, angle, axis);
}

void CameraCopy(Camera* dst, const Camera* src) { *dst = *src; }

// Stores the camera axes as columns of the view matrix and as rows of its inverse, which works
// because they are perpendicular unit vectors. The frustum planes are not rebuilt here; that takes
// a later ViewBuildFrustum.
void ViewSetCamera(const Camera* cam) {
  const Vec3* ax[3] = {&cam->xAxis, &cam->yAxis, &cam->zAxis};
  for (int k = 0; k < 3; ++k) {
    g_ViewMatrix.m[k][0] = (&cam->xAxis.x)[k];
    g_ViewMatrix.m[k][1] = (&cam->yAxis.x)[k];
    g_ViewMatrix.m[k][2] = (&cam->zAxis.x)[k];
  }
  const Vec3& e = cam->eye;
  // Each translation part is minus the eye's projection on one axis: an eye at (0, 0, 4) with
  // unaltered axes gives t.z = -4, so the origin lands 4 in front, at negative z.
  g_ViewMatrix.t.x = -(e.x * g_ViewMatrix.m[0][0] + e.y * g_ViewMatrix.m[1][0] +
                       e.z * g_ViewMatrix.m[2][0]);
  g_ViewMatrix.t.y = -(e.x * g_ViewMatrix.m[0][1] + e.y * g_ViewMatrix.m[1][1] +
                       e.z * g_ViewMatrix.m[2][1]);
  g_ViewMatrix.t.z = -(e.x * g_ViewMatrix.m[0][2] + e.y * g_ViewMatrix.m[1][2] +
                       e.z * g_ViewMatrix.m[2][2]);
  for (int k = 0; k < 3; ++k) {
    g_CameraToWorld.m[k][0] = ax[k]->x;
    g_CameraToWorld.m[k][1] = ax[k]->y;
    g_CameraToWorld.m[k][2] = ax[k]->z;
  }
  g_CameraToWorld.t = e;
  g_EyePosition = e;
  g_ObjectEye = e;
}

// Stores only sines and cosines, so the projection values must be set before and the planes built
// after. If twice the focal length equals width times aspect, the angle is 45 degrees and both are
// about 0.707.
void ViewSetFieldOfView(float width, float height) {
  const float focal = g_ProjectionInfo.focalLength;
  const float aspect = g_ProjectionInfo.aspect;
  const double ax = MathAtan(focal / width * 2.0f / aspect);
  const double ay = MathAtan(focal / height * 2.0f / aspect);
  g_FrustumPlanes.sinX = static_cast<float>(std::sin(ax));
  g_FrustumPlanes.cosX = static_cast<float>(std::cos(ax));
  g_FrustumPlanes.sinY = static_cast<float>(std::sin(ay));
  g_FrustumPlanes.cosY = static_cast<float>(std::cos(ay));
}

void ViewPlaneFromCamera(const Vec3* normal, Plane* out) {
  Mat34RotateVector(&out->normal, normal, &g_CameraToWorld);
  // The plane passes through the eye, apart from the small amount added to d.
  out->d = Vec3Dot(&out->normal, &g_ObjectEye) + 0.0001f;
}

void ViewBuildFrustum() {
  const float s = g_FrustumPlanes.sinX, c = g_FrustumPlanes.cosX;
  const float s2 = g_FrustumPlanes.sinY, c2 = g_FrustumPlanes.cosY;
  // Side planes only, with normals pointing into the view: the point straight ahead, (0, 0, -1),
  // gives a positive product with all four.
  const Vec3 n[4] = {{s, 0.0f, -c}, {-s, 0.0f, -c}, {0.0f, s2, -c2}, {0.0f, -s2, -c2}};
  for (int i = 0; i < 4; ++i) ViewPlaneFromCamera(&n[i], &g_FrustumPlanes.planes[i]);
}

// Builds the planes in object space, so an object's points can be tested untransformed.
// ViewBuildFrustum reads the globals, hence they are swapped for the call and put back; the planes
// themselves stay in object space until the next build.
void ViewSetObjectTransform(const Mat34* worldToObject) {
  const Mat34 saved = g_CameraToWorld;
  Mat34Mul(&g_CameraToWorld, &saved, worldToObject);
  Mat34TransformPoint(&g_ObjectEye, &g_EyePosition, worldToObject);
  ViewBuildFrustum();
  g_CameraToWorld = saved;
  g_ObjectEye = g_EyePosition;
}

void ViewBuildFrustumFor(const Mat34* cameraToWorld) {
  const Mat34 saved = g_CameraToWorld;
  g_CameraToWorld = *cameraToWorld;
  g_ObjectEye = cameraToWorld->t;
  ViewBuildFrustum();
  g_CameraToWorld = saved;
  g_ObjectEye = g_EyePosition;
}

void ViewScreenToWorld(Vec3* out, int32_t x, int32_t y, float depth, const Camera* cam) {
  const float scale = g_ProjectionInfo.projectionScale;
  const float fx = (static_cast<float>(x) - g_ProjectionInfo.centreX) / scale;
  // Screen y grows downward, so it is negated. With a centre of 200 and a scale of 100, column 250
  // gives fx = 0.5 in the line above.
  const float fy = -(static_cast<float>(y) - g_ProjectionInfo.centreY) / scale;
  Vec3 t;
  *out = cam->eye;
  Vec3ScaleTo(&t, &cam->xAxis, fx);
  Vec3AddTo(out, &t);
  Vec3ScaleTo(&t, &cam->yAxis, fy);
  Vec3AddTo(out, &t);
  Vec3ScaleTo(&t, &cam->zAxis, depth);
  Vec3AddTo(out, &t);
}

void ViewPickRay(PickRay* out, int32_t x, int32_t y, const Camera* cam) {
  Vec3 p;
  // Depth -1 is one unit in front of the eye, as the z axis points backward.
  ViewScreenToWorld(&p, x, y, -1.0f, cam);
  Vec3Sub(&out->direction, &p, &cam->eye);
  Vec3Normalize(&out->direction);
  out->origin = cam->eye;
}

// Also clears the view matrix, so ViewSetCamera is needed before the next use of a camera's view.
// The vector becomes its starting value again, (0, 2, -1) divided by its length; whether the light
// is enabled does not change.
void LightReset() {
  Vec3Set(&g_LightVector, 0.0f, 2.0f, -1.0f);
  Vec3Normalize(&g_LightVector);
  g_LightAmbient = 0.0f;
  Mat34Identity(&g_ViewMatrix);
}

void LightEnable() { g_LightEnabled = 1; }
void LightDisable() { g_LightEnabled = 0; }
