// Face loops of the render types and the turning of textures between orientations.
#pragma once

#include <cstdint>

#include "renderer/math3d.h"

class CRenderContext;

void FaceLoopFlat(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye);
void FaceLoopTextured(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye);
void FaceLoopTexturedZ(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye);
void FaceLoopTexturedZFast(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye);
void FaceLoopTexturedZFastLandscape(CRenderContext* rc, int32_t first, int32_t count,
                                    const Vec3* eye);
void FaceLoopLitTextured(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye);
void FaceLoopLitTexturedLandscape(CRenderContext* rc, int32_t first, int32_t count,
                                  const Vec3* eye);
void FaceLoopLitFlat(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye);

// Shade row of a face plane's normal under g_LightVector, kept inside a table of `levels`
// rows (the exact light direction would give row `levels`).
int32_t LightRowForNormal(const Vec3* normal, int32_t levels);
// 0..255 brightness of a normal turned into camera space.
int32_t LightLevel(const Vec3* normal);

// Turns texture `index` of the texture table by 90 degrees (clockwise to landscape,
// counter-clockwise back) through `scratch` (side x side bytes) or a block of its own.
void TextureRotateToLandscape(CRenderContext* rc, int32_t index, uint8_t* scratch);
void TextureRotateToPortrait(CRenderContext* rc, int32_t index, uint8_t* scratch);
// The same on a plain square image of side n.
void ImageRotateClockwise(uint8_t* pixels, int32_t n, uint8_t* scratch);
void ImageRotateCounterClockwise(uint8_t* pixels, int32_t n, uint8_t* scratch);
// Every texture of the table, to landscape or back, through the context's scratch block.
void RotateAllTextures(CRenderContext* rc, int32_t toLandscape, uint8_t* scratch);
