/*
 * Turns overlay text into items, draws them through the render context, and fills in missing
 * sprite sizes in the shared sprite pool. Parsing keeps a texture only by name; its index is
 * looked up at draw time, so the texture table must be loaded before drawing.
 */
#include "tools/viewer/overlay.h"

#include <cstdio>

#include "platform/base/types.h"
#include "renderer/geompool.h"
#include "renderer/geomquery.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"

bool ParseOverlay(OverlayItem::Kind kind, const char* text, OverlayItem* out) {
  out->kind = kind;
  char name[104] = {};
  int used = 0;
  // %n is not counted in the result of 5, so `used` staying 0 reveals a missing fifth comma; for
  // "1,2,3,4,5,7" it becomes 10, where the last field starts.
  if (std::sscanf(text, "%f,%f,%f,%f,%f,%n", &out->at.x, &out->at.y, &out->at.z, &out->width,
                  &out->height, &used) != 5 || used == 0)
    return false;
  if (kind == OverlayItem::kMarker) {
    out->colour = 0;
    return std::sscanf(text + used, "%d", &out->colour) == 1;
  }
  if (std::sscanf(text + used, "%103s", name) != 1) return false;
  out->texture = name;
  return true;
}

bool DrawOverlays(CRenderContext* rc, const std::vector<OverlayItem>& items, std::string* error) {
  for (const OverlayItem& it : items) {
    if (it.kind == OverlayItem::kMarker) {
      rc->flatColour = static_cast<uint32_t>(it.colour);
      rc->DrawMarker(&it.at, static_cast<int32_t>(it.width), static_cast<int32_t>(it.height), 0, 0);
      continue;
    }
    const int32_t index = TxiFindTexture(HashName(it.texture.c_str()));
    // Items drawn before a failed lookup stay in the frame.
    if (index < 0 || !rc->SelectSpriteTexture(index)) {
      *error = "no texture \"" + it.texture + "\"";
      return false;
    }
    const Sprite s = {it.at, it.width, it.height};
    RECT covered;
    if (it.kind == OverlayItem::kBillboard)
      rc->DrawBillboardZ(&s, &covered, 1, 200, 1);
    else
      rc->DrawGroundSprite(&s, &covered, 1, 1, 200, 200);
  }
  return true;
}

void SizeModelSprites(const Model* model, float halfWidth, float height) {
  if (g_SpritePool == nullptr) return;
  const int32_t end = model->firstSprite + model->spriteCount;
  for (int32_t i = model->firstSprite < 0 ? 0 : model->firstSprite; i < end && i < g_SpriteCount; ++i) {
    Sprite& s = g_SpritePool[i];
    // A sprite with either size set keeps both.
    if (s.width == 0.0f && s.height == 0.0f) {
      s.width = halfWidth;
      s.height = height;
    }
  }
}
