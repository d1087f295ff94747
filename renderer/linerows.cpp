// Lines drawn as one horizontal run per row (20.12 fixed point).
#include "renderer/fixmath.h"
#include "renderer/project.h"
#include "renderer/rendercontext.h"

// Rows run from the upper end ya down to, but not including, yb; a level line gets dy 1 and so one
// row. Each run starts in the column where the last one ended, which leaves no gaps: (0,0) to
// (10,4) moves 2.5 columns a row and fills 0-2, 2-5, 5-7 and 7-10.
void DrawLineRows(CRenderContext* rc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (rc->drawTarget == nullptr || rc->pitch <= 0) return;
  int32_t xa = x0, ya = y0, xb = x1, yb = y1;
  if (y1 < y0) {
    xa = x1;
    ya = y1;
    xb = x0;
    yb = y0;
  }
  const int32_t height = rc->bufferHeight;
  if (ya < 0 || yb > height) return;
  const int32_t dy = yb == ya ? 1 : yb - ya;
  const int64_t slope = (static_cast<int64_t>(xb) - xa) * 4096 / dy;
  if (slope < 0 ? xb < 0 : xa < 0) return;
  int64_t pos = static_cast<int64_t>(xa) * 4096;
  int64_t cur = xa;
  const uint8_t colour = static_cast<uint8_t>(rc->flatColour);
  const int64_t lastCol = rc->pitch - 1;
  for (int32_t i = 0; i < dy; ++i) {
    const int64_t y = static_cast<int64_t>(ya) + i;
    // A level line at y equal to height passes the range test above, which allows yb == height,
    // and is stopped here.
    if (y >= height) return;
    pos += slope;
    const int64_t nx = pos >> 12;
    int64_t a = cur < nx ? cur : nx;
    int64_t b = cur < nx ? nx : cur;
    cur = nx;
    if (a < 0) a = 0;
    if (b > lastCol) b = lastCol;
    uint8_t* row = rc->drawTarget + static_cast<size_t>(y) * rc->pitch;
    for (int64_t x = a; x <= b; ++x) row[x] = colour;
  }
}
