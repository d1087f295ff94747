// Scaled texture blits: clipping set-up and the per-pixel loops.
#include "renderer/texblit.h"

#include <algorithm>

// Pure arithmetic on the rectangle: no pixel is touched, and out is written only when the result
// is true. A true result can still describe an empty window.
bool TexBlitClip(TexBlitSteps* out, int64_t x, int64_t y, int64_t w, int64_t h, int32_t side,
                 int32_t xLimit, int32_t yLimit) {
  if (w <= 0 || h <= 0 || side <= 0) return false;
  const int64_t full = static_cast<int64_t>(side) * 256;
  TexBlitSteps s;
  // The division rounds down, so the last column stays inside the texture: side 64 over 100
  // columns gives 16384 / 100 = 163, and column 99 reads 16137 >> 8 = texel 63.
  s.du = full / w;
  s.dv = full / h;
  s.x0 = x;
  s.y0 = y;
  s.x1 = x + w;
  s.y1 = y + h;
  s.u0 = 0;
  s.v0 = 0;
  if (s.x0 < 0) {
    s.u0 = s.x1 > 0 ? -s.x0 * s.du : 0;  // only used when something is visible
    s.x0 = 0;
  }
  if (s.y0 < 0) {
    s.v0 = s.y1 > 0 ? -s.y0 * s.dv : 0;
    s.y0 = 0;
  }
  // For a rectangle beyond the right or bottom limit this leaves the end at or before the start,
  // which Rows takes as nothing to draw.
  s.x1 = std::min<int64_t>(s.x1, xLimit);
  s.y1 = std::min<int64_t>(s.y1, yLimit);
  *out = s;
  return true;
}

// Expects steps already clipped. A rectangle wholly outside the image comes out with its start at
// or past its end, so a caller can recognise it as empty.
void TexBlitRect(const TexBlitSteps* s, int32_t pitch, int32_t height, int32_t rect[4]) {
  rect[0] = static_cast<int32_t>(std::min<int64_t>(s->x0, pitch));
  rect[1] = static_cast<int32_t>(std::min<int64_t>(s->y0, height));
  rect[2] = static_cast<int32_t>(std::max<int64_t>(s->x1, 0));
  rect[3] = static_cast<int32_t>(std::max<int64_t>(s->y1, 0));
}

namespace {

// Walks the window row by row; px(pixel, z index, texel) decides each pixel.
template <bool kMask, class Px>
inline void Rows(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src, Px px) {
  // The narrowing below relies on a clipped window: starts are not negative and ends do not pass
  // the 32-bit image limits.
  if (t->bits == nullptr || src->texels == nullptr || s->x0 >= s->x1 || s->y0 >= s->y1) return;
  const int32_t x0 = static_cast<int32_t>(s->x0), x1 = static_cast<int32_t>(s->x1);
  const int32_t y0 = static_cast<int32_t>(s->y0), y1 = static_cast<int32_t>(s->y1);
  // Steps are kept modulo 2^32, so a negative du from TexBlitRegion works as a backward step
  // through unsigned wrap-around.
  const uint32_t du = static_cast<uint32_t>(s->du), u0 = static_cast<uint32_t>(s->u0);
  const int32_t log2 = src->log2;
  uint32_t v = static_cast<uint32_t>(s->v0);
  for (int32_t y = y0; y < y1; ++y, v += static_cast<uint32_t>(s->dv)) {
    const uint32_t rowBase = (v >> 8) << log2;
    // The same index serves the image and the z buffer, so a z buffer must have the row pitch of
    // the image.
    const size_t line = static_cast<size_t>(y) * static_cast<size_t>(t->pitch);
    uint8_t* row = t->bits + line;
    uint32_t u = u0;
    for (int32_t x = x0; x < x1; ++x, u += du) {
      uint32_t i = rowBase + (u >> 8);
      // The mask wraps over the whole texture, not within a row: with side 64, column 64 of row 0
      // becomes texel 64, the first of row 1.
      if (kMask) i &= src->mask;
      px(row + x, line + static_cast<size_t>(x), src->texels[i]);
    }
  }
}

}  // namespace

