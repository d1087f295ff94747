#include "tools/courses/coursebuild.h"

#include "tools/courses/artwork.h"

namespace courses {

coursewriter::CourseFileContent CourseContent(const CourseDesign& course,
                                              const std::vector<assetlib::PaletteRgb>& palette) {
  coursewriter::CourseFileContent c;
  c.longName = course.longName;
  c.shortName = course.shortName;
  c.serial = course.serial;
  c.release = course.release;
  const CourseLogos logos = MakeLogos(course.look, palette);
  c.logo = logos.logo;
  c.smallLogo = logos.smallLogo;
  c.smallLogoMask = logos.smallLogoMask;
  if (course.look == Look::kDesert) c.extraTextures = DesertTextures(palette);
  for (const HoleDesign& h : course.holes) {
    c.pars.push_back(h.par);
    c.holes.push_back(BuildHole(h, course.look).desc);
  }
  return c;
}

bool BuildCourseBytes(const CourseDesign& course, const std::vector<assetlib::PaletteRgb>& palette,
                      const std::vector<std::string>& packTextures, packlib::Bytes* out, std::string* error) {
  if (!coursewriter::BuildCourseFile(CourseContent(course, palette), packTextures, out, error)) {
    *error = course.file + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace courses
