// Sprites of model sprite groups: the current texture scaled in 24.8 steps, colour key left out.
#include "renderer/sprite.h"

#include "renderer/fixmath.h"
#include "renderer/rendercontext.h"
#include "renderer/view.h"

namespace {

template <bool kZ>
void DrawSpriteAt(CRenderContext* rc, const Vec3* pos, float halfWidth, float height,
                  float nearLimit) {
  if (rc->drawTarget == nullptr || rc->texels == nullptr || rc->pitch <= 0) return;
  // The capacity is divided by 4, the size of a float, and must cover the whole buffer, since rows
  // are clipped only to pitch and bufferHeight.
  if (kZ && (rc->zBuffer == nullptr ||
             rc->zBufferCapacity / 4 < static_cast<uint64_t>(rc->pitch) * rc->bufferHeight))
    return;
  Vec3 c;
  Mat34TransformPoint(&c, pos, &g_ModelViewMatrix);
  // Written as a negated comparison so that a NaN depth is turned away too; past it w is positive
  // and at most 0.5.
  if (!(c.z <= -2.0f)) return;
  const float w = -1.0f / c.z;
  // w grows towards the viewer, so this drops sprites that are too near: a limit of 0.05 keeps
  // depths of 20 and more.
  if (!(w <= nearLimit)) return;
  const float s = g_ProjectionInfo.projectionScale * w;
  Vec3 sp;
  rc->project(rc, &sp, &c);
  // The depth-tested form doubles before converting and can give an odd width; the other doubles
  // the integer, so its width is even.
  const int32_t W = kZ ? FloatToIntSat(halfWidth * s * 2.0f) : WrapMul(FloatToIntSat(halfWidth * s), 2);
  const int32_t H = FloatToIntSat(height * s);
  if (W <= 0 || H <= 0) return;
  int64_t x0, y0;
  // In landscape the sprite starts at the projected x and is centred on y; otherwise it is centred
  // on x and stands on y.
  if (rc->landscape) {
    x0 = FloatToIntSat(sp.x);
    y0 = static_cast<int64_t>(FloatToIntSat(sp.y)) - H / 2;
  } else {
    x0 = static_cast<int64_t>(FloatToIntSat(sp.x)) - W / 2;
    y0 = static_cast<int64_t>(FloatToIntSat(sp.y)) - H;
  }
  int64_t x1 = x0 + W, y1 = y0 + H;
  const int64_t side = static_cast<int64_t>(rc->textureSide) * 256;
  const int64_t du = side / W, dv = side / H;
  int64_t u0 = 0, v = 0;
  if (x0 < 0) {
    // The texture start moves past the cut columns: with du = 163 and x0 = -10, u0 is 1630, which
    // is texel 6.
    u0 = -x0 * du;
    x0 = 0;
  }
  if (y0 < 0) {
    v = -y0 * dv;
    y0 = 0;
  }
  if (x1 > rc->pitch) x1 = rc->pitch;
  if (y1 > rc->bufferHeight) y1 = rc->bufferHeight;
  const uint8_t key = rc->colourKey;
  const int32_t log2 = rc->textureLog2 & 15;
  const int64_t limit = side;  // u and v stay inside the texture
  for (int64_t y = y0; y < y1 && v < limit; ++y, v += dv) {
    uint8_t* row = rc->drawTarget + y * rc->pitch;
    float* zrow = kZ ? rc->zBuffer + y * rc->pitch : nullptr;
    const uint8_t* trow = rc->texels + ((v >> 8) << log2);
    int64_t u = u0;
    for (int64_t x = x0; x < x1 && u < limit; ++x, u += du) {
      const uint8_t t = trow[u >> 8];
      if (t == key) continue;
      if (kZ) {
        // Only a strictly nearer sprite wins; at equal depth the pixel already there stays.
        if (!(zrow[x] < w)) continue;
        zrow[x] = w;
      }
      row[x] = t;
    }
  }
}

}  // namespace

void DrawSprite(CRenderContext* rc, const Vec3* pos, float halfWidth, float height) {
  DrawSpriteAt<false>(rc, pos, halfWidth, height, 0.05f);
}

void DrawSpriteZ(CRenderContext* rc, const Vec3* pos, float halfWidth, float height) {
  DrawSpriteAt<true>(rc, pos, halfWidth, height, rc->spriteNearLimit);
}
