// Writes the demo's toolbar strips: four 20 x 20 images on a red background
// (the transparent colour), a plain set and a brighter hot set.
#include <cstdio>
#include <fstream>

#include "tools/gfxlib/bmpwrite.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: appframe_images normal.bmp hot.bmp\n");
    return 2;
  }
  const unsigned colours[4] = {0x008000, 0x000080, 0x808000, 0x800080};
  for (int set = 0; set < 2; ++set) {
    gfxlib::Image img = gfxlib::MakeImage(80, 20, 24);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 80; ++x) {
        const int i = x / 20, lx = x % 20;
        const bool shape = lx >= 4 && lx < 16 && y >= 3 && y < 17 && (i != 1 || (lx + y) % 6 < 3);
        unsigned c = colours[i];
        if (set == 1) c |= 0x404040;  // hot: lighter
        img.At(x, y) = shape ? c : 0xFF0000;
      }
    gfxlib::Bytes b = gfxlib::WriteBmp(img);
    std::ofstream out(argv[1 + set], std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    if (!out) return 1;
  }
  return 0;
}
