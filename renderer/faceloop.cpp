// Face loops: back-face test, gather, frustum clip, projection, hand-off to the fill.
#include "renderer/clip.h"
#include "renderer/fixmath.h"
#include "renderer/geompool.h"
#include "renderer/pipeline.h"
#include "renderer/project.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/view.h"

namespace {

// Drawn only when the eye is strictly in front of the face's plane.
inline bool FaceFacesEye(const Face& f, const Vec3* eye) {
  if (f.vertexCount < 1) return false;
  const Vec3& n = g_FacePlanePool[f.plane].normal;
  const Vec3& p0 = g_VertexPool[g_FaceVertexPool[f.firstVertex].vertex];
  const float dx = p0.x - eye->x, dy = p0.y - eye->y, dz = p0.z - eye->z;
  return n.x * dx + n.y * dy + n.z * dz < 0.0f;
}

// Points the tint table at the face's shade row; false when there is no shade table.
inline bool SetLightRow(CRenderContext* rc, const Face& f) {
  if (rc->shadeTable == nullptr || rc->shadeLevels <= 0) return false;
  const int32_t row = LightRowForNormal(&g_FacePlanePool[f.plane].normal, rc->shadeLevels);
  rc->tintTable = rc->shadeTable + static_cast<size_t>(row) * 256;
  return true;
}

// Resets the clip pool, then back-face tests, gathers (into in) and frustum-clips (into out)
// face i; the face, or nullptr when nothing of it is left to draw.
template <bool kUV>
inline const Face* ClipFace(int32_t i, const Vec3* eye, ClipList* in, ClipList* out) {
  ClipPoolReset();
  const Face& f = g_FacePool[i];
  if (!FaceFacesEye(f, eye)) return nullptr;
  if constexpr (kUV) {
    ClipGatherFaceUV(i, in);
    if (!ClipPolygonFrustumUV(in, out)) return nullptr;
  } else {
    ClipGatherFace(i, in);
    if (!ClipPolygonFrustum(in, out)) return nullptr;
  }
  return &f;
}

enum class Proj { Context, Portrait, Landscape };

// In landscape every texture is stored turned clockwise; the face's texture coordinates turn
// with it, so that textured faces look as they do upright. Coordinates are continuous: texel
// row r covers [r, r + 1) and turns into the column covering (S - r - 1, S - r].
inline void TurnUV(const CRenderContext* rc, float* u, float* v) {
  const float t = *u;
  *u = static_cast<float>(rc->textureSide) - *v;
  *v = t;
}

// One corner into a screen vertex; u and v are multiplied by w when kUV.
template <Proj kProj, bool kUV>
inline void ProjectCorner(CRenderContext* rc, const ClipVertex* c, ScreenVertex* out) {
  const Vec3 p = {c->x, c->y, c->z};
  float w, sx, sy;
  if constexpr (kProj == Proj::Context) {
    Vec3 s;
    w = rc->transformProject(rc, &s, &p);
    sx = s.x;
    sy = s.y;
  } else {
    Vec3 q;
    Mat34TransformPoint(&q, &p, &g_ModelViewMatrix);
    w = -1.0f / q.z;
    const float s = g_ProjectionInfo.projectionScale * w;
    if constexpr (kProj == Proj::Portrait) {
      sx = rc->centreX + q.x * s;
      sy = rc->centreY - q.y * s;
    } else {
      sx = rc->centreX + q.y * s;
      sy = rc->centreY + q.x * s;
    }
  }
  out->x = FloatToIntSat(sx);
  out->y = FloatToIntSat(sy);
  out->w = w;
  if constexpr (kUV) {
    float u = c->u, v = c->v;
    if (kProj == Proj::Landscape || (kProj == Proj::Context && rc->landscape)) TurnUV(rc, &u, &v);
    out->uw = u * w;
    out->vw = v * w;
  }
}

template <Proj kProj, bool kLit>
void TexturedFaces(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->spanFiller == nullptr) return;
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    const Face* f = ClipFace<true>(i, eye, &in, &out);
    if (f == nullptr) continue;
    const int32_t n = out.count;
    if (n > SCREEN_POLYGON_MAX) continue;
    out.corners[n] = nullptr;
    ScreenPolygon poly;
    for (int32_t k = 0; k < n; ++k) ProjectCorner<kProj, true>(rc, out.corners[k], &poly.v[k]);
    poly.count = n;
    if (kLit && !SetLightRow(rc, *f)) continue;
    rc->spanFiller(rc, &poly);
  }
}

}  // namespace

int32_t LightRowForNormal(const Vec3* normal, int32_t levels) {
  Vec3 n;
  Mat34RotateVector(&n, normal, &g_CameraToWorld);
  const float l = Vec3Dot(&n, &g_LightVector);
  const int64_t row = -static_cast<int64_t>(FloatToIntSat((l + 1.0f) * -8.0f));
  if (row < 0) return 0;
  if (row > levels - 1) return levels - 1;
  return static_cast<int32_t>(row);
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
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    if (!ClipFace<false>(i, eye, &in, &out)) continue;
    rc->polygonFill(rc, &out);
  }
}

void FaceLoopTextured(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye) {
  if (rc->triangleFill == nullptr || rc->project == nullptr) return;
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    if (!ClipFace<true>(i, eye, &in, &out)) continue;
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
  for (int32_t i = first; i < first + count; ++i) {
    ClipList in, out;
    const Face* f = ClipFace<false>(i, eye, &in, &out);
    if (f == nullptr) continue;
    const int32_t n = out.count;
    if (n > SCREEN_POLYGON_MAX) continue;
    if (!SetLightRow(rc, *f)) continue;
    rc->flatColour = rc->tintTable[rc->litBaseColour & 0xFF];
    out.corners[n] = nullptr;
    ScreenPolygon poly;
    for (int32_t k = 0; k < n; ++k) {
      if (rc->landscape)
        ProjectCorner<Proj::Landscape, false>(rc, out.corners[k], &poly.v[k]);
      else
        ProjectCorner<Proj::Portrait, false>(rc, out.corners[k], &poly.v[k]);
      poly.v[k].uw = poly.v[k].vw = 0.0f;
    }
    poly.count = n;
    rc->spanFiller(rc, &poly);
  }
}
