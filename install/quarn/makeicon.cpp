// Draws the launcher's icon, a flag on a green, as a 32 x 32 BMP:
//   quarn_icon OUT.bmp
#include <cstdio>
#include <fstream>

#include "tools/gfxlib/bmpwrite.h"

// Paints back to front, each shape overwriting the last, then encodes and saves; exits 2 on wrong
// usage, 1 on failed output.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarn_icon OUT.bmp\n");
    return 2;
  }
  gfxlib::Image im = gfxlib::MakeImage(32, 32, 24, 0x78B8F0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = (x - 16) / 15.0, dy = (y - 25) / 6.0;
      // The oval's top shows only above row 22: at y = 19, dy is -1, so just x = 16 passes.
      if (y >= 22 || dx * dx + dy * dy <= 1) im.At(x, y) = 0x2E9A3A;
    }
  for (int y = 4; y < 26; ++y) im.At(16, y) = 0xF0F0F0;
  for (int y = 4; y < 11; ++y)
    for (int x = 17; x < 26; ++x) im.At(x, y) = 0xE02020;
  gfxlib::Bytes b = gfxlib::WriteBmp(im);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  // A failed open also leaves the stream failed, so this one test covers both.
  if (!out) {
    std::fprintf(stderr, "quarn_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
