// BMP parsing, palettes and DIB sections, upright and turned, over any bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/bmprasterizer.h"
#include "library/rotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    setenv("OX_BACKEND", "headless", 0);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;  // a size of 0 asks the parser to trust a bfSize
  // An exact copy, so that reads past the end are caught.
  std::vector<uint8_t> copy(data, data + size);
  // The exact size, and the size unknown (0) within the bytes there are.
  for (int form = 0; form < 2; ++form) {
    BmpInfo info;
    const int ok = form == 0 ? BmpParse(copy.data(), DWORD(size), &info)
                             : BmpParseWithin(copy.data(), 0, DWORD(size), &info);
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
