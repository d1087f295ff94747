// Projection of camera-space points and clip vertices to the screen.
#pragma once

#include <cstdint>

#include "renderer/math3d.h"

class CRenderContext;
struct ClipList;

// out = {screen x, screen y, camera z} of a camera-space point.
void ProjectCameraPoint(CRenderContext* rc, Vec3* out, const Vec3* c);
void ProjectCameraPointLandscape(CRenderContext* rc, Vec3* out, const Vec3* c);

// The point through g_ModelViewMatrix and projected; returns its 1/depth.
float TransformProjectVertex(CRenderContext* rc, Vec3* out, const Vec3* point);
float TransformProjectVertexLandscape(CRenderContext* rc, Vec3* out, const Vec3* point);

// Every corner of a NULL-terminated list: position by m, then the context's project function
// writes screen x, screen y and camera z in its place.
void ProjectClipVertices(CRenderContext* rc, ClipList* list, const Mat34* m);

// A line as one horizontal run per row in the flat colour, kept inside the draw target.
void DrawLineRows(CRenderContext* rc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
