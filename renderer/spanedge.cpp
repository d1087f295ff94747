// Edge set-up of the span walk.
#include "renderer/fixmath.h"
#include "renderer/raster.h"
#include "renderer/spanwalk.h"

namespace {

struct RecipTable {
  float v[RECIP_TABLE_SIZE];
  RecipTable() {
    // Entry 0 holds zero instead of a division by zero.
    v[0] = 0.0f;
    for (int32_t n = 1; n < RECIP_TABLE_SIZE; ++n) v[n] = 1.0f / static_cast<float>(n);
  }
};
const RecipTable kRecip;

}  // namespace

// The entries are filled by the constructor of kRecip at start-up, so initialisers of globals
// elsewhere must not count on them.
const float* const g_RecipTable = kRecip.v;

void SpanEdgeSetup(SpanEdge* e, const ScreenVertex* a, const ScreenVertex* b) {
  SpanEdgeBegin(e, a, b);
}

void ShadeEdgeSetup(SpanEdge* e, const TintVertex* a, const TintVertex* b) {
  const int32_t rows = WrapSub(b->y, a->y);
  e->rowsLeft = rows;
  // 22.10 fixed point plus 1023, so that a later shift right by 10 rounds up: x = 5 gives 6143,
  // still column 5, and half a column more gives 6655, column 6.
  e->x = WrapAdd(WrapShl(a->x, 10), 1023);
  float wStep = 0.0f;
  if (rows != 0) {
    e->xStep = EdgeXStep(WrapShl(WrapSub(b->x, a->x), 10), rows);
    wStep = (b->w - a->w) * RecipCount(rows);
  } else {
    e->xStep = 0;
  }
#if defined(__SSE__)
  // Whole stores, as the row steps load them.
  _mm_store_ps(&e->w, _mm_set_ss(a->w));
  _mm_store_ps(&e->wStep, _mm_set_ss(wStep));
#else
  e->w = a->w;
  e->uw = e->vw = 0.0f;
  e->wStep = wStep;
  e->uwStep = e->vwStep = 0.0f;
#endif
}
