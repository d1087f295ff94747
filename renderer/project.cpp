// Camera-space to screen projection in portrait and landscape.
#include "renderer/project.h"

#include "renderer/clip.h"
#include "renderer/rendercontext.h"
#include "renderer/view.h"

// Visible points have negative z, so w is positive in front of the camera; z must not be 0. With a
// scale of 256, (1, 2, -4) gives s = 64 and lands 64 right of the centre and 128 above it. The
// locals let out be c.
void ProjectCameraPoint(CRenderContext* rc, Vec3* out, const Vec3* c) {
  const float w = -1.0f / c->z;
  const float s = g_ProjectionInfo.projectionScale * w;
  const float z = c->z;
  const float x = rc->centreX + c->x * s;
  const float y = rc->centreY - c->y * s;
  out->x = x;
  out->y = y;
  out->z = z;
}

// The picture is turned a quarter: camera y runs along screen x and camera x down screen y, so the
// same point lands 128 right and 64 below.
void ProjectCameraPointLandscape(CRenderContext* rc, Vec3* out, const Vec3* c) {
  const float w = -1.0f / c->z;
  const float s = g_ProjectionInfo.projectionScale * w;
  const float z = c->z;
  const float x = rc->centreX + c->y * s;
  const float y = rc->centreY + c->x * s;
  out->x = x;
  out->y = y;
  out->z = z;
}

float TransformProjectVertex(CRenderContext* rc, Vec3* out, const Vec3* point) {
  Vec3 c;
  Mat34TransformPoint(&c, point, &g_ModelViewMatrix);
  const float w = -1.0f / c.z;
  const float s = g_ProjectionInfo.projectionScale * w;
  out->x = rc->centreX + c.x * s;
  out->y = rc->centreY - c.y * s;
  out->z = c.z;
  return w;
}

float TransformProjectVertexLandscape(CRenderContext* rc, Vec3* out, const Vec3* point) {
  Vec3 c;
  Mat34TransformPoint(&c, point, &g_ModelViewMatrix);
  const float w = -1.0f / c.z;
  const float s = g_ProjectionInfo.projectionScale * w;
  out->x = rc->centreX + c.y * s;
  out->y = rc->centreY + c.x * s;
  out->z = c.z;
  return w;
}

void ProjectClipVertices(CRenderContext* rc, ClipList* list, const Mat34* m) {
  // The list must end in a null and hold each vertex once, since a repeated one would be
  // transformed again from its screen values.
  for (ClipVertex** p = list->corners; *p != nullptr; ++p) {
    ClipVertex* v = *p;
    const Vec3 pos = {v->x, v->y, v->z};
    Vec3 c, out;
    Mat34TransformPoint(&c, &pos, m);
    rc->project(rc, &out, &c);
    v->x = out.x;
    v->y = out.y;
    v->z = out.z;
  }
}
