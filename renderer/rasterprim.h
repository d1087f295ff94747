// The inner loops of the 2D draw primitives: clipped rectangle fills and tints and the
// stepping line walk. The render context's operations set them up.
#pragma once

#include <cstdint>

// An 8-bit image: `height` rows of `pitch` bytes.
struct RasterTarget {
  uint8_t* bits;
  int32_t pitch;
  int32_t height;
};

// Every pixel from (left, top) to (right, bottom), both inclusive, that lies inside the
// image is set to colour.
void RasterFillRect(const RasterTarget* t, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, uint8_t colour);
// The same pixels are replaced by tint[pixel].
void RasterTintRect(const RasterTarget* t, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, const uint8_t* tint);

// The stepping line from (x0, y0) to (x1, y1), plotting only the pixels of the walk with
// left <= x < right and top <= y < bottom, the window narrowed to the image. A line wider
// than tall reaches its last column one row short ((0,0)->(10,5) ends at (10,4)); a taller
// one moves sideways right after its first pixel. The walk starts at the first pixel inside
// the window, so far-away ends cost nothing.
void RasterLineWalk(const RasterTarget* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t colour);
