// Pictures the viewer draws over the rendered model: billboards, ground sprites and markers,
// placed in world coordinates and drawn through the render context's own operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/math3d.h"

class CRenderContext;
struct Model;

struct OverlayItem {
  enum Kind { kBillboard, kGround, kMarker } kind;
  Vec3 at;
  float width, height;  // half width and height in world units; marker: pixels
  std::string texture;  // billboards and ground sprites
  int32_t colour;       // markers
};

// "X,Y,Z,W,H,NAME" for billboards and ground sprites, "X,Y,Z,W,H,COLOUR" for markers.
bool ParseOverlay(OverlayItem::Kind kind, const char* text, OverlayItem* out);

// Draws the items in order with the context's current camera; false with a message when a
// texture name is not in the texture table.
bool DrawOverlays(CRenderContext* rc, const std::vector<OverlayItem>& items, std::string* error);

// Gives the model's sprites without a size (the object bank stores none) the given one.
void SizeModelSprites(const Model* model, float halfWidth, float height);
