// BMP writer: uncompressed 4, 8 and 24-bit images, bottom-up rows, with or
// without the 14-byte file header.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gfxlib/bytes.h"

namespace gfxlib {

constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;

// An image, rows top-down as seen on the screen. For 4 and 8 bits each pixel is
// a palette index; for 24 bits it is a colour 0x00RRGGBB.
struct Image {
  int width = 0;
  int height = 0;
  int bits = 8;                   // 4, 8 or 24
  std::vector<uint32_t> palette;  // 0x00RRGGBB per entry (4 and 8 bits)
  std::vector<uint32_t> pixels;   // width x height, row by row from the top

  uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A blank image filled with one value.
Image MakeImage(int width, int height, int bits, uint32_t fill = 0);

struct BmpOptions {
  bool fileHeader = true;  // write "BM", bfSize and bfOffBits first
  // biClrUsed as written; -1: the palette's size (0 for 24 bits). The colour
  // table written has the entries a reader takes for this value (1..16 or 16
  // for 4 bits, 1..256 or 256 for 8 bits); missing entries are black.
  int32_t clrUsed = -1;
};

// Bytes of one stored row: ((width x bits + 7) / 8) rounded up to 4.
uint32_t BmpStride(int width, int bits);
// Colour-table entries a reader takes for a bit count and biClrUsed.
uint32_t BmpTableEntries(int bits, uint32_t clrUsed);

Bytes WriteBmp(const Image& image, const BmpOptions& options = {});

// Offsets of info-header fields from the start of the info header.
constexpr size_t kBiSize = 0, kBiWidth = 4, kBiHeight = 8, kBiPlanes = 12, kBiBitCount = 14,
                 kBiCompression = 16, kBiSizeImage = 20, kBiClrUsed = 32;

}  // namespace gfxlib
