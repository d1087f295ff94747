// Writers of packed texture images and of the texture pack "tex8s.pkb" (a record pack
// whose record "FILE" holds one packed image), from in-code 8-bit images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/packlib/packlib.h"

namespace assetlib {

using packlib::Bytes;

struct PaletteRgb {
  uint8_t red, green, blue;
};

struct Texture8 {
  std::string name;  // stored as its name hash
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;       // width x height palette indices, row after row
  std::vector<uint16_t> ownPalette;  // kind 51 only: 15-bit colours
};

constexpr uint8_t kPackedShared = 34;  // textures of the shared palette
constexpr uint8_t kPackedOwn = 51;     // textures with their own palettes

struct PackedTextureImage {
  uint8_t kind = kPackedShared;
  std::vector<PaletteRgb> palette;  // 256 entries for the game
  std::vector<Texture8> textures;
};

// A texture of one colour, or of a pattern given per pixel.
Texture8 SolidTexture(const std::string& name, uint16_t side, uint8_t index);

// The packed image: u8 17, u8 kind, u16 count, u16 palette count, palette as blue, green,
// red, then each texture {u16 width, u16 height, u32 name hash, [own palette], pixels}.
Bytes WritePackedTextures(const PackedTextureImage& image);
// Offset of texture k's record in a written image.
size_t PackedTextureRecordOffset(const PackedTextureImage& image, size_t k);
// A record pack holding the image as record "FILE", stored or LZHUF-packed.
Bytes WriteTexturePack(const PackedTextureImage& image, packlib::Storage storage = packlib::Storage::kPacked);

}  // namespace assetlib
