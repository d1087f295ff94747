// Face loops: back-face test, gather, frustum clip, projection, hand-off to the fill.
#include <new>

#include "renderer/clip.h"
#include "renderer/fixmath.h"
#include "renderer/geompool.h"
#include "renderer/pipeline.h"
#include "renderer/project.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/view.h"

namespace {

// What one face loop call has worked out for a vertex of g_VertexPool, shared by the faces
// that meet at it: its inside bits and its projection. An entry counts only when its stamp is
// that of the current call.
struct VertexWork {
  uint32_t bitsStamp;
  uint32_t projStamp;
  uint32_t bits;
  int32_t x, y;
  float w;
};

class VertexCache {
 public:
  ~VertexCache() { delete[] entries_; }
  // Starts a call; with no room for the pool's vertices, the loop works on every corner.
  void Begin() {
    if (size_ < g_VertexCount) {
      VertexWork* grown = new (std::nothrow) VertexWork[static_cast<size_t>(g_VertexCount)]();
      if (grown != nullptr) {
        delete[] entries_;
        entries_ = grown;
        size_ = g_VertexCount;
        stamp_ = 0;
      }
    }
    if (++stamp_ == 0) {
      for (int32_t i = 0; i < size_; ++i) entries_[i].bitsStamp = entries_[i].projStamp = 0;
      stamp_ = 1;
    }
  }
  VertexWork* entries() const { return entries_; }
  int32_t size() const { return size_; }
  uint32_t stamp() const { return stamp_; }

 private:
  VertexWork* entries_ = nullptr;
  int32_t size_ = 0;
  uint32_t stamp_ = 0;
};
VertexCache g_Work;

// One face loop call: the pools, frustum planes and eye it reads, copied once so that they
// stay in registers or on the stack across the fill calls, and the vertex work of the call.
class FaceWalk {
 public:
  explicit FaceWalk(const Vec3* eye)
      : faces_(g_FacePool),
        corners_(g_FaceVertexPool),
        vertices_(g_VertexPool),
        planes_(g_FacePlanePool),
        frustum_(g_FrustumPlanes.planes),
        eye_(*eye) {
    g_Work.Begin();
    work_ = g_Work.entries();
    size_ = static_cast<uint32_t>(g_Work.size());
    stamp_ = g_Work.stamp();
  }

  const Face& face(int32_t i) const { return faces_[i]; }
  const FaceVertex* corners(const Face& f) const { return &corners_[f.firstVertex]; }
  const Vec3& vertex(int32_t v) const { return vertices_[v]; }
  const Plane& plane(const Face& f) const { return planes_[f.plane]; }
  uint32_t stamp() const { return stamp_; }
  // The work entry of a vertex, or nullptr when the cache has no room for it.
  VertexWork* Find(int32_t vertex) const {
    return static_cast<uint32_t>(vertex) < size_ ? &work_[vertex] : nullptr;
  }

  // Where face i lies: Beyond too when it has no corners or more than the clipper takes, or
  // when the eye is not strictly in front of its plane. work[k] is set to the work entry of
  // corner k, *inside to the bits of the planes every corner lies inside.
  FaceSide Side(int32_t i, VertexWork** work, uint32_t* inside) const {
    const Face& f = faces_[i];
    const int32_t n = f.vertexCount;
    // Faces the gatherer refuses or the clipper reduces below 3 corners whatever the planes.
    if (static_cast<uint32_t>(n - 3) > static_cast<uint32_t>(CLIP_FACE_CORNERS_MAX - 3))
      return FaceSide::Beyond;
    const FaceVertex* fv = &corners_[f.firstVertex];
    const Vec3& nv = planes_[f.plane].normal;
    const Vec3& p0 = vertices_[fv[0].vertex];
    const float dx = p0.x - eye_.x, dy = p0.y - eye_.y, dz = p0.z - eye_.z;
    if (!(nv.x * dx + nv.y * dy + nv.z * dz < 0.0f)) return FaceSide::Beyond;
    uint32_t all = 15, any = 0;
    if (n == 3)
      CornerBits(fv, 3, work, &all, &any);  // triangles, the loop unrolled
    else
      CornerBits(fv, n, work, &all, &any);
    *inside = all;
    return ClipFaceSideOf(i, all, any);
  }

