// The span fillers on the polygons of a view whose rows cross the faces: slivers less than
// a pixel or two wide over many rows, polygons within one column, and polygons whose corners
// lie on the first and last columns or just beyond them. Each group is drawn by each filler
// into one frame and z-buffer whose checksum is stored, so any change to a pixel or a depth
// shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "tests/renderer_frames/span_target.h"

namespace {

constexpr int32_t kW = 296, kH = 240;
constexpr int32_t kTexLog2 = 7;

// xorshift64*: the same numbers on every platform.
struct Rng {
  uint64_t s;
  uint64_t Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ull;
  }
  int32_t In(int32_t lo, int32_t hi) {  // lo .. hi inclusive
    return lo + static_cast<int32_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
};

enum class Kind { Sliver, OneColumn, OnTheSides, JustBeyond };

void SetCorner(ScreenVertex* v, int32_t x, int32_t y, Rng* rng) {
  v->x = x;
  v->y = y;
  v->w = static_cast<float>(rng->In(1, 1000)) / 1000.0f;
  v->uw = static_cast<float>(rng->In(-20000, 20000)) / 100.0f * v->w;
  v->vw = static_cast<float>(rng->In(-20000, 20000)) / 100.0f * v->w;
}

// A counter-clockwise triangle (y down): the top corner, then the left chain down to the
// bottom, then the right chain back up.
ScreenPolygon MakePolygon(Kind kind, Rng* rng) {
  ScreenPolygon p{};
  p.count = 3;
  const int32_t top = rng->In(-20, kH - 10), bottom = top + rng->In(1, 80);
  const int32_t mid = rng->In(top, bottom);
  int32_t x = 0, bx = 0, cx = 0;  // top and bottom corners, third corner
  switch (kind) {
    case Kind::Sliver:  // the third corner one or two columns right of a steep edge
      x = rng->In(0, kW - 3);
      bx = x - rng->In(0, 1);
      cx = x + rng->In(1, 2);
      break;
    case Kind::OneColumn:
      x = bx = cx = rng->In(-2, kW + 2);
      break;
    case Kind::OnTheSides:
    case Kind::JustBeyond: {
      const int32_t out = kind == Kind::JustBeyond ? 1 : 0;
      const bool leftSide = rng->In(0, 1) == 0;
      x = bx = leftSide ? -out : kW + out;
      cx = leftSide ? rng->In(1, 40) : kW - rng->In(1, 40);
      break;
    }
  }
  SetCorner(&p.v[0], x, top, rng);
  if (cx > x) {  // third corner on the right chain
    SetCorner(&p.v[1], bx, bottom, rng);
    SetCorner(&p.v[2], cx, mid, rng);
  } else {
    SetCorner(&p.v[1], cx, mid, rng);
    SetCorner(&p.v[2], bx, bottom, rng);
  }
  return p;
}

const SpanFillerFn kFillers[4] = {SpanFillTexturedPerspZ, SpanFillTexturedPersp,
                                  SpanFillLitTexturedPerspZ, SpanFillLitFlatZ};

// Draws 600 polygons of the group with one filler; the checksum of the frame and z-buffer,
// and how many pixels were drawn.
uint64_t DrawGroup(Kind kind, int32_t filler, int32_t* drawn) {
  SpanTarget t(kW, kH, kTexLog2, [](size_t i) { return static_cast<uint8_t>(i * 13 + 1); },
               [](int32_t i) { return static_cast<uint8_t>(i ^ 0x5A); });
  Rng rng{0x7417E5ull + static_cast<uint64_t>(kind) * 0x9E37ull};
  for (int32_t n = 0; n < 600; ++n) {
    const ScreenPolygon p = MakePolygon(kind, &rng);
    t.rc.flatColour = static_cast<uint8_t>(1 + n % 250);
    kFillers[filler](&t.rc, &p);
  }
  *drawn = t.Drawn();
  return t.Checksum();
}

struct Group {
  const char* name;
  Kind kind;
  uint64_t sum[4];  // by filler: textured z, textured, lit textured z, lit flat z
};

const Group kGroups[] = {
    {"slivers",
     Kind::Sliver,
     {12135334183494049191ull, 2132215062987418063ull, 5603837633751466687ull,
      16351710457831217938ull}},
    {"one column",
     Kind::OneColumn,
     {8552329786159647013ull, 8552329786159647013ull, 8552329786159647013ull,
      8552329786159647013ull}},
    {"on the sides",
     Kind::OnTheSides,
     {16332073181507256265ull, 14673108970172995399ull, 7787265580691546711ull,
      9212910243556452242ull}},
    {"just beyond the sides",
     Kind::JustBeyond,
     {5680905776325234989ull, 18116170585251534565ull, 17302334733385023765ull,
      14794043246015135262ull}},
};

TEST(ThinSpans, DrawTheStoredFramesOnEveryGroupOfPolygons) {
  for (const Group& g : kGroups)
    for (int32_t f = 0; f < 4; ++f) {
      int32_t drawn = 0;
      EXPECT_EQ(DrawGroup(g.kind, f, &drawn), g.sum[f]) << g.name << ", filler " << f;
      // Polygons within one column draw nothing; every other group draws real spans.
      if (g.kind == Kind::OneColumn)
        EXPECT_EQ(drawn, 0) << g.name << ", filler " << f;
      else
        EXPECT_GT(drawn, kW * kH / 40) << g.name << ", filler " << f;
    }
}

}  // namespace
