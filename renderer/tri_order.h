// Corner order shared by the triangle fillers.
#pragma once

#include <cstdint>

// The top corner (smallest y, the first of equals), the two after it in winding order, and
// whether the second of those (b) is the middle corner.
struct TriOrder {
  int32_t top, a, b;
  bool midIsB;
};

template <class Vertex>
inline TriOrder OrderTriangle(const Vertex* t) {
  int32_t top = 0;
  if (t[1].y < t[top].y) top = 1;
  if (t[2].y < t[top].y) top = 2;
  const int32_t a = (top + 1) % 3;
  const int32_t b = (top + 2) % 3;
  return {top, a, b, t[b].y < t[a].y};
}
