// Bounded little-endian reads over a read stream. A read past the data clears
// `ok`; every later read then fails too and yields zeros.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "library/mmfile.h"

struct MmReader {
  MMFILE* stream;
  bool ok = true;

  uint32_t Remaining() const { return stream->position <= stream->size ? stream->size - stream->position : 0; }
  bool Read(void* dst, uint32_t n) {
    if (!ok || Remaining() < n || mmread(dst, 1, n, stream) != n) ok = false;
    return ok;
  }
  uint8_t U8() {
    uint8_t b[1] = {0};
    Read(b, 1);
    return b[0];
  }
  uint16_t U16() {
    uint8_t b[2] = {0, 0};
    Read(b, 2);
    return uint16_t(b[0] | b[1] << 8);
  }
  uint32_t U32() {
    uint8_t b[4] = {0, 0, 0, 0};
    Read(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  // A non-finite value clears `ok`.
  float F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    if (!std::isfinite(f)) ok = false;
    return f;
  }
};
