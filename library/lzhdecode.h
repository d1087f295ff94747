// The LZHUF decoder over a memory block, without streams or message boxes.
// The Lzhcomp functions (library/lzhcomp.h) and the pack tool use it.
#pragma once

#include <cstddef>
#include <cstdint>

enum LzhUnpackResult {
  LZH_UNPACK_OK = 0,
  LZH_UNPACK_NO_SIZE = 1,    // fewer than 4 bytes: no unpacked size
  LZH_UNPACK_SIZE_ZERO = 2,  // the stream declares 0 bytes
  LZH_UNPACK_TOO_LARGE = 3,  // the declared size cannot come from this much packed data
  LZH_UNPACK_TRUNCATED = 4,  // the bit stream ends before the declared size is reached
  LZH_UNPACK_NO_ROOM = 5,    // the output is smaller than the declared size
};

// The unpacked size an LZH stream declares (its first u32, little-endian);
// 0 when the stream is shorter than 4 bytes.
uint32_t LzhStreamSize(const uint8_t* stream, size_t streamSize);

// Whether `unpacked` bytes can come out of a stream of `streamSize` bytes
// (every symbol costs at least one bit, and a 60-byte match at least ten).
bool LzhSizePossible(uint32_t unpacked, size_t streamSize);

// Unpacks the LZH stream of streamSize bytes into out, which must hold the
// declared size. Reads never pass the end of the stream. The decoder's state
// is module-wide: one decode at a time.
LzhUnpackResult LzhUnpack(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t outSize);
