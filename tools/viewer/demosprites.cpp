/*
 * Paints four square sprite textures from functions over the unit square and places trees on the
 * ground. Texels outside a shape get the key colour, an index into the demo scene's palette, so
 * the pictures depend on that palette's layout. Only the tree texture is given positions here; the
 * other three are added as textures alone.
 */
#include "tools/viewer/demosprites.h"

#include <cmath>
#include <string>

namespace {

constexpr uint8_t kKey = 5 * 36 + 0 * 6 + 5;  // magenta of the demo palette's colour cube

uint8_t Cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

// Samples at texel centres, so texel never sees exactly 0 or 1: with side 32 the first x is 0.5 /
// 32, about 0.016.
assetlib::Texture8 Picture(const std::string& name, int side, uint8_t (*texel)(float x, float y)) {
  assetlib::Texture8 t;
  t.name = name;
  t.width = t.height = static_cast<uint16_t>(side);
  t.pixels.resize(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)  // x, y in 0..1 over the picture, y downwards
      t.pixels[static_cast<size_t>(y) * side + x] =
          texel((x + 0.5f) / static_cast<float>(side), (y + 0.5f) / static_cast<float>(side));
  // Guarantees the key colour in the first texel whatever the shape function returned there.
  t.pixels[0] = kKey;
  return t;
}

// A fir: three tiers of green over a brown trunk.
uint8_t Tree(float x, float y) {
  const float dx = std::fabs(x - 0.5f);
  if (y > 0.82f) return dx < 0.06f ? Cube(2, 1, 0) : kKey;
  // Runs from 0 to 1 three times down the picture, so each tier widens and then snaps back to a
  // narrow top. Lower tiers spread further: the half width is about 0.31 at y = 0.3 and 0.36 at y
  // = 0.65.
  const float tier = std::fmod(y * 3.0f, 1.0f);
  const float half = 0.12f + 0.30f * tier * (0.55f + 0.45f * y);
  if (dx > half) return kKey;
  return dx < half * 0.35f ? Cube(0, 3, 0) : Cube(0, 2, 0);
}

uint8_t Ball(float x, float y) {
  const float r = std::hypot(x - 0.5f, y - 0.5f);
  if (r > 0.47f) return kKey;
  return r > 0.38f ? 246 : 255;  // light grey rim, white face
}

uint8_t Shadow(float x, float y) {
  // Index 224 is a dark grey in the ramp, 8 * 255 / 39 = 52.
  return std::hypot(x - 0.5f, (y - 0.5f)) > 0.47f ? kKey : 224;
}

uint8_t Aim(float x, float y) {
  const float r = std::hypot(x - 0.5f, y - 0.5f);
  if (r > 0.47f) return kKey;
  // Leaves a ring and a centre dot, with key colour between them.
  return r > 0.33f || r < 0.1f ? Cube(5, 5, 0) : kKey;
}

}  // namespace

void AddDemoSprites(assetlib::ObjbBank* bank, assetlib::PackedTextureImage* image,
                    float (*height)(float x, float z)) {
  image->textures.push_back(Picture("tree", 32, Tree));
  image->textures.push_back(Picture("ball", 16, Ball));
  image->textures.push_back(Picture("shadow", 16, Shadow));
  image->textures.push_back(Picture("aim", 16, Aim));
  assetlib::ObjbSpriteGroup trees;
  trees.name = "trees";
  trees.texture = "tree";
  const float spots[][2] = {{-20, -6},  {-24, -16}, {-18, -30}, {-26, -40}, {20, -8},
                            {24, -18},  {8, -38},   {-8, -28},  {26, -46},  {-14, -52},
                            {4, -54},   {18, -56}};
  // Each spot is an x, z pair; y comes from the caller's height function.
  for (const auto& s : spots) trees.positions.push_back({s[0], height(s[0], s[1]), s[1]});
  bank->spriteGroups.push_back(trees);
}
