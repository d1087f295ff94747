// The built course files, read back through the game's own readers: records, logos, the
// desert's own textures, and every hole's terrain checked point by point against its design.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/bmprasterizer.h"
#include "library/mmfile.h"
#include "library/recordpack.h"
#include "renderer/geompool.h"
#include "renderer/geomquery.h"
#include "renderer/texture.h"
#include "round/objy10.h"
#include "tools/courses/coursebuild.h"
#include "tools/courses/holedesign.h"
#include "tools/coursewriter/coursefile.h"
#include "tools/packlib/packlib.h"

namespace {

using courses::CourseDesign;
using courses::HoleDesign;
using packlib::Bytes;

Bytes ReadOrFail(const std::string& path) {
  Bytes b;
  std::string error;
  EXPECT_TRUE(packlib::ReadHostFile(path, &b, &error)) << error;
  return b;
}

const Bytes& Pack() {
  static const Bytes pack = ReadOrFail(OX_TEXTURE_PACK_FILE);
  return pack;
}

Bytes CourseBytes(const CourseDesign& c) { return ReadOrFail(std::string(OX_COURSE_DIR) + "/" + c.file); }

// A record of a pack in memory, copied out; empty when missing.
Bytes Record(const Bytes& pack, DWORD id) {
  MMFILE* s = mmopenmem(pack.data(), DWORD(pack.size()), "rb");
  DWORD size = 0;
  BYTE* data = s ? PackFindRecord(s, id, &size) : nullptr;
  if (s) mmclose(s);
  Bytes out;
  if (data) out.assign(data, data + size);
  delete[] data;
  return out;
}

std::u16string Utf16(const Bytes& b) {
  std::u16string s;
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    const char16_t c = char16_t(b[i] | b[i + 1] << 8);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

uint32_t U32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class CourseFile : public ::testing::TestWithParam<size_t> {
 protected:
  const CourseDesign& Design() const { return courses::AllCourses()[GetParam()]; }
};

std::string CourseName(const ::testing::TestParamInfo<size_t>& info) {
  std::string f = courses::AllCourses()[info.param].file;
  return f.substr(0, f.find('.'));
}

INSTANTIATE_TEST_SUITE_P(AllCourses, CourseFile, ::testing::Values(size_t(0), size_t(1), size_t(2)), CourseName);

TEST(Courses, ThreeLooksAndTheDefaultCourse) {
  const auto& all = courses::AllCourses();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].file, "oxdefault.crs");
  std::set<courses::Look> looks;
  std::set<uint32_t> serials;
  for (const CourseDesign& c : all) looks.insert(c.look), serials.insert(c.serial);
  EXPECT_EQ(looks.size(), 3u);
  EXPECT_EQ(serials.size(), 3u);
}

// Pars and lengths as a real course has them.
TEST_P(CourseFile, ParsAndLengthsAddUpLikeARealCourse) {
  const CourseDesign& c = Design();
  ASSERT_EQ(c.holes.size(), 18u);
  int total = 0, threes = 0, fives = 0, frontThrees = 0, frontFives = 0;
  float yards = 0;
  for (size_t i = 0; i < c.holes.size(); ++i) {
    const HoleDesign& h = c.holes[i];
    const float y = courses::HoleYards(h);
    yards += y;
    total += h.par;
    threes += h.par == 3;
    fives += h.par == 5;
    frontThrees += h.par == 3 && i < 9;
    frontFives += h.par == 5 && i < 9;
    const float lo = h.par == 3 ? 120 : h.par == 4 ? 300 : 470, hi = h.par == 3 ? 220 : h.par == 4 ? 450 : 560;
    EXPECT_GE(y, lo) << "hole " << i + 1;
    EXPECT_LE(y, hi) << "hole " << i + 1;
  }
  EXPECT_GE(total, 70);
  EXPECT_LE(total, 72);
  EXPECT_EQ(threes, 4);
  EXPECT_GE(fives, 2);
  EXPECT_LE(fives, 4);
  EXPECT_TRUE(frontThrees > 0 && frontThrees < threes && frontFives > 0 && frontFives < fives);
  EXPECT_GE(yards, 6000);
  EXPECT_LE(yards, 6800);
  // Doglegs both ways and a par 3 over water.
  bool left = false, right = false, waterThree = false;
  for (const HoleDesign& h : c.holes) {
    for (const courses::Leg& l : h.legs) left |= l.turnDegrees < 0, right |= l.turnDegrees > 0;
    waterThree |= h.par == 3 && (!h.ponds.empty() || !h.creeks.empty());
  }
  EXPECT_TRUE(left && right && waterThree);
}

