/*
 * Builds a hole's mesh from its design in one pass over a regular grid. The legs become a
 * polyline, and a route object converts between distances along it and x/z points; ovals, creeks
 * and bounds are placed through that route. The builder then classifies grid triangles, samples
 * heights, reshapes the ground around water, and sorts the triangles into one object per ground
 * kind. Tee box, bridges, route heights and trees come after that, because they read the finished
 * height grid. Grid vertices go into the description first, so a height's index is also its vertex
 * index.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "tools/courses/holedesign.h"
#include "tools/courses/looks.h"

namespace courses {
namespace {

using coursewriter::HoleDesc;
using coursewriter::HoleFace;
using coursewriter::HoleObject;
using coursewriter::HoleSpriteGroup;
using P2 = std::array<float, 2>;

constexpr float kPi = 3.14159265358979f;
constexpr int kTileCells = 8;            // grid cells per repeat of a terrain texture
constexpr float kTexSide = 64.0f;        // texels across a terrain texture
// Faces store vertex numbers as int16_t, which ends at 32767. Stopping the grid at 30000 leaves
// 2767 numbers for the tee box and the bridge decks.
constexpr int kMaxGridVertices = 30000;
constexpr size_t kMaxObjectFaces = 30000;  // below the 16-bit index limit, with room for boxes
// In order: half side of the raised top, half side of its foot and of the tee ground, height of
// the top over the ground, and height of the mound beneath.
constexpr float kTeeHalf = 5.0f, kTeeFootHalf = 6.5f, kTeeRaise = 0.5f, kTeeMound = 2.5f;

// Eases from 0 at e0 to 1 at e1 with a flat slope at both ends, and holds those values beyond
// them. Smooth(8, 40, 16) has t = 0.25 and gives 0.156. The two edges must differ, since their
// difference is the divisor.
float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A deterministic value in [0, 1) for an integer pair.
float Hash01(int32_t a, int32_t b, uint32_t salt) {
  // Unsigned arithmetic wraps by definition, so negative inputs and overflow give the same value
  // on each run.
  uint32_t h = uint32_t(a) * 0x9e3779b1u + uint32_t(b) * 0x85ebca77u + salt * 0xc2b2ae3du;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  // 24 bits fit a float exactly, so the largest result stays below 1 instead of rounding up to it.
  return float(h & 0xFFFFFF) / float(0x1000000);
}

// The line of play with its lengths, for anchors and distances.
class Route {
 public:
  // starts_[i] is the distance from the tee to point i. The methods that look up a segment need at
  // least one leg, and legs of nonzero length, because they divide by the segment length.
  explicit Route(const HoleDesign& hole) : points_(RoutePoints(hole)) {
    starts_.push_back(0);
    for (size_t i = 1; i < points_.size(); ++i)
      starts_.push_back(starts_.back() + std::hypot(points_[i][0] - points_[i - 1][0], points_[i][1] - points_[i - 1][1]));
  }
  float Total() const { return starts_.back(); }
  const std::vector<P2>& Points() const { return points_; }

  // Point and unit direction at a distance along the line, extended straight past both ends.
  void Frame(float along, P2* at, P2* dir) const {
    // The search stops at the last segment, which also serves distances past the cup; negative
    // distances use the first. With legs of 200 and 150 yards, 230 lies 30 yards into the second
    // leg, and 400 lies 50 yards beyond the cup.
    size_t seg = 0;
    while (seg + 2 < points_.size() && along > starts_[seg + 1]) ++seg;
    const P2 a = points_[seg], b = points_[seg + 1];
    const float len = starts_[seg + 1] - starts_[seg];
    *dir = {(b[0] - a[0]) / len, (b[1] - a[1]) / len};
    const float t = along - starts_[seg];
    *at = {a[0] + (*dir)[0] * t, a[1] + (*dir)[1] * t};
  }
  // A direction that turns smoothly through the bends (the chord over 80 yards).
  P2 SmoothDirection(float along) const {
    // The chord cuts the corner at a bend, so its direction changes gradually where Frame's would
    // jump. The directions Frame returns here are discarded.
    P2 a, b, d;
    Frame(along - 40, &a, &d);
    Frame(along + 40, &b, &d);
    const float l = std::hypot(b[0] - a[0], b[1] - a[1]);
    return {(b[0] - a[0]) / l, (b[1] - a[1]) / l};
  }
  // Right of a direction (dx, dz) is (-dz, dx). At the tee the line runs towards smaller z, so
  // right is +x. On a 350-yard hole, Cup(-10, 5) lies at 340 yards along, 5 yards to the right.
  P2 Anchor(const courses::Anchor& an) const {
    const float along = an.fromCup ? Total() + an.along : an.along;
    P2 at, dir;
    Frame(along, &at, &dir);
    return {at[0] - dir[1] * an.side, at[1] + dir[0] * an.side};
  }
  P2 DirectionAt(const courses::Anchor& an) const {
    P2 at, dir;
    Frame(an.fromCup ? Total() + an.along : an.along, &at, &dir);
    return dir;
  }
  // Nearest point of the line (not extended): distance along it and signed distance to the
  // right of it.
  void Nearest(const P2& p, float* along, float* side, float* dist) const {
    // Ties keep the earlier segment. Past an end or on the outside of a bend, side can be smaller
    // than dist: 10 yards straight behind the cup gives side 0 and dist 10, so widths are tested
    // with dist and side serves for its sign.
    float best = 1e30f;
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
      const P2 a = points_[i], b = points_[i + 1];
      const float len = starts_[i + 1] - starts_[i];
      const P2 d = {(b[0] - a[0]) / len, (b[1] - a[1]) / len};
      const float t = std::clamp((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1], 0.0f, len);
      const float qx = a[0] + d[0] * t, qz = a[1] + d[1] * t;
      const float dd = std::hypot(p[0] - qx, p[1] - qz);
      if (dd < best) {
        best = dd;
        *along = starts_[i] + t;
        *side = (p[0] - qx) * -d[1] + (p[1] - qz) * d[0];  // right of d is (-dz, dx)
      }
    }
    *dist = best;
  }

 private:
  std::vector<P2> points_;
  std::vector<float> starts_;
};

// An ellipse placed on the hole, its axes turned with the line of play at its anchor.
struct PlacedBlob {
  P2 centre, across, down;  // across: right of the line; down: along it
  // Both radii are divisors in Norm and must not be zero. Outside scales by the smaller radius:
  // with radii 13 and 15, a point 20 yards down the long axis counts as 4.3 yards outside, not 5.
  float rx, rz;
  // 0 at the centre, 1 on the edge.
  float Norm(const P2& p) const {
    const float dx = p[0] - centre[0], dz = p[1] - centre[1];
    const float u = (dx * across[0] + dz * across[1]) / rx, v = (dx * down[0] + dz * down[1]) / rz;
    return std::sqrt(u * u + v * v);
  }
  // Yards outside the edge (negative inside), roughly.
  float Outside(const P2& p) const { return (Norm(p) - 1.0f) * std::min(rx, rz); }
};

// The axes are taken once, at the anchor, so an oval keeps its shape where the line bends through
// it.
PlacedBlob Place(const Route& r, const Blob& b) {
  PlacedBlob out;
  out.centre = r.Anchor(b.at);
  out.down = r.DirectionAt(b.at);
  out.across = {-out.down[1], out.down[0]};
  out.rx = b.rx;
  out.rz = b.rz;
  return out;
}

// Counts the edges crossed by a ray towards +x; an odd count means inside. Testing one end with >
// against the other counts a shared corner once and skips edges of constant z, so the division has
// a nonzero divisor. An empty polygon gives false.
bool PointInPolygon(const std::vector<P2>& poly, const P2& p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i][1] > p[1]) != (poly[j][1] > p[1]) &&
        p[0] < (poly[j][0] - poly[i][0]) * (p[1] - poly[i][1]) / (poly[j][1] - poly[i][1]) + poly[i][0])
      in = !in;
  }
  return in;
}

// Serves one hole: the constructor places the features and the bounds, then Build fills the grid
// and the description. The design is held by reference and must outlive the builder.
class HoleBuilder {
 public:
  HoleBuilder(const HoleDesign& hole, Look look) : hole_(hole), look_(look), route_(hole) {
    for (const Blob& b : hole.bunkers) bunkers_.push_back(Place(route_, b));
    for (const Blob& b : hole.ponds) ponds_.push_back(Place(route_, b));
    for (const Blob& b : hole.stands) stands_.push_back(Place(route_, b));
    // A single tree is also a wood of 4 yards radius, which gives the ground under it the forest
    // kind.
    for (const courses::Anchor& t : hole.trees) stands_.push_back(Place(route_, Blob{t, 4, 4}));
    // The main green must go in first, because Height takes its tilted plane from the front entry.
    // The lobe only widens the area that plane covers.
    green_.push_back(Place(route_, hole.green));
    if (hole.greenLobe.rx > 0) green_.push_back(Place(route_, hole.greenLobe));
    cup_ = route_.Points().back();
    tee_ = route_.Points().front();
    teeDir_ = route_.DirectionAt(Tee(0, 0));
    MakeBounds();
  }

  BuiltHole Build();

 private:
  // Greens and their surroundings.
  float GreenOutside(const P2& p) const {
    // The smallest distance over the ovals makes them act as one green, negative inside either of
    // them.
    float o = 1e30f;
    for (const PlacedBlob& g : green_) o = std::min(o, g.Outside(p));
    return o;
  }
  bool InCreek(const P2& p, size_t* which) const {
    // Where two creeks overlap, the first in the design wins. The index is left unset when the
    // result is false.
    for (size_t i = 0; i < hole_.creeks.size(); ++i)
      if (std::fabs(CreekOffset(i, p)) < hole_.creeks[i].width * 0.5f) {
        *which = i;
        return true;
      }
    return false;
  }
  // Signed yards from the creek's middle line, down the hole positive.
  float CreekOffset(size_t i, const P2& p) const {
    // The band is laid out in the straight frame of one point on the line and has no ends. Its
    // middle wavers by up to 3 yards: with skew 0.2, 30 yards to the right it lies 6 + 2.9 = 8.9
    // yards further down.
    const Creek& c = hole_.creeks[i];
    P2 at, dir;
    route_.Frame(c.along < 0 ? route_.Total() + c.along : c.along, &at, &dir);
    const P2 right = {-dir[1], dir[0]};
    const float dx = p[0] - at[0], dz = p[1] - at[1];
    const float across = dx * right[0] + dz * right[1];
    const float down = dx * dir[0] + dz * dir[1];
    return down - c.skew * across - 3.0f * std::sin(across * 0.06f);
  }
  // Returns yards right of the tee and yards down the hole, so the square tee can be tested one
  // axis at a time.
  P2 TeeLocal(const P2& p) const {
    const float dx = p[0] - tee_[0], dz = p[1] - tee_[1];
    const P2 right = {-teeDir_[1], teeDir_[0]};
    return {dx * right[0] + dz * right[1], dx * teeDir_[0] + dz * teeDir_[1]};
  }

  Ground Classify(const P2& p, int* water) const;
  float BaseHeight(const P2& p) const;
  float Height(const P2& p) const;
  void MakeBounds();
  float GroundHeight(float x, float z) const;

  void AddTeeBox(HoleDesc* d, HoleObject* tee);
  void AddBridge(HoleDesc* d, HoleObject* bridge, const Bridge& b);
  void AddTrees(HoleDesc* d);

  const HoleDesign& hole_;
  Look look_;
  Route route_;
  std::vector<PlacedBlob> bunkers_, ponds_, stands_, green_;
  P2 cup_, tee_, teeDir_;
  std::vector<P2> bounds_;
  float x0_ = 0, z0_ = 0, cell_ = 3;  // grid origin (x min, z max) and cell size
  int nx_ = 0, nz_ = 0;
  std::vector<float> heights_;  // (nx + 1) x (nz + 1), rows of constant z from z max
  // Triangle 2c of cell c touches its x max edge, and 2c + 1 its x min edge.
  std::vector<Ground> cells_;   // 2 per cell
  // Set by AddTeeBox and read by Build for the first route point, so the box has to be added
  // before the route is written.
  float teeTop_ = 0;
};

void HoleBuilder::MakeBounds() {
  const float total = route_.Total();
  std::vector<P2> left, right;
  const float start = -hole_.boundsBack * 0 - 25.0f, end = total + hole_.boundsBack;
  // Rounding up keeps neighbouring points at most 15 yards apart along the line: a 450-yard span
  // gives 30 steps.
  const int steps = int(std::ceil((end - start) / 15.0f));
  for (int k = 0; k <= steps; ++k) {
    const float a = start + (end - start) * float(k) / float(steps);
    P2 at, dir;
    route_.Frame(a, &at, &dir);
    // The points follow the real line, but they are pushed sideways by the smoothed direction, so
    // the edges do not jump at a bend.
    const P2 sd = route_.SmoothDirection(std::clamp(a, 0.0f, total));
    const P2 n = {-sd[1], sd[0]};
    right.push_back({at[0] + n[0] * hole_.boundsRight, at[1] + n[1] * hole_.boundsRight});
    left.push_back({at[0] - n[0] * hole_.boundsLeft, at[1] - n[1] * hole_.boundsLeft});
  }
  // Closed in order: down the right side, back up the left.
  bounds_ = right;
  for (auto it = left.rbegin(); it != left.rend(); ++it) bounds_.push_back(*it);
  // The description stores the bounds as 16-bit integers. Rounding here lets Classify test the
  // same polygon that is written out.
  for (P2& p : bounds_) p = {std::round(p[0]), std::round(p[1])};
}

// Depends on position alone, so neighbouring points and separate calls agree. The waves roll the
// whole area, while the last term raises the land away from the fairway.
float HoleBuilder::BaseHeight(const P2& p) const {
  float along = 0, side = 0, dist = 0;
  route_.Nearest(p, &along, &side, &dist);
  const float x = p[0], z = p[1];
  const float hw = hole_.fairwayHalfWidth;
  float h = 0;
  switch (look_) {
    case Look::kParkland:
      // The sides climb 0.05 yards per yard from 12 yards outside the fairway: with half width 16,
      // a point 48 yards from the line gains 1 yard.
      h = 1.6f * std::sin(0.018f * x + 0.9f) * std::cos(0.012f * z) + 0.8f * std::sin(0.041f * z + 0.03f * x) +
          0.05f * std::max(0.0f, dist - hw - 12);
      break;
    // The dunes grow in between 8 and 45 yards outside the fairway and reach at most 3.5 yards.
    case Look::kLinks:
      h = 1.1f * std::sin(0.05f * x + 0.02f * z) * std::cos(0.03f * z) + 0.6f * std::sin(0.09f * z + 0.05f * x) +
          3.5f * Smooth(hw + 8, hw + 45, dist) * (0.6f + 0.4f * std::sin(0.07f * along + 0.05f * dist));
      break;
    case Look::kDesert:
      h = 0.9f * std::sin(0.015f * x + 0.01f * z) + 0.5f * std::sin(0.05f * z) +
          2.5f * Smooth(hw + 15, hw + 60, dist) * (0.5f + 0.5f * std::sin(0.04f * along + 0.08f * dist));
      break;
  }
  return h;
}

float HoleBuilder::Height(const P2& p) const {
  // The order of the steps matters: mound, level tee, green, then bunkers, so a later shape is cut
  // into the ground left by the earlier ones.
  float h = BaseHeight(p);
  // The tee stands on a mound that looks down the hole; the box's ground is level.
  h += kTeeMound * (1.0f - Smooth(8, 40, std::hypot(p[0] - tee_[0], p[1] - tee_[1])));
  const P2 t = TeeLocal(p);
  // The larger of the two axis distances gives a square footprint. Up to 6.5 yards from the tee on
  // either axis the ground is exactly level, and it returns to the mound's slope over the next 8
  // yards.
  const float teeOut = std::max(std::fabs(t[0]), std::fabs(t[1])) - kTeeFootHalf;
  h += (BaseHeight(tee_) + kTeeMound - h) * (1.0f - Smooth(0, 8, teeOut));
  // Greens: a tilted plane with a roll across, blended into the ground around.
  const PlacedBlob& g = green_.front();
  const float gradeRad = hole_.greenUphillDegrees * kPi / 180.0f;
  // Uphill direction: 0 degrees is to the back (down the line), 90 to the right.
  const P2 up = {g.down[0] * std::cos(gradeRad) + g.across[0] * std::sin(gradeRad),
                 g.down[1] * std::cos(gradeRad) + g.across[1] * std::sin(gradeRad)};
  const float dx = p[0] - g.centre[0], dz = p[1] - g.centre[1];
  const float across = dx * g.across[0] + dz * g.across[1];
  // The plane sits 0.7 yards above the base ground at the green's centre. A grade of 2 percent
  // adds 0.2 yards at 10 yards uphill.
  const float green = BaseHeight(g.centre) + 0.7f + hole_.greenGrade * 0.01f * (dx * up[0] + dz * up[1]) +
                      hole_.greenBreak * std::sin(across * 0.22f + 0.7f);
  // The plane applies in full inside the green and fades out over the 9 yards around it.
  h += (green - h) * (1.0f - Smooth(0, 9, GreenOutside(p)));
  // Bunkers: a bowl with a lip.
  const float depth = look_ == Look::kLinks ? 1.2f : 0.7f;
  // Bowl and lip are both zero at the edge, so the surface has no step there. At half radius a
  // 0.7-yard bowl is 0.525 deep, and the lip peaks at 0.25 where the norm is 1.2.
  for (const PlacedBlob& b : bunkers_) {
    const float n = b.Norm(p);
    if (n < 1.0f) h -= depth * (1.0f - n * n);
    else if (n < 1.4f) h += 0.25f * std::sin((n - 1.0f) / 0.4f * kPi);
  }
  return h;
}

// The first test that matches decides, so the order is a priority: tee, green, water, bunkers,
// woods, then the bands around the fairway. Build calls it for triangle centres and AddTrees for
// its candidate spots.
Ground HoleBuilder::Classify(const P2& p, int* water) const {
  *water = -1;
  const P2 t = TeeLocal(p);
  if (std::fabs(t[0]) < kTeeFootHalf && std::fabs(t[1]) < kTeeFootHalf) return Ground::kTeeGround;
  if (GreenOutside(p) < 0) return Ground::kGreen;
  // Water bodies share one numbering, ponds first and creeks after them: with two ponds, the first
  // creek is body 2. Build relies on this to tell them apart.
  for (size_t i = 0; i < ponds_.size(); ++i)
    if (ponds_[i].Norm(p) < 1.0f) {
      *water = int(i);
      return Ground::kWater;
    }
  size_t creek;
  if (InCreek(p, &creek)) {
    *water = int(ponds_.size() + creek);
    return Ground::kWater;
  }
  for (const PlacedBlob& b : bunkers_)
    if (b.Norm(p) < 1.0f) return Ground::kBunker;
  // Woods come before the bounds test, so they keep their forest ground outside the polygon too.
  for (const PlacedBlob& s : stands_)
    if (s.Norm(p) < 1.0f) return Ground::kForest;
  const Ground outside = look_ == Look::kParkland ? Ground::kForest : Ground::kWild;
  if (!PointInPolygon(bounds_, p)) return outside;

  float along = 0, side = 0, dist = 0;
  route_.Nearest(p, &along, &side, &dist);
  const float total = route_.Total();
  const float hw = hole_.fairwayHalfWidth;
  // The fairway narrows a little where the drives land (240 yards) and ends in front of the
  // green.
  const float landing = 1.0f - 0.2f * std::exp(-std::pow((along - 240.0f) / 40.0f, 2.0f));
  // The factor is 0.8 at 240 yards, which narrows a half width of 16 to 12.8; 40 yards away it is
  // 0.93. The stretch ends half the green's length radius before the line's end, 7.5 yards for a
  // radius of 15.
  const float fairEnd = total - hole_.green.rz * 0.5f;
  const bool onFairwayStretch = along >= hole_.fairwayStart && along <= fairEnd;
  if (onFairwayStretch && dist < hw * landing) return Ground::kFairway;
  // Yards beyond the nearer of the fairway edge and the green edge. Before and after the fairway
  // stretch, half its width stands in for the edge, so the cut bands carry on to the tee and round
  // the green.
  const float corridor = std::min(dist - (onFairwayStretch ? hw * landing : hw * 0.5f), GreenOutside(p));
  const float treeLine = side < 0 ? hole_.treesLeft : hole_.treesRight;
  switch (look_) {
    case Look::kParkland:
      // The first cut is tested before the tree line, so a tree line set very close still leaves 3
      // yards of it.
      if (corridor < 3) return Ground::kFirstCut;
      if (treeLine > 0 && dist > treeLine) return Ground::kForest;
      return corridor < 12 ? Ground::kRough : Ground::kHeavyRough;
    case Look::kLinks:
      if (corridor < 3) return Ground::kFirstCut;
      if (corridor < 10) return Ground::kRough;
      return corridor < 22 ? Ground::kHeavyRough : Ground::kWild;
    case Look::kDesert:
      // Off the fairway islands the carry is waste ground along a path of hard earth.
      if (!onFairwayStretch && GreenOutside(p) > 3) return dist < 5 ? Ground::kHardpan : Ground::kWild;
      // Reached on the fairway stretch, or within 3 yards of the green off it.
      if (corridor < 2) return Ground::kFirstCut;
      if (corridor < 8) return Ground::kHardpan;
      return Ground::kWild;
  }
  return Ground::kWild;
}

float HoleBuilder::GroundHeight(float x, float z) const {
  // Points off the grid take the height at its border. The small margin keeps i at most nx_ - 1,
  // so the corner i + 1 exists even on the far edge.
  const float fi = std::clamp((x - x0_) / cell_, 0.0f, float(nx_) - 1e-3f);
  const float fj = std::clamp((z0_ - z) / cell_, 0.0f, float(nz_) - 1e-3f);
  const int i = int(fi), j = int(fj);
  const float u = fi - float(i), v = fj - float(j);
  const auto H = [&](int a, int b) { return heights_[size_t(b) * size_t(nx_ + 1) + size_t(a)]; };
  // The cell's two triangles: (i,j) (i+1,j) (i+1,j+1) and (i,j) (i+1,j+1) (i,j+1).
  if (u >= v) return H(i, j) + (H(i + 1, j) - H(i, j)) * u + (H(i + 1, j + 1) - H(i + 1, j)) * v;
  return H(i, j) + (H(i + 1, j + 1) - H(i, j + 1)) * u + (H(i, j + 1) - H(i, j)) * v;
}

// Appends to the shared vertex list, so it must run after the grid vertices are in place.
void HoleBuilder::AddTeeBox(HoleDesc* d, HoleObject* tee) {
  const float base = GroundHeight(tee_[0], tee_[1]);
  // A base of 3.33 gives 3.83, which rounds to 61 sixteenths, or 3.8125.
  teeTop_ = std::round((base + kTeeRaise) * 16.0f) / 16.0f;  // exact in binary
  const P2 right = {-teeDir_[1], teeDir_[0]};
  const auto corner = [&](float a, float b, float y) {
    d->vertices.push_back({tee_[0] + right[0] * a + teeDir_[0] * b, y, tee_[1] + right[1] * a + teeDir_[1] * b});
    return int16_t(d->vertices.size() - 1);
  };
  // Top corners counter-clockwise from above, then the foot below them.
  const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  int16_t top[4], foot[4];
  for (int k = 0; k < 4; ++k) top[k] = corner(s[k][0] * kTeeHalf, s[k][1] * kTeeHalf, teeTop_);
  // The foot is wider than the top and starts 0.2 yards below the ground, so the sloping sides
  // leave no gap at the bottom.
  for (int k = 0; k < 4; ++k) foot[k] = corner(s[k][0] * kTeeFootHalf, s[k][1] * kTeeFootHalf, base - 0.2f);
  // Entries 0, 8, 80 and 72 of the coordinate tile, the four corners of one full texture.
  const int16_t tc[4] = {0, int16_t(kTileCells), int16_t((kTileCells + 1) * (kTileCells + 1) - 1),
                         int16_t(kTileCells * (kTileCells + 1))};
  // Order the top so that it faces up (counter-clockwise seen from above, +y).
  const bool flip = (right[0] * teeDir_[1] - right[1] * teeDir_[0]) > 0;
  HoleFace f;
  for (int k = 0; k < 4; ++k) {
    const int c = flip ? 3 - k : k;
    f.vertices.push_back(top[c]);
    f.texCoords.push_back(tc[k]);
  }
  tee->faces.push_back(f);
  for (int k = 0; k < 4; ++k) {
    const int a = k, b = (k + 1) % 4;
    HoleFace side;
    side.vertices = flip ? std::vector<int16_t>{top[b], top[a], foot[a], foot[b]}
                         : std::vector<int16_t>{top[a], foot[a], foot[b], top[b]};
    side.texCoords = {tc[0], tc[1], tc[2], tc[3]};
    tee->faces.push_back(side);
  }
}

void HoleBuilder::AddBridge(HoleDesc* d, HoleObject* bridge, const Bridge& b) {
  const P2 c = route_.Anchor(b.at), dir = route_.DirectionAt(b.at);
  const P2 right = {-dir[1], dir[0]};
  const float yNear = GroundHeight(c[0] - dir[0] * b.length * 0.5f, c[1] - dir[1] * b.length * 0.5f);
  const float yFar = GroundHeight(c[0] + dir[0] * b.length * 0.5f, c[1] + dir[1] * b.length * 0.5f);
  // The deck is level and clears the higher of its two ends by 0.15 yards.
  const float deck = std::max(yNear, yFar) + 0.15f;
  // Sections are roughly 6 yards long, and each carries the texture once. A 20-yard deck gets
  // three of 6.67 yards; one shorter than 6 still gets one.
  const int sections = std::max(1, int(b.length / 6));
  const int16_t first = int16_t(d->vertices.size());
  for (int k = 0; k <= sections; ++k) {
    const float a = -b.length * 0.5f + b.length * float(k) / float(sections);
    for (float s : {-b.halfWidth, b.halfWidth})
      d->vertices.push_back({c[0] + dir[0] * a + right[0] * s, deck, c[1] + dir[1] * a + right[1] * s});
  }
  const bool flip = (right[0] * dir[1] - right[1] * dir[0]) > 0;
  for (int k = 0; k < sections; ++k) {
    // Vertices alternate left and right, so a section starts two further on and shares its first
    // pair with the section before.
    const int16_t l0 = int16_t(first + 2 * k), r0 = int16_t(l0 + 1), l1 = int16_t(l0 + 2), r1 = int16_t(l0 + 3);
    HoleFace f;
    f.vertices = flip ? std::vector<int16_t>{l0, l1, r1, r0} : std::vector<int16_t>{l0, r0, r1, l1};
    f.texCoords = {0, int16_t(kTileCells), int16_t((kTileCells + 1) * (kTileCells + 1) - 1),
                   int16_t(kTileCells * (kTileCells + 1))};
    bridge->faces.push_back(f);
  }
}

void HoleBuilder::AddTrees(HoleDesc* d) {
  const LookStyle& style = StyleOf(look_);
  // Groups run parallel to the look's sprites, index for index.
  std::vector<HoleSpriteGroup> groups(style.sprites.size());
  for (size_t k = 0; k < style.sprites.size(); ++k) {
    groups[k].name = style.sprites[k].group;
    groups[k].texture = style.sprites[k].texture;
    groups[k].width = style.sprites[k].halfWidth;
    groups[k].height = style.sprites[k].height;
  }
  // Candidate spots on a jittered grid; each sprite kind grows on its ground kinds.
  const float spacing = 7.0f;
  const int ni = int((float(nx_) * cell_) / spacing), nj = int((float(nz_) * cell_) / spacing);
  for (int j = 0; j <= nj; ++j)
    for (int i = 0; i <= ni; ++i) {
      // Separate salts keep the x shift, the z shift and the density roll independent. No random
      // state is involved, so building the same hole again puts the trees on the same spots.
      const float x = x0_ + (float(i) + Hash01(i, j, 1)) * spacing;
      const float z = z0_ - (float(j) + Hash01(i, j, 2)) * spacing;
      // The shift can carry a spot in the last row or column past the grid, where there is no
      // ground to stand on.
      if (x > x0_ + float(nx_) * cell_ || z < z0_ - float(nz_) * cell_) continue;
      int water;
      const Ground g = Classify({x, z}, &water);
      const float roll = Hash01(i, j, 3);
      for (size_t k = 0; k < style.sprites.size(); ++k) {
        const SpriteStyle& s = style.sprites[k];
        if (g != s.ground || roll >= s.density) continue;
        // Keep the corridor's edge readable: no tree within a tee box or a green's reach.
        if (std::hypot(x - cup_[0], z - cup_[1]) < 18 || std::hypot(x - tee_[0], z - tee_[1]) < 10) break;
        groups[k].positions.push_back({x, GroundHeight(x, z), z});
        break;
      }
    }
  // Single trees stand at their anchors.
  if (look_ == Look::kParkland && !groups.empty())
    for (const courses::Anchor& t : hole_.trees) {
      // These skip the ground and distance tests and stand exactly where the design puts them.
      const P2 p = route_.Anchor(t);
      groups.front().positions.push_back({p[0], GroundHeight(p[0], p[1]), p[1]});
    }
  for (HoleSpriteGroup& g : groups)
    if (!g.positions.empty()) d->spriteGroups.push_back(g);
}

// The steps depend on each other: bounds give the grid, classes give the water bodies, and those
// change the heights. Anything that calls GroundHeight has to wait until the water is settled.
BuiltHole HoleBuilder::Build() {
  BuiltHole out;
  HoleDesc& d = out.desc;
  // Play area: the bounds with a margin of ground beyond them, on whole cells.
  float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
  for (const P2& p : bounds_) {
    minX = std::min(minX, p[0]);
    maxX = std::max(maxX, p[0]);
    minZ = std::min(minZ, p[1]);
    maxZ = std::max(maxZ, p[1]);
  }
  const float margin = 15;
  cell_ = 3;
  // Coarsens the cells until the grid fits. An area of 630 by 480 yards needs 211 x 161 = 33971
  // vertices at 3 yards, and 195 x 149 = 29055 at 3.25.
  for (;;) {
    nx_ = int(std::ceil((maxX - minX + 2 * margin) / cell_));
    nz_ = int(std::ceil((maxZ - minZ + 2 * margin) / cell_));
    if ((nx_ + 1) * (nz_ + 1) <= kMaxGridVertices) break;
    cell_ += 0.25f;
  }
  x0_ = std::floor(minX - margin);
  z0_ = std::ceil(maxZ + margin);
  const float x1 = x0_ + float(nx_) * cell_, z1 = z0_ - float(nz_) * cell_;

  // Ground of every triangle, from its centre.
  cells_.assign(size_t(nx_) * size_t(nz_) * 2, Ground::kWild);
  std::vector<int> waterOf(cells_.size(), -1);
  for (int j = 0; j < nz_; ++j)
    for (int i = 0; i < nx_; ++i) {
      const float xa = x0_ + float(i) * cell_, za = z0_ - float(j) * cell_;
      const size_t c = (size_t(j) * size_t(nx_) + size_t(i)) * 2;
      // Centres lie two thirds along one side of the cell and one third along the other, swapped
      // for the second triangle.
      cells_[c] = Classify({xa + cell_ * 2 / 3, za - cell_ / 3}, &waterOf[c]);
      cells_[c + 1] = Classify({xa + cell_ / 3, za - cell_ * 2 / 3}, &waterOf[c + 1]);
    }

  // Heights; water lies level, below the lowest ground it covers, with banks above it.
  const size_t stride = size_t(nx_ + 1);
  heights_.resize(stride * size_t(nz_ + 1));
  for (int j = 0; j <= nz_; ++j)
    for (int i = 0; i <= nx_; ++i)
      heights_[size_t(j) * stride + size_t(i)] = Height({x0_ + float(i) * cell_, z0_ - float(j) * cell_});
  // With 100 cells per row, triangle 405 is the second one of cell 202, at i = 2, j = 2. Its
  // corners are vertices 204, 306 and 305.
  const auto cellVertices = [&](size_t c, size_t v[3]) {
    const size_t cell = c / 2, i = cell % size_t(nx_), j = cell / size_t(nx_);
    const size_t a = j * stride + i;
    if (c % 2 == 0) {
      v[0] = a, v[1] = a + 1, v[2] = a + stride + 1;
    } else {
      v[0] = a, v[1] = a + stride + 1, v[2] = a + stride;
    }
  };
  const size_t bodies = ponds_.size() + hole_.creeks.size();
  std::vector<float> level(bodies, 1e30f);
  // Finds the lowest sampled height under each body. A body that covers no triangle keeps the huge
  // start value, which is not read later.
  for (size_t c = 0; c < cells_.size(); ++c)
    if (waterOf[c] >= 0) {
      size_t v[3];
      cellVertices(c, v);
      for (size_t k : v) level[size_t(waterOf[c])] = std::min(level[size_t(waterOf[c])], heights_[k]);
    }
  for (float& l : level) l -= 0.5f;
  // Ponds lie level; a creek runs across the slopes, sunk into the ground it crosses.
  std::vector<float> wet(heights_.size(), 1e30f);
  // Water heights collect in a separate array while heights_ stays untouched. Lowering in place
  // would sink a vertex again for each creek triangle that shares it. Where two bodies meet, the
  // lower height wins.
  for (size_t c = 0; c < cells_.size(); ++c)
    if (waterOf[c] >= 0) {
      size_t v[3];
      cellVertices(c, v);
      const bool creek = size_t(waterOf[c]) >= ponds_.size();
      for (size_t k : v) wet[k] = std::min(wet[k], creek ? heights_[k] - 0.8f : level[size_t(waterOf[c])]);
    }
  // Lifts the dry corners of triangles that touch water to at least 0.3 above that water. A pond
  // whose lowest ground is 2.0 lies at 1.5, so its banks start at 1.8 or higher.
  for (size_t c = 0; c < cells_.size(); ++c)
    if (waterOf[c] < 0) {
      size_t v[3];
      cellVertices(c, v);
      bool shore = false;
      float l = 1e30f;
      for (size_t k : v)
        if (wet[k] < 1e29f) shore = true, l = std::min(l, wet[k]);
      if (shore)
        for (size_t k : v)
          if (wet[k] > 1e29f) heights_[k] = std::max(heights_[k], l + 0.3f);
    }
  for (size_t k = 0; k < heights_.size(); ++k)
    if (wet[k] < 1e29f) heights_[k] = wet[k];

  // Vertices, then the texture-coordinate tile: (K+1) x (K+1) points of one texture repeat.
  for (int j = 0; j <= nz_; ++j)
    for (int i = 0; i <= nx_; ++i)
      d.vertices.push_back({x0_ + float(i) * cell_, heights_[size_t(j) * stride + size_t(i)], z0_ - float(j) * cell_});
  // The ninth row and column let the last cell of a repeat run up to texel 64, where wrapping to 0
  // would squeeze the whole texture backwards into one cell.
  for (int v = 0; v <= kTileCells; ++v)
    for (int u = 0; u <= kTileCells; ++u)
      d.texCoords.push_back({float(u) * kTexSide / kTileCells, float(v) * kTexSide / kTileCells});

  const LookStyle& style = StyleOf(look_);
  // Indexed by Ground, so the rough kinds stay separate objects, each with its own texture,
  // although they share a name.
  std::vector<HoleObject> objects(static_cast<size_t>(Ground::kCount));
  for (size_t g = 0; g < objects.size(); ++g) {
    objects[g].name = GroundObjectName(Ground(g));
    objects[g].texture = style.ground[g];
  }
  for (size_t c = 0; c < cells_.size(); ++c) {
    size_t v[3];
    cellVertices(c, v);
    const size_t cell = c / 2, i = cell % size_t(nx_), j = cell / size_t(nx_);
    const int tu = int(i % kTileCells), tv = int(j % kTileCells);
    HoleFace f;
    for (size_t k : v) {
      f.vertices.push_back(int16_t(k));
      // Both offsets are 0 or 1. For cell i = 9, j = 2 the tile position is (1, 2), and the corner
      // at offset (1, 1) gets entry 3 * 9 + 2 = 29.
      const int du = int(k % stride) - int(i), dv = int(k / stride) - int(j);
      f.texCoords.push_back(int16_t((tv + dv) * (kTileCells + 1) + tu + du));
    }
    objects[size_t(cells_[c])].faces.push_back(f);
  }
  // The box joins the tee ground's faces and so shares its name and texture. Classify does not
  // return the bridge kind, so that object holds decks alone.
  AddTeeBox(&d, &objects[size_t(Ground::kTeeGround)]);
  for (const Bridge& b : hole_.bridges) AddBridge(&d, &objects[size_t(Ground::kBridge)], b);

  // Objects in drawing order (drawn from the last); the one water object goes last anyway.
  // An object holds at most kMaxObjectFaces faces (a 16-bit count); a larger one is split.
  for (HoleObject& o : objects) {
    if (o.faces.empty() || o.name == "water") continue;
    // An object of 45000 faces becomes two with the same name and texture, holding 30000 and
    // 15000.
    for (size_t first = 0; first < o.faces.size(); first += kMaxObjectFaces) {
      HoleObject part = o;
      part.faces.assign(o.faces.begin() + long(first),
                        o.faces.begin() + long(std::min(o.faces.size(), first + kMaxObjectFaces)));
      d.objects.push_back(part);
    }
  }
  if (!objects[size_t(Ground::kWater)].faces.empty()) d.objects.push_back(objects[size_t(Ground::kWater)]);

  // Route: the tee on the tee box, the other points on the ground; the cup last.
  const std::vector<P2>& r = route_.Points();
  for (size_t k = 0; k < r.size(); ++k) {
    const float y = k == 0 ? teeTop_ : GroundHeight(r[k][0], r[k][1]);
    d.route.push_back({r[k][0], y, r[k][1]});
  }
  // The bounds are already whole numbers, so the casts drop no fraction.
  for (const P2& p : bounds_) d.outOfBounds.push_back({int16_t(p[0]), int16_t(p[1])});
  // The order is z max, x min, z min, x max, taken from the grid's outer edges, so the margin is
  // included.
  d.playArea = {z0_, x0_, z1, x1};

  // The round's sprites: golfer, ball and shadow on the tee, flag and cup at the cup.
  const std::array<float, 3> teePoint = d.route.front(), cupPoint = d.route.back();
  for (const RoundSprite& s : RoundSprites()) {
    HoleSpriteGroup g;
    g.name = s.group;
    g.texture = s.texture;
    g.frameCount = s.frames;
    g.width = s.halfWidth;
    g.height = s.height;
    g.positions.push_back(s.atCup ? cupPoint : teePoint);
    d.spriteGroups.push_back(g);
  }
  AddTrees(&d);

  out.route = r;
  out.yards = route_.Total();
  return out;
}

}  // namespace

// Turns add up from leg to leg. A 200-yard leg followed by 150 yards turned 30 degrees gives (0,
// 0), (0, -200) and (75, -329.9). Without legs the tee is the only point.
std::vector<std::array<float, 2>> RoutePoints(const HoleDesign& hole) {
  std::vector<P2> points = {{0, 0}};
  float heading = 0;
  for (const Leg& l : hole.legs) {
    heading += l.turnDegrees * kPi / 180.0f;
    const P2 last = points.back();
    points.push_back({last[0] + std::sin(heading) * l.length, last[1] - std::cos(heading) * l.length});
  }
  return points;
}

// Adds the leg lengths directly, so it also works for a design without legs, giving 0. It can
// differ from Route::Total by float rounding.
float HoleYards(const HoleDesign& hole) {
  float total = 0;
  for (const Leg& l : hole.legs) total += l.length;
  return total;
}

// Builds a fresh Route for each call and, like the builder, needs a hole with at least one leg.
std::array<float, 2> AnchorPoint(const HoleDesign& hole, const Anchor& at) { return Route(hole).Anchor(at); }

BuiltHole BuildHole(const HoleDesign& hole, Look look) { return HoleBuilder(hole, look).Build(); }

}  // namespace courses
