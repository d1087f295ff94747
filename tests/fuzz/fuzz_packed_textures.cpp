// Packed texture images of any content load or fail, leaving every table entry whole.
#include <cstddef>
#include <cstdint>

#include "renderer/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t n = static_cast<uint32_t>(size);
  TxiAllocTable(TxiCountPacked(data, n) & 7);
  TxiLoadPacked(data, n, 0);
  // A second read over the first, as a course's textures over the pack's.
  TxiLoadPacked(data, n, size & 1);
  for (int32_t i = 0; i < g_TextureCount; ++i) {
    const TextureEntry& e = g_TextureTable[i];
    if (!e.pixels) continue;
    volatile uint8_t last = e.pixels[e.width * e.height - 1];
    (void)last;
  }
  TxiFreeAll();
  return 0;
}
