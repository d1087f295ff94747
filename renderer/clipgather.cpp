// Copying face corners out of the geometry pools into clip vertices.
#include "renderer/clip.h"
#include "renderer/geompool.h"
#include "renderer/view.h"

#include <cmath>

// Both limits have to be equal: a model face larger than the clip limit would be refused by
// GatherFace and vanish, and the pool is sized from this limit with 8 spare vertices for crossing
// points.
static_assert(CLIP_FACE_CORNERS_MAX == GEO_FACE_CORNERS_MAX);

namespace {

enum class Gather { Position, UV, Transformed };

// Appends the corners after those already in the pool and does not empty it, so callers reset it
// per face. Fields the kind does not fill keep stale values from earlier use.
template <Gather kind>
inline void GatherFace(int32_t face, ClipList* out, const Mat34* m) {
  const Face& f = g_FacePool[face];
  const int32_t n = f.vertexCount;
  // A refused face takes no vertices. With 30 in use, a 9-corner face would need 39 of 38 and
  // comes back empty.
  if (n < 0 || n > CLIP_FACE_CORNERS_MAX || g_ClipVertexPool.count + n > CLIP_VERTEX_MAX) {
    out->count = 0;
    return;
  }
  const FaceVertex* fv = &g_FaceVertexPool[f.firstVertex];
  for (int32_t k = 0; k < n; ++k) {
    // Copies, because projection later overwrites clip vertices with screen positions; the shared
    // vertex pool has to stay as it is.
    ClipVertex* c = &g_ClipVertexPool.vertices[g_ClipVertexPool.count++];
    const Vec3& p = g_VertexPool[fv[k].vertex];
    if constexpr (kind == Gather::Transformed) {
      Vec3 q;
      Mat34TransformPoint(&q, &p, m);
      c->x = q.x;
      c->y = q.y;
      c->z = q.z;
    } else {
      c->x = p.x;
      c->y = p.y;
      c->z = p.z;
    }
    if constexpr (kind == Gather::UV) {
      const TexCoord& t = g_TexCoordPool[fv[k].texCoord];
      c->u = t.u;
      c->v = t.v;
    }
    out->corners[k] = c;
  }
  out->count = n;
}

}  // namespace

void ClipGatherFace(int32_t face, ClipList* out) { GatherFace<Gather::Position>(face, out, nullptr); }

void ClipGatherFaceUV(int32_t face, ClipList* out) { GatherFace<Gather::UV>(face, out, nullptr); }

void ClipGatherFaceTransformed(int32_t face, ClipList* out, const Mat34* m) {
  GatherFace<Gather::Transformed>(face, out, m);
}

// Fills the list in either case and returns 1 as soon as one corner is strictly beyond g_FarPlane,
// so ClipSetFarPlane has to run first. A refused face has an empty list and gives 0.
int32_t ClipGatherFaceFar(int32_t face, ClipList* out) {
  ClipGatherFaceUV(face, out);
  for (int32_t k = 0; k < out->count; ++k) {
    const ClipVertex* c = out->corners[k];
    if (g_FarPlane.normal.x * c->x + g_FarPlane.normal.y * c->y + g_FarPlane.normal.z * c->z -
            g_FarPlane.d >
        0.0f)
      return 1;
  }
  return 0;
}

FaceSide ClipFaceSide(int32_t face) {
  const Face& f = g_FacePool[face];
  const FaceVertex* fv = &g_FaceVertexPool[f.firstVertex];
  // Starting values of the and and the or. Corners with bits 1011 and 0011 give all 3 and any 11:
  // bit 2 is in neither, so the face is Beyond. A face without corners counts as Inside.
  uint32_t all = 15, any = 0;
  for (int32_t k = 0; k < f.vertexCount; ++k) {
    const uint32_t bits = ClipInsideBits(g_VertexPool[fv[k].vertex], g_FrustumPlanes.planes);
    all &= bits;
    any |= bits;
  }
  return ClipFaceSideOf(face, all, any);
}

FaceSide ClipFaceSideNear(int32_t face, uint32_t any) {
  // Plane 0 meets the face's own corners, before any crossing point exists, so no margin is
  // needed.
  if ((any & 1) == 0) return FaceSide::Beyond;
  // Beyond a later plane, the crossing points that earlier planes make lie between corners
  // and so beyond it too, up to rounding: a margin well above the rounding of those points.
  const Face& f = g_FacePool[face];
  const int32_t n = f.vertexCount;
  const FaceVertex* fv = &g_FaceVertexPool[f.firstVertex];
  const Plane* pl = g_FrustumPlanes.planes;
  for (int32_t j = 1; j < 4; ++j) {
    if (any & (1u << j)) continue;
    float size = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
      const Vec3& p = g_VertexPool[fv[k].vertex];
      const float s = std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
      if (s > size) size = s;
    }
    // The margin grows with the coordinates: size 300 and d 100 give 0.004, so every corner must
    // lie below 99.996. A doubtful face stays Across, which costs a clip but loses nothing
    // visible.
    const float limit = pl[j].d - 1e-5f * (size + std::fabs(pl[j].d));
    bool clear = true;
    for (int32_t k = 0; k < n && clear; ++k) {
      const Vec3& p = g_VertexPool[fv[k].vertex];
      clear = pl[j].normal.x * p.x + pl[j].normal.y * p.y + pl[j].normal.z * p.z < limit;
    }
    if (clear) return FaceSide::Beyond;
  }
  return FaceSide::Across;
}

int32_t FaceRangeAnyVisible(const FaceGroup* group, const Mat34* m, const Plane* planes) {
  for (int32_t i = 0; i < group->faceCount; ++i) {
    // Each face gets the whole pool; without the reset, later faces would be refused as it fills.
    // Clip vertices a caller still holds are overwritten.
    ClipPoolReset();
    ClipList in, out;
    ClipGatherFaceTransformed(group->firstFace + i, &in, m);
    if (ClipPolygonPlanes(&in, &out, planes)) return 1;
  }
  return 0;
}
