// BMP parsing, palettes and DIB sections, upright and turned, over any bytes.
// Inputs starting with an odd byte are edits of valid images (offset, value
// pairs), so that short runs reach past the headers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/bmprasterizer.h"
#include "library/rotation.h"
#include "tools/gfxlib/bmpwrite.h"
#include "tests/fuzz/gfx_fuzz_input.h"

namespace {
std::vector<gfxlib::Bytes> Templates() {
  using namespace gfxlib;
  Image a = MakeImage(5, 3, 8, 1);
  a.palette = {0, 0xFF0000};
  Image c = MakeImage(3, 2, 4, 2);
  c.palette = {0, 1, 2};
  return {WriteBmp(a), WriteBmp(MakeImage(4, 4, 24, 0x123456), {.fileHeader = false}), WriteBmp(c)};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<gfxlib::Bytes>& templates = FuzzTemplates(Templates);
  if (size == 0) return 0;  // a size of 0 asks the parser to trust a bfSize
  std::vector<uint8_t> copy = FuzzBytes(data, size, templates);
  // The exact size, and the size unknown (0) within the bytes there are.
  for (int form = 0; form < 2; ++form) {
    BmpInfo info;
    const int ok = form == 0 ? BmpParse(copy.data(), DWORD(copy.size()), &info)
                             : BmpParseWithin(copy.data(), 0, DWORD(copy.size()), &info);
    if (!ok) continue;
    if (HPALETTE pal = BmpCreatePalette(&info)) DeleteObject(pal);
    // Keep the pixel work of one run small.
    if (uint64_t(info.header.biWidth) * uint64_t(info.header.biHeight) > (1u << 20)) continue;
    if (HBITMAP bmp = BmpCreateDibSection(NULL, &info)) DeleteObject(bmp);
    for (int o : {ORIENT_ROT180, ORIENT_ROT270, ORIENT_ROT90}) {
      int w = 0, h = 0;
      if (HBITMAP bmp = BmpCreateRotatedBitmap(NULL, &info, o, &w, &h)) DeleteObject(bmp);
    }
  }
  return 0;
}