TEST_P(CourseFile, RecordsReadBackAsDesigned) {
  const CourseDesign& c = Design();
  const Bytes file = CourseBytes(c);
  ASSERT_FALSE(file.empty());
  std::vector<packlib::RecordInfo> records;
  std::string error;
  ASSERT_TRUE(packlib::ParsePack(file.data(), file.size(), &records, &error)) << error;
  // The release lies in the first 1024 bytes, where the Course Manager looks for it.
  bool releaseEarly = false;
  for (const packlib::RecordInfo& r : records)
    if (r.id == PackId("RELE")) releaseEarly = r.offset + packlib::kRecordHeadSize + 4 <= 1024;
  EXPECT_TRUE(releaseEarly);

  EXPECT_EQ(Utf16(Record(file, PackId("LNAM"))), c.longName);
  EXPECT_EQ(Utf16(Record(file, PackId("SNAM"))), c.shortName);
  const Bytes pars = Record(file, PackId("PARS"));
  ASSERT_EQ(pars.size(), 4 * c.holes.size());
  for (size_t i = 0; i < c.holes.size(); ++i) EXPECT_EQ(int(U32At(pars, 4 * i)), c.holes[i].par);
  const Bytes serial = Record(file, PackId("SERN")), release = Record(file, PackId("RELE"));
  ASSERT_EQ(serial.size(), 4u);
  ASSERT_EQ(release.size(), 4u);
  EXPECT_EQ(U32At(serial, 0), c.serial);
  EXPECT_EQ(int32_t(U32At(release, 0)), c.release);

  // Logos: 8-bit images; the small logo and its mask have one size.
  BmpInfo logo{}, small{}, mask{};
  const Bytes l = Record(file, PackId("LOGO")), f = Record(file, PackId("LOGF")), m = Record(file, PackId("LOGM"));
  ASSERT_TRUE(BmpParse(l.data(), DWORD(l.size()), &logo));
  ASSERT_TRUE(BmpParse(f.data(), DWORD(f.size()), &small));
  ASSERT_TRUE(BmpParse(m.data(), DWORD(m.size()), &mask));
  EXPECT_EQ(logo.header.biBitCount, 8);
  EXPECT_LE(logo.header.biWidth, 240);
  EXPECT_LE(logo.header.biHeight, 178);  // between the top strip and the bottom buttons
  EXPECT_EQ(small.header.biWidth, mask.header.biWidth);
  EXPECT_EQ(small.header.biHeight, mask.header.biHeight);

  // Only the desert course brings its own textures, in the pack's palette.
  const Bytes extx = Record(file, PackId("EXTX"));
  EXPECT_EQ(!extx.empty(), c.look == courses::Look::kDesert);
  if (!extx.empty()) {
    EXPECT_GT(TxiCountPacked(extx.data(), uint32_t(extx.size())), 0);
    std::vector<assetlib::PaletteRgb> packPalette, ownPalette;
    std::vector<uint32_t> hashes;
    ASSERT_TRUE(courses::ReadTexturePackInfo(Pack(), &packPalette, &hashes, &error)) << error;
    packlib::PackWriter w;
    w.Add("FILE", extx);
    ASSERT_TRUE(courses::ReadTexturePackInfo(w.bytes(), &ownPalette, &hashes, &error)) << error;
    EXPECT_EQ(std::memcmp(packPalette.data(), ownPalette.data(), 3 * 256), 0);
  }
}

// Loads the pack and the course's own textures into the texture table.
bool LoadTextures(const Bytes& course) {
  const Bytes image = Record(Pack(), PackId("FILE"));
  if (image.empty() || !TxiAllocTable(TxiCountPacked(image.data(), uint32_t(image.size()))) ||
      !TxiLoadPacked(image.data(), uint32_t(image.size()), 0))
    return false;
  const Bytes extx = Record(course, PackId("EXTX"));
  return extx.empty() || (TxiGrowTable(TxiCountPacked(extx.data(), uint32_t(extx.size()))) &&
                          TxiLoadPacked(extx.data(), uint32_t(extx.size()), 0));
}

