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
// texture pack's names (and the course's own).
bool BuildCourseBytes(const CourseDesign& course, const std::vector<assetlib::PaletteRgb>& palette,
                      const std::vector<std::string>& packTextures, packlib::Bytes* out, std::string* error);

}  // namespace courses
