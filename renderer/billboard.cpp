// Placing sprites, billboards and ground sprites on the screen, and the texture blits; the
// pixel loops are in texblit.cpp.
#include "renderer/billboard.h"

#include "platform/base/types.h"
#include "renderer/fixmath.h"
#include "renderer/geompool.h"
#include "renderer/rendercontext.h"
#include "renderer/texblit.h"
#include "renderer/view.h"

namespace {

// A sprite's position in camera space, its 1/depth w, the scale s = projection scale x w and
// its screen point.
struct Placement {
  Vec3 c;
  float w, s;
  float sx, sy;
};

// false when the position is not at least `ahead` in front of the eye (c.z <= -ahead).
bool Place(CRenderContext* rc, const Vec3* pos, float ahead, Placement* out) {
  Mat34TransformPoint(&out->c, pos, &g_ModelViewMatrix);
  if (!(out->c.z <= -ahead)) return false;
  out->w = -1.0f / out->c.z;
  out->s = g_ProjectionInfo.projectionScale * out->w;
  Vec3 sp;
  rc->project(rc, &sp, &out->c);
  out->sx = sp.x;
  out->sy = sp.y;
  return true;
}

// The screen point of a second camera-space point with the first point's scale.
void ProjectWithScale(const CRenderContext* rc, const Vec3* c, float s, float* sx, float* sy) {
  if (rc->landscape) {
    *sx = rc->centreX + c->y * s;
    *sy = rc->centreY + c->x * s;
  } else {
    *sx = rc->centreX + c->x * s;
    *sy = rc->centreY - c->y * s;
  }
}

// Corner of an upright picture: centred above the point in portrait, beside it in landscape.
void UprightCorner(const CRenderContext* rc, float sx, float sy, int32_t w, int32_t h,
                   int64_t* x, int64_t* y) {
  if (rc->landscape) {
    *x = FloatToIntSat(sx);
    *y = static_cast<int64_t>(FloatToIntSat(sy)) - h / 2;
  } else {
    *x = static_cast<int64_t>(FloatToIntSat(sx)) - w / 2;
    *y = static_cast<int64_t>(FloatToIntSat(sy)) - h;
  }
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

// 2 x trunc(f) without overflow.
int32_t TwiceTrunc(float f) { return WrapMul(Clamp(FloatToIntSat(f), -0x3FFFFFFF, 0x3FFFFFFF), 2); }

RasterTarget Target(const CRenderContext* rc) {
  return {rc->drawTarget, rc->pitch, rc->bufferHeight};
}

TexBlitSource Source(const CRenderContext* rc) {
  return {rc->texels, rc->textureLog2, rc->textureMask, rc->colourKey};
}

bool HasZBuffer(const CRenderContext* rc) {
  return rc->zBuffer != nullptr && rc->pitch > 0 && rc->bufferHeight > 0 &&
         rc->zBufferCapacity / 4 >= static_cast<uint64_t>(rc->pitch) * rc->bufferHeight;
}

void EmptyRect(RECT* rect) {
  if (rect != nullptr) *rect = {0, 0, 0, 0};
}

// Steps of a picture of w x h at (x, y) whose right and bottom ends stop `inset` short of
// the image's; the covered rectangle goes to rect. false (rect emptied) when w or h is 0.
bool Setup(const CRenderContext* rc, int64_t x, int64_t y, int64_t w, int64_t h, int32_t inset,
           RECT* rect, TexBlitSteps* steps) {
  if (rc->drawTarget == nullptr || rc->pitch <= 0 || rc->bufferHeight <= 0 ||
      !TexBlitClip(steps, x, y, w, h, rc->textureSide, rc->pitch - inset,
                   rc->bufferHeight - inset)) {
    EmptyRect(rect);
    return false;
  }
  if (rect != nullptr) {
    int32_t r[4];
    TexBlitRect(steps, rc->pitch, rc->bufferHeight, r);
    *rect = {r[0], r[1], r[2], r[3]};
  }
  return true;
}

// The upright billboard of DrawBillboardSaveUnder and DrawBillboardZ: sizes clamped, the last
// column and row of the image left alone.
bool SetupBillboard(CRenderContext* rc, const Sprite* sprite, RECT* rect, int32_t minSize,
                    int32_t maxSize, Placement* p, TexBlitSteps* steps) {
  if (!Place(rc, &sprite->position, 2.0f, p)) {
    EmptyRect(rect);
    return false;
  }
  const int32_t w = Clamp(FloatToIntSat(sprite->width * p->s * 2.0f), minSize, maxSize);
  const int32_t h = Clamp(FloatToIntSat(sprite->height * p->s), minSize, maxSize);
  int64_t x, y;
  UprightCorner(rc, p->sx, p->sy, w, h, &x, &y);
  return Setup(rc, x, y, w, h, 1, rect, steps);
}

void DrawZSprite(CRenderContext* rc, const Vec3* pos, float halfWidth, float height) {
  Placement p;
  if (!Place(rc, pos, 2.0f, &p)) return;
  const int32_t w = FloatToIntSat(halfWidth * p.s * 2.0f);
  const int32_t h = FloatToIntSat(height * p.s);
  int64_t x, y;
  UprightCorner(rc, p.sx, p.sy, w, h, &x, &y);
  TexBlitSteps steps;
  if (!HasZBuffer(rc) || !Setup(rc, x, y, w, h, 0, nullptr, &steps)) return;
  const RasterTarget t = Target(rc);
  const TexBlitSource src = Source(rc);
  TexBlitKeyedZ(&t, &steps, &src, rc->zBuffer, p.w, true, nullptr);
}

void BillboardZ(CRenderContext* rc, const Sprite* sprite, RECT* rect, int32_t minSize,
                int32_t maxSize, int32_t writeZ, const uint8_t* tint) {
  Placement p;
  TexBlitSteps steps;
  if (!SetupBillboard(rc, sprite, rect, minSize, maxSize, &p, &steps) || !HasZBuffer(rc)) return;
  const RasterTarget t = Target(rc);
  const TexBlitSource src = Source(rc);
  TexBlitKeyedZ(&t, &steps, &src, rc->zBuffer, p.w, writeZ != 0, tint);
}

// Places a ground sprite and projects its far end, which lies its height further along
// world -z; false (rect emptied) when the sprite is not in front of the eye.
bool PlaceGround(CRenderContext* rc, const Sprite* sprite, float ahead, RECT* rect,
                 Placement* p, float* farX, float* farY) {
  if (!Place(rc, &sprite->position, ahead, p)) {
    EmptyRect(rect);
    return false;
  }
  Vec3 q = sprite->position, cq;
  q.z -= sprite->height;
  Mat34TransformPoint(&cq, &q, &g_ModelViewMatrix);
  ProjectWithScale(rc, &cq, p->s, farX, farY);
  return true;
}

}  // namespace

void DrawSpriteZNear(CRenderContext* rc, const Vec3* pos, float halfWidth, float height) {
  DrawZSprite(rc, pos, halfWidth, height);
}

void CRenderContext::DrawBillboardSaveUnder(const Sprite* sprite, RECT* rect, int32_t minSize,
                                            int32_t maxSize, uint8_t* save) {
  Placement p;
  TexBlitSteps steps;
  if (!SetupBillboard(this, sprite, rect, minSize, maxSize, &p, &steps)) return;
  const RasterTarget t = Target(this);
  const TexBlitSource src = Source(this);
  TexBlitSaveUnder(&t, &steps, &src, save);
}

void CRenderContext::DrawBillboardZ(const Sprite* sprite, RECT* rect, int32_t minSize,
                                    int32_t maxSize, int32_t writeZ) {
  BillboardZ(this, sprite, rect, minSize, maxSize, writeZ, nullptr);
}

void CRenderContext::DrawBillboardZTinted(const Sprite* sprite, RECT* rect, int32_t minSize,
                                          int32_t maxSize, int32_t writeZ) {
  if (tintTable == nullptr) {  // no table: place it, draw nothing
    Placement p;
    TexBlitSteps steps;
    SetupBillboard(this, sprite, rect, minSize, maxSize, &p, &steps);
    return;
  }
  BillboardZ(this, sprite, rect, minSize, maxSize, writeZ, tintTable);
}

void CRenderContext::DrawGroundSprite(const Sprite* sprite, RECT* rect, int32_t minWidth,
                                      int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
  Placement p;
  float sx2, sy2;
  if (!PlaceGround(this, sprite, 0.0001f, rect, &p, &sx2, &sy2)) return;
  int32_t w, h;
  int64_t x, y;
  if (landscape) {
    w = FloatToIntSat(sx2 - p.sx);
    h = TwiceTrunc(sprite->height * p.s);
  } else {
    w = TwiceTrunc(sprite->width * p.s);
    h = FloatToIntSat(p.sy - sy2);
  }
  w = Clamp(w, minWidth, maxWidth);
  h = Clamp(h, minHeight, maxHeight);
  if (landscape) {
    x = FloatToIntSat(p.sx);
    y = static_cast<int64_t>(FloatToIntSat(sy2)) - h / 2;
  } else {
    x = static_cast<int64_t>(FloatToIntSat(p.sx)) - w / 2;
    y = FloatToIntSat(sy2);
  }
  TexBlitSteps steps;
  if (!Setup(this, x, y, w, h, 0, rect, &steps) || !HasZBuffer(this)) return;
  const RasterTarget t = Target(this);
  const TexBlitSource src = Source(this);
  // Drawn over whatever lies up to 5 units in front of the sprite.
  TexBlitGround(&t, &steps, &src, zBuffer, -1.0f / (p.c.z + 5.0f));
}

void CRenderContext::DrawGroundSpriteSaveUnder(const Sprite* sprite, RECT* rect,
                                               int32_t minWidth, int32_t minHeight,
                                               int32_t maxWidth, int32_t maxHeight,
                                               uint8_t* save) {
  Placement p;
  float sx2, sy2;
  if (!PlaceGround(this, sprite, 2.0f, rect, &p, &sx2, &sy2)) return;
  int32_t w, h;
  if (landscape) {
    w = FloatToIntSat(p.sy - sy2);
    h = TwiceTrunc(sprite->width * p.s);
  } else {
    w = TwiceTrunc(sprite->width * p.s);
    h = FloatToIntSat(p.sy - sy2);
  }
  w = Clamp(w, minWidth, maxWidth);
  h = Clamp(h, minHeight, maxHeight);
  int64_t x, y;
  UprightCorner(this, p.sx, p.sy, w, h, &x, &y);
  TexBlitSteps steps;
  if (!Setup(this, x, y, w, h, 1, rect, &steps)) return;
  const RasterTarget t = Target(this);
  const TexBlitSource src = Source(this);
  TexBlitSaveUnder(&t, &steps, &src, save);
}

void CRenderContext::BlitTexture(RECT* rect) {
  if (rect == nullptr) return;
  if (landscape) {
    const int32_t hh = g_ProjectionInfo.heightInt;
    const RECT r = *rect;
    *rect = {WrapSub(hh, r.bottom), r.left, WrapSub(hh, r.top), r.right};
  }
  TexBlitSteps steps;
  if (!Setup(this, rect->left, rect->top, static_cast<int64_t>(rect->right) - rect->left,
             static_cast<int64_t>(rect->bottom) - rect->top, 0, nullptr, &steps))
    return;
  const RasterTarget t = Target(this);
  const TexBlitSource src = Source(this);
  TexBlitCopy(&t, &steps, &src);
}

void CRenderContext::BlitTextureKeyed(const RECT* rect) {
  if (rect == nullptr) return;
  TexBlitSteps steps;
  if (!Setup(this, rect->left, rect->top, static_cast<int64_t>(rect->right) - rect->left,
             static_cast<int64_t>(rect->bottom) - rect->top, 0, nullptr, &steps))
    return;
  const RasterTarget t = Target(this);
  const TexBlitSource src = Source(this);
  TexBlitKeyed(&t, &steps, &src);
}

void CRenderContext::BlitTextureRegion(int32_t ua, int32_t va, int32_t ub, int32_t vb,
                                       int32_t left, int32_t top, int32_t right,
                                       int32_t bottom) {
  const RasterTarget t = Target(this);
  const TexBlitSource src = Source(this);
  TexBlitRegion(&t, &src, ua, va, ub, vb, left, top, right, bottom);
}