 private:
  // The inside bits of n corners, and-ed into *all and or-ed into *any.
  inline __attribute__((always_inline)) void CornerBits(const FaceVertex* fv, int32_t n,
                                                         VertexWork** work, uint32_t* all,
                                                         uint32_t* any) const {
    for (int32_t k = 0; k < n; ++k) {
      const int32_t v = fv[k].vertex;
      VertexWork* e = Find(v);
      work[k] = e;
      uint32_t bits;
      if (e == nullptr) {
        bits = frustum_.Bits(vertices_[v]);
      } else {
        if (e->bitsStamp != stamp_) {
          e->bits = frustum_.Bits(vertices_[v]);
          e->bitsStamp = stamp_;
        }
        bits = e->bits;
      }
      *all &= bits;
      *any |= bits;
    }
  }

  const Face* faces_;
  const FaceVertex* corners_;
  const Vec3* vertices_;
  const Plane* planes_;
  ClipInsideTest frustum_;
  Vec3 eye_;
  VertexWork* work_;
  uint32_t size_;
  uint32_t stamp_;
};

// Gathers face i into the emptied clip pool (in) and frustum-clips it (out), its corners all
// inside the planes set in `inside`; false when nothing of it is left.
template <bool kUV>
inline bool ClipAcross(int32_t i, uint32_t inside, ClipList* in, ClipList* out) {
  ClipPoolReset();
  if constexpr (kUV) {
    ClipGatherFaceUV(i, in);
    return ClipPolygonFrustumUVKnown(in, out, inside) != 0;
  } else {
    ClipGatherFace(i, in);
    return ClipPolygonFrustumKnown(in, out, inside) != 0;
  }
}

// Face i as the clipper passes it on (into out, through in): false when it is turned away,
// outside the frustum or clipped away.
template <bool kUV>
inline bool ClipFace(const FaceWalk& walk, int32_t i, ClipList* in, ClipList* out) {
  VertexWork* work[CLIP_FACE_CORNERS_MAX];
  uint32_t inside;
  const FaceSide side = walk.Side(i, work, &inside);
  if (side == FaceSide::Beyond) return false;
  if (side == FaceSide::Across) return ClipAcross<kUV>(i, inside, in, out);
  ClipPoolReset();
  if constexpr (kUV)
    ClipGatherFaceUV(i, out);
  else
    ClipGatherFace(i, out);
  return true;
}

// The shade row of a face normal: turned by the rotation of m (Mat34RotateVector), dotted
// with the light (Vec3Dot), each term in their order.
inline int32_t LightRowOf(const Vec3& v, const Mat34& m, const Vec3& light, int32_t levels) {
  const float nx = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0];
  const float ny = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1];
  const float nz = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2];
  const float l = nx * light.x + ny * light.y + nz * light.z;
  const int64_t row = -static_cast<int64_t>(FloatToIntSat((l + 1.0f) * -8.0f));
  if (row < 0) return 0;
  if (row > levels - 1) return levels - 1;
  return static_cast<int32_t>(row);
}

enum class Proj { Context, Portrait, Landscape };

// In landscape every texture is stored turned clockwise; the face's texture coordinates turn
// with it, so that textured faces look as they do upright. Coordinates are continuous: texel
// row r covers [r, r + 1) and turns into the column covering (S - r - 1, S - r].
inline void TurnCoords(float side, float* u, float* v) {
  const float t = *u;
  *u = side - *v;
  *v = t;
}

inline void TurnUV(const CRenderContext* rc, float* u, float* v) {
  TurnCoords(static_cast<float>(rc->textureSide), u, v);
}

// What the corners and light rows of one face loop call read: the model-view matrix, scale
// and centre, the texture side and orientation, the camera turn and the light.
struct ProjSetup {
  Mat34 m;
  float scale, cx, cy;
  float side;  // texture side, for turning coordinates
  bool turn;
  Mat34 cameraToWorld;  // for the light rows
  Vec3 light;
  explicit ProjSetup(const CRenderContext* rc)
      : m(g_ModelViewMatrix),
        scale(g_ProjectionInfo.projectionScale),
        cx(rc->centreX),
        cy(rc->centreY),
        side(static_cast<float>(rc->textureSide)),
        turn(rc->landscape != 0),
        cameraToWorld(g_CameraToWorld),
        light(g_LightVector) {}
};

// Whether the context has a shade table to take light rows from.
inline bool HasShadeTable(const CRenderContext* rc) {
  return rc->shadeTable != nullptr && rc->shadeLevels > 0;
}

// Points the tint table at the shade row of a face normal; the context has a shade table.
inline void SetLightRow(CRenderContext* rc, const ProjSetup& ps, const Vec3& normal) {
  const int32_t row = LightRowOf(normal, ps.cameraToWorld, ps.light, rc->shadeLevels);
  rc->tintTable = rc->shadeTable + static_cast<size_t>(row) * 256;
}

