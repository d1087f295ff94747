/*
 * Builds a bank block in one pass: zeroed table slots are reserved behind the header, then each is
 * filled in as its image is appended, and the finished block is packed last if asked.
 */
#include "tools/gfxlib/bankwrite.h"

#include <stdexcept>

#include "tools/packlib/packlib.h"

namespace gfxlib {

Bytes WriteBank(const std::vector<BankImage>& images, const BankOptions& options) {
  Bytes b;
  PutU32(b, kBankBlockMagic);
  PutU32(b, uint32_t(images.size()));
  size_t table = b.size();
  b.resize(table + images.size() * kBankEntrySize, 0);
  for (size_t i = 0; i < images.size(); ++i) {
    const BankImage& img = images[i];
    if (!img.pack && (img.bmp.size() < 2 || img.bmp[0] != 'B' || img.bmp[1] != 'M'))
      throw std::invalid_argument("WriteBank: a stored image needs its file header");
    // The offset counts from the block's start, so with two images the first lies at 8 + 2 x 8 =
    // 24.
    SetU32(b, table + i * kBankEntrySize, uint32_t(b.size()));
    SetU16(b, table + i * kBankEntrySize + 4, img.id);
    SetU16(b, table + i * kBankEntrySize + 6, img.maskId);
    Bytes data = img.pack ? packlib::LzhPack(img.bmp) : img.bmp;
    b.insert(b.end(), data.begin(), data.end());
    while (b.size() % 4) b.push_back(0);
  }
  return options.packBlock ? packlib::LzhPack(b) : b;
}

}  // namespace gfxlib
