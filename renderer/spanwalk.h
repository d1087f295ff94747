// The edge walk shared by the span fillers and the shade polygons.
#pragma once

#include <cstddef>
#include <cstdint>

#include "renderer/fixmath.h"
#include "renderer/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The walk's pieces are expanded in every filler, so that its edges stay in registers.
#if defined(__GNUC__)
#define SPAN_INLINE inline __attribute__((always_inline))
#else
#define SPAN_INLINE inline
#endif

// The 22.10 x step of an edge over `rows` rows, wrapped to 32 bits: the quotient of the
// 64-bit division, which only -1 rows can take past 32 bits.
inline int32_t EdgeXStep(int32_t dx, int32_t rows) {
  return rows == -1 ? WrapSub(0, dx) : dx / rows;
}

#if defined(__SSE2__)
// A corner's w, uw and vw in the first three lanes, the fourth zero: the 16 bytes from its y
// moved down one lane.
inline __m128 CornerValues(const ScreenVertex* v) {
  static_assert(offsetof(ScreenVertex, y) + 16 == sizeof(ScreenVertex) &&
                offsetof(ScreenVertex, w) == offsetof(ScreenVertex, y) + 4);
  return _mm_castsi128_ps(
      _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&v->y)), 4));
}
#endif

// Starts an edge from corner a down to corner b.
SPAN_INLINE void SpanEdgeBegin(SpanEdge* e, const ScreenVertex* a, const ScreenVertex* b) {
  const int32_t rows = WrapSub(b->y, a->y);
  e->rowsLeft = rows;
  e->x = WrapAdd(WrapShl(a->x, 10), 1023);
#if defined(__SSE2__)
  // Stored whole, as the row steps load them, and worked out lane by lane with the same
  // single-precision operations as the scalar form below.
  const __m128 av = CornerValues(a);
  _mm_store_ps(&e->w, av);
  if (rows != 0) {
    e->xStep = EdgeXStep(WrapShl(WrapSub(b->x, a->x), 10), rows);
    const __m128 bv = CornerValues(b);
    _mm_store_ps(&e->wStep, _mm_mul_ps(_mm_sub_ps(bv, av), _mm_set1_ps(RecipCount(rows))));
  } else {
    e->xStep = 0;
    _mm_store_ps(&e->wStep, _mm_setzero_ps());
  }
#else
  e->w = a->w;
  e->uw = a->uw;
  e->vw = a->vw;
  if (rows != 0) {
    e->xStep = EdgeXStep(WrapShl(WrapSub(b->x, a->x), 10), rows);
    const float inv = RecipCount(rows);
    e->wStep = (b->w - a->w) * inv;
    e->uwStep = (b->uw - a->uw) * inv;
    e->vwStep = (b->vw - a->vw) * inv;
  } else {
    e->xStep = 0;
    e->wStep = e->uwStep = e->vwStep = 0.0f;
  }
#endif
}

// Moves an edge on by `rows` rows at once (used only above the top of the buffer).
inline void SpanEdgeSkip(SpanEdge* e, int32_t rows) {
  const float r = static_cast<float>(rows);
  e->x = WrapAdd(e->x, WrapMul(e->xStep, rows));
  e->w += e->wStep * r;
  e->uw += e->uwStep * r;
  e->vw += e->vwStep * r;
  e->rowsLeft -= rows;
}

// One row down in x and the interpolated values; the walk keeps the row and count.
inline void SpanEdgeStep(SpanEdge* e) {
  e->x = WrapAdd(e->x, e->xStep);
#if defined(__SSE__)
  // Lane by lane the same single-precision additions as the scalar ones.
  _mm_store_ps(&e->w, _mm_add_ps(_mm_load_ps(&e->w), _mm_load_ps(&e->wStep)));
#else
  e->w += e->wStep;
  e->uw += e->uwStep;
  e->vw += e->vwStep;
#endif
}