// Texture coordinates (turned when turn) times the corner's w.
inline void TurnAndWeigh(const ProjSetup& ps, bool turn, float u, float v, ScreenVertex* out) {
  if (turn) TurnCoords(ps.side, &u, &v);
  out->uw = u * out->w;
  out->vw = v * out->w;
}

// One corner position into the screen position and w of a screen vertex.
template <Proj kProj>
inline void ProjectCorner(CRenderContext* rc, const ProjSetup& ps, float px, float py, float pz,
                          ScreenVertex* out) {
  float w, sx, sy;
  if constexpr (kProj == Proj::Context) {
    const Vec3 p = {px, py, pz};
    Vec3 s;
    w = rc->transformProject(rc, &s, &p);
    sx = s.x;
    sy = s.y;
  } else {
    // Mat34TransformPoint, term by term in its order.
    const Mat34& m = ps.m;
    const float qx = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0] + m.t.x;
    const float qy = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1] + m.t.y;
    const float qz = px * m.m[0][2] + py * m.m[1][2] + pz * m.m[2][2] + m.t.z;
    w = -1.0f / qz;
    const float s = ps.scale * w;
    if constexpr (kProj == Proj::Portrait) {
      sx = ps.cx + qx * s;
      sy = ps.cy - qy * s;
    } else {
      sx = ps.cx + qy * s;
      sy = ps.cy + qx * s;
    }
  }
  out->x = FloatToIntSat(sx);
  out->y = FloatToIntSat(sy);
  out->w = w;
}

// Whether texture coordinates turn with the projection.
template <Proj kProj>
inline bool Turns(const ProjSetup& ps) {
  return kProj == Proj::Landscape || (kProj == Proj::Context && ps.turn);
}

// The corners of a whole face into poly, each vertex projected once per call (work[k] is the
// work entry of corner k, or nullptr); u and v are weighed by w when kUV.
template <Proj kProj, bool kUV>
inline void ProjectWhole(CRenderContext* rc, const ProjSetup& ps, const FaceWalk& walk,
                         const Face& f, VertexWork* const* work, ScreenPolygon* poly) {
  const int32_t n = f.vertexCount;
  const FaceVertex* fv = walk.corners(f);
  const TexCoord* texCoords = g_TexCoordPool;
  const uint32_t stamp = walk.stamp();
  const auto corner = [&](int32_t k) __attribute__((always_inline)) {
    ScreenVertex& sv = poly->v[k];
    VertexWork* e = kProj == Proj::Context ? nullptr : work[k];
    if (e != nullptr && e->projStamp == stamp) {
      sv.x = e->x;
      sv.y = e->y;
      sv.w = e->w;
    } else {
      const Vec3& p = walk.vertex(fv[k].vertex);
      ProjectCorner<kProj>(rc, ps, p.x, p.y, p.z, &sv);
      if (e != nullptr) {
        e->x = sv.x;
        e->y = sv.y;
        e->w = sv.w;
        e->projStamp = stamp;
      }
    }
    if constexpr (kUV) {
      const TexCoord& t = texCoords[fv[k].texCoord];
      TurnAndWeigh(ps, Turns<kProj>(ps), t.u, t.v, &sv);
    }
  };
  if (n == 3) {
    corner(0);
    corner(1);
    corner(2);
  } else {
    for (int32_t k = 0; k < n; ++k) corner(k);
  }
  poly->count = n;
}

// The corners of a clipped list into poly; false when they do not fit in it.
template <Proj kProj, bool kUV>
inline bool ProjectClipped(CRenderContext* rc, const ProjSetup& ps, const ClipList* out,
                           ScreenPolygon* poly) {
  const int32_t n = out->count;
  if (n > SCREEN_POLYGON_MAX) return false;
  for (int32_t k = 0; k < n; ++k) {
    const ClipVertex* c = out->corners[k];
    ProjectCorner<kProj>(rc, ps, c->x, c->y, c->z, &poly->v[k]);
    if constexpr (kUV) TurnAndWeigh(ps, Turns<kProj>(ps), c->u, c->v, &poly->v[k]);
  }
  poly->count = n;
  return true;
}

