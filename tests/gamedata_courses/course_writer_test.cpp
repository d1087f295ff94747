// The course file writer refuses data the game cannot play, naming what is wrong.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "renderer/geomquery.h"
#include "tools/coursewriter/coursefile.h"
#include "tools/courses/coursebuild.h"
#include "tools/gfxlib/bmpwrite.h"

namespace {

using coursewriter::CourseFileContent;
using coursewriter::HoleDesc;

// The smallest hole the writer accepts: one rectangular face, a tee at z 0 and a cup at z -50,
// inside a play area that reaches from z 10 down to -60. The refusal cases index into this data,
// so its order matters: sprite group 0 is the golfer's "swing", group 3 is "holeflag", and the
// face uses all four vertices, 0 to 3.
HoleDesc SmallHole() {
  HoleDesc h;
  h.vertices = {{-10, 0, 10}, {10, 0, 10}, {10, 0, -60}, {-10, 0, -60}};
  h.texCoords = {{0, 0}, {63, 0}, {63, 63}, {0, 63}};
  coursewriter::HoleObject fair;
  fair.name = "fair";
  fair.texture = "grass";
  fair.faces.push_back({{0, 1, 2, 3}, {0, 1, 2, 3}});
  h.objects.push_back(fair);
  h.route = {{0, 0, 0}, {0, 0, -50}};
  h.outOfBounds = {{-9, 9}, {9, 9}, {9, -59}, {-9, -59}};
  h.playArea = {10, -10, -60, 10};
  for (const char* name : {"swing", "ball", "shadow", "holeflag"})
    h.spriteGroups.push_back({name, "sprite", 1, 1, 1, {{0, 0, 0}}});
  return h;
}

// Two holes with two pars, so that a fault can be placed in the second hole and the message
// checked for the right number. One 8 by 8 image serves as logo, small logo and mask, which gives
// the last two the same size.
CourseFileContent SmallCourse() {
  CourseFileContent c;
  c.longName = u"Little Links";
  c.shortName = u"little";
  c.serial = 7;
  c.release = 1;
  const gfxlib::Bytes bmp = gfxlib::WriteBmp(gfxlib::MakeImage(8, 8, 8));
  c.logo = c.smallLogo = c.smallLogoMask = bmp;
  c.pars = {4, 3};
  c.holes = {SmallHole(), SmallHole()};
  return c;
}

// The order counts: the pack reader test at the end compares its hashes with this list element by
// element, so its textures are made in the same order.
const std::vector<uint32_t> kTextures = {HashName("grass"), HashName("sprite")};

// The id text fixes both the set of records and their order. No EXTX appears, as this course
// brings no textures of its own, and RELE comes first, which keeps the release near the start of
// the file.
TEST(CourseWriter, WritesAGoodCourse) {
  gfxlib::Bytes out;
  std::string error;
  ASSERT_TRUE(coursewriter::BuildCourseFile(SmallCourse(), kTextures, &out, &error)) << error;
  std::vector<packlib::RecordInfo> records;
  ASSERT_TRUE(packlib::ParsePack(out.data(), out.size(), &records, &error)) << error;
  std::string ids;
  for (const auto& r : records) ids += packlib::RecordIdText(r.id) + " ";
  EXPECT_EQ(ids, "RELE SERN LNAM SNAM PARS LOGO LOGF LOGM HL01 HL02 ");
}

// Every case changes one thing in a fresh valid course, so the refusal can be traced to that
// change. A refusal means three things together: a false result, a message containing the expected
// part, and an output left empty.
TEST(CourseWriter, RefusesBadData) {
  struct Case {
    const char* what;
    std::function<void(CourseFileContent&)> spoil;
    const char* message;  // part of the refusal
  };
  // Indexes here count from 0 but messages count holes from 1, so pars[1] is reported as hole 2.
  // Limits are crossed narrowly: vertex 4 is the first one past the four that exist, and a cup at
  // z -70 lies beyond the play area's -60.
  const Case cases[] = {
      {"more pars than holes", [](CourseFileContent& c) { c.pars.push_back(5); }, "PARS holds 3 holes"},
      {"fewer pars than holes", [](CourseFileContent& c) { c.pars.pop_back(); }, "PARS holds 1 holes"},
      {"no holes", [](CourseFileContent& c) { c.pars.clear(), c.holes.clear(); }, "1 to 18 holes"},
      {"a par of 2", [](CourseFileContent& c) { c.pars[1] = 2; }, "hole 2 has par 2"},
      {"an unknown object texture", [](CourseFileContent& c) { c.holes[1].objects[0].texture = "gras"; },
       "hole 2: object \"fair\" names the texture \"gras\""},
      {"an unknown sprite texture", [](CourseFileContent& c) { c.holes[0].spriteGroups[3].texture = "flag"; },
       "hole 1: sprite group \"holeflag\" names the texture \"flag\""},
      {"no flag", [](CourseFileContent& c) { c.holes[0].spriteGroups.pop_back(); },
       "hole 1: the sprite group \"holeflag\" is missing"},
      {"a golfer nowhere", [](CourseFileContent& c) { c.holes[1].spriteGroups[0].positions.clear(); },
       "the sprite group \"swing\" is missing"},
      {"a corner past the vertices", [](CourseFileContent& c) { c.holes[0].objects[0].faces[0].vertices[2] = 4; },
       "corner outside the vertices"},
      {"a face of two corners",
       [](CourseFileContent& c) { c.holes[0].objects[0].faces[0] = {{0, 1}, {0, 1}}; }, "a face of 2 corners"},
      {"a missing texture coordinate",
       [](CourseFileContent& c) { c.holes[0].objects[0].faces[0].texCoords.pop_back(); }, "texture coordinate"},
      {"the cup off the play area", [](CourseFileContent& c) { c.holes[0].route.back()[2] = -70; },
       "outside the play area"},
      {"no cup", [](CourseFileContent& c) { c.holes[0].route.pop_back(); }, "a tee and a cup"},
      {"a logo that is no image", [](CourseFileContent& c) { c.smallLogoMask = {'B', 'M'}; }, "not a BMP"},
      {"an empty short name", [](CourseFileContent& c) { c.shortName.clear(); }, "names"},
      {"own textures without any", [](CourseFileContent& c) { c.extraTextures = assetlib::PackedTextureImage{}; },
       "EXTX"},
  };
  for (const Case& k : cases) {
    CourseFileContent c = SmallCourse();
    k.spoil(c);
    gfxlib::Bytes out;
    std::string error;
    EXPECT_FALSE(coursewriter::BuildCourseFile(c, kTextures, &out, &error)) << k.what;
    EXPECT_NE(error.find(k.message), std::string::npos) << k.what << ": " << error;
    EXPECT_TRUE(out.empty()) << k.what;
  }
}

// A texture the course brings itself is as good as one of the pack's.
TEST(CourseWriter, OwnTexturesCountAsKnown) {
  // The same course is built twice. The first build must fail because "dry_grass" is not in
  // kTextures; adding the texture to the course is the sole change before the second, so that
  // alone makes it pass.
  CourseFileContent c = SmallCourse();
  c.holes[0].objects[0].texture = "dry_grass";
  gfxlib::Bytes out;
  std::string error;
  EXPECT_FALSE(coursewriter::BuildCourseFile(c, kTextures, &out, &error));
  assetlib::PackedTextureImage own;
  own.palette.assign(256, {0, 0, 0});
  own.textures.push_back(assetlib::SolidTexture("dry_grass", 16, 3));
  c.extraTextures = own;
  EXPECT_TRUE(coursewriter::BuildCourseFile(c, kTextures, &out, &error)) << error;
}

// The pack reader behind ox-coursemake takes the palette and the names from a pack and
// refuses one it cannot walk.
TEST(TexturePackInfo, ReadsPaletteAndNamesAndRefusesMalformedPacks) {
  // Red rises and green falls with the index, so swapped channels or shifted entries show up:
  // entry 10 must read back as 10, 245, 7.
  assetlib::PackedTextureImage image;
  for (int i = 0; i < 256; ++i) image.palette.push_back({uint8_t(i), uint8_t(255 - i), 7});
  image.textures = {assetlib::SolidTexture("grass", 16, 3), assetlib::SolidTexture("sprite", 8, 4)};
  std::vector<assetlib::PaletteRgb> palette;
  std::vector<uint32_t> hashes;
  std::string error;
  ASSERT_TRUE(courses::ReadTexturePackInfo(assetlib::WriteTexturePack(image), &palette, &hashes, &error)) << error;
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette[10].red, 10);
  EXPECT_EQ(palette[10].green, 245);
  EXPECT_EQ(palette[10].blue, 7);
  EXPECT_EQ(hashes, kTextures);

