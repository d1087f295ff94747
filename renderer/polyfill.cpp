// Polygon fills of clipped faces: a fan of flat triangles, or the outline.
#include "renderer/clip.h"
#include "renderer/fixmath.h"
#include "renderer/project.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/view.h"

void FillPolygonFlat(CRenderContext* rc, ClipList* list) {
  const int32_t n = list->count;
  if (n < 3 || n > CLIP_VERTEX_MAX) return;
  // ProjectClipVertices stops at the null, so corners needs one slot more than CLIP_VERTEX_MAX. It
  // overwrites the positions with screen values, so a list can be filled or outlined only once.
  list->corners[n] = nullptr;
  ProjectClipVertices(rc, list, &g_ModelViewMatrix);
  ScreenPoint tri[3];
  tri[0] = {list->corners[0]->x, list->corners[0]->y};
  // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4; such a fan fits the outline only if
  // the polygon is convex.
  for (int32_t k = 2; k < n; ++k) {
    tri[1] = {list->corners[k - 1]->x, list->corners[k - 1]->y};
    tri[2] = {list->corners[k]->x, list->corners[k]->y};
    FillTriangleFlat(rc, tri);
  }
}

void DrawPolygonOutline(CRenderContext* rc, ClipList* list) {
  const int32_t n = list->count;
  if (n < 1 || n > CLIP_VERTEX_MAX) return;
  list->corners[n] = nullptr;
  ProjectClipVertices(rc, list, &g_ModelViewMatrix);
  for (int32_t k = 0; k < n; ++k) {
    const ClipVertex* a = list->corners[k];
    // The last corner joins back to the first, which closes the outline.
    const ClipVertex* b = list->corners[k + 1 < n ? k + 1 : 0];
    DrawLineRows(rc, FloatToIntSat(a->x), FloatToIntSat(a->y), FloatToIntSat(b->x),
                 FloatToIntSat(b->y));
  }
}
