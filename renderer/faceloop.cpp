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
  VertexWork* Find(int32_t vertex) {
    return vertex >= 0 && vertex < size_ ? &entries_[vertex] : nullptr;
  }
  uint32_t stamp() const { return stamp_; }

 private:
  VertexWork* entries_ = nullptr;
  int32_t size_ = 0;
  uint32_t stamp_ = 0;
};
VertexCache g_Work;

inline uint32_t CornerBits(int32_t vertex) {
  VertexWork* e = g_Work.Find(vertex);
  if (e == nullptr) return ClipInsideBits(g_VertexPool[vertex], g_FrustumPlanes.planes);
  if (e->bitsStamp != g_Work.stamp()) {
    e->bits = ClipInsideBits(g_VertexPool[vertex], g_FrustumPlanes.planes);
    e->bitsStamp = g_Work.stamp();
  }
  return e->bits;
}

// Drawn only when the eye is strictly in front of the face's plane.
inline bool FaceFacesEye(const Face& f, const Vec3* eye) {
  if (f.vertexCount < 1) return false;
  const Vec3& n = g_FacePlanePool[f.plane].normal;
  const Vec3& p0 = g_VertexPool[g_FaceVertexPool[f.firstVertex].vertex];
  const float dx = p0.x - eye->x, dy = p0.y - eye->y, dz = p0.z - eye->z;
  return n.x * dx + n.y * dy + n.z * dz < 0.0f;
}

// Resets the clip pool and back-face tests face i; then, unless the face lies wholly inside
// the frustum, gathers it (into in) and frustum-clips it (into out). The face, or nullptr when
// nothing of it is left to draw; *whole is set when the face is drawn as it stands, from its
// own corners in the pools, and the lists are then not written.
template <bool kUV>
inline const Face* ClipFace(int32_t i, const Vec3* eye, ClipList* in, ClipList* out,
                            bool* whole) {
  ClipPoolReset();
  const Face& f = g_FacePool[i];
  if (!FaceFacesEye(f, eye)) return nullptr;
  // Faces the gatherer refuses or the clipper reduces below 3 corners whatever the planes.
  if (f.vertexCount < 3 || f.vertexCount > CLIP_FACE_CORNERS_MAX) return nullptr;
  const FaceVertex* fv = &g_FaceVertexPool[f.firstVertex];
  uint32_t all = 15, any = 0;
  for (int32_t k = 0; k < f.vertexCount; ++k) {
    const uint32_t bits = CornerBits(fv[k].vertex);
    all &= bits;
    any |= bits;
  }
  const FaceSide side = ClipFaceSideOf(i, all, any);
  if (side == FaceSide::Beyond) return nullptr;
  *whole = side == FaceSide::Inside;
  if (*whole) return &f;
  if constexpr (kUV) {
    ClipGatherFaceUV(i, in);
    if (!ClipPolygonFrustumUV(in, out)) return nullptr;
  } else {
    ClipGatherFace(i, in);
    if (!ClipPolygonFrustum(in, out)) return nullptr;
  }
  return &f;
}

