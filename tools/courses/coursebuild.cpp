/*
 * Turns a course design into the bytes of its course file. ReadTexturePackInfo supplies the two
 * inputs that come from the texture pack: the palette, which CourseContent uses to draw logos and
 * desert textures, and the name hashes, which BuildCourseBytes hands to the course file writer
 * along with that content.
 */
#include "tools/courses/coursebuild.h"

#include "library/mmfile.h"
#include "library/recordpack.h"
#include "tools/courses/artwork.h"

namespace courses {

coursewriter::CourseFileContent CourseContent(const CourseDesign& course,
                                              const std::vector<assetlib::PaletteRgb>& palette) {
  coursewriter::CourseFileContent c;
  c.longName = course.longName;
  c.shortName = course.shortName;
  c.serial = course.serial;
  c.release = course.release;
  std::string name;
  // Only the name drawn on the logo is reduced to ASCII, with '?' for other characters; c.longName
  // keeps the full text.
  for (char16_t ch : course.longName) name.push_back(ch < 128 ? char(ch) : '?');
  const CourseLogos logos = MakeLogos(course.look, name, palette);
  c.logo = logos.logo;
  c.smallLogo = logos.smallLogo;
  c.smallLogoMask = logos.smallLogoMask;
  if (course.look == Look::kDesert) c.extraTextures = DesertTextures(palette);
  for (const HoleDesign& h : course.holes) {
    // Pars and holes are appended together, so the same index means the same hole in both.
    c.pars.push_back(h.par);
    c.holes.push_back(BuildHole(h, course.look).desc);
  }
  return c;
}

bool BuildCourseBytes(const CourseDesign& course, const std::vector<assetlib::PaletteRgb>& palette,
                      const std::vector<uint32_t>& packTextures, packlib::Bytes* out, std::string* error) {
  // The message is read back and prefixed with the file name, so error must not be null.
  if (!coursewriter::BuildCourseFile(CourseContent(course, palette), packTextures, out, error)) {
    *error = course.file + ": " + *error;
    return false;
  }
  return true;
}

bool ReadTexturePackInfo(const packlib::Bytes& pack, std::vector<assetlib::PaletteRgb>* palette,
                         std::vector<uint32_t>* hashes, std::string* error) {
  MMFILE* s = mmopenmem(pack.data(), DWORD(pack.size()), "rb");
  DWORD size = 0;
  BYTE* image = s ? PackFindRecord(s, PackId("FILE"), &size) : nullptr;
  if (s) mmclose(s);
  if (image == nullptr) {
    *error = "the texture pack has no FILE record";
    return false;
  }
  // Copied so that the buffer can be freed at once and the early returns below need no cleanup.
  const packlib::Bytes b(image, image + size);
  delete[] image;
  // Low byte first: bytes 0 and 1 read as 256.
  const auto u16 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; };
  // The size test comes first, as it makes the six header bytes readable.
  if (b.size() < 6 || b[0] != 17 || b[1] != assetlib::kPackedShared) {
    *error = "the texture pack's image is not a shared-palette packed image";
    return false;
  }
  const uint32_t count = u16(2), colours = u16(4);
  size_t at = 6 + size_t(colours) * 3;
  if (colours != 256 || b.size() < at) {
    *error = "the texture pack's palette is not 256 colours";
    return false;
  }
  // Cleared only once the header has passed; a failure in the loop below leaves the hashes read so
  // far.
  palette->clear();
  // Stored as blue, green, red, so red is the third byte.
  for (uint32_t i = 0; i < colours; ++i) palette->push_back({b[6 + i * 3 + 2], b[6 + i * 3 + 1], b[6 + i * 3]});
  hashes->clear();
  for (uint32_t k = 0; k < count; ++k) {
    // at does not pass the end of b, so the subtraction cannot wrap.
    if (b.size() - at < 8) {
      *error = "the texture pack's image ends inside texture " + std::to_string(k);
      return false;
    }
    const size_t pixels = size_t(u16(at)) * u16(at + 2);
    hashes->push_back(uint32_t(u16(at + 4)) | u16(at + 6) << 16);
    at += 8;
    // Compared with what remains before at moves on, which keeps that true for the next texture.
    if (b.size() - at < pixels) {
      *error = "the texture pack's image ends inside texture " + std::to_string(k);
      return false;
    }
    at += pixels;
  }
  return true;
}

}  // namespace courses