  // This is the bare data of the FILE record, without the pack around it, so it can be damaged
  // byte by byte and then wrapped in a well-formed pack.
  const gfxlib::Bytes good = assetlib::WritePackedTextures(image);
  struct Case {
    const char* what;
    gfxlib::Bytes file;  // the FILE record's data
  };
  gfxlib::Bytes wrongMagic = good, ownPalettes = good, fewColours = good;
  wrongMagic[0] = 18;
  ownPalettes[1] = assetlib::kPackedOwn;
  fewColours[4] = 255;
  // The cuts follow the layout of 6 head bytes, 768 palette bytes (256 colours of 3) and then the
  // textures. 300 bytes end inside the palette, 6 + 768 + 5 = 779 end five bytes into the first
  // texture's head, and the last case lacks a single byte.
  const Case cases[] = {
      {"empty", {}},
      {"wrong magic", wrongMagic},
      {"own palettes", ownPalettes},
      {"255 colours", fewColours},
      {"cut in the palette", gfxlib::Bytes(good.begin(), good.begin() + 300)},
      {"cut in a texture head", gfxlib::Bytes(good.begin(), good.begin() + 6 + 768 + 5)},
      {"cut in the last texture's pixels", gfxlib::Bytes(good.begin(), good.end() - 1)},
  };
  for (const Case& k : cases) {
    packlib::PackWriter pack;
    pack.Add("FILE", k.file);
    EXPECT_FALSE(courses::ReadTexturePackInfo(pack.bytes(), &palette, &hashes, &error)) << k.what;
  }
  // Good data under another record id: the refusal must come from the absent FILE record, and the
  // message has to name it.
  packlib::PackWriter noFile;
  noFile.Add("DATA", good);
  EXPECT_FALSE(courses::ReadTexturePackInfo(noFile.bytes(), &palette, &hashes, &error));
  EXPECT_NE(error.find("FILE"), std::string::npos);
}

}  // namespace
