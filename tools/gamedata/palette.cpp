/*
 * Defines the 256 colours of the game palette and finds indices in it. MakePalette sets the single
 * colours and spreads the ramps, and GamePalette keeps the one result for all callers. Ramp picks
 * a shade by brightness without looking at the colours, while NearestIndex searches them for the
 * closest match.
 */
#include "tools/gamedata/palette.h"

#include <algorithm>
#include <cmath>

namespace gamedata {
namespace {

struct Rgbf {
  float r, g, b;
};

PaletteRgb ToRgb(Rgbf c) {
  // Rounds to the nearest whole number and keeps it within 0 to 255, since a plain cast to a byte
  // would wrap around.
  auto q = [](float v) { return uint8_t(std::clamp(int(std::lround(v)), 0, 255)); };
  return {q(c.r), q(c.g), q(c.b)};
}

// A ramp through three colours: dark, middle (at 0.5) and light.
void FillRamp(std::vector<PaletteRgb>& p, RampInfo ramp, Rgbf dark, Rgbf mid, Rgbf light) {
  for (int i = 0; i < ramp.count; ++i) {
    // A ramp of a single entry takes the middle colour, which also avoids dividing by zero.
    const float t = ramp.count == 1 ? 0.5f : float(i) / float(ramp.count - 1);
    Rgbf a = t < 0.5f ? dark : mid, b = t < 0.5f ? mid : light;
    // Stretches each half of the ramp to 0 to 1. In a ramp of 5, entry 1 has t = 0.25 and u = 0.5,
    // halfway from dark to middle; entry 2 is exactly the middle colour.
    const float u = t < 0.5f ? t * 2 : (t - 0.5f) * 2;
    p[ramp.base + i] = ToRgb({a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u});
  }
}

std::vector<PaletteRgb> MakePalette() {
  // Indices that nothing below assigns stay black.
  std::vector<PaletteRgb> p(256, PaletteRgb{0, 0, 0});
  p[kWhite] = {255, 255, 255};
  p[kRed] = {255, 0, 0};
  p[kGreen] = {0, 255, 0};
  p[kBlue] = {0, 0, 255};
  p[kYellow] = {255, 255, 0};
  p[kPlayerRed] = {255, 20, 20};
  p[kPlayerGreen] = {20, 255, 20};
  p[kPlayerBlue] = {20, 20, 255};
  p[kPlayerYellow] = {255, 255, 20};
  p[kClubText] = {20, 255, 255};
  p[kInk] = {24, 24, 24};
  p[kPanelDark] = {28, 40, 64};
  p[kPanelMid] = {56, 80, 120};
  p[kPanelLight] = {120, 150, 196};
  p[kOrange] = {255, 140, 0};
  // Greys in steps of 16 from 0 to 240, so that 128 and 192 (the menus' greys) are exact.
  for (int i = 0; i < kGreys.count; ++i) p[kGreys.base + i] = {uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16)};
  FillRamp(p, kGrass, {20, 60, 12}, {70, 150, 40}, {170, 220, 110});
  FillRamp(p, kLeaf, {6, 30, 14}, {36, 96, 40}, {110, 160, 80});
  FillRamp(p, kSand, {110, 80, 40}, {210, 180, 120}, {250, 238, 200});
  FillRamp(p, kWater, {8, 30, 80}, {30, 100, 170}, {150, 210, 240});
  FillRamp(p, kSky, {40, 80, 170}, {110, 160, 225}, {225, 238, 250});
  FillRamp(p, kBark, {30, 18, 8}, {110, 70, 36}, {200, 160, 110});
  FillRamp(p, kSkin, {120, 70, 40}, {214, 160, 120}, {250, 214, 180});
  const Rgbf cloth[7][3] = {
      {{70, 6, 10}, {200, 30, 40}, {255, 170, 170}},    // red
      {{10, 16, 60}, {40, 70, 170}, {170, 190, 250}},   // navy
      {{90, 64, 0}, {230, 180, 20}, {255, 240, 160}},   // gold
      {{0, 60, 60}, {20, 160, 150}, {160, 240, 230}},   // teal
      {{50, 10, 70}, {140, 60, 180}, {220, 180, 250}},  // purple
      {{90, 36, 0}, {240, 120, 20}, {255, 210, 150}},   // orange
      {{60, 56, 30}, {160, 150, 100}, {235, 230, 200}}, // khaki
  };
  // Row h of the table colours kCloth[h], so the rows must keep the order of the kCloth indices.
  for (int h = 0; h < 7; ++h) FillRamp(p, kCloth[h], cloth[h][0], cloth[h][1], cloth[h][2]);
  FillRamp(p, kStone, {70, 66, 60}, {140, 134, 124}, {210, 204, 194});
  return p;
}

}  // namespace

uint8_t Ramp(RampInfo ramp, float t) {
  // Values of t outside 0 to 1 end at the first or last entry. In a ramp of 16, t = 0.45 gives
  // 6.75 and so entry 7.
  const int i = std::clamp(int(std::lround(t * float(ramp.count - 1))), 0, ramp.count - 1);
  return uint8_t(ramp.base + i);
}

const std::vector<PaletteRgb>& GamePalette() {
  // Built on the first call and kept until the program ends, so the reference stays valid.
  static const std::vector<PaletteRgb> palette = MakePalette();
  return palette;
}

uint8_t NearestIndex(int r, int g, int b, bool allowKey) {
  const std::vector<PaletteRgb>& p = GamePalette();
  // Index 0 is the key and is left out of the search unless the caller allows it.
  int best = allowKey ? 0 : 1;
  long bestD = -1;
  for (int i = allowKey ? 0 : 1; i < 256; ++i) {
    const long dr = r - p[i].red, dg = g - p[i].green, db = b - p[i].blue;
    // Squared distance with green weighing most and blue least. The largest sum is 255 * 255 * 100
    // = 6502500, which fits a 32-bit long.
    const long d = dr * dr * 30 + dg * dg * 59 + db * db * 11;
    // A negative bestD means no candidate yet. Only a smaller distance replaces the best, so of
    // equal colours the lowest index wins.
    if (bestD < 0 || d < bestD) bestD = d, best = i;
  }
  return uint8_t(best);
}

}  // namespace gamedata
