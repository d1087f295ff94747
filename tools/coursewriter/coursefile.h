// A whole course file from its parts, checked before anything is written: the records the
// game reads ("RELE", "SERN", "LNAM", "SNAM", "PARS", the three logos, an optional "EXTX")
// and one OBJY10 hole record per par.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/assetlib/texwrite.h"
#include "tools/coursewriter/holewrite.h"

namespace coursewriter {

struct CourseFileContent {
  std::u16string longName, shortName;
  std::vector<int32_t> pars;  // one per hole, 3..6
  uint32_t serial = 0;
  int32_t release = 0;
  Bytes logo, smallLogo, smallLogoMask;  // BMP file images
  std::optional<assetlib::PackedTextureImage> extraTextures;  // written as "EXTX"
  std::vector<HoleDesc> holes;           // hole n is holes[n - 1]
};

// The sprite groups every hole must hold.
extern const char* const kRequiredSpriteGroups[4];

// Checks one hole: the route has a tee and a cup, the play area is a rectangle holding both,
// every face has 3..16 corners with indices inside the hole's vertices and texture
// coordinates, counts fit the reader's 16-bit fields, every object and sprite group texture
// is one of the textures (by name hash), and the required sprite groups are present. False
// with a message.
bool CheckHole(const HoleDesc& hole, const std::vector<uint32_t>& textureHashes, std::string* error);

// The course file's bytes, or false with a message (nothing written) when the pars and the
// holes disagree in number, a par or name is out of range, a logo is not a BMP image or a
// hole fails CheckHole. textureHashes are the name hashes of the texture pack's textures;
// those of the "EXTX" image are added to them.
bool BuildCourseFile(const CourseFileContent& course, const std::vector<uint32_t>& textureHashes, Bytes* out,
                     std::string* error);

// Writes bytes to path whole: a temporary file beside it, then renamed over it.
bool SaveFileWhole(const std::string& path, const Bytes& bytes, std::string* error);

}  // namespace coursewriter
