// Affine textured triangles of the top view: 24.8 edges and texture steps, no z-buffer.
#include "renderer/fixmath.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/tri_order.h"

namespace {

// One side of the triangle in 24.8 fixed point: its x and texture position on the current row, and
// their change per row.
struct AffineEdge {
  int32_t x, u, v;
  int32_t xStep, uStep, vStep;
};

inline void AffineEdgeAdvance(AffineEdge* e, int32_t rows) {
  e->x = WrapAdd(e->x, WrapMul(e->xStep, rows));
  e->u = WrapAdd(e->u, WrapMul(e->uStep, rows));
  e->v = WrapAdd(e->v, WrapMul(e->vStep, rows));
}

struct AffineTex {
  const uint8_t* texels;
  uint32_t mask;
  int32_t log2;
};

// Draws rows y0 to y1 - 1, both ends of each row included. Texture coordinates are walked from the
// left edge with du and dv per pixel, so of the right edge only x is used. Both edges come back
// standing at y1, unless the bottom of the buffer ended the walk; a part that starts further down
// then has no rows to draw.
inline void AffineRows(uint8_t* target, int32_t pitch, int32_t height, int32_t y0, int32_t y1,
                       AffineEdge* l, AffineEdge* r, int32_t du, int32_t dv, const AffineTex& t) {
  int64_t y = y0;
  // Rows above the buffer are stepped over at once: y0 = -3 and y1 = 5 skip 3 rows, while y0 = -10
  // and y1 = -4 skip 6 and draw none, yet leave the edges right for the lower part.
  if (y < 0 && y1 > y) {
    const int64_t end = y1 < 0 ? y1 : 0;
    const int32_t skip = static_cast<int32_t>(end - y);
    AffineEdgeAdvance(l, skip);
    r->x = WrapAdd(r->x, WrapMul(r->xStep, skip));
    y = end;
  }
  for (; y < y1; ++y) {
    if (y >= height) return;
    int32_t xa = l->x >> 8;
    int32_t xb = r->x >> 8;
    if (xa <= xb) {
      uint32_t u = static_cast<uint32_t>(l->u);
      uint32_t v = static_cast<uint32_t>(l->v);
      // Moving the start to column 0 must move the texture along too: xa = -5 adds 5 x du and 5 x
      // dv, else the image would slide at the left border.
      if (xa < 0) {
        const int32_t skip = static_cast<int32_t>(-static_cast<int64_t>(xa) > INT32_MAX
                                                      ? INT32_MAX
                                                      : -static_cast<int64_t>(xa));
        u += static_cast<uint32_t>(du) * static_cast<uint32_t>(skip);
        v += static_cast<uint32_t>(dv) * static_cast<uint32_t>(skip);
        xa = 0;
      }
      if (xb > pitch - 1) xb = pitch - 1;
      uint8_t* p = target + static_cast<size_t>(y) * pitch;
      for (int32_t x = xa; x <= xb; ++x) {
        // Row times side plus column: with log2 7, v >> 8 = 3 and u >> 8 = 10 give 3 x 128 + 10 =
        // 394. The mask bounds the index, also for coordinates that wrapped below zero.
        p[x] = t.texels[(((v >> 8) << t.log2) + (u >> 8)) & t.mask];
        u += static_cast<uint32_t>(du);
        v += static_cast<uint32_t>(dv);
      }
    }
    AffineEdgeAdvance(l, 1);
    r->x = WrapAdd(r->x, r->xStep);
  }
}

// Keeps the slope divisions finite for a level edge.
inline float NonZero(float h) { return h == 0.0f ? 0.1f : h; }

}  // namespace

void FillTriangleTexturedAffine(CRenderContext* rc, const AffineVertex* t) {
  if (rc->drawTarget == nullptr || rc->texels == nullptr || rc->pitch <= 0) return;
  const TriOrder o = OrderTriangle(t);
  const bool midIsB = o.midIsB;
  const AffineVertex& T = t[o.top];
  const AffineVertex& A = t[o.a];
  const AffineVertex& B = t[o.b];
  const AffineVertex& M = midIsB ? B : A;
  const AffineVertex& Bo = midIsB ? A : B;

  const float hA = NonZero(T.y - A.y);
  const float hB = NonZero(T.y - B.y);
  const float hM = NonZero(M.y - Bo.y);
  const float sA = (T.x - A.x) / hA;
  const float sB = (T.x - B.x) / hB;
  const float sM = (M.x - Bo.x) / hM;
  const float ua = (T.u - A.u) / hA * 256.0f;
  const float ub = (T.u - B.u) / hB * 256.0f;
  const float um = (M.u - Bo.u) / hM * 256.0f;
  const float va = (T.v - A.v) / hA * 256.0f;
  const float vb = (T.v - B.v) / hB * 256.0f;
  const float vm = (M.v - Bo.v) / hM * 256.0f;
  // Subtracting the per-row changes of two edges leaves the change per pixel across a row: with sA
  // = -1, sB = 1, ua = 0 and ub = 512, the step is 512 / 2 = 256, one texel per pixel.
  const int32_t duUp = FloatToIntSat((ub - ua) / (sB - sA));
  const int32_t dvUp = FloatToIntSat((vb - va) / (sB - sA));
  const int32_t duLow = FloatToIntSat((ub - um) / (sB - sM));
  const int32_t dvLow = FloatToIntSat((vb - vm) / (sB - sM));

  AffineTex tex{rc->texels, rc->textureMask, rc->textureLog2 & 15};
  AffineEdge l, r;
  l.x = r.x = WrapShl(FloatToIntSat(T.x), 8);
  l.u = WrapShl(FloatToIntSat(T.u), 8);
  l.v = WrapShl(FloatToIntSat(T.v), 8);
  l.xStep = FloatToIntSat(sA * 256.0f);
  l.uStep = FloatToIntSat(ua);
  l.vStep = FloatToIntSat(va);
  r.u = r.v = r.uStep = r.vStep = 0;
  r.xStep = FloatToIntSat(sB * 256.0f);

  const int32_t yTop = FloatToIntSat(T.y);
  const int32_t yMid = FloatToIntSat(M.y);
  const int32_t yBot = FloatToIntSat(Bo.y);
  AffineRows(rc->drawTarget, rc->pitch, rc->bufferHeight, yTop, yMid, &l, &r, duUp, dvUp, tex);
  // Only the edge that ended at the middle corner restarts; the long one carries on from where the
  // upper part left it. A new left edge needs its texture start and steps as well.
  if (midIsB) {
    r.x = WrapShl(FloatToIntSat(M.x), 8);
    r.xStep = FloatToIntSat(sM * 256.0f);
  } else {
    l.x = WrapShl(FloatToIntSat(M.x), 8);
    l.u = WrapShl(FloatToIntSat(M.u), 8);
    l.v = WrapShl(FloatToIntSat(M.v), 8);
    l.xStep = FloatToIntSat(sM * 256.0f);
    l.uStep = FloatToIntSat(um);
    l.vStep = FloatToIntSat(vm);
  }
  AffineRows(rc->drawTarget, rc->pitch, rc->bufferHeight, yMid, yBot, &l, &r, duLow, dvLow, tex);
}
