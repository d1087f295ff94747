/*
 * Builds the two shapes of the object bank, an arrow and a ring, and checks a bank before it is
 * written. Arrow and Circle append their points to the one vertex list of the bank and return a
 * group whose faces refer to them by index, so an index counts from the start of the whole list
 * and not of the shape. CheckObjectBank takes any bank and stops at the first fault it finds.
 */
#include "tools/gamedata/objbank.h"

#include <cmath>

#include "tools/gamedata/palette.h"

namespace gamedata {

using assetlib::ObjbBank;
using assetlib::ObjbFace;
using assetlib::ObjbGroup;

namespace {

// Faces hold 16-bit indices, so a bank must not pass 32768 vertices; this one has 14 + 48 = 62.
int16_t AddVertex(ObjbBank& b, float x, float y, float z) {
  b.vertices.push_back({x, y, z});
  return int16_t(b.vertices.size() - 1);
}

// A flat arrow with a thickness, so that lit drawing shades its top and sides apart.
ObjbGroup Arrow(ObjbBank& b) {
  // Outline in the x-z plane, tip at z = -5, counter-clockwise seen from above.
  const float outline[7][2] = {{0, -5}, {3, -1}, {1.2f, -1}, {1.2f, 5}, {-1.2f, 5}, {-1.2f, -1}, {-3, -1}};
  // Both lists use the outline's numbering, so top[i] lies straight above bottom[i] and the sides
  // can be joined by index.
  int16_t top[7], bottom[7];
  for (int i = 0; i < 7; ++i) {
    top[i] = AddVertex(b, outline[i][0], 0.6f, outline[i][1]);
    bottom[i] = AddVertex(b, outline[i][0], -0.6f, outline[i][1]);
  }
  ObjbGroup g;
  g.name = "arrow";
  g.PaletteColour(kBlue);
  // The head and the shaft as convex faces, top and bottom.
  g.faces.push_back({{top[0], top[6], top[1]}, {}});
  // Corners 2 and 5 are notches, which make the whole outline concave; the shaft is therefore a
  // face of its own.
  g.faces.push_back({{top[2], top[5], top[4], top[3]}, {}});
  // The bottom faces list their corners the other way round from the top ones, so that they face
  // down.
  g.faces.push_back({{bottom[0], bottom[1], bottom[6]}, {}});
  g.faces.push_back({{bottom[2], bottom[3], bottom[4], bottom[5]}, {}});
  // One quad for each edge of the outline; the remainder joins corner 6 back to corner 0.
  for (int i = 0; i < 7; ++i) {
    const int j = (i + 1) % 7;
    g.faces.push_back({{top[i], bottom[i], bottom[j], top[j]}, {}});
  }
  return g;
}

// A flat ring of 24 quads lying on y = 0.
ObjbGroup Circle(ObjbBank& b) {
  constexpr int kSegments = 24;
  constexpr float kInner = 4.4f, kOuter = 5.0f, kPi = 3.14159265f;
  // The arrow's 14 vertices are already in the list, so the ring starts at 14. Inner points take
  // the even offsets and outer points the odd ones; the last quad joins 60 and 61 back to 14 and
  // 15.
  const int16_t first = int16_t(b.vertices.size());
  for (int i = 0; i < kSegments; ++i) {
    const float a = 2 * kPi * float(i) / kSegments;
    AddVertex(b, std::cos(a) * kInner, 0.05f, std::sin(a) * kInner);
    AddVertex(b, std::cos(a) * kOuter, 0.05f, std::sin(a) * kOuter);
  }
  ObjbGroup g;
  g.name = "circle";
  g.PaletteColour(kInk);
  for (int i = 0; i < kSegments; ++i) {
    const int j = (i + 1) % kSegments;
    g.faces.push_back({{int16_t(first + 2 * i), int16_t(first + 2 * j), int16_t(first + 2 * j + 1),
                        int16_t(first + 2 * i + 1)},
                       {}});
  }
  return g;
}

}  // namespace

ObjbBank GameObjectBank() {
  ObjbBank b;
  b.groups.push_back(Arrow(b));
  b.groups.push_back(Circle(b));
  return b;
}

bool CheckObjectBank(const ObjbBank& bank, const std::set<std::string>& textures, std::string* error) {
  for (const char* needed : {"arrow", "circle"}) {
    bool found = false;
    for (const ObjbGroup& g : bank.groups) found = found || g.name == needed;
    if (!found) {
      *error = std::string("object bank: the group \"") + needed + "\" is missing";
      return false;
    }
  }
  // Textures are named by the groups themselves, so this list has to stay empty.
  if (!bank.textureList.empty()) {
    *error = "object bank: the game refuses a bank with a texture list";
    return false;
  }
  for (const ObjbGroup& g : bank.groups) {
    // A group without a texture, such as the two made here in a palette colour, has nothing to
    // look up.
    if (g.texture && textures.count(*g.texture) == 0) {
      *error = "object bank: group \"" + g.name + "\" names the texture \"" + *g.texture + "\", which the pack does not hold";
      return false;
    }
    for (const ObjbFace& f : g.faces) {
      if (f.vertices.size() < 3 || f.vertices.size() > 30) {
        *error = "object bank: group \"" + g.name + "\" has a face of " + std::to_string(f.vertices.size()) + " corners";
        return false;
      }
      // The indices are signed, so negative ones are refused before the cast to size_t. With 62
      // vertices, 61 is the last one accepted.
      for (int16_t v : f.vertices)
        if (v < 0 || size_t(v) >= bank.vertices.size()) {
          *error = "object bank: group \"" + g.name + "\" names vertex " + std::to_string(v) + " of " +
                   std::to_string(bank.vertices.size());
          return false;
        }
    }
  }
  // Unlike a plain group, a sprite group must name a texture the pack holds.
  for (const assetlib::ObjbSpriteGroup& s : bank.spriteGroups)
    if (textures.count(s.texture) == 0) {
      *error = "object bank: sprite group \"" + s.name + "\" names the texture \"" + s.texture + "\", which the pack does not hold";
      return false;
    }
  return true;
}

}  // namespace gamedata
