// The perspective span fillers on groups of generated polygons: tiny ones of
// one- and two-pixel spans, ones across the sides of the buffer, long spans of
// several 32-pixel blocks, extreme corners (huge x, w of zero, negative or not
// a number, huge texture coordinates) and corners in the wrong turn. Each group
// is drawn by each filler into one frame and z-buffer, whose checksum is
// stored, so any change to a pixel or a depth shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "tests/renderer_frames/span_target.h"

namespace {

constexpr int32_t kW = 240, kH = 296;
constexpr int32_t kTexLog2 = 6;

// splitmix64: the same numbers on every platform.
struct Rng {
  uint64_t s;
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int32_t In(int32_t lo, int32_t hi) {  // lo .. hi inclusive
    return lo + static_cast<int32_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
};

enum class Kind { Small, Across, Long, Extreme, Clockwise };

struct Group {
  const char* name;
  Kind kind;
  uint64_t sum[3];  // by filler: textured z, textured, lit textured z
};

// Eight directions counter-clockwise on the screen (y down) from the top, in
// hundredths.
constexpr int32_t kDir[8][2] = {{0, -100}, {-71, -71}, {-100, 0}, {-71, 71},
                                {0, 100},  {71, 71},   {100, 0},  {71, -71}};

ScreenPolygon MakePolygon(Kind kind, Rng* rng) {
  int32_t cx = rng->In(20, kW - 20), cy = rng->In(20, kH - 20), r = rng->In(1, 8);
  if (kind == Kind::Across || kind == Kind::Clockwise) {
    cx = rng->In(-60, kW + 60);
    cy = rng->In(-60, kH + 60);
    r = rng->In(10, 120);
  } else if (kind == Kind::Long) {
    r = rng->In(100, 400);
  }
  ScreenPolygon p{};
  p.count = rng->In(3, 6);
  const int32_t first = rng->In(0, 7);
  for (int32_t k = 0; k < p.count; ++k) {
    // Corners spread round the circle in order, never two in one direction.
    const int32_t d = (first + (k * 8) / p.count) & 7;
    const int32_t i = kind == Kind::Clockwise ? p.count - 1 - k : k;
    ScreenVertex& v = p.v[i];
    v.x = cx + kDir[d][0] * r / 100 + rng->In(-1, 1);
    v.y = cy + kDir[d][1] * r / 100 + rng->In(-1, 1);
    v.w = static_cast<float>(rng->In(1, 1000)) / 1000.0f;
    v.uw = static_cast<float>(rng->In(-30000, 30000)) / 100.0f * v.w;
    v.vw = static_cast<float>(rng->In(-30000, 30000)) / 100.0f * v.w;
  }
  if (kind == Kind::Extreme) {
    ScreenVertex& v = p.v[rng->In(0, p.count - 1)];
    switch (rng->In(0, 5)) {
      case 0:
        v.x = rng->In(0, 1) ? 2000000000 : -2000000000;
        break;
      case 1:
        v.w = 0.0f;
        break;
      case 2:
        v.w = -v.w;
        break;
      case 3:
        v.w = std::numeric_limits<float>::quiet_NaN();
        break;
      case 4:
        v.w = std::numeric_limits<float>::infinity();
        break;
      default:
        v.uw = 3.0e12f;
        v.vw = -3.0e12f;
        break;
    }
  }
  return p;
}

const SpanFillerFn kFillers[3] = {SpanFillTexturedPerspZ, SpanFillTexturedPersp,
                                  SpanFillLitTexturedPerspZ};

// Draws 400 polygons of the group with one filler; the checksum of the frame
// and z-buffer.
uint64_t DrawGroup(Kind kind, int32_t filler, int32_t* drawn) {
  SpanTarget t(kW, kH, kTexLog2, [](size_t i) { return static_cast<uint8_t>(i * 7 + (i >> 6)); },
               [](int32_t i) { return static_cast<uint8_t>(255 - i); });
  Rng rng{0x5EED0000ull + static_cast<uint64_t>(kind)};
  for (float& z : t.zbuf)
    z = rng.In(0, 3) == 0 ? static_cast<float>(rng.In(0, 1000)) / 1000.0f : 0.0f;
  for (int32_t n = 0; n < 400; ++n) {
    const ScreenPolygon p = MakePolygon(kind, &rng);
    kFillers[filler](&t.rc, &p);
  }
  *drawn = t.Drawn();
  return t.Checksum();
}

const Group kGroups[] = {
    {"small",
     Kind::Small,
     {441252179129171298ull, 14684410217764546537ull, 8924882841686472977ull}},
    {"across the sides",
     Kind::Across,
     {911591320934905889ull, 9653138901494365471ull, 11095591780812121308ull}},
    {"long spans",
     Kind::Long,
     {16859133369182113116ull, 16269895461424708941ull, 9592817045855934948ull}},
    {"extreme corners",
     Kind::Extreme,
     {17615051741530109662ull, 556946106761272327ull, 15833588587153119985ull}},
    {"clockwise",
     Kind::Clockwise,
     {7383102819528381133ull, 7383102819528381133ull, 7383102819528381133ull}},
};

TEST(SpanFillers, DrawTheStoredFramesOnEveryGroupOfPolygons) {
  for (const Group& g : kGroups)
    for (int32_t f = 0; f < 3; ++f) {
      int32_t drawn = 0;
      EXPECT_EQ(DrawGroup(g.kind, f, &drawn), g.sum[f]) << g.name << ", filler " << f;
      // Every group but the one turned the wrong way draws, so the checksums
      // cover real spans.
      if (g.kind == Kind::Clockwise)
        EXPECT_EQ(drawn, 0) << g.name << ", filler " << f;
      else
        EXPECT_GT(drawn, kW * kH / 50) << g.name << ", filler " << f;
    }
}

}  // namespace
