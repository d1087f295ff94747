// The game's one 256-colour palette: the texture pack's shared palette, the frame buffer's
// colour table and the colours of every bitmap bank. Index 0 is black and is the colour key
// of every sprite texture (their corners hold it); drawn black uses kInk.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetlib/texwrite.h"

namespace gamedata {

using assetlib::PaletteRgb;

// Named colours: the HUD's marker and player colours are exact entries, so that a nearest
// colour search finds them.
enum PaletteIndex : uint8_t {
  kKey = 0,           // (0, 0, 0): black, the sprite colour key
  kWhite = 1,         // (255, 255, 255)
  kRed = 2,           // (255, 0, 0): cup triangle, elevation text
  kGreen = 3,         // (0, 255, 0): slope arrow
  kBlue = 4,          // (0, 0, 255): wind arrow, aim lines
  kYellow = 5,        // (255, 255, 0): info panel text
  kPlayerRed = 6,     // (255, 20, 20): player 1
  kPlayerGreen = 7,   // (20, 255, 20): player 2
  kPlayerBlue = 8,    // (20, 20, 255): player 3
  kPlayerYellow = 9,  // (255, 255, 20): player 4
  kClubText = 10,     // (20, 255, 255): club panel
  kInk = 11,          // (24, 24, 24): outlines and drawn black
  kPanelDark = 12,    // (28, 40, 64): panel faces
  kPanelMid = 13,     // (56, 80, 120): raised panel faces
  kPanelLight = 14,   // (120, 150, 196): panel bevel highlights
  kOrange = 15,       // (255, 140, 0): highlights
};

// Ramps, each from dark to light; Ramp(base, count, t) picks the entry at t in 0..1.
struct RampInfo {
  uint8_t base, count;
};
constexpr RampInfo kGreys{16, 16};        // 0, 16, .. 240: entry 16 + 8 is 128, 16 + 12 is 192
constexpr RampInfo kGrass{32, 24};        // mown grass, yellow-green
constexpr RampInfo kLeaf{56, 24};         // deep blue-green: rough, leaves, forest
constexpr RampInfo kSand{80, 24};         // sand, dry earth, dunes
constexpr RampInfo kWater{104, 20};       // water
constexpr RampInfo kSky{124, 20};         // sky, from deep blue to pale haze
constexpr RampInfo kBark{144, 24};        // bark, wood, dark earth
constexpr RampInfo kSkin{168, 12};        // skin
constexpr RampInfo kCloth[7] = {          // clothing and bank accents
    {180, 10}, {190, 10}, {200, 10}, {210, 10}, {220, 10}, {230, 10}, {240, 10}};
enum ClothHue { kClothRed, kClothNavy, kClothGold, kClothTeal, kClothPurple, kClothOrange, kClothKhaki };
constexpr RampInfo kStone{250, 6};        // rock, grey stone

uint8_t Ramp(RampInfo ramp, float t);

// The 256 entries.
const std::vector<PaletteRgb>& GamePalette();

// Nearest entry by weighted squared distance; ties take the lower index; index 0 (the key)
// is skipped unless allowKey.
uint8_t NearestIndex(int r, int g, int b, bool allowKey = false);

}  // namespace gamedata
