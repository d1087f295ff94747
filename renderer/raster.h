// Screen-space polygons and the rasterisers and span fillers that fill them.
#pragma once

#include <cstddef>
#include <cstdint>

class CRenderContext;
struct ClipList;

// A clipped face of the most corners keeps 4 more after the four frustum planes.
constexpr int32_t SCREEN_POLYGON_MAX = 34;
constexpr int32_t TINT_POLYGON_MAX = 15;

struct ScreenVertex {
  int32_t x;  // screen x, truncated toward zero
  int32_t y;
  float w;    // 1/depth
  float uw;   // u x w
  float vw;   // v x w
};

struct ScreenPolygon {
  ScreenVertex v[SCREEN_POLYGON_MAX];
  int32_t count;
};

struct AffineVertex {
  float x, y, u, v;
};

struct ScreenPoint {
  float x, y;
};

struct TintVertex {
  int32_t x, y;
  float w;
};

struct TintPolygon {
  TintVertex v[TINT_POLYGON_MAX];
  int32_t count;
};

// Edge walker: x in 22.10 fixed point.
// w, uw and vw, and their steps, each fill one 16-byte lane group so that a row steps them
// together; the fourth lanes stay zero.
struct SpanEdge {
  int32_t rowsLeft;
  int32_t x;
  int32_t pad;  // the walk keeps the row itself
  int32_t xStep;
  alignas(16) float w;
  float uw, vw, wPad;
  float wStep, uwStep, vwStep, stepPad;
};
static_assert(offsetof(SpanEdge, w) == 16 && offsetof(SpanEdge, wStep) == 32 &&
              sizeof(SpanEdge) == 48);

void SpanEdgeSetup(SpanEdge* e, const ScreenVertex* a, const ScreenVertex* b);
void ShadeEdgeSetup(SpanEdge* e, const TintVertex* a, const TintVertex* b);

void FillPolygonFlat(CRenderContext* rc, ClipList* list);
void DrawPolygonOutline(CRenderContext* rc, ClipList* list);
void FillTriangleFlat(CRenderContext* rc, const ScreenPoint* tri);
void FillTriangleTexturedAffine(CRenderContext* rc, const AffineVertex* tri);
void TintTriangle(CRenderContext* rc, const ScreenPoint* tri);

void SpanFillTexturedPerspZ(CRenderContext* rc, const ScreenPolygon* poly);
void SpanFillTexturedPersp(CRenderContext* rc, const ScreenPolygon* poly);
void SpanFillLitTexturedPerspZ(CRenderContext* rc, const ScreenPolygon* poly);
void SpanFillLitFlatZ(CRenderContext* rc, const ScreenPolygon* poly);
