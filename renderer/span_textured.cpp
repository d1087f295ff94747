// Perspective-correct textured spans: exact at the start of every 32-pixel block, linear
// inside it.
#include <type_traits>

#include "renderer/fixmath.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/spanwalk.h"

namespace {

struct TexSpanState {
  const uint8_t* texels;
  const uint8_t* tint;
  uint32_t mask;
  uint32_t vMask;  // keeps the whole texel rows of the 22.10 row offset
  int32_t log2;
};

// One run of at most 32 pixels with integer texture steps.
template <bool kZ, bool kTint>
inline float TexRun(const TexSpanState& s, uint8_t* p, float* z, int32_t count, float w, float dw,
                    uint32_t u, uint32_t du, uint32_t vr, uint32_t dv) {
  // One index counting up to zero from the run's end serves both rows.
  p += count;
  if (kZ) z += count;
  for (intptr_t i = -static_cast<intptr_t>(count); i != 0; ++i) {
    if (!kZ || z[i] < w) {
      if (kZ) z[i] = w;
      const uint8_t t = s.texels[s.mask & (((vr & s.vMask) + u) >> 10)];
      p[i] = kTint ? s.tint[t] : t;
    }
    w += dw;
    u += du;
    vr += dv;
  }
  return w;
}

// kInside: the polygon's corners all lie in columns 0 .. pitch, so every span does too (an
// edge's x never leaves the range of its two ends) and needs no clipping.
template <bool kZ, bool kTint, bool kInside>
inline void TexSpan(const TexSpanState& s, uint8_t* row, float* zrow, int32_t pitch, int32_t xl,
                    int32_t xr, const SpanEdge& l, const SpanEdge& r) {
  SpanClip c;
  if constexpr (kInside) {
    c.x0 = xl;
    c.count = xr - xl;
    c.skipped = 0;
  } else if (!ClipSpan(xl, xr, pitch, &c)) {
    return;
  }
  // The first block's scale when no pixel is skipped, started before the paths part.
  const float q0 = 1024.0f / l.w;
  if (c.count == 1 && (kInside || c.skipped == 0)) {
    // One pixel at the left edge: its exact texel, with no steps to work out (a pixel left
    // after clipping goes the general way).
    const float q = q0;
    const int32_t us = FloatToIntSat(q * l.uw);
    const int32_t vs = FloatToIntSat(q * l.vw);
    TexRun<kZ, kTint>(s, row + c.x0, kZ ? zrow + c.x0 : nullptr, 1, l.w, 0.0f,
                      static_cast<uint32_t>(us), 0, static_cast<uint32_t>(vs) << s.log2, 0);
    return;
  }
  const float k = RecipCount(static_cast<int64_t>(xr) - xl);
  const float dw = (r.w - l.w) * k;
  const float duw = (r.uw - l.uw) * k;
  const float dvw = (r.vw - l.vw) * k;
  float w = l.w, uw = l.uw, vw = l.vw;
  float q = q0;
  if (!kInside && c.skipped > 0) {
    const float sk = static_cast<float>(c.skipped);
    w += dw * sk;
    uw += duw * sk;
    vw += dvw * sk;
    q = 1024.0f / w;
  }
  uint8_t* p = row + c.x0;
  float* z = kZ ? zrow + c.x0 : nullptr;
  const float dw32 = dw * 32.0f;
  const float duw32 = duw * 32.0f;
  const float dvw32 = dvw * 32.0f;
  for (int32_t left = c.count; left > 0; left -= 32) {
    const int32_t run = left < 32 ? left : 32;
    const int32_t us = FloatToIntSat(q * uw);
    const int32_t vs = FloatToIntSat(q * vw);
    uw += duw32;
    vw += dvw32;
    const float qe = 1.0f / (w + dw32);
    const int32_t ue = FloatToIntSat(qe * uw * 1024.0f);
    const int32_t ve = FloatToIntSat(qe * vw * 1024.0f);
    const uint32_t du = static_cast<uint32_t>(WrapSub(ue, us) >> 5);
    const uint32_t dv = static_cast<uint32_t>(WrapSub(ve, vs) >> 5) << s.log2;
    const uint32_t vr = static_cast<uint32_t>(vs) << s.log2;
    w = TexRun<kZ, kTint>(s, p, z, run, w, dw, static_cast<uint32_t>(us), du, vr, dv);
    p += run;
    if (kZ) z += run;
    if (left > 32) q = 1024.0f / w;
  }
}

template <bool kZ, bool kTint>
void TexFill(CRenderContext* rc, const ScreenPolygon* poly) {
  if (rc->drawTarget == nullptr || rc->texels == nullptr || rc->pitch <= 0) return;
  if (kTint && rc->tintTable == nullptr) return;
  if (kZ && (rc->zBuffer == nullptr ||
             rc->zBufferCapacity / 4 < static_cast<uint64_t>(rc->pitch) * rc->bufferHeight))
    return;
  TexSpanState s;
  s.texels = rc->texels;
  s.tint = rc->tintTable;
  s.mask = rc->textureMask;
  s.log2 = rc->textureLog2 & 15;
  s.vMask = ~0u << (s.log2 + 10);
  uint8_t* const target = rc->drawTarget;
  float* const zbuf = rc->zBuffer;
  const int32_t pitch = rc->pitch;
  const int32_t n = poly->count;
  if (n <= 0 || n > SCREEN_POLYGON_MAX) return;
  uint32_t outside = 0;
  for (int32_t k = 0; k < n; ++k)
    outside |= static_cast<uint32_t>(poly->v[k].x) > static_cast<uint32_t>(pitch) ? 1u : 0u;
  auto walk = [&](auto insideTag) {
    constexpr bool kInside = decltype(insideTag)::value;
    SpanWalk(poly->v, n, rc->bufferHeight,
             [](SpanEdge* e, const ScreenVertex* a, const ScreenVertex* b) { SpanEdgeBegin(e, a, b); },
             [&](int32_t y, int32_t xl, int32_t xr, const SpanEdge& l, const SpanEdge& r) {
               const size_t off = static_cast<size_t>(y) * static_cast<size_t>(pitch);
               TexSpan<kZ, kTint, kInside>(s, target + off, kZ ? zbuf + off : nullptr, pitch, xl,
                                           xr, l, r);
             });
  };
  if (outside == 0)
    walk(std::true_type{});
  else
    walk(std::false_type{});
}

}  // namespace

void SpanFillTexturedPerspZ(CRenderContext* rc, const ScreenPolygon* poly) {
  TexFill<true, false>(rc, poly);
}

void SpanFillTexturedPersp(CRenderContext* rc, const ScreenPolygon* poly) {
  TexFill<false, false>(rc, poly);
}

void SpanFillLitTexturedPerspZ(CRenderContext* rc, const ScreenPolygon* poly) {
  TexFill<true, true>(rc, poly);
}
