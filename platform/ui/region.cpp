// Regions as lists of disjoint rectangles, and the rectangle helpers.
#include <algorithm>

#include "platform/ui/internal.h"

namespace plat::ui {

// Keeps areas as lists of rectangles and offers the plain rectangle calls beside them. Rectangles
// are half-open: the right and bottom edges lie outside. Region's set operations rest on
// RectIntersect and SubtractOne, and they leave the list free of overlaps and empty entries. The
// pointer-based functions at the end check for null before touching a rectangle, and SubtractRect
// borrows a Region for its work.
bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT RectIntersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Touching or separate inputs give all zeros rather than an inverted rectangle.
  if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

namespace {
// Pieces of a that lie outside b.
void SubtractOne(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  RECT i = RectIntersect(a, b);
  if (RectEmpty(i)) {
    out->push_back(a);
    return;
  }
  // The strips above and below take a's full width, while the side strips keep to the height of
  // the overlap, so no two pieces share a point. With a = 0,0,10,10 and b = 3,3,6,6 the pieces are
  // 0,0,10,3, then 0,6,10,10, then 0,3,3,6 and 6,3,10,6.
  if (a.top < i.top) out->push_back(RECT{a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out->push_back(RECT{a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out->push_back(RECT{a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out->push_back(RECT{i.right, i.top, a.right, i.bottom});
}
}  // namespace

void Region::Set(const RECT& r) {
  rects.clear();
  if (!RectEmpty(r)) rects.push_back(r);
}

// Keeps the list disjoint by cutting r against each stored rectangle and appending only what is
// left. Adding 0,0,10,10 and then 5,0,15,10 stores just 10,0,15,10 for the second.
void Region::Add(const RECT& r) {
  if (RectEmpty(r)) return;
  std::vector<RECT> pieces{r};
  for (const RECT& e : rects) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) SubtractOne(p, e, &next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects.insert(rects.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region& o) {
  for (const RECT& r : o.rects) Add(r);
}

void Region::Subtract(const RECT& r) {
  if (RectEmpty(r) || rects.empty()) return;
  std::vector<RECT> next;
  for (const RECT& e : rects) SubtractOne(e, r, &next);
  rects.swap(next);
}

void Region::Subtract(const Region& o) {
  for (const RECT& r : o.rects) Subtract(r);
}

void Region::Intersect(const RECT& r) {
  std::vector<RECT> next;
  for (const RECT& e : rects) {
    RECT i = RectIntersect(e, r);
    if (!RectEmpty(i)) next.push_back(i);
  }
  rects.swap(next);
}

// Both lists are disjoint, so the pairwise overlaps are too and need no pass through Add.
void Region::Intersect(const Region& o) {
  std::vector<RECT> next;
  for (const RECT& e : rects)
    for (const RECT& r : o.rects) {
      RECT i = RectIntersect(e, r);
      if (!RectEmpty(i)) next.push_back(i);
    }
  rects.swap(next);
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

RECT Region::Bounds() const {
  if (rects.empty()) return RECT{0, 0, 0, 0};
  // Starting from a real rectangle rather than zeros keeps the origin out of the result unless the
  // region reaches it.
  RECT b = rects[0];
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::Contains(int x, int y) const {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

}  // namespace plat::ui

using namespace plat::ui;

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
BOOL IsRectEmpty(const RECT* r) { return !r || RectEmpty(*r); }
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
// The overlap is built as a value before it is stored, so dst may point at a or b.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  *dst = RectIntersect(*a, *b);
  return !RectEmpty(*dst);
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty input covers nothing, so its coordinates must not stretch the result.
  if (RectEmpty(*a)) {
    *dst = RectEmpty(*b) ? RECT{0, 0, 0, 0} : *b;
  } else if (RectEmpty(*b)) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return !RectEmpty(*dst);
}
// Cutting 0,0,10,4 from 0,0,10,10 leaves the single piece 0,4,10,10. Cutting the corner 0,0,5,5
// leaves two pieces, so dst gets a unchanged.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  Region r;
  r.Set(*a);
  r.Subtract(*b);
  // The result is a rectangle only when b covers a whole side of a.
  if (r.rects.size() == 1) {
    *dst = r.rects[0];
  } else if (r.rects.empty()) {
    *dst = RECT{0, 0, 0, 0};
  } else {
    *dst = *a;
  }
  return !RectEmpty(*dst);
}