// The rows of one pair of edges: `rows` rows from row *y, those inside [0, height) passed
// to span. False once the walk is done: the bottom of the buffer is reached.
template <class Span>
SPAN_INLINE bool SpanRows(SpanEdge* left, SpanEdge* right, int32_t rows, int64_t* yp, int32_t height,
                     Span& span) {
  if (rows <= 0) return true;
  int64_t y = *yp;
  if (y >= height) return false;  // rows only grow from here
  if (y < 0) {
    const int32_t skip = -y < rows ? static_cast<int32_t>(-y) : rows;
    SpanEdgeSkip(left, skip);
    SpanEdgeSkip(right, skip);
    y += skip;
    rows -= skip;
  }
  // The rows of this pair of edges above the bottom of the buffer; a row costs only the
  // steps of the two edges, whose counts are brought up to date after the run.
  const bool cut = rows >= height - y;
  const int32_t run = cut ? static_cast<int32_t>(height - y) : rows;
  const int32_t y0 = static_cast<int32_t>(y);
  for (int32_t k = 0; k < run; ++k) {
    const int32_t xl = left->x >> 10;
    const int32_t xr = right->x >> 10;
    if (xr > xl) span(y0 + k, xl, xr, *left, *right);
    SpanEdgeStep(left);
    SpanEdgeStep(right);
  }
  if (cut) return false;
  left->rowsLeft -= run;
  right->rowsLeft -= run;
  *yp = y + run;
  return true;
}

// Walks a counter-clockwise polygon from its top corner: the left walker forward in list
// order, the right walker backward. For every row inside [0, height) with xr - xl > 0 it
// calls span(y, xl, xr, left, right); the span clips xl and xr to the row itself.
template <class V, size_t kMax, class Setup, class Span>
inline void SpanWalk(const V (&v)[kMax], int32_t n, int32_t height, Setup setup, Span span) {
  if (n <= 0 || n > static_cast<int32_t>(kMax)) return;
  int32_t top = 0;
  uint32_t columns = 0;  // non-zero when the corners lie in more than one column
  for (int32_t i = 1; i < n; ++i) {
    if (v[i].y < v[top].y) top = i;
    columns |= static_cast<uint32_t>(v[i].x) ^ static_cast<uint32_t>(v[0].x);
  }
  // Every edge of a polygon within one column keeps x there, so no row has xr > xl.
  if (columns == 0) return;
  SpanEdge left{}, right{};
  int64_t y = v[top].y;
  if (n == 3) {
    // A triangle: its two edges from the top corner, then the one from the corner whose
    // edge ends first, as the general walk below takes them.
    const V* a = &v[top];
    const V* b = &v[top == 2 ? 0 : top + 1];
    const V* c = &v[top == 0 ? 2 : top - 1];
    setup(&left, a, b);
    setup(&right, a, c);
    const int32_t rb = left.rowsLeft, rc = right.rowsLeft;
    if ((rb | rc) >= 0) {
      if (!SpanRows(&left, &right, rb < rc ? rb : rc, &y, height, span)) return;
      // b and c on one row (a flat bottom) leave no rows; else the edge between them takes
      // the place of the one that has ended, and both have the rows between b and c.
      if (rb == rc) return;
      if (rb < rc)
        setup(&left, b, c);
      else
        setup(&right, c, b);
      SpanRows(&left, &right, rb < rc ? left.rowsLeft : right.rowsLeft, &y, height, span);
      return;
    }
    left = SpanEdge{};
    right = SpanEdge{};
  }
  int32_t li = top, ri = top;
  int32_t remaining = n;
  for (;;) {
    if (left.rowsLeft == 0) {
      const int32_t next = li + 1 == n ? 0 : li + 1;
      setup(&left, &v[li], &v[next]);
      li = next;
      --remaining;
    }
    if (right.rowsLeft == 0) {
      const int32_t prev = ri == 0 ? n - 1 : ri - 1;
      setup(&right, &v[ri], &v[prev]);
      ri = prev;
      --remaining;
    }
    const int32_t rows = left.rowsLeft < right.rowsLeft ? left.rowsLeft : right.rowsLeft;
    if (left.rowsLeft < 0) left.rowsLeft = 0;
    if (right.rowsLeft < 0) right.rowsLeft = 0;
    if (!SpanRows(&left, &right, rows, &y, height, span)) return;
    if (remaining <= 0) return;
  }
}

// The part of pixels xl .. xr - 1 inside [0, pitch): first pixel, count, and how many pixels
// of the span lie left of column 0.
struct SpanClip {
  int32_t x0;
  int32_t count;
  int64_t skipped;
};

inline bool ClipSpan(int32_t xl, int32_t xr, int32_t pitch, SpanClip* c) {
  const int64_t x0 = xl < 0 ? 0 : xl;
  const int64_t x1 = xr > pitch ? pitch : xr;
  if (x1 <= x0) return false;
  c->x0 = static_cast<int32_t>(x0);
  c->count = static_cast<int32_t>(x1 - x0);
  c->skipped = x0 - xl;
  return true;
}
