// Turning textures by 90 degrees for the landscape orientation.
#include <cstdlib>
#include <cstring>

#include "renderer/pipeline.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"

// Row r becomes column n - 1 - r: the rows ab, cd turn into ca, db. scratch needs n x n bytes and
// must not overlap p, as every source byte is read before the copy back.
void ImageRotateClockwise(uint8_t* p, int32_t n, uint8_t* scratch) {
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) scratch[c * n + (n - 1 - r)] = p[r * n + c];
  std::memcpy(p, scratch, static_cast<size_t>(n) * n);
}

// The exact inverse of the clockwise turn: ab, cd become bd, ac.
void ImageRotateCounterClockwise(uint8_t* p, int32_t n, uint8_t* scratch) {
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) scratch[r * n + c] = p[c * n + (n - 1 - r)];
  std::memcpy(p, scratch, static_cast<size_t>(n) * n);
}

namespace {

void RotateTexture(int32_t index, uint8_t* scratch, bool clockwise) {
  if (index < 0 || index >= g_TextureCount || g_TextureTable == nullptr) return;
  TextureEntry& t = g_TextureTable[index];
  if (t.pixels == nullptr) return;
  // The side x side block the drawing code reads is what turns.
  const int32_t n = 1 << TextureDrawLog2(t);
  // The block is packed with n bytes per row, whatever the width of the entry.
  const size_t bytes = static_cast<size_t>(n) * n;
  uint8_t* own = nullptr;
  // A scratch buffer from the caller is taken to hold TEXTURE_ROTATE_SCRATCH bytes; a larger
  // block, or no buffer, gets a temporary one.
  if (scratch == nullptr || bytes > static_cast<size_t>(TEXTURE_ROTATE_SCRATCH)) {
    own = static_cast<uint8_t*>(std::malloc(bytes));
    if (own == nullptr) return;
    scratch = own;
  }
  if (clockwise)
    ImageRotateClockwise(t.pixels, n, scratch);
  else
    ImageRotateCounterClockwise(t.pixels, n, scratch);
  // own is still null when the caller's buffer was used, and freeing null does nothing.
  std::free(own);
}

}  // namespace

void TextureRotateToLandscape(CRenderContext*, int32_t index, uint8_t* scratch) {
  RotateTexture(index, scratch, true);
}

void TextureRotateToPortrait(CRenderContext*, int32_t index, uint8_t* scratch) {
  RotateTexture(index, scratch, false);
}

void RotateAllTextures(CRenderContext* rc, int32_t toLandscape, uint8_t* scratch) {
  // Brought to 0 or 1 so that it can be compared with the stored flag.
  toLandscape = toLandscape ? 1 : 0;
  // A table already in this orientation must not be turned a second time.
  if (g_TextureTableLandscape == toLandscape) return;
  for (int32_t i = 0; i < g_TextureCount; ++i) {
    if (toLandscape)
      TextureRotateToLandscape(rc, i, scratch);
    else
      TextureRotateToPortrait(rc, i, scratch);
  }
  // TxiReadTexture reads this flag to turn textures that are loaded later.
  g_TextureTableLandscape = toLandscape;
}
