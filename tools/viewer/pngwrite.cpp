/*
 * Expands palette indices into a packed RGB buffer, turning the picture on the way if asked, then
 * hands the buffer to libpng. The file is opened only after the conversion, and the outer
 * function, not the libpng helper, closes it.
 */
#include "tools/viewer/pngwrite.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

struct RgbImage {
  const uint8_t* rgb;
  uint32_t width, height;
};

// Nothing here changes after setjmp: libpng's error path returns through it.
bool WriteRgb(FILE* f, const RgbImage* image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in a later call jumps back here with a nonzero value, so this one branch frees
  // both structs.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, image->width, image->height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < image->height; ++y)
    png_write_row(png, image->rgb + static_cast<size_t>(y) * image->width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePalettedPng(const std::string& path, const uint8_t* pixels, int32_t width,
                      int32_t height, int32_t pitch, const PaletteEntry* palette, int32_t turn,
                      std::string* error) {
  const int32_t outW = turn ? height : width;
  const int32_t outH = turn ? width : height;
  std::vector<uint8_t> rgb(static_cast<size_t>(outW) * outH * 3);
  // With width 4, height 2 and turn set, the output is 2 x 4 and its top-left pixel comes from
  // column 3, row 0.
  for (int32_t y = 0; y < outH; ++y)
    for (int32_t x = 0; x < outW; ++x) {
      // Turned: output (x, y) shows frame-buffer column (width - 1 - y), row x.
      const int32_t sx = turn ? width - 1 - y : x;
      const int32_t sy = turn ? x : y;
      const PaletteEntry& c = palette[pixels[static_cast<size_t>(sy) * pitch + sx]];
      uint8_t* o = &rgb[(static_cast<size_t>(y) * outW + x) * 3];
      o[0] = c.red;
      o[1] = c.green;
      o[2] = c.blue;
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    *error = "cannot create " + path;
    return false;
  }
  const RgbImage image = {rgb.data(), static_cast<uint32_t>(outW), static_cast<uint32_t>(outH)};
  const bool written = WriteRgb(f, &image);
  // Closing flushes buffered bytes and can itself fail, so its result counts too; it runs even
  // after a failed write, to release the handle.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) *error = "cannot write " + path;
  return written && closed;
}
