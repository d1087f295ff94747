// Writes the images of the sample description: a 24-bit panel of four coloured
// quarters and an 8-bit icon image.
#include <cstdio>
#include <fstream>

#include "tools/gfxlib/bmpwrite.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rescomp_images panel.bmp app.bmp\n");
    return 2;
  }
  gfxlib::Image panel = gfxlib::MakeImage(20, 10, 24);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) panel.At(x, y) = y < 5 ? (x < 10 ? 0xFF0000 : 0x00FF00) : (x < 10 ? 0x0000FF : 0xFFFFFF);
  gfxlib::Image icon = gfxlib::MakeImage(16, 16, 8, 1);
  icon.palette = {0x000000, 0x808000};
  const gfxlib::Image* images[2] = {&panel, &icon};
  for (int i = 0; i < 2; ++i) {
    gfxlib::Bytes b = gfxlib::WriteBmp(*images[i]);
    std::ofstream out(argv[1 + i], std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    if (!out) return 1;
  }
  return 0;
}