int32_t LieAt(const Model* model, float x, float z, Vec3* ground) {
  FaceHit hit{};
  const Vec3 p = {x, 0, z};
  if (!GeoFindHighestFace(model, &p, &hit)) return -1;
  *ground = hit.point;
  return model->groups[hit.group].kind;
}

bool InsideBounds(const HoleHeader& h, float x, float z) {
  PolyCrossState s;
  PolyCrossReset(&s);
  return PointInPolygon16(&s, int32_t(h.stored.obPointCount), reinterpret_cast<const int16_t*>(h.obPolygon),
                          int32_t(x), int32_t(z)) != 0;
}

// Every hole: ground with a known lie under a grid of points over the whole play area, the
// tee and the cup on the ground, the cup well inside the green, and the design's named
// points on the ground the design gives them.
TEST_P(CourseFile, EveryHoleHasGroundWhereItsDesignSaysSo) {
  const CourseDesign& c = Design();
  const Bytes file = CourseBytes(c);
  ASSERT_TRUE(LoadTextures(file));
  const std::set<int32_t> known = {1, 2, 3, 6, 9, 12, 13, 14, 15, 16};
  for (size_t n = 1; n <= c.holes.size(); ++n) {
    SCOPED_TRACE("hole " + std::to_string(n));
    const HoleDesign& design = c.holes[n - 1];
    const Bytes chunk = Record(file, PACK_ID('H', 'L', '0' + n / 10, '0' + n % 10));
    ASSERT_FALSE(chunk.empty());
    HoleHeader header{};
    GeoFreePools();
    Model* model = Objy10Load(chunk.data(), uint32_t(chunk.size()), &header, nullptr);
    ASSERT_NE(model, nullptr);

    // The route runs from the tee towards smaller z, as the round's aiming expects.
    const uint32_t routeCount = header.stored.routePointCount;
    ASSERT_EQ(routeCount, design.legs.size() + 1);
    for (uint32_t k = 1; k < routeCount; ++k) EXPECT_LT(header.routePoints[k].z, header.routePoints[k - 1].z);

    const float* area = header.stored.playArea;  // z max, x min, z min, x max
    int points = 0;
    for (float z = area[2] + 0.37f; z < area[0]; z += 7.0f)
      for (float x = area[1] + 0.61f; x < area[3]; x += 7.0f) {
        Vec3 g;
        const int32_t lie = LieAt(model, x, z, &g);
        ++points;
        if (!known.count(lie)) ADD_FAILURE() << "no known ground at " << x << ", " << z << " (lie " << lie << ")";
      }
    EXPECT_GT(points, 500);

    Vec3 g;
    const Vec3 tee = header.routePoints[0], cup = header.routePoints[routeCount - 1];
    EXPECT_EQ(LieAt(model, tee.x, tee.z, &g), 13);
    EXPECT_NEAR(g.y, tee.y, 1e-3);
    EXPECT_EQ(LieAt(model, cup.x, cup.z, &g), 1);
    EXPECT_NEAR(g.y, cup.y, 0.01);
    for (int k = 0; k < 8; ++k) {  // the cup at least 5 yards from the green's edge
      const float a = float(k) * 0.785398f;
      EXPECT_EQ(LieAt(model, cup.x + 4.8f * std::cos(a), cup.z + 4.8f * std::sin(a), &g), 1) << "around the cup";
    }
    EXPECT_TRUE(InsideBounds(header, tee.x, tee.z));
    EXPECT_TRUE(InsideBounds(header, cup.x, cup.z));
    EXPECT_FALSE(InsideBounds(header, area[1] + 1, area[0] - 1));  // the play area's corner is out

    for (const HoleDesign::Mark& mark : courses::DesignMarks(design)) {
      const auto p = courses::AnchorPoint(design, mark.at);
      EXPECT_EQ(LieAt(model, p[0], p[1], &g), courses::GroundLie(mark.ground)) << mark.name;
    }

    // The round's sprite groups, each with a texture of the pack or the course.
    for (const char* name : {"swing", "ball", "shadow", "holeflag", "holecup"}) {
      const SpriteGroup* s = ModelFindSpriteGroup(model, HashName(name));
      ASSERT_NE(s, nullptr) << name;
      EXPECT_GE(s->baseTexture, 0) << name;
      EXPECT_GT(s->spriteCount, 0) << name;
    }
    EXPECT_GE(ModelFindSpriteGroup(model, HashName("swing"))->frameCount, 7);
    for (int32_t k = 0; k < model->spriteGroupCount; ++k) EXPECT_GE(model->spriteGroups[k].baseTexture, 0);
    for (int32_t k = 0; k < model->groupCount; ++k) EXPECT_GE(model->groups[k].texture, 0);

    ModelFree(model);
    HoleHeaderFree(&header);
    GeoFreePools();
  }
  TxiFreeAll();
}

