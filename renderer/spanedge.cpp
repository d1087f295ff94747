// Edge set-up of the span walk.
#include "renderer/fixmath.h"
#include "renderer/raster.h"

void SpanEdgeSetup(SpanEdge* e, const ScreenVertex* a, const ScreenVertex* b) {
  const int32_t rows = WrapSub(b->y, a->y);
  e->rowsLeft = rows;
  e->x = WrapAdd(WrapShl(a->x, 10), 1023);
  e->y = a->y;
  e->w = a->w;
  e->uw = a->uw;
  e->vw = a->vw;
  if (rows != 0) {
    const int64_t dx = static_cast<int64_t>(WrapShl(WrapSub(b->x, a->x), 10));
    e->xStep = static_cast<int32_t>(static_cast<uint32_t>(dx / rows));
    const float inv = 1.0f / static_cast<float>(rows);
    e->wStep = (b->w - a->w) * inv;
    e->uwStep = (b->uw - a->uw) * inv;
    e->vwStep = (b->vw - a->vw) * inv;
  } else {
    e->xStep = 0;
    e->wStep = e->uwStep = e->vwStep = 0.0f;
  }
}

void ShadeEdgeSetup(SpanEdge* e, const TintVertex* a, const TintVertex* b) {
  const int32_t rows = WrapSub(b->y, a->y);
  e->rowsLeft = rows;
  e->x = WrapAdd(WrapShl(a->x, 10), 1023);
  e->y = a->y;
  e->w = a->w;
  e->uw = e->vw = 0.0f;
  e->uwStep = e->vwStep = 0.0f;
  if (rows != 0) {
    const int64_t dx = static_cast<int64_t>(WrapShl(WrapSub(b->x, a->x), 10));
    e->xStep = static_cast<int32_t>(static_cast<uint32_t>(dx / rows));
    e->wStep = (b->w - a->w) * (1.0f / static_cast<float>(rows));
  } else {
    e->xStep = 0;
    e->wStep = 0.0f;
  }
}

void ShadeEdgeStep(SpanEdge* e) {
  e->x = WrapAdd(e->x, e->xStep);
  e->w += e->wStep;
  e->y = WrapAdd(e->y, 1);
  e->rowsLeft -= 1;
}
