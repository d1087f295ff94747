// Sutherland-Hodgman clipping of clip lists against planes.
#include "renderer/clip.h"

#include "renderer/view.h"

ClipVertexPool g_ClipVertexPool;
Plane g_FarPlane;

namespace {

enum class Interp { Position, UV, Extra };

inline float PlaneDot(const Plane* p, const ClipVertex* v) {
  return p->normal.x * v->x + p->normal.y * v->y + p->normal.z * v->z;
}

// Clips `in` against one plane into `out`. Returns 1 when 3 or more corners remain, 0 when
// fewer, and 0 with an empty list when the pool has no vertex left for a crossing point.
template <Interp kind>
int32_t ClipPlane(const ClipList* in, ClipList* out, const Plane* plane) {
  const int32_t n = in->count;
  int32_t m = 0;
  if (n <= 0) {
    out->count = 0;
    return 0;
  }
  float dCur = PlaneDot(plane, in->corners[0]);
  bool inCur = dCur >= plane->d;
  for (int32_t i = 0; i < n; ++i) {
    ClipVertex* cur = in->corners[i];
    ClipVertex* next = in->corners[i + 1 < n ? i + 1 : 0];
    if (inCur) out->corners[m++] = cur;
    const float dNext = PlaneDot(plane, next);
    const bool inNext = dNext >= plane->d;
    if (inCur != inNext) {
      if (g_ClipVertexPool.count >= CLIP_VERTEX_MAX || m >= CLIP_VERTEX_MAX) {
        out->count = 0;
        return 0;
      }
      const float t = (plane->d - dCur) / (dNext - dCur);
      ClipVertex* c = &g_ClipVertexPool.vertices[g_ClipVertexPool.count++];
      c->x = cur->x + (next->x - cur->x) * t;
      c->y = cur->y + (next->y - cur->y) * t;
      c->z = cur->z + (next->z - cur->z) * t;
      if constexpr (kind == Interp::UV) {
        c->u = cur->u + (next->u - cur->u) * t;
        c->v = cur->v + (next->v - cur->v) * t;
      } else if constexpr (kind == Interp::Extra) {
        c->extra = cur->extra + (next->extra - cur->extra) * t;
      }
      out->corners[m++] = c;
    }
    dCur = dNext;
    inCur = inNext;
  }
  out->count = m;
  return m >= 3 ? 1 : 0;
}

typedef int32_t (*PlaneClipper)(const ClipList*, ClipList*, const Plane*);

// Planes from..2 into two stack lists in turn, plane 3 into the caller's list; `out` is left
// untouched when an early plane leaves fewer than `keep` corners.
int32_t ClipFour(const ClipList* in, ClipList* out, const Plane* planes, PlaneClipper first3,
                 PlaneClipper last, int32_t keep, int32_t from = 0) {
  ClipList a, b;
  const ClipList* src = in;
  ClipList* bufs[2] = {&a, &b};
  for (int32_t p = from; p < 3; ++p) {
    ClipList* dst = bufs[p & 1];
    first3(src, dst, &planes[p]);
    if (dst->count < keep) return 0;
    src = dst;
  }
  return last(src, out, &planes[3]);
}

}  // namespace

int32_t ClipPolygonPlane(const ClipList* in, ClipList* out, const Plane* plane) {
  return ClipPlane<Interp::Position>(in, out, plane);
}

int32_t ClipPolygonPlaneUV(const ClipList* in, ClipList* out, const Plane* plane) {
  return ClipPlane<Interp::UV>(in, out, plane);
}

int32_t ClipPolygonPlaneExtra(const ClipList* in, ClipList* out, const Plane* plane) {
  return ClipPlane<Interp::Extra>(in, out, plane);
}

int32_t ClipPolygonPlanes(const ClipList* in, ClipList* out, const Plane* planes) {
  return ClipFour(in, out, planes, ClipPolygonPlane, ClipPolygonPlane, 3);
}

int32_t ClipPolygonFrustum(const ClipList* in, ClipList* out) {
  return ClipFour(in, out, g_FrustumPlanes.planes, ClipPolygonPlane, ClipPolygonPlane, 3);
}

int32_t ClipPolygonFrustumUV(const ClipList* in, ClipList* out) {
  return ClipFour(in, out, g_FrustumPlanes.planes, ClipPolygonPlaneUV, ClipPolygonPlaneUV, 3);
}

// Clipping by a plane that every corner lies inside keeps the list as it is: the planes
// before the first one that some corner lies beyond are passed over.
int32_t FirstPlaneToClip(uint32_t inside) {
  int32_t p = 0;
  while (p < 3 && ((inside >> p) & 1) != 0) ++p;
  return p;
}

int32_t ClipPolygonFrustumKnown(const ClipList* in, ClipList* out, uint32_t inside) {
  return ClipFour(in, out, g_FrustumPlanes.planes, ClipPolygonPlane, ClipPolygonPlane, 3,
                  FirstPlaneToClip(inside));
}

int32_t ClipPolygonFrustumUVKnown(const ClipList* in, ClipList* out, uint32_t inside) {
  return ClipFour(in, out, g_FrustumPlanes.planes, ClipPolygonPlaneUV, ClipPolygonPlaneUV, 3,
                  FirstPlaneToClip(inside));
}

int32_t ClipPolygonFrustumMixed(const ClipList* in, ClipList* out) {
  return ClipFour(in, out, g_FrustumPlanes.planes, ClipPolygonPlaneUV, ClipPolygonPlaneExtra, 3);
}

int32_t ClipSegmentFrustum(const ClipList* in, ClipList* out) {
  // The caller reads the output count, so an early stop leaves it empty.
  out->count = 0;
  return ClipFour(in, out, g_FrustumPlanes.planes, ClipPolygonPlane, ClipPolygonPlane, 2);
}

void ClipAddPoint(ClipList* list, const Vec3* point) {
  const int32_t i = g_ClipVertexPool.count;
  if (i >= CLIP_VERTEX_MAX) return;
  ClipVertex* c = &g_ClipVertexPool.vertices[i];
  c->x = point->x;
  c->y = point->y;
  c->z = point->z;
  list->corners[i] = c;
  g_ClipVertexPool.count = i + 1;
}

void ClipSetFarPlane(float distance) {
  const Vec3 axis = {0.0f, 0.0f, 1.0f};
  Mat34RotateVector(&g_FarPlane.normal, &axis, &g_CameraToWorld);
  g_FarPlane.d = Vec3Dot(&g_FarPlane.normal, &g_ObjectEye) + distance;
}
