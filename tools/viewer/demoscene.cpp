/*
 * Builds a small course in memory and writes it as a model file plus a texture pack. Small texel
 * functions are sampled into 8-bit textures whose bytes index the palette made here, and textured
 * face groups refer to those textures by name, so the names on both sides must match. All vertices
 * share one list that faces index into. Terrain, flag, houses and sprites must be complete before
 * either file is written.
 */
#include "tools/viewer/demoscene.h"

#include <cmath>

#include "tools/assetlib/objbwrite.h"
#include "tools/assetlib/texwrite.h"
#include "tools/viewer/demosprites.h"

namespace {

using assetlib::ObjbBank;
using assetlib::ObjbFace;
using assetlib::ObjbGroup;
using assetlib::PackedTextureImage;
using assetlib::PaletteRgb;
using assetlib::Texture8;

// Palette: 0-215 a 6 x 6 x 6 colour cube (index r*36 + g*6 + b), 216-255 a grey ramp.
std::vector<PaletteRgb> DemoPalette() {
  std::vector<PaletteRgb> p(256);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p[r * 36 + g * 6 + b] = {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                 static_cast<uint8_t>(b * 51)};
  for (int i = 216; i < 256; ++i) {
    // Spreads 40 greys evenly over 0..255: index 216 gives 0, 217 gives 255 / 39 = 6 and 255 gives
    // exactly 255.
    const uint8_t v = static_cast<uint8_t>((i - 216) * 255 / 39);
    p[i] = {v, v, v};
  }
  return p;
}

// Each argument must lie in 0..5. Cube(5, 5, 5) is 215, the last cube entry; a larger argument
// would land on another colour or in the greys.
uint8_t Cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

Texture8 Pattern(const std::string& name, uint16_t side, uint8_t (*texel)(int x, int y)) {
  Texture8 t;
  t.name = name;
  t.width = t.height = side;
  t.pixels.resize(size_t(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) t.pixels[size_t(y) * side + x] = texel(x, y);
  return t;
}

uint8_t Grass(int x, int y) {
  // x + y is constant along a diagonal, so the stripes are 8 texels wide and repeat every 16,
  // which lets the 64-texel tile join at its edges.
  const int stripe = ((x + y) / 8) & 1;
  return stripe ? Cube(1, 4, 1) : Cube(1, 3, 0);
}
uint8_t Bricks(int x, int y) {
  const int row = y / 8;
  // Odd rows shift by half a brick. At x = 7, y = 8 the row is 1 and bx is (7 + 8) % 16 = 15, a
  // vertical joint; in row 0 the joint falls at x = 15.
  const int bx = (x + (row & 1) * 8) % 16;
  if (y % 8 == 7 || bx == 15) return Cube(4, 4, 4);
  return ((x / 16 + row) % 3 == 0) ? Cube(4, 1, 0) : Cube(3, 1, 0);
}
uint8_t Roof(int x, int y) { return ((y / 4) & 1) ? Cube(2, 0, 0) : Cube(3, 0, 1) + (x & 0); }
uint8_t Sand(int x, int y) { return ((x * 7 + y * 13) % 11 == 0) ? Cube(4, 4, 2) : Cube(5, 5, 3); }
// Works in cells of 4 x 2 texels; one cell in five is light, and each lower row of cells moves the
// highlight one cell left.
uint8_t Water(int x, int y) { return (((x / 4) + (y / 2)) % 5 == 0) ? Cube(2, 3, 5) : Cube(0, 1, 4); }
uint8_t Wall(int, int) { return Cube(3, 4, 5); }

// Stays within 1.2 of zero. Terrain, houses, the foot of the flagpole and the trees all take their
// ground level from here, so they move together if it changes.
float Height(float x, float z) { return 1.2f * std::sin(x * 0.15f) * std::cos(z * 0.11f); }

// The returned index is 16 bits wide, so a bank can address at most 32768 vertices; this scene
// uses 1123.
int16_t AddVertex(ObjbBank* bank, float x, float y, float z) {
  bank->vertices.push_back({x, y, z});
  return static_cast<int16_t>(bank->vertices.size() - 1);
}

// A box standing on the terrain: four textured walls and a pyramid roof.
void AddHouse(ObjbBank* bank, ObjbGroup* walls, ObjbGroup* roof, float cx, float cz, float w,
              float h) {
  // The base sits half a unit below the ground at the house's centre, because the terrain height
  // varies under the walls.
  const float y0 = Height(cx, cz) - 0.5f;
  int16_t v[8];
  // The bits of k choose the corner: 1 is right, 2 is far (smaller z), 4 is top. Corner 5 is thus
  // top, right, near. w is half the width, so a house is 2w across.
  for (int k = 0; k < 8; ++k)
    v[k] = AddVertex(bank, cx + ((k & 1) ? w : -w), y0 + ((k & 4) ? h : 0.0f),
                     cz + ((k & 2) ? -w : w));
  // Corners counter-clockwise seen from outside; texture coordinates (0..31 texels).
  const int sides[4][4] = {{4, 0, 1, 5}, {5, 1, 3, 7}, {7, 3, 2, 6}, {6, 2, 0, 4}};
  for (const auto& s : sides)
    walls->faces.push_back(ObjbFace{{v[s[0]], v[s[1]], v[s[2]], v[s[3]]}, {0, 1, 2, 3}});
  // The apex is w above the eaves and w in from each side, giving a 45-degree pitch.
  const int16_t apex = AddVertex(bank, cx, y0 + h + w, cz);
  const int eaves[4][2] = {{4, 5}, {5, 7}, {7, 6}, {6, 4}};
  for (const auto& e : eaves)
    roof->faces.push_back(ObjbFace{{v[e[0]], v[e[1]], apex}, {0, 3, 4}});
}

}  // namespace

bool WriteDemoScene(const std::string& dir, std::string* error) {
  PackedTextureImage image;
  image.palette = DemoPalette();
  // No face group uses this texture; Shoot in holeview.cpp looks up "wall" by name for its
  // background.
  image.textures.push_back(Pattern("wall", 16, Wall));
  image.textures.push_back(Pattern("grass", 64, Grass));
  image.textures.push_back(Pattern("bricks", 32, Bricks));
  image.textures.push_back(Pattern("roof", 32, Roof));
  image.textures.push_back(Pattern("sand", 64, Sand));
  image.textures.push_back(Pattern("water", 64, Water));

  ObjbBank bank;
  // Texture coordinates: 0-3 a 32-texel square, 4 the roof apex, 5-8 a 64-texel square.
  bank.texCoords = {{0, 0}, {0, 31}, {31, 31}, {31, 0}, {15.5f, 31}, {0, 0}, {0, 63}, {63, 63}, {63, 0}};
  ObjbGroup flag;
  flag.name = "flag";
  flag.PaletteColour(Cube(5, 5, 0));
  ObjbGroup grass, sand, water, walls, roof;
  grass.name = "grass";
  grass.texture = "grass";
  sand.name = "bunker";
  sand.texture = "sand";
  water.name = "pond";
  water.texture = "water";
  walls.name = "walls";
  walls.texture = "bricks";
  roof.name = "roofs";
  roof.texture = "roof";

  // The flag: a triangle facing the eye on a pole, drawn in a flat colour.
  const int16_t f0 = AddVertex(&bank, 2.0f, 4.0f, -14.0f);
  const int16_t f1 = AddVertex(&bank, 2.0f, 2.8f, -14.0f);
  const int16_t f2 = AddVertex(&bank, 3.6f, 3.4f, -14.0f);
  // The empty coordinate list goes with the group's flat colour: the flag group names no texture.
  flag.faces.push_back(ObjbFace{{f0, f1, f2}, {}});
  const int16_t p0 = AddVertex(&bank, 1.95f, Height(2, -14), -14.0f);
  const int16_t p1 = AddVertex(&bank, 2.05f, Height(2, -14), -14.0f);
  const int16_t p2 = AddVertex(&bank, 2.05f, 4.0f, -14.0f);
  const int16_t p3 = AddVertex(&bank, 1.95f, 4.0f, -14.0f);
  flag.faces.push_back(ObjbFace{{p3, p0, p1, p2}, {}});

  // Terrain: a 32 x 32 grid of 2-unit quads, x from -32 to 32, z from 4 to -60.
  const int n = 32;
  // Must be read before the grid is added: it is the index of the first terrain vertex, here 7
  // after the flag and its pole.
  const int16_t base = static_cast<int16_t>(bank.vertices.size());
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = -32.0f + 2.0f * i, z = 4.0f - 2.0f * j;
      AddVertex(&bank, x, Height(x, z), z);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Rows hold n + 1 = 33 vertices, so a + n + 1 is the vertex directly behind a. For i = 0, j
      // = 1, a is 40 and the quad is 40, 41, 74, 73.
      const int16_t a = static_cast<int16_t>(base + j * (n + 1) + i);
      // Counter-clockwise seen from above (normal up): near-left, near-right, far-right, far-left.
      ObjbFace f{{a, static_cast<int16_t>(a + 1), static_cast<int16_t>(a + n + 2),
                  static_cast<int16_t>(a + n + 1)},
                 {5, 8, 7, 6}};
      // The quad's centre alone decides its surface, so each quad goes into exactly one group and
      // the edges of pond and bunker follow the 2-unit grid.
      const float cx = -31.0f + 2.0f * i, cz = 3.0f - 2.0f * j;
      const float bunker = std::hypot(cx - 6.0f, cz + 12.0f);
      const float pond = std::hypot(cx + 10.0f, cz + 24.0f);
      (pond < 7.0f ? water : bunker < 4.0f ? sand : grass).faces.push_back(f);
    }
  AddHouse(&bank, &walls, &roof, -12.0f, -10.0f, 2.0f, 3.0f);
  AddHouse(&bank, &walls, &roof, 14.0f, -30.0f, 3.0f, 4.0f);
  AddHouse(&bank, &walls, &roof, -4.0f, -44.0f, 2.5f, 3.5f);
  // The groups are copied here, so faces added to the local variables after this line would not
  // reach the bank.
  bank.groups = {flag, walls, roof, water, sand, grass};
  // Extends both the bank and the image, so it has to run before either is saved.
  AddDemoSprites(&bank, &image, Height);

  if (!assetlib::SaveObjb(bank, dir + "/demo.objb", error)) return false;
  const assetlib::Bytes pack = assetlib::WriteTexturePack(image);
  FILE* f = std::fopen((dir + "/tex8s.pkb").c_str(), "wb");
  // A short write counts as failure too. The model file written just before is left in place.
  if (f == nullptr || std::fwrite(pack.data(), 1, pack.size(), f) != pack.size()) {
    if (f) std::fclose(f);
    *error = "cannot write " + dir + "/tex8s.pkb";
    return false;
  }
  // Buffered bytes may reach the disk only on closing, so the result of fclose counts towards
  // success.
  return std::fclose(f) == 0;
}
