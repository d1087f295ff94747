// Camera, view matrices, frustum planes and the light of the lit render types.
#pragma once

#include "renderer/math3d.h"

struct Model;

// Eye, axes, target and up point; the camera looks along minus its z axis.
struct Camera {
  Vec3 eye;
  Vec3 zAxis;    // unit, from the target to the eye
  Vec3 yAxis;    // unit
  Vec3 xAxis;    // unit
  Vec3 target;
  Vec3 upPoint;  // a point: the y axis leans towards it
};
static_assert(sizeof(Camera) == 18 * 4);

// The four side planes (left, right, bottom, top) and the field of view that shapes them.
struct FrustumPlanes {
  Plane planes[4];
  float sinX, cosX, sinY, cosY;
};

extern Mat34 g_ViewMatrix;       // world to camera
extern Mat34 g_CameraToWorld;    // camera to world
extern Mat34 g_ModelViewMatrix;  // space being drawn to camera
extern Vec3 g_EyePosition;
extern Vec3 g_ObjectEye;         // eye in the space of the last frustum build
extern FrustumPlanes g_FrustumPlanes;
extern Vec3 g_LightVector;
extern int32_t g_LightEnabled;
extern float g_LightAmbient;

void CameraInit(Camera* cam);
void CameraSet(Camera* cam, const Vec3* eye, const Vec3* target, const Vec3* upPoint);
void CameraUpdateAxes(Camera* cam);
void CameraMove(Camera* cam, float dx, float dy, float dz);
void CameraMoveTo(Camera* cam, const Vec3* point);
void CameraMoveEye(Camera* cam, const Vec3* v);
void CameraMoveTarget(Camera* cam, const Vec3* v);
void CameraOrbitTarget(Camera* cam, AngleIndex angle, int32_t axis);
void CameraOrbitPoint(Camera* cam, const Vec3* point, AngleIndex angle, int32_t axis);
void CameraCopy(Camera* dst, const Camera* src);

void ViewSetCamera(const Camera* cam);
void ViewSetFieldOfView(float width, float height);
void ViewBuildFrustum();
void ViewPlaneFromCamera(const Vec3* normal, Plane* out);
void ViewSetObjectTransform(const Mat34* worldToObject);
void ViewBuildFrustumFor(const Mat34* cameraToWorld);
void ViewScreenToWorld(Vec3* out, int32_t x, int32_t y, float depth, const Camera* cam);

struct PickRay {
  Vec3 direction;
  Vec3 origin;
};
void ViewPickRay(PickRay* out, int32_t x, int32_t y, const Camera* cam);

void GeoTransformFace(int32_t face, const Mat34* m, int32_t withVertices);
void GeoTransformFaces(int32_t first, int32_t count, const Mat34* m);
void ModelTransform(Model* model, const Mat34* m);
void ModelScaleTexCoords(Model* model);
int32_t GeoFaceVertexIndices(int32_t face, int32_t* out);

void LightReset();
void LightEnable();
void LightDisable();
