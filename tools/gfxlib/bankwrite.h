// Bitmap bank block writer (.bmc): magic, entry count, entries (offset, id,
// mask id) and the images; the block and each image stored or LZH-packed.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gfxlib/bytes.h"

namespace gfxlib {

constexpr uint32_t kBankBlockMagic = 0x01010101;
constexpr size_t kBankHeaderSize = 8;
constexpr size_t kBankEntrySize = 8;

struct BankImage {
  uint16_t id = 0;
  uint16_t maskId = 0;  // 0: no mask; else the id of another entry
  Bytes bmp;            // a BMP; stored images must carry the file header
  bool pack = false;    // store the image as an LZH stream
};

struct BankOptions {
  bool packBlock = false;  // the whole block as one LZH stream
};

Bytes WriteBank(const std::vector<BankImage>& images, const BankOptions& options = {});

// Offset of entry i's image offset field in a stored block.
constexpr size_t BankEntryOffset(size_t i) { return kBankHeaderSize + i * kBankEntrySize; }

}  // namespace gfxlib
