// Draw primitives of the render context that are plain functions: scaled sprite groups,
// projected segments, clipped 3D lines and boxes, the stepping line, rectangle outlines and
// markers. The rest (texture selection, sprite groups, projection, 3D lines with an offset,
// quads, the clipped line, fills, tints and markers) are members of CRenderContext.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "renderer/math3d.h"

class CRenderContext;
struct SpriteGroup;

// Sprites of the group through the current sprite drawer, width and height times factor.
void DrawSpriteGroupScaled(CRenderContext* rc, const SpriteGroup* group, int32_t unused,
                           float factor);
// Both points through g_ModelViewMatrix to the screen, truncated: out {x, y}.
void ProjectSegment(CRenderContext* rc, const Vec3* a, const Vec3* b, int32_t outA[2],
                    int32_t outB[2]);
// The segment clipped to the view frustum and drawn in the flat colour one run per row.
void DrawLine3D(CRenderContext* rc, const Vec3* a, const Vec3* b);
// The same, moved by (dx, dy) and plotted only inside rect.
void DrawLine3DClipped(CRenderContext* rc, const Vec3* a, const Vec3* b, int32_t dx,
                       int32_t dy, const RECT* rect);
// The two quads of corners 0-3 and 4-7 and the edges between them.
void DrawBoxEdges(CRenderContext* rc, const Vec3 corners[8]);
void DrawBox3D(CRenderContext* rc, const Box3* box);
// The stepping line in the flat colour; pixels outside the image are left out.
void DrawLineRaw(CRenderContext* rc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void DrawRectOutline(CRenderContext* rc, const RECT* rect);
void DrawMarkerAt(CRenderContext* rc, const Vec3* p, int32_t w, int32_t h);
