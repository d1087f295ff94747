// Frustum clipping of faces and segments over a fixed pool of clip vertices.
#pragma once

#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "renderer/math3d.h"

struct FaceGroup;

// Largest face the pipelines take, the largest a model face may have: n corners keep at most
// n + 4 after the four planes and use at most n + 8 clip vertices.
constexpr int32_t CLIP_FACE_CORNERS_MAX = 30;
constexpr int32_t CLIP_VERTEX_MAX = CLIP_FACE_CORNERS_MAX + 8;

struct ClipVertex {
  float x, y, z;  // position; screen x, screen y and camera z once projected
  float u, v;     // texture coordinates in texels
  float extra;
};

struct ClipVertexPool {
  ClipVertex vertices[CLIP_VERTEX_MAX];
  int32_t count;
};
extern ClipVertexPool g_ClipVertexPool;

struct ClipList {
  int32_t count;
  ClipVertex* corners[CLIP_VERTEX_MAX + 1];  // room for a NULL after the last corner
};

extern Plane g_FarPlane;

inline void ClipPoolReset() { g_ClipVertexPool.count = 0; }

// Gatherers: list count 0 when the face has more corners than the pool can clip.
void ClipGatherFace(int32_t face, ClipList* out);
void ClipGatherFaceUV(int32_t face, ClipList* out);
void ClipGatherFaceTransformed(int32_t face, ClipList* out, const Mat34* m);
int32_t ClipGatherFaceFar(int32_t face, ClipList* out);
void ClipAddPoint(ClipList* list, const Vec3* point);

// Where a face of g_FacePool lies against g_FrustumPlanes, by the clipper's own corner test:
// every corner inside all four planes (clipping would keep the face as it is), every corner
// beyond one plane by more than rounding can bring back (clipping would leave nothing), or
// across (the face has to be clipped).
enum class FaceSide { Inside, Beyond, Across };
FaceSide ClipFaceSide(int32_t face);

// Bit j set when the point is inside frustum plane j, by the clipper's own test.
inline uint32_t ClipInsideBits(const Vec3& p, const Plane* planes) {
  uint32_t bits = 0;
  for (uint32_t j = 0; j < 4; ++j)
    bits |= static_cast<uint32_t>(planes[j].normal.x * p.x + planes[j].normal.y * p.y +
                                      planes[j].normal.z * p.z >=
                                  planes[j].d)
            << j;
  return bits;
}

// ClipInsideBits against four planes at once, the planes' terms four abreast: each lane sums
// the same products in the same order, so the bits are the same.
class ClipInsideTest {
 public:
  explicit ClipInsideTest(const Plane* planes) {
#if defined(__SSE__)
    nx_ = _mm_setr_ps(planes[0].normal.x, planes[1].normal.x, planes[2].normal.x, planes[3].normal.x);
    ny_ = _mm_setr_ps(planes[0].normal.y, planes[1].normal.y, planes[2].normal.y, planes[3].normal.y);
    nz_ = _mm_setr_ps(planes[0].normal.z, planes[1].normal.z, planes[2].normal.z, planes[3].normal.z);
    d_ = _mm_setr_ps(planes[0].d, planes[1].d, planes[2].d, planes[3].d);
#else
    for (int32_t j = 0; j < 4; ++j) planes_[j] = planes[j];
#endif
  }
  uint32_t Bits(const Vec3& p) const {
#if defined(__SSE__)
    const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx_, _mm_set1_ps(p.x)),
                                           _mm_mul_ps(ny_, _mm_set1_ps(p.y))),
                                _mm_mul_ps(nz_, _mm_set1_ps(p.z)));
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpge_ps(s, d_)));
#else
    return ClipInsideBits(p, planes_);
#endif
  }

 private:
#if defined(__SSE__)
  __m128 nx_, ny_, nz_, d_;
#else
  Plane planes_[4];
#endif
};

// The faces beyond a plane that ClipFaceSideOf has to weigh against rounding.
FaceSide ClipFaceSideNear(int32_t face, uint32_t any);

// ClipFaceSide from the inside bits of the face's corners, and-ed (all) and or-ed (any).
inline FaceSide ClipFaceSideOf(int32_t face, uint32_t all, uint32_t any) {
  if (all == 15) return FaceSide::Inside;
  // Beyond plane j while wholly inside the planes before it: the clipper reaches plane j with
  // the face's own corners and keeps none of them.
  for (uint32_t j = 0; j < 4; ++j) {
    const uint32_t before = (1u << j) - 1;
    if ((all & before) != before) break;
    if ((any & (1u << j)) == 0) return FaceSide::Beyond;
  }
  if (any == 15) return FaceSide::Across;
  return ClipFaceSideNear(face, any);
}

int32_t ClipPolygonPlane(const ClipList* in, ClipList* out, const Plane* plane);
int32_t ClipPolygonPlaneUV(const ClipList* in, ClipList* out, const Plane* plane);
int32_t ClipPolygonPlaneExtra(const ClipList* in, ClipList* out, const Plane* plane);
int32_t ClipPolygonFrustum(const ClipList* in, ClipList* out);
int32_t ClipPolygonFrustumUV(const ClipList* in, ClipList* out);
// ClipPolygonFrustum(UV) of a list whose corners all lie inside the frustum planes whose bits
// (ClipInsideBits) are set in `inside`.
int32_t ClipPolygonFrustumKnown(const ClipList* in, ClipList* out, uint32_t inside);
int32_t ClipPolygonFrustumUVKnown(const ClipList* in, ClipList* out, uint32_t inside);
int32_t ClipPolygonFrustumMixed(const ClipList* in, ClipList* out);
int32_t ClipSegmentFrustum(const ClipList* in, ClipList* out);
int32_t ClipPolygonPlanes(const ClipList* in, ClipList* out, const Plane* planes);
int32_t FaceRangeAnyVisible(const FaceGroup* group, const Mat34* m, const Plane* planes);
void ClipSetFarPlane(float distance);
