// Course logos and the desert course's own textures, drawn from code in the game's palette.
#pragma once

#include <string>
#include <vector>

#include "tools/assetlib/texwrite.h"
#include "tools/courses/holedesign.h"
#include "tools/gfxlib/bmpwrite.h"

namespace courses {

constexpr int kLogoWidth = 200, kLogoHeight = 150;  // course select screen: 90..240 of 320
constexpr int kSmallLogoSide = 48;                  // saved-game slot thumbnail

struct CourseLogos {
  gfxlib::Bytes logo, smallLogo, smallLogoMask;  // 8-bit BMP file images
};
// The logo shows the course's look and, on a band along its foot, its name in the game's
// label font (left out when no font file is installed).
CourseLogos MakeLogos(Look look, const std::string& name, const std::vector<assetlib::PaletteRgb>& palette);

// The packed image of the desert course's "EXTX" record: its fairway, rough, waste ground and
// palm groves replace the pack's, and its palms, cacti and rocks are its own.
assetlib::PackedTextureImage DesertTextures(const std::vector<assetlib::PaletteRgb>& palette);

}  // namespace courses