void TexBlitCopy(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src) {
  Rows<false>(t, s, src, [](uint8_t* p, size_t, uint8_t texel) { *p = texel; });
}

void TexBlitKeyed(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src) {
  const uint8_t key = src->key;
  Rows<false>(t, s, src, [key](uint8_t* p, size_t, uint8_t texel) {
    if (texel != key) *p = texel;
  });
}

void TexBlitKeyedZ(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src,
                   float* zBuffer, float w, bool writeZ, const uint8_t* tint) {
  if (zBuffer == nullptr) return;
  const uint8_t key = src->key;
  if (tint != nullptr) {
    Rows<false>(t, s, src, [=](uint8_t* p, size_t zi, uint8_t texel) {
      // The key is compared with the raw texel, before any tint. A larger w is nearer, and an
      // equal depth leaves the pixel as it is.
      if (texel == key || !(zBuffer[zi] < w)) return;
      *p = tint[texel];
      if (writeZ) zBuffer[zi] = w;
    });
  } else {
    Rows<false>(t, s, src, [=](uint8_t* p, size_t zi, uint8_t texel) {
      if (texel == key || !(zBuffer[zi] < w)) return;
      *p = texel;
      if (writeZ) zBuffer[zi] = w;
    });
  }
}

void TexBlitGround(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src,
                   const float* zBuffer, float zLimit) {
  if (zBuffer == nullptr) return;
  const uint8_t key = src->key;
  Rows<true>(t, s, src, [=](uint8_t* p, size_t zi, uint8_t texel) {
    // The limit is one fixed depth and equality passes. As z is left alone, a later call with the
    // same limit can draw over these pixels again.
    if (texel != key && zBuffer[zi] <= zLimit) *p = texel;
  });
}

void TexBlitSaveUnder(const RasterTarget* t, const TexBlitSteps* s, const TexBlitSource* src,
                      uint8_t* save) {
  if (save == nullptr) return;
  const uint8_t key = src->key;
  // save is captured by reference so that it advances from pixel to pixel. The bytes lie row after
  // row without gaps, keyed pixels included, so putting them back needs the same window.
  Rows<false>(t, s, src, [key, &save](uint8_t* p, size_t, uint8_t texel) {
    *save++ = *p;
    if (texel != key) *p = texel;
  });
}

void TexBlitRegion(const RasterTarget* t, const TexBlitSource* src, int32_t ua, int32_t va,
                   int32_t ub, int32_t vb, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
  if (t->bits == nullptr || t->pitch <= 0 || t->height <= 0) return;
  const int64_t w = static_cast<int64_t>(right) - left, h = static_cast<int64_t>(bottom) - top;
  if (w <= 0 || h <= 0) return;
  TexBlitSteps s;
  // ub below ua gives a negative step and a mirrored picture. Texels 0 to 64 over 128 columns give
  // du = 128, half a texel per column.
  s.du = ((static_cast<int64_t>(ub) - ua) * 256) / w;
  s.dv = ((static_cast<int64_t>(vb) - va) * 256) / h;
  s.u0 = static_cast<int64_t>(ua) * 256;
  s.v0 = static_cast<int64_t>(va) * 256;
  s.x0 = left;
  s.y0 = top;
  s.x1 = std::min<int64_t>(right, t->pitch);
  s.y1 = std::min<int64_t>(bottom, t->height);
  // Texel indices are masked, so the start may wrap around like the 32-bit steps do.
  if (s.x0 < 0) {
    // The unsigned product may overflow with a defined result, where a signed one would not; Rows
    // uses only its low 32 bits.
    s.u0 = static_cast<int64_t>(static_cast<uint64_t>(s.u0) +
                                static_cast<uint64_t>(-s.x0) * static_cast<uint64_t>(s.du));
    s.x0 = 0;
  }
  if (s.y0 < 0) {
    s.v0 = static_cast<int64_t>(static_cast<uint64_t>(s.v0) +
                                static_cast<uint64_t>(-s.y0) * static_cast<uint64_t>(s.dv));
    s.y0 = 0;
  }
  Rows<true>(t, &s, src, [](uint8_t* p, size_t, uint8_t texel) { *p = texel; });
}
