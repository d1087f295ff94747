// Writer of OBJY10 hole chunks from an in-code description of a hole, and of course files
// (record packs) holding them as the records "HL01".."HL18".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/packlib/packlib.h"

namespace coursewriter {

using packlib::Bytes;

struct HoleFace {
  std::vector<int16_t> vertices;   // indices into the hole's vertices
  std::vector<int16_t> texCoords;  // one per corner; written only in textured objects
};

struct HoleObject {
  std::string name;  // "green", "fair", "rough", "bunker", "water", ... give the faces their lie
  // Colour bytes r, g, b (flags bit 1); an object without them keeps the previous object's.
  std::optional<std::array<uint8_t, 3>> colour;
  // Colour word used as it stands (flags bit 3); wins over the colour bytes.
  std::optional<uint32_t> paletteColour;
  // Texture name (flags bit 0); an object without one keeps the previous object's texture.
  std::optional<std::string> texture;
  std::vector<HoleFace> faces;
};

struct HoleSpriteGroup {
  std::string name;  // "swing", "ball", "shadow", "holeflag", "holecup", trees, ...
  std::string texture;
  uint32_t frameCount = 1;
  float width = 1, height = 1;
  std::vector<std::array<float, 3>> positions;
};

struct HoleDesc {
  std::vector<std::array<float, 3>> route;        // tee first, cup last
  std::vector<std::array<int16_t, 2>> outOfBounds;  // x, z in order
  std::array<float, 4> playArea = {0, 0, 0, 0};     // z max, x min, z min, x max
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<float, 2>> texCoords;
  std::vector<HoleObject> objects;
  std::vector<HoleSpriteGroup> spriteGroups;
};

// Offsets of the parts of a written chunk, for fixtures that patch it.
struct HoleLayout {
  size_t header = 0, route = 0, polygon = 0, counts = 0, vertices = 0, texCoords = 0, objects = 0, spriteGroups = 0;
};

// The whole chunk: magic, header, route, polygon, counts (computed), vertices, texture
// coordinates, objects, sprite groups. Names are stored as their hashes.
Bytes WriteHoleChunk(const HoleDesc& hole, HoleLayout* layout = nullptr);

// The record id of hole number (1..18): "HL01".."HL18"; 0 for other numbers.
uint32_t HoleRecordId(int number);

// A course file: the hole chunks and any other records, in the order added.
class CourseWriter {
 public:
  // False (nothing added) for a number outside 1..18.
  bool AddHole(int number, const HoleDesc& hole, packlib::Storage storage = packlib::Storage::kPacked);
  void AddRecord(const char (&id)[5], const Bytes& data, packlib::Storage storage = packlib::Storage::kStored) {
    pack_.Add(id, data, storage);
  }
  const Bytes& bytes() const { return pack_.bytes(); }
  bool Save(const std::string& hostPath, std::string* error) const { return pack_.Save(hostPath, error); }

 private:
  packlib::PackWriter pack_;
};

}  // namespace coursewriter
