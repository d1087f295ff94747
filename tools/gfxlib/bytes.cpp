/*
 * Patches and reads little-endian values inside a buffer already filled; access goes through at(),
 * so an offset past the end throws instead of growing the buffer.
 */
#include "tools/gfxlib/bytes.h"

namespace gfxlib {

void PutTag(Bytes& b, const char tag[4]) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

void SetU16(Bytes& b, size_t offset, uint16_t v) {
  b.at(offset) = uint8_t(v);
  b.at(offset + 1) = uint8_t(v >> 8);
}

void SetU32(Bytes& b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(offset + i) = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const Bytes& b, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(b.at(offset + i)) << (8 * i);
  return v;
}

}  // namespace gfxlib
