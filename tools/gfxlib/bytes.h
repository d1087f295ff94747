// Little-endian byte helpers shared by the writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/packlib/packlib.h"

namespace gfxlib {

using Bytes = packlib::Bytes;

using packlib::PutU16;
using packlib::PutU32;

void PutTag(Bytes& b, const char tag[4]);
// Overwrite at an offset (the buffer must be large enough).
void SetU16(Bytes& b, size_t offset, uint16_t v);
void SetU32(Bytes& b, size_t offset, uint32_t v);
uint32_t GetU32(const Bytes& b, size_t offset);

}  // namespace gfxlib
