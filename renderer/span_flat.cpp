// Flat spans of the lit flat faces and the screen-space shade polygons.
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/spanwalk.h"

namespace {

// Fills polygons row by row with one colour or remaps the pixels under them through the tint
// table. SpanWalk hands each row's span and its two edges to a lambda, which clips the span to the
// image and, where depth matters, steps w = 1/depth along it. Both z-tested fillers first check
// here that the buffer has a float for each pixel of the current pitch and height, since they
// index it with the same offset as the draw target.
inline bool HasZ(const CRenderContext* rc) {
  return rc->zBuffer != nullptr &&
         rc->zBufferCapacity / 4 >= static_cast<uint64_t>(rc->pitch) * rc->bufferHeight;
}

// Walks w across the clipped span; returns false when nothing of it is in the row.
inline bool SpanW(int32_t xl, int32_t xr, int32_t pitch, const SpanEdge& l, const SpanEdge& r,
                  SpanClip* c, float* w, float* dw) {
  *dw = (r.w - l.w) / static_cast<float>(static_cast<int64_t>(xr) - xl);
  if (!ClipSpan(xl, xr, pitch, c)) return false;
  *w = l.w;
  // The slope covers the whole unclipped span, so w must catch up with the columns cut off at the
  // left: with 3 skipped it starts at l.w + 3 x dw.
  if (c->skipped > 0) *w += *dw * static_cast<float>(c->skipped);
  return true;
}

}  // namespace

void SpanFillLitFlatZ(CRenderContext* rc, const ScreenPolygon* poly) {
  if (rc->drawTarget == nullptr || rc->pitch <= 0 || !HasZ(rc)) return;
  uint8_t* const target = rc->drawTarget;
  float* const zbuf = rc->zBuffer;
  const int32_t pitch = rc->pitch;
  const uint8_t colour = static_cast<uint8_t>(rc->flatColour);
  SpanWalk(poly->v, poly->count, rc->bufferHeight, SpanEdgeSetup,
           [&](int32_t y, int32_t xl, int32_t xr, const SpanEdge& l, const SpanEdge& r) {
             SpanClip c;
             float w, dw;
             if (!SpanW(xl, xr, pitch, l, r, &c, &w, &dw)) return;
             const size_t off = static_cast<size_t>(y) * pitch + c.x0;
             uint8_t* p = target + off;
             float* z = zbuf + off;
             for (int32_t i = 0; i < c.count; ++i) {
               // Larger w is nearer: depth 2 gives 0.5 and beats depth 4 at 0.25. On a tie the
               // pixel drawn first stays.
               if (z[i] < w) {
                 z[i] = w;
                 p[i] = colour;
               }
               // Stepped for hidden pixels too, or w would no longer match its column.
               w += dw;
             }
           });
}

void CRenderContext::ShadePolygonZ(const TintPolygon* poly) {
  if (drawTarget == nullptr || tintTable == nullptr || pitch <= 0 || !HasZ(this)) return;
  uint8_t* const target = drawTarget;
  float* const zbuf = zBuffer;
  const uint8_t* const tint = tintTable;
  const int32_t rowLen = pitch;
  SpanWalk(poly->v, poly->count, bufferHeight, ShadeEdgeSetup,
           [&](int32_t y, int32_t xl, int32_t xr, const SpanEdge& l, const SpanEdge& r) {
             SpanClip c;
             float w, dw;
             if (!SpanW(xl, xr, rowLen, l, r, &c, &w, &dw)) return;
             const size_t off = static_cast<size_t>(y) * rowLen + c.x0;
             uint8_t* p = target + off;
             const float* z = zbuf + off;
             for (int32_t i = 0; i < c.count; ++i) {
               // Depth is read but not stored, so the tint hides nothing drawn later, and a second
               // polygon over the same pixels tints them again. A polygon exactly at the stored
               // depth leaves the pixel unchanged.
               if (z[i] < w) p[i] = tint[p[i]];
               w += dw;
             }
           });
}

void CRenderContext::ShadePolygon(const TintPolygon* poly) {
  if (drawTarget == nullptr || tintTable == nullptr || pitch <= 0) return;
  uint8_t* const target = drawTarget;
  const uint8_t* const tint = tintTable;
  const int32_t rowLen = pitch;
  SpanWalk(poly->v, poly->count, bufferHeight, ShadeEdgeSetup,
           [&](int32_t y, int32_t xl, int32_t xr, const SpanEdge&, const SpanEdge&) {
             SpanClip c;
             // No depth is needed, so the edges go unused and the span is only clipped.
             if (!ClipSpan(xl, xr, rowLen, &c)) return;
             uint8_t* p = target + static_cast<size_t>(y) * rowLen + c.x0;
             for (int32_t i = 0; i < c.count; ++i) p[i] = tint[p[i]];
           });
}
