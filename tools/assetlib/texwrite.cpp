/*
 * Lays textures out as one packed image and can wrap that image in a record pack.
 * PackedTextureRecordOffset finds a record by adding up sizes instead of writing the image, so
 * RecordSize must change together with the layout in WritePackedTextures.
 */
#include "tools/assetlib/texwrite.h"

#include "renderer/geomquery.h"

namespace assetlib {
namespace {

using packlib::PutU16;
using packlib::PutU32;


size_t RecordSize(const PackedTextureImage& image, const Texture8& t) {
  // Two 16-bit sides and the 32-bit hash make the 8.
  size_t n = 8 + t.pixels.size();
  if (image.kind == kPackedOwn) n += 2 + 2 * t.ownPalette.size();
  return n;
}

}  // namespace

Texture8 SolidTexture(const std::string& name, uint16_t side, uint8_t index) {
  Texture8 t;
  t.name = name;
  t.width = t.height = side;
  // Widened first, because 65535 * 65535 overflows int.
  t.pixels.assign(size_t(side) * side, index);
  return t;
}

Bytes WritePackedTextures(const PackedTextureImage& image) {
  Bytes out = {17, image.kind};
  PutU16(out, static_cast<uint16_t>(image.textures.size()));
  PutU16(out, static_cast<uint16_t>(image.palette.size()));
  for (const PaletteRgb& c : image.palette) {
    out.push_back(c.blue);
    out.push_back(c.green);
    out.push_back(c.red);
  }
  for (const Texture8& t : image.textures) {
    PutU16(out, t.width);
    PutU16(out, t.height);
    PutU32(out, HashName(t.name.c_str()));
    if (image.kind == kPackedOwn) {
      PutU16(out, static_cast<uint16_t>(t.ownPalette.size()));
      for (uint16_t c : t.ownPalette) PutU16(out, c);
    }
    // No pixel count is stored, so pixels must hold exactly width * height bytes.
    out.insert(out.end(), t.pixels.begin(), t.pixels.end());
  }
  return out;
}

size_t PackedTextureRecordOffset(const PackedTextureImage& image, size_t k) {
  // With 256 colours the first record starts at 6 + 768 = 774; a k past the last texture gives the
  // image's end.
  size_t offset = 6 + 3 * image.palette.size();
  for (size_t i = 0; i < k && i < image.textures.size(); ++i) offset += RecordSize(image, image.textures[i]);
  return offset;
}

Bytes WriteTexturePack(const PackedTextureImage& image, packlib::Storage storage) {
  packlib::PackWriter pack;
  pack.Add("FILE", WritePackedTextures(image), storage);
  return pack.bytes();
}

}  // namespace assetlib
