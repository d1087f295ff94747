// The small course of the course view's tests and benchmarks: textures with a colour-cube
// palette, an object bank with "arrow" and "circle", and one hole with tee, fairway, rough,
// bunker, water and a raised green.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/assetlib/objbwrite.h"
#include "tools/assetlib/texwrite.h"
#include "tools/coursewriter/holewrite.h"

namespace viewtest {

using assetlib::PaletteRgb;
using assetlib::Texture8;

// 0-215 a 6 x 6 x 6 cube (r * 36 + g * 6 + b), 216-255 greys.
inline std::vector<PaletteRgb> CubePalette() {
  std::vector<PaletteRgb> p(256);
  // Level 5 gives 5 * 51 = 255, so the cube reaches full brightness.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p[r * 36 + g * 6 + b] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
  for (int i = 216; i < 256; ++i) {
    // The 40 greys run from 0 at index 216 to 39 * 255 / 39 = 255 at index 255.
    const uint8_t v = uint8_t((i - 216) * 255 / 39);
    p[i] = {v, v, v};
  }
  return p;
}
// Each level must be 0 to 5. Cube(1, 4, 1) is 36 + 24 + 1 = 61; a larger level would carry into
// the next colour's place or into the greys.
constexpr uint8_t Cube(int r, int g, int b) { return uint8_t(r * 36 + g * 6 + b); }

// Diagonal stripes, since x + y decides the colour. With period 8 the sums 0-7 take b, 8-15 take
// a, and so on; the period must not be 0.
inline Texture8 Striped(const std::string& name, uint16_t side, uint8_t a, uint8_t b, int period) {
  Texture8 t;
  t.name = name;
  t.width = t.height = side;
  t.pixels.resize(size_t(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) t.pixels[size_t(y) * side + x] = ((x + y) / period) & 1 ? a : b;
  return t;
}

// A sprite image: key colour (texel 0) around a filled shape.
inline Texture8 SpriteImage(const std::string& name, uint8_t colour, bool round) {
  Texture8 t;
  t.name = name;
  t.width = t.height = 16;
  // Everything starts as index 0, the key, so a sprite's colour must not be 0 or its shape would
  // vanish into the background.
  t.pixels.assign(256, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int dx = x - 8, dy = y - 8;
      // Round: a disc. Else a figure: a head over a body on two legs.
      const bool head = (x - 8) * (x - 8) + (y - 3) * (y - 3) < 5;
      const bool body = x >= 6 && x <= 10 && y >= 6 && y <= 11;
      const bool legs = (x == 6 || x == 10) && y >= 12;
      // 6 * 6 = 36 is below 42 and 7 * 7 = 49 is not, so the disc spans 2 to 14 and keeps a border
      // of key colour on every side.
      const bool in = round ? dx * dx + dy * dy < 42 : (head || body || legs);
      // Texel 0 defines the key colour, so it stays unpainted whatever the shape.
      if (in && !(x == 0 && y == 0)) t.pixels[size_t(y) * 16 + x] = colour;
    }
  return t;
}

// The hole's patches and sprites find their images by these names. No patch of CourseHole uses
// "wall", so leaving it out does not break the hole.
inline assetlib::PackedTextureImage CourseTextures(bool withWall = true) {
  assetlib::PackedTextureImage img;
  img.palette = CubePalette();
  auto& t = img.textures;
  t.push_back(Striped("t_fair", 32, Cube(1, 4, 1), Cube(1, 3, 0), 8));
  if (withWall) t.push_back(Striped("wall", 32, Cube(3, 4, 5), Cube(2, 4, 5), 6));
  t.push_back(Striped("t_green", 32, Cube(1, 5, 1), Cube(2, 5, 2), 4));
  t.push_back(Striped("t_rough", 32, Cube(0, 2, 0), Cube(1, 2, 0), 3));
  t.push_back(Striped("t_sand", 32, Cube(5, 5, 3), Cube(4, 4, 2), 5));
  t.push_back(Striped("t_water", 32, Cube(0, 1, 4), Cube(2, 3, 5), 4));
  t.push_back(Striped("t_tee", 32, Cube(2, 4, 1), Cube(2, 3, 1), 2));
  // The golfer: stance, swing frames, then the turning pose.
  for (const char* n : {"swing", "swing1", "swing2", "swing3", "swing4", "swing5", "swing6", "swing_turn0"})
    t.push_back(SpriteImage(n, std::string(n) == "swing_turn0" ? Cube(5, 1, 1) : Cube(5, 3, 1), false));
  t.push_back(SpriteImage("ball", 255, true));
  t.push_back(SpriteImage("shadow", 216, true));
  t.push_back(SpriteImage("holeflag", Cube(5, 0, 0), false));
  t.push_back(SpriteImage("ob_mark", Cube(5, 5, 5), false));
  for (const char* n : {"lie_green", "lie_fair", "lie_bunker1", "lie_bunker2", "lie_bunker3", "lie_rough1",
                        "lie_rough2", "lie_rough3", "lie_wild1", "lie_wild2", "lie_wild3", "lie_forest",
                        "lie_bridge", "lie_gr", "lie_tee"})
    t.push_back(Striped(n, 16, Cube(4, 4, 0), Cube(1, 1, 4), 4));
  return img;
}

// The groups share one vertex list and index into it: the arrow uses 0-6 and the circle the eight
// vertices after them. Seen from above with -z upwards, the faces all run anticlockwise.
inline assetlib::ObjbBank ObjectBank(bool withCircle = true) {
  assetlib::ObjbBank b;
  // The arrow: a flat shaft and head in the ground plane pointing to -z.
  b.vertices = {{-0.3f, 0, 1}, {0.3f, 0, 1}, {0.3f, 0, -0.5f}, {-0.3f, 0, -0.5f}, {-0.8f, 0, -0.5f}, {0.8f, 0, -0.5f},
                {0, 0, -1.5f}};
  assetlib::ObjbGroup arrow;
  arrow.name = "arrow";
  arrow.PaletteColour(Cube(0, 0, 5));
  arrow.faces = {{{0, 1, 2, 3}, {}}, {{4, 5, 6}, {}}};
  b.groups.push_back(arrow);
  if (withCircle) {
    assetlib::ObjbGroup circle;
    circle.name = "circle";
    circle.PaletteColour(0);
    // Taken before the ring is added, so it is the index of the ring's first vertex, 7.
    const int16_t base = int16_t(b.vertices.size());
    // Two halves sharing their end corners, as the game's ring shares corners between quads.
    std::vector<int16_t> half[2];
    for (int k = 0; k < 8; ++k) {
      const float a = float(k) * 3.14159265f / 4.0f;
      b.vertices.push_back({std::cos(a) * 3.0f, 0.02f, std::sin(a) * 3.0f});
    }
    for (int k = 4; k >= 0; --k) half[0].push_back(int16_t(base + k));
    // k % 8 brings 8 back to the first vertex. The halves are 4, 3, 2, 1, 0 and 0, 7, 6, 5, 4 from
    // base, so they meet at 0 and 4.
    for (int k = 8; k >= 4; --k) half[1].push_back(int16_t(base + k % 8));
    circle.faces = {{half[0], {}}, {half[1], {}}};
    b.groups.push_back(circle);
  }
  return b;
}

// A flat rectangle at height y. Play runs towards -z, so z0 is the near edge and larger than z1.
struct HolePatch {
  const char* name;
  const char* texture;
  float x0, z0, x1, z1, y;
};

// The hole: played from the tee at (0, 0, 0) towards the cup at (0, 1, -260).
inline coursewriter::HoleDesc CourseHole() {
  coursewriter::HoleDesc h;
  // Point 0 is read back as the tee by SetUpLoadedHole. The last point has height 1 because the
  // green patch lies at 1, and the flag sprite stands at the same place.
  h.route = {{0, 0, 0}, {0, 0, -90}, {10, 0, -180}, {0, 1, -260}};
  h.outOfBounds = {{-70, 20}, {70, 20}, {70, -300}, {-70, -300}};
  // Five units beyond the out-of-bounds outline on each side, so a ball can be out of bounds and
  // still within the play area.
  h.playArea = {25, -75, -305, 75};
  // The water fills the gap between the two fairway pieces, slightly below them. The bunker lies
  // over the second piece at the same height.
  const HolePatch patches[] = {
      {"tg", "t_tee", -6, 6, 6, -6, 0},          {"fair", "t_fair", -20, -6, 20, -120, 0},
      {"fair", "t_fair", -20, -140, 20, -235, 0},
      {"rough", "t_rough", -60, 15, -20, -290, 0}, {"rough", "t_rough", 20, 15, 60, -290, 0},
      {"bunker", "t_sand", -20, -200, -8, -215, 0}, {"water", "t_water", -20, -120, 20, -140, -0.2f},
      {"green", "t_green", -20, -235, 20, -290, 1}, {"rough", "t_rough", -20, 15, 20, 6, 0},
  };
  for (const HolePatch& p : patches) {
    // The indices of this patch's corners start here, so b and t must be read before their lists
    // grow; the second patch starts at 4.
    const int16_t b = int16_t(h.vertices.size());
    h.vertices.push_back({p.x0, p.y, p.z0});
    h.vertices.push_back({p.x0, p.y, p.z1});
    h.vertices.push_back({p.x1, p.y, p.z1});
    h.vertices.push_back({p.x1, p.y, p.z0});
    const int16_t t = int16_t(h.texCoords.size());
    h.texCoords.push_back({0, 0});
    h.texCoords.push_back({0, 31});
    h.texCoords.push_back({31, 31});
    h.texCoords.push_back({31, 0});
    coursewriter::HoleObject o;
    o.name = p.name;
    o.texture = p.texture;
    // Vertices and texture corners are listed in the same reversed order, so each corner keeps its
    // own texel and the face runs anticlockwise seen from above.
    o.faces.push_back({{b, int16_t(b + 3), int16_t(b + 2), int16_t(b + 1)},
                       {t, int16_t(t + 3), int16_t(t + 2), int16_t(t + 1)}});
    h.objects.push_back(o);
  }
  auto sprite = [&](const char* name, const char* tex, uint32_t frames, std::array<float, 3> at) {
    coursewriter::HoleSpriteGroup g;
    g.name = name;
    g.texture = tex;
    g.frameCount = frames;
    g.positions = {at};
    h.spriteGroups.push_back(g);
  };
  // Seven frames are the stance "swing" and "swing1" to "swing6"; the turning pose is a separate
  // image outside this count.
  sprite("swing", "swing", 7, {0, 0, 0});
  sprite("ball", "ball", 1, {0, 0, 0});
  sprite("shadow", "shadow", 1, {0, 0, 0});
  sprite("holeflag", "holeflag", 1, {0, 1, -260});
  return h;
}

}  // namespace viewtest
