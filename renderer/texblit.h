// Scaled blits of a square texture into an 8-bit image in 24.8 integer steps: the set-up
// that clips a drawn rectangle to the image, and the inner loops of the sprite, billboard
// and texture-blit drawers.
#pragma once

#include <cstdint>

#include "renderer/rasterprim.h"

// The current texture: side 1 << log2, texels row after row, the colour key left out.
struct TexBlitSource {
  const uint8_t* texels;
  int32_t log2;
  uint32_t mask;  // side x side - 1
  uint8_t key;
};

// Columns x0..x1-1 and rows y0..y1-1 of the image; the texel of the first column of a row
// is u0 (24.8), of the first row v0, growing by du per column and dv per row.
struct TexBlitSteps {
  int64_t x0, y0, x1, y1;
  int64_t u0, v0, du, dv;
};

// The texture scaled to w x h pixels at (x, y): du = side * 256 / w, dv = side * 256 / h;
// columns left of 0 and rows above 0 are cut and the texture start moves past them; the
// right end is lowered to xLimit and the bottom to yLimit. false when w or h is not positive
// or the side is not. Nothing is drawn when x0 >= x1 or y0 >= y1.
bool TexBlitClip(TexBlitSteps* out, int64_t x, int64_t y, int64_t w, int64_t h, int32_t side,
                 int32_t xLimit, int32_t yLimit);

// The covered rectangle the drawers report: {min(x0, pitch), min(y0, height), max(x1, 0),
// max(y1, 0)}.
void TexBlitRect(const TexBlitSteps* s, int32_t pitch, int32_t height, int32_t rect[4]);

// The loops. Each writes only inside steps' window, which TexBlitClip keeps in the image.
// Every texel.
void TexBlitCopy(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src);
// Texels other than the key.
void TexBlitKeyed(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src);
// Texels other than the key where z < w; z = w as well when writeZ. With a tint table the
// pixel is tint[texel].
void TexBlitKeyedZ(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src,
                   float* zBuffer, float w, bool writeZ, const uint8_t* tint);
// Texels (index masked) other than the key where z <= zLimit; z is not written.
void TexBlitGround(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src,
                   const float* zBuffer, float zLimit);
// Each covered pixel is first copied to the next byte of save, then set unless the texel
// is the key. save receives (x1 - x0) x (y1 - y0) bytes.
void TexBlitSaveUnder(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src,
                      uint8_t* save);
// Texels ua..ub, va..vb of the texture scaled into the image rectangle left..right-1,
// top..bottom-1, clipped to the image (the texture start moves past cut columns and rows);
// texel indices are masked into the texture.
void TexBlitRegion(const RasterTarget* t, const TexBlitSource* src, int32_t ua, int32_t va,
                   int32_t ub, int32_t vb, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);
