// Flat and tinted triangles with 24.8 edges; the right end pixel of each row is drawn.
#include "renderer/fixmath.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/tri_order.h"

namespace {

// Rows y0 .. y1 - 1 between two 24.8 edges, clipped to the buffer; pixels (left >> 8) to
// (right >> 8) inclusive. The edges come back advanced past the rows.
template <class Pixel>
inline void TriRows(uint8_t* target, int32_t pitch, int32_t height, int32_t y0, int32_t y1,
                    int32_t* left, int32_t stepL, int32_t* right, int32_t stepR, Pixel pixel) {
  // The row is held in 64 bits so that the distance from a far negative y0 to the buffer cannot
  // overflow.
  int64_t y = y0;
  if (y < 0 && y1 > y) {
    const int64_t end = y1 < 0 ? y1 : 0;
    const int32_t skip = static_cast<int32_t>(end - y);
    *left = WrapAdd(*left, WrapMul(stepL, skip));
    *right = WrapAdd(*right, WrapMul(stepR, skip));
    y = end;
  }
  for (; y < y1; ++y) {
    // The edges may stay short of y1 here, since the lower part begins at y1 or below and would
    // lie outside the buffer too.
    if (y >= height) return;
    int32_t xa = *left >> 8;
    int32_t xb = *right >> 8;
    if (xa <= xb) {
      if (xa < 0) xa = 0;
      if (xb > pitch - 1) xb = pitch - 1;
      uint8_t* p = target + static_cast<size_t>(y) * pitch;
      for (int32_t x = xa; x <= xb; ++x) pixel(p + x);
    }
    *left = WrapAdd(*left, stepL);
    *right = WrapAdd(*right, stepR);
  }
}

// Splits the triangle at its middle corner and hands both parts to TriRows, which calls pixel with
// the address of each covered byte. Corner a must lie on the left side and b on the right: rows
// whose left end is past the right one draw nothing.
template <class Pixel>
inline void TriangleWalk(CRenderContext* rc, const ScreenPoint* t, Pixel pixel) {
  if (rc->drawTarget == nullptr || rc->pitch <= 0) return;
  const TriOrder o = OrderTriangle(t);
  const int32_t a = o.a, b = o.b;
  const bool midIsB = o.midIsB;
  const ScreenPoint& T = t[o.top];
  const ScreenPoint& M = t[midIsB ? b : a];
  const ScreenPoint& B = t[midIsB ? a : b];
  // An edge level with the top corner divides by zero, but its step is not used: the upper part
  // then has no rows, and that edge is the one replaced before the lower part.
  int32_t stepL = FloatToIntSat((T.x - t[a].x) / (T.y - t[a].y) * 256.0f);
  int32_t stepR = FloatToIntSat((T.x - t[b].x) / (T.y - t[b].y) * 256.0f);
  int32_t left = WrapShl(FloatToIntSat(T.x), 8);
  int32_t right = left;
  const int32_t yTop = FloatToIntSat(T.y);
  const int32_t yMid = FloatToIntSat(M.y);
  const int32_t yBot = FloatToIntSat(B.y);
  TriRows(rc->drawTarget, rc->pitch, rc->bufferHeight, yTop, yMid, &left, stepL, &right, stepR,
          pixel);
  const int32_t stepM = FloatToIntSat((M.x - B.x) / (M.y - B.y) * 256.0f);
  // The middle corner ends one edge, which restarts there with the slope to the bottom corner. The
  // other keeps its position and step.
  if (midIsB) {
    right = WrapShl(FloatToIntSat(M.x), 8);
    stepR = stepM;
  } else {
    left = WrapShl(FloatToIntSat(M.x), 8);
    stepL = stepM;
  }
  TriRows(rc->drawTarget, rc->pitch, rc->bufferHeight, yMid, yBot, &left, stepL, &right, stepR,
          pixel);
}

}  // namespace

void FillTriangleFlat(CRenderContext* rc, const ScreenPoint* tri) {
  const uint8_t colour = static_cast<uint8_t>(rc->flatColour);
  TriangleWalk(rc, tri, [colour](uint8_t* p) { *p = colour; });
}

// Replaces each covered pixel by its entry in the tint table. The old pixel is the index, so the
// table needs 256 entries.
void TintTriangle(CRenderContext* rc, const ScreenPoint* tri) {
  const uint8_t* tint = rc->tintTable;
  if (tint == nullptr) return;
  TriangleWalk(rc, tri, [tint](uint8_t* p) { *p = tint[*p]; });
}