// The same code makes the same bytes, and they are the bytes the build wrote.
TEST_P(CourseFile, TwoBuildsAgree) {
  std::vector<assetlib::PaletteRgb> palette;
  std::vector<uint32_t> hashes;
  std::string error;
  ASSERT_TRUE(courses::ReadTexturePackInfo(Pack(), &palette, &hashes, &error)) << error;
  Bytes first, second;
  ASSERT_TRUE(courses::BuildCourseBytes(Design(), palette, hashes, &first, &error)) << error;
  ASSERT_TRUE(courses::BuildCourseBytes(Design(), palette, hashes, &second, &error)) << error;
  EXPECT_TRUE(first == second);
  EXPECT_TRUE(first == CourseBytes(Design()));
}

// A pack that lacks a texture the course paints with: the course is refused by name.
TEST_P(CourseFile, RefusedWhenThePackLacksATexture) {
  std::vector<assetlib::PaletteRgb> palette;
  std::vector<uint32_t> hashes;
  std::string error;
  ASSERT_TRUE(courses::ReadTexturePackInfo(Pack(), &palette, &hashes, &error)) << error;
  const char* name = "t_green";
  std::vector<uint32_t> fewer;
  for (uint32_t h : hashes)
    if (h != HashName(name)) fewer.push_back(h);
  ASSERT_LT(fewer.size(), hashes.size());
  Bytes out;
  EXPECT_FALSE(courses::BuildCourseBytes(Design(), palette, fewer, &out, &error));
  EXPECT_NE(error.find(Design().file + ": hole 1: object \"green\" names the texture \"t_green\""), std::string::npos)
      << error;
  EXPECT_TRUE(out.empty());
}

// ox-coursemake against a pack that holds only the sky: it stops with a message naming the
// course, the hole and the texture, exits with 1 and leaves no course file behind.
TEST(CourseMaker, RefusesAPackWithoutTheCoursesTextures) {
  const char* base = std::getenv("OX_TEST_TMP");
  const std::string dir = std::string(base && *base ? base : "/tmp") + "/coursemake";
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  std::vector<assetlib::PaletteRgb> palette;
  std::vector<uint32_t> hashes;
  std::string error;
  ASSERT_TRUE(courses::ReadTexturePackInfo(Pack(), &palette, &hashes, &error)) << error;
  assetlib::PackedTextureImage skyOnly;
  skyOnly.palette = palette;
  skyOnly.textures.push_back(assetlib::SolidTexture("wall", 16, 5));
  ASSERT_TRUE(coursewriter::SaveFileWhole(dir + "/tex8s.pkb", assetlib::WriteTexturePack(skyOnly), &error));
  const std::string command = std::string(OX_COURSE_MAKER) + " '" + dir + "/tex8s.pkb' '" + dir + "' 2>'" + dir +
                              "/message.txt'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  Bytes message, none;
  ASSERT_TRUE(packlib::ReadHostFile(dir + "/message.txt", &message, &error));
  const std::string text(message.begin(), message.end());
  EXPECT_NE(text.find("ox-coursemake: oxdefault.crs: hole 1: object \"tg\" names the texture \"t_tee\""),
            std::string::npos)
      << text;
  EXPECT_FALSE(packlib::ReadHostFile(dir + "/oxdefault.crs", &none, &error));
}

}  // namespace
