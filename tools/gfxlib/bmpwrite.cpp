/*
 * Serialises an in-memory image to an uncompressed BMP. WriteBmp checks the image first, then
 * derives the table size, row stride and pixel offset, because the headers that carry those sizes
 * precede the data. Rows are then emitted last to first, since the image is held top-down.
 */
#include "tools/gfxlib/bmpwrite.h"

#include <stdexcept>

namespace gfxlib {

Image MakeImage(int width, int height, int bits, uint32_t fill) {
  Image img;
  img.width = width;
  img.height = height;
  img.bits = bits;
  img.pixels.assign(size_t(width) * size_t(height), fill);
  return img;
}

uint32_t BmpStride(int width, int bits) {
  // A 4-bit row 5 pixels wide has 20 bits, so 3 bytes, stored as 4.
  uint32_t bytes = (uint32_t(width) * uint32_t(bits) + 7) >> 3;
  return (bytes + 3) & ~3u;
}

uint32_t BmpTableEntries(int bits, uint32_t clrUsed) {
  // Zero or an out-of-range count falls back to the full table.
  if (bits == 4) return clrUsed >= 1 && clrUsed <= 16 ? clrUsed : 16;
  if (bits == 8) return clrUsed >= 1 && clrUsed <= 256 ? clrUsed : 256;
  return 0;
}

Bytes WriteBmp(const Image& image, const BmpOptions& options) {
  if (image.bits != 4 && image.bits != 8 && image.bits != 24)
    throw std::invalid_argument("WriteBmp: bits must be 4, 8 or 24");
  if (image.width < 0 || image.height < 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    throw std::invalid_argument("WriteBmp: pixel count does not match the size");

  const uint32_t clrUsed =
      options.clrUsed >= 0 ? uint32_t(options.clrUsed) : (image.bits == 24 ? 0 : uint32_t(image.palette.size()));
  // The header keeps clrUsed as given while the table follows the clamped count: an empty 8-bit
  // palette writes 0 and 256 black entries.
  const uint32_t entries = BmpTableEntries(image.bits, clrUsed);
  const uint32_t stride = BmpStride(image.width, image.bits);
  const uint32_t pixelBytes = stride * uint32_t(image.height);
  // With a file header and 256 colours this gives 14 + 40 + 1024 = 1078.
  const uint32_t offBits = (options.fileHeader ? kBmpFileHeaderSize : 0) + kBmpInfoHeaderSize + entries * 4;

  Bytes b;
  b.reserve(offBits + pixelBytes);
  if (options.fileHeader) {
    b.push_back('B');
    b.push_back('M');
    PutU32(b, offBits + pixelBytes);
    PutU32(b, 0);
    PutU32(b, offBits);
  }
  PutU32(b, 40);
  PutU32(b, uint32_t(image.width));
  PutU32(b, uint32_t(image.height));
  PutU16(b, 1);
  PutU16(b, uint16_t(image.bits));
  PutU32(b, 0);  // BI_RGB
  PutU32(b, pixelBytes);
  PutU32(b, 2835);
  PutU32(b, 2835);
  PutU32(b, clrUsed);
  PutU32(b, 0);
  for (uint32_t i = 0; i < entries; ++i) {
    uint32_t c = i < image.palette.size() ? image.palette[i] : 0;
    b.push_back(uint8_t(c));        // blue
    b.push_back(uint8_t(c >> 8));   // green
    b.push_back(uint8_t(c >> 16));  // red
    b.push_back(0);
  }
  for (int row = image.height - 1; row >= 0; --row) {
    size_t start = b.size();
    for (int x = 0; x < image.width; ++x) {
      uint32_t v = image.At(x, row);
      if (image.bits == 24) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v >> 16));
      } else if (image.bits == 8) {
        b.push_back(uint8_t(v));
      } else if (x % 2 == 0) {
        b.push_back(uint8_t((v & 15) << 4));
      } else {
        // An odd column fills the low half of the byte its even neighbour pushed, so columns must
        // run left to right from 0.
        b.back() |= uint8_t(v & 15);
      }
    }
    // Pads the row with zeros to the stride that pixelBytes was computed from.
    b.resize(start + stride, 0);
  }
  return b;
}

}  // namespace gfxlib