// The face loop of the span fillers: each face wholly inside the frustum projected from its
// own corners, each face across it clipped first; kLit sets the face's light row, kUV weighs
// texture coordinates.
template <Proj kProj, bool kLit, bool kUV>
inline void SpanFaces(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  const ProjSetup ps(rc);
  const FaceWalk walk(eye);
  for (int32_t i = first; i < first + count; ++i) {
    VertexWork* work[CLIP_FACE_CORNERS_MAX];
    uint32_t inside;
    const FaceSide side = walk.Side(i, work, &inside);
    if (side == FaceSide::Beyond) continue;
    const Face& f = walk.face(i);
    ScreenPolygon poly;
    if (side == FaceSide::Inside) {
      ProjectWhole<kProj, kUV>(rc, ps, walk, f, work, &poly);
    } else {
      ClipList in, out;
      if (!ClipAcross<kUV>(i, inside, &in, &out)) continue;
      if (!ProjectClipped<kProj, kUV>(rc, ps, &out, &poly)) continue;
    }
    if constexpr (kLit) {
      SetLightRow(rc, ps, walk.plane(f).normal);
      if constexpr (!kUV) rc->flatColour = rc->tintTable[rc->litBaseColour & 0xFF];
    }
    if constexpr (!kUV)
      for (int32_t k = 0; k < poly.count; ++k) poly.v[k].uw = poly.v[k].vw = 0.0f;
    rc->spanFiller(rc, &poly);
  }
}

static_assert(CLIP_FACE_CORNERS_MAX <= SCREEN_POLYGON_MAX);

template <Proj kProj, bool kLit>
void TexturedFaces(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->spanFiller == nullptr || (kLit && !HasShadeTable(rc))) return;
  SpanFaces<kProj, kLit, true>(rc, first, count, eye);
}

template <Proj kProj>
void LitFlatFaces(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (!HasShadeTable(rc)) return;
  SpanFaces<kProj, true, false>(rc, first, count, eye);
}

}  // namespace

int32_t LightRowForNormal(const Vec3* normal, int32_t levels) {
  return LightRowOf(*normal, g_CameraToWorld, g_LightVector, levels);
}

int32_t LightLevel(const Vec3* normal) {
  Vec3 n;
  Mat34RotateVector(&n, normal, &g_ModelViewMatrix);
  const float l = Vec3Dot(&n, &g_LightVector);
  if (l < 0.0f) return 0;
  return FloatToIntSat(l * 255.0f) & 0xFF;
}

void FaceLoopFlat(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->polygonFill == nullptr) return;
  const FaceWalk walk(eye);
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    if (!ClipFace<false>(walk, i, &in, &out)) continue;
    rc->polygonFill(rc, &out);
  }
}

void FaceLoopTextured(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->triangleFill == nullptr || rc->project == nullptr) return;
  const FaceWalk walk(eye);
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    if (!ClipFace<true>(walk, i, &in, &out)) continue;
    const int32_t n = out.count;
    out.corners[n] = nullptr;
    ProjectClipVertices(rc, &out, &g_ModelViewMatrix);
    if (rc->landscape)
      for (int32_t k = 0; k < n; ++k) TurnUV(rc, &out.corners[k]->u, &out.corners[k]->v);
    AffineVertex tri[3];
    const ClipVertex* c0 = out.corners[0];
    tri[0] = {c0->x, c0->y, c0->u, c0->v};
    for (int32_t k = 2; k < n; ++k) {
      const ClipVertex* a = out.corners[k - 1];
      const ClipVertex* b = out.corners[k];
      tri[1] = {a->x, a->y, a->u, a->v};
      tri[2] = {b->x, b->y, b->u, b->v};
      rc->triangleFill(rc, tri);
    }
  }
}

void FaceLoopTexturedZ(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->transformProject == nullptr) return;
  TexturedFaces<Proj::Context, false>(rc, first, count, eye);
}

void FaceLoopTexturedZFast(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  TexturedFaces<Proj::Portrait, false>(rc, first, count, eye);
}

void FaceLoopTexturedZFastLandscape(CRenderContext* rc, int32_t first, int32_t count,
                                    const Vec3* eye) {
  TexturedFaces<Proj::Landscape, false>(rc, first, count, eye);
}

void FaceLoopLitTextured(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  TexturedFaces<Proj::Portrait, true>(rc, first, count, eye);
}

void FaceLoopLitTexturedLandscape(CRenderContext* rc, int32_t first, int32_t count,
                                  const Vec3* eye) {
  TexturedFaces<Proj::Landscape, true>(rc, first, count, eye);
}

void FaceLoopLitFlat(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->spanFiller == nullptr) return;
  if (rc->landscape)
    LitFlatFaces<Proj::Landscape>(rc, first, count, eye);
  else
    LitFlatFaces<Proj::Portrait>(rc, first, count, eye);
}