// The face's corners copied into the clip pool as the clipper would have passed them on.
template <bool kUV>
inline void GatherWhole(int32_t i, ClipList* out) {
  if constexpr (kUV)
    ClipGatherFaceUV(i, out);
  else
    ClipGatherFace(i, out);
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

// Points the tint table at the face's shade row; false when there is no shade table.
inline bool SetLightRow(CRenderContext* rc, const ProjSetup& ps, const Face& f) {
  if (rc->shadeTable == nullptr || rc->shadeLevels <= 0) return false;
  const int32_t row =
      LightRowOf(g_FacePlanePool[f.plane].normal, ps.cameraToWorld, ps.light, rc->shadeLevels);
  rc->tintTable = rc->shadeTable + static_cast<size_t>(row) * 256;
  return true;
}

// Texture coordinates (turned in landscape) times the corner's w.
inline void TurnAndWeigh(const ProjSetup& ps, bool turn, float u, float v, ScreenVertex* out) {
  if (turn) TurnCoords(ps.side, &u, &v);
  out->uw = u * out->w;
  out->vw = v * out->w;
}

// One corner (position p, texture coordinates u and v) into a screen vertex; u and v are
// multiplied by w when kUV.
template <Proj kProj, bool kUV>
inline void ProjectCorner(CRenderContext* rc, const ProjSetup& ps, float px, float py, float pz,
                          float u, float v, ScreenVertex* out) {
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
  if constexpr (kUV)
    TurnAndWeigh(ps, kProj == Proj::Landscape || (kProj == Proj::Context && ps.turn), u, v, out);
}

// Projects the corners of the face (whole) or of the clipped list into poly; false when they
// do not fit in it.
template <Proj kProj, bool kUV>
inline bool ProjectFace(CRenderContext* rc, const ProjSetup& ps, const Face& f, bool whole,
                        ClipList* out, ScreenPolygon* poly) {
  if (whole) {
    const int32_t n = f.vertexCount;
    if (n > SCREEN_POLYGON_MAX) return false;
    const FaceVertex* fv = &g_FaceVertexPool[f.firstVertex];
    for (int32_t k = 0; k < n; ++k) {
      float u = 0.0f, v = 0.0f;
      if constexpr (kUV) {
        const TexCoord& t = g_TexCoordPool[fv[k].texCoord];
        u = t.u;
        v = t.v;
      }
      VertexWork* e = kProj == Proj::Context ? nullptr : g_Work.Find(fv[k].vertex);
      if (e != nullptr && e->projStamp == g_Work.stamp()) {
        ScreenVertex& sv = poly->v[k];
        sv.x = e->x;
        sv.y = e->y;
        sv.w = e->w;
        if constexpr (kUV) TurnAndWeigh(ps, kProj == Proj::Landscape, u, v, &sv);
        continue;
      }
      const Vec3& p = g_VertexPool[fv[k].vertex];
      ProjectCorner<kProj, kUV>(rc, ps, p.x, p.y, p.z, u, v, &poly->v[k]);
      if (e != nullptr) {
        e->x = poly->v[k].x;
        e->y = poly->v[k].y;
        e->w = poly->v[k].w;
        e->projStamp = g_Work.stamp();
      }
    }
    poly->count = n;
    return true;
  }
  const int32_t n = out->count;
  if (n > SCREEN_POLYGON_MAX) return false;
  out->corners[n] = nullptr;
  for (int32_t k = 0; k < n; ++k) {
    const ClipVertex* c = out->corners[k];
    ProjectCorner<kProj, kUV>(rc, ps, c->x, c->y, c->z, kUV ? c->u : 0.0f, kUV ? c->v : 0.0f,
                              &poly->v[k]);
  }
  poly->count = n;
  return true;
}

template <Proj kProj, bool kLit>
void TexturedFaces(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->spanFiller == nullptr) return;
  const ProjSetup ps(rc);
  g_Work.Begin();
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    bool whole = false;
    const Face* f = ClipFace<true>(i, eye, &in, &out, &whole);
    if (f == nullptr) continue;
    ScreenPolygon poly;
    if (!ProjectFace<kProj, true>(rc, ps, *f, whole, &out, &poly)) continue;
    if (kLit && !SetLightRow(rc, ps, *f)) continue;
    rc->spanFiller(rc, &poly);
  }
}

template <Proj kProj>
void LitFlatFaces(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  const ProjSetup ps(rc);
  g_Work.Begin();
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    bool whole = false;
    const Face* f = ClipFace<false>(i, eye, &in, &out, &whole);
    if (f == nullptr) continue;
    if ((whole ? f->vertexCount : out.count) > SCREEN_POLYGON_MAX) continue;
    if (!SetLightRow(rc, ps, *f)) continue;
    rc->flatColour = rc->tintTable[rc->litBaseColour & 0xFF];
    ScreenPolygon poly;
    ProjectFace<kProj, false>(rc, ps, *f, whole, &out, &poly);
    for (int32_t k = 0; k < poly.count; ++k) poly.v[k].uw = poly.v[k].vw = 0.0f;
    rc->spanFiller(rc, &poly);
  }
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
  g_Work.Begin();
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    bool whole = false;
    if (!ClipFace<false>(i, eye, &in, &out, &whole)) continue;
    if (whole) GatherWhole<false>(i, &out);
    rc->polygonFill(rc, &out);
  }
}

void FaceLoopTextured(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->triangleFill == nullptr || rc->project == nullptr) return;
  g_Work.Begin();
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    bool whole = false;
    if (!ClipFace<true>(i, eye, &in, &out, &whole)) continue;
    if (whole) GatherWhole<true>(i, &out);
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
