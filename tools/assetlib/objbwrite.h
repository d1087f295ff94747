// Writer of OBJB object banks from an in-code description of meshes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/packlib/packlib.h"

namespace assetlib {

using packlib::Bytes;

struct ObjbFace {
  std::vector<int16_t> vertices;   // indices into the bank's vertices
  std::vector<int16_t> texCoords;  // one per corner; written only in textured groups
};

struct ObjbGroup {
  std::string name;
  // Colour bytes r, g, b (flags bit 1); a group without them keeps the previous group's.
  std::optional<std::array<uint8_t, 3>> colour;
  // Texture name (flags bit 0); a group without one keeps the previous group's texture.
  std::optional<std::string> texture;
  std::vector<ObjbFace> faces;

  // Sets the colour bytes so that the group, drawn without a texture, fills with palette
  // index `index` (the low byte of the colour word the loader builds).
  ObjbGroup& PaletteColour(uint8_t index);
};

struct ObjbSpriteGroup {
  std::string name;
  std::string texture;
  std::vector<std::array<float, 3>> positions;
};

struct ObjbTextureListEntry {
  std::string first;
  std::string name;
};

struct ObjbBank {
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<float, 2>> texCoords;
  std::vector<ObjbTextureListEntry> textureList;
  std::vector<ObjbGroup> groups;
  std::vector<ObjbSpriteGroup> spriteGroups;
};

// The colour bytes whose colour word has low byte `index`.
std::array<uint8_t, 3> ColourBytesForPaletteIndex(uint8_t index);
// The colour word the loader builds from colour bytes (each taken as a signed byte).
int32_t ObjbColourWord(const std::array<uint8_t, 3>& rgb);

// The whole file: magic, counts (computed), texture list, vertices, texture coordinates,
// face groups, sprite groups. Strings longer than 103 characters are cut.
Bytes WriteObjb(const ObjbBank& bank);
bool SaveObjb(const ObjbBank& bank, const std::string& hostPath, std::string* error);

// Where the 40-byte counts block starts in a written bank.
constexpr size_t kObjbCountsOffset = 4;

}  // namespace assetlib
