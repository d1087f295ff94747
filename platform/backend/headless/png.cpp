// Writes a surface as an 8-bit RGB PNG file.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/ui/internal.h"

namespace plat::ui {

// Converts a surface pixel by pixel to packed 24-bit RGB and hands it to libpng a row at a time,
// so a single row buffer is enough. A surface without pixels is turned away before the file is
// created.
bool WriteSurfacePng(const Surface& s, const std::string& path) {
  if (!s.bits || s.width <= 0 || s.height <= 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  std::vector<png_byte> row(size_t(s.width) * 3);
  // libpng reports an error by jumping back here, so this stands before the first writing call.
  // The row buffer is built above it, so that a jump does not skip its destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      COLORREF c = s.RawToColor(s.GetRaw(x, y));
      row[size_t(x) * 3] = GetRValue(c);
      row[size_t(x) * 3 + 1] = GetGValue(c);
      row[size_t(x) * 3 + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still holds, so a full disk may show up first here.
  return std::fclose(f) == 0;
}

}  // namespace plat::ui
