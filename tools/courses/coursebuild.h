// A course design made into the bytes of its course file.
#pragma once

#include <string>
#include <vector>

#include "tools/assetlib/texwrite.h"
#include "tools/coursewriter/coursefile.h"
#include "tools/courses/holedesign.h"

namespace courses {

// The file's content: names, pars, serial, release, logos, the desert's own textures, and
// every hole's terrain.
coursewriter::CourseFileContent CourseContent(const CourseDesign& course,
                                              const std::vector<assetlib::PaletteRgb>& palette);

// The course file, refused with a message when the content does not check out against the
// texture pack's textures (and the course's own).
bool BuildCourseBytes(const CourseDesign& course, const std::vector<assetlib::PaletteRgb>& palette,
                      const std::vector<uint32_t>& packTextures, packlib::Bytes* out, std::string* error);

// The palette and the texture name hashes of a texture pack file's image; false with a
// message when the pack or its image is malformed.
bool ReadTexturePackInfo(const packlib::Bytes& pack, std::vector<assetlib::PaletteRgb>* palette,
                         std::vector<uint32_t>* hashes, std::string* error);

}  // namespace courses
