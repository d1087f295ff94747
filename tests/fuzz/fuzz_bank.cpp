// Bitmap bank blocks (stored or packed, with stored or packed images) over
// any bytes: load, look up, reload turned, free. Inputs starting with an odd
// byte are edits of valid banks (offset, value pairs), so that short runs
// reach past the block's header.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/bitmapmanager.h"
#include "library/rotation.h"
#include "tools/gfxlib/bankwrite.h"
#include "tools/gfxlib/bmpwrite.h"
#include "tests/fuzz/gfx_fuzz_input.h"

namespace {
std::vector<gfxlib::Bytes> Templates() {
  using namespace gfxlib;
  Image a = MakeImage(5, 3, 8, 1);
  a.palette = {0, 0xFF0000};
  Image b = MakeImage(4, 4, 24, 0x123456);
  return {WriteBank({{1, 2, WriteBmp(a)}, {2, 0, WriteBmp(a)}, {3, 0, WriteBmp(b)}}),
          WriteBank({{1, 0, WriteBmp(a), true}, {2, 0, WriteBmp(b, {.fileHeader = false}), true}}),
          WriteBank({{1, 2, WriteBmp(a)}, {2, 0, WriteBmp(a), true}}, {.packBlock = true})};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block = FuzzBytes(data, size, FuzzTemplates(Templates));
  CBitmapBank bank;
  const int orientation = size > 0 && (data[size - 1] & 2) ? ORIENT_ROT270 : ORIENT_NORMAL;
  if (bank.LoadBlock(block.data(), DWORD(block.size()), NULL, orientation)) {
    for (int i = 0; i < bank.count; ++i) {
      int kind = 0;
      if (!bank.FindBitmap(bank.ids[i], &kind)) abort();
    }
    bank.ReloadBlock(block.data(), DWORD(block.size()), NULL, ORIENT_ROT90);
  }
  bank.Free();
  return 0;
}
