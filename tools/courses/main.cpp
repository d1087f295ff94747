// ox-coursemake: writes the game's course files.
//
//   ox-coursemake TEXTURES.pkb OUTDIR
//       checks every course against the texture pack (its palette paints the logos and the
//       courses' own textures) and writes OUTDIR/<course>.crs for each; exits with 1 and a
//       message, writing nothing more, at the first course that does not check out.
#include <cstdio>
#include <string>

#include "tools/coursewriter/coursefile.h"
#include "tools/courses/coursebuild.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ox-coursemake TEXTURES.pkb OUTDIR\n");
    return 2;
  }
  std::string error;
  packlib::Bytes pack;
  std::vector<assetlib::PaletteRgb> palette;
  std::vector<uint32_t> hashes;
  if (!packlib::ReadHostFile(argv[1], &pack, &error) ||
      !courses::ReadTexturePackInfo(pack, &palette, &hashes, &error)) {
    std::fprintf(stderr, "ox-coursemake: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  for (const courses::CourseDesign& c : courses::AllCourses()) {
    packlib::Bytes bytes;
    if (!courses::BuildCourseBytes(c, palette, hashes, &bytes, &error) ||
        !coursewriter::SaveFileWhole(std::string(argv[2]) + "/" + c.file, bytes, &error)) {
      std::fprintf(stderr, "ox-coursemake: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
