/*
 * Writes geometry banks with the asset library, loads them back from memory or from disk and
 * compares the pools and the model with what went in. The fixture fills the texture table but
 * leaves the pools empty, so a test must allocate them from the bank's announced counts before it
 * loads. A model that loads belongs to the test, which frees it; its vertices and faces stay in
 * the global pools until those are freed. Damaged banks must return null and leave the pool
 * counters as they were.
 */
#include "renderer/objb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/mmfile.h"
#include "platform/testing.h"
#include "renderer/geomquery.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "tools/assetlib/objbwrite.h"
#include "tools/assetlib/texwrite.h"

namespace {

using assetlib::Bytes;
using assetlib::ObjbBank;
using assetlib::ObjbGroup;

// A bank of three groups: an untextured palette-coloured one, a textured one with colour
// bytes, and one that names neither and so carries both over; a two-corner face; sprites.
ObjbBank SampleBank() {
  // Other tests rely on the totals of this bank: 7 vertices, 4 texture coordinates, 5 faces with 4
  // + 3 + 2 + 3 + 3 = 15 corners, and 2 sprites. A change here shifts the counts and indices they
  // expect.
  ObjbBank b;
  b.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 2, 0}, {0, 2, 3}, {3, 2, 3}};
  b.texCoords = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  ObjbGroup circle;
  circle.name = "circle";
  circle.PaletteColour(200);
  circle.faces = {{{0, 1, 2, 3}, {}}};
  ObjbGroup wall;
  wall.name = "wall";
  wall.colour = std::array<uint8_t, 3>{200, 100, 50};
  wall.texture = "wall";
  wall.faces = {{{4, 5, 6}, {3, 2, 1}}, {{0, 1}, {0, 0}}, {{0, 1, 2}, {1, 2, 3}}};
  ObjbGroup arrow;
  arrow.name = "arrow";
  arrow.faces = {{{2, 3, 0}, {}}};
  b.groups = {circle, wall, arrow};
  b.spriteGroups = {{"ball", "ball", {{1, 2, 3}, {4, 5, 6}}}};
  return b;
}

GeometryCounts CountsOf(const Bytes& bytes) {
  GeometryCounts c;
  GeometryCountsDecode(&c, bytes.data() + assetlib::kObjbCountsOffset);
  return c;
}

Model* LoadBytes(const Bytes& bytes, int32_t accept = 0) {
  // The stream is opened for reading; the cast is there because mmopenmem takes a pointer that is
  // not const. A stream that cannot be opened gives null just like a failed load, which covers the
  // zero-length case of the damaged banks.
  MMFILE* s = mmopenmem(const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()), "r");
  if (!s) return nullptr;
  Model* m = ModelLoadObjbStream(s, accept);
  mmclose(s);
  return m;
}

class ObjbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GeoFreePools();
    TxiFreeAll();
    assetlib::PackedTextureImage image;
    image.palette.assign(256, {1, 2, 3});
    image.textures = {assetlib::SolidTexture("grass", 4, 1), assetlib::SolidTexture("wall", 8, 2),
                      assetlib::SolidTexture("ball", 2, 3)};
    const Bytes packed = assetlib::WritePackedTextures(image);
    // The table is sized from the packed data before the textures are loaded into it. A texture
    // list in a bank can add slots to it later.
    ASSERT_EQ(TxiAllocTable(TxiCountPacked(packed.data(), uint32_t(packed.size()))), 1);
    ASSERT_EQ(TxiLoadPacked(packed.data(), uint32_t(packed.size()), 0), 1);
  }
  void TearDown() override {
    GeoFreePools();
    TxiFreeAll();
  }
  // Pools for a terrain of `extra` vertices and faces plus the bank, as the hole loader sizes them.
  void AllocFor(const GeometryCounts& bank, int32_t extra) {
    GeometryCounts c = bank;
    c.vertices += extra;
    c.faces += extra;
    // Extra faces are counted as triangles, so each needs three corner slots.
    c.faceVertices += 3 * extra;
    // This helper returns void because ASSERT_EQ needs that. A failure leaves the helper only, and
    // the calling test goes on.
    ASSERT_EQ(GeoAllocPools(&c), 1);
  }
  // Snapshot of the six pool counters. The defaulted comparison covers all of them, so a single
  // leftover entry in one pool shows up.
  struct Mark {
    int32_t v, f, p, t, fv, s;
    bool operator==(const Mark&) const = default;
  };
  static Mark Now() {
    return {g_VertexCount, g_FaceCount, g_FacePlaneCount, g_TexCoordCount, g_FaceVertexCount, g_SpriteCount};
  }
};

TEST(ObjbColour, EveryPaletteIndexAndTheSignedBytes) {
  for (int i = 0; i < 256; ++i) {
    const auto rgb = assetlib::ColourBytesForPaletteIndex(uint8_t(i));
    // Only the low byte is the palette index. The word 6521 below is 25 * 256 + 121, so its index
    // is 121 and the bits above it must be masked off to get it.
    EXPECT_EQ(assetlib::ObjbColourWord(rgb) & 0xFF, i) << i;
  }
  EXPECT_EQ(assetlib::ObjbColourWord({200, 100, 50}), 6521);
}

TEST_F(ObjbTest, RoundTripAppendsBehindTheTerrainWithCarryOver) {
  const Bytes bytes = assetlib::WriteObjb(SampleBank());
  AllocFor(CountsOf(bytes), 2);
  // Two terrain vertices already in the pools.
  g_VertexPool[g_VertexCount++] = {9, 9, 9};
  // With these two in front, an index that was not shifted by the model's first vertex would point
  // at the wrong corner, and the checks below would notice.
  g_VertexPool[g_VertexCount++] = {8, 8, 8};

  plat::testing::Begin();
  Model* m = LoadBytes(bytes);
  // The two-corner face is refused with a box naming the face count then and its corners.
  const auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Two faces are in the pool at this point: the one of "circle" and the first of "wall".
  EXPECT_EQ(boxes[0].text, u"[2] face has [2] vertices");
  EXPECT_EQ(boxes[0].caption, u"");
  EXPECT_EQ(boxes[0].type, UINT(MB_OK));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->firstVertex, 2);
  EXPECT_EQ(m->vertexCount, 7);
  EXPECT_EQ(g_VertexCount, 9);
  EXPECT_EQ(g_TexCoordCount, 4);
  EXPECT_EQ(m->firstFace, 0);
  EXPECT_EQ(m->faceCount, 4);  // the two-corner face is refused and not counted
  ASSERT_EQ(m->groupCount, 3);

  const int32_t wallTex = TxiFindTexture(HashName("wall"));
  ASSERT_GE(wallTex, 0);
  const FaceGroup& circle = m->groups[0];
  EXPECT_EQ(circle.nameHash, HashName("circle"));
  EXPECT_EQ(circle.texture, -1);
  EXPECT_EQ(circle.color & 0xFF, 200);
  EXPECT_EQ(circle.firstFace, 0);
  EXPECT_EQ(circle.faceCount, 1);

  const FaceGroup& wall = m->groups[1];
  EXPECT_EQ(wall.texture, wallTex);
  EXPECT_EQ(wall.color, 6521);
  EXPECT_EQ(wall.firstFace, 1);
  EXPECT_EQ(wall.faceCount, 2);

  const FaceGroup& arrow = m->groups[2];
  EXPECT_EQ(arrow.texture, wallTex);
  EXPECT_EQ(arrow.color, 6521);
  // The bank lists four faces before this one, but the refused face took no slot, so the group
  // starts at 3 and not at 4.
  EXPECT_EQ(arrow.firstFace, 3);
  EXPECT_EQ(arrow.faceCount, 1);
  EXPECT_EQ(ModelFindGroupByHash(m, HashName("arrow")), 2);

  // Corners point at the bank's own vertices behind the terrain; the untextured face takes
  // the texture-coordinate indices of the last face that had them.
  const Face& top = g_FacePool[1];
  // Two terrain vertices plus the bank's own index 4.
  EXPECT_EQ(g_FaceVertexPool[top.firstVertex].vertex, 2 + 4);
  EXPECT_EQ(g_FaceVertexPool[top.firstVertex].texCoord, 3);
  const Face& carried = g_FacePool[3];
  EXPECT_EQ(g_FaceVertexPool[carried.firstVertex].vertex, 2 + 2);
  // The last face with texture coordinates is the third of "wall", with 1, 2, 3. The face of
  // "arrow" lists none and takes those over in order.
  EXPECT_EQ(g_FaceVertexPool[carried.firstVertex].texCoord, 1);
  EXPECT_EQ(g_FaceVertexPool[carried.firstVertex + 2].texCoord, 3);
  EXPECT_EQ(g_FacePlanePool[top.plane].d, 2.0f);

  ASSERT_EQ(m->spriteGroupCount, 1);
  const SpriteGroup* ball = ModelFindSpriteGroup(m, HashName("ball"));
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->spriteCount, 2);
  EXPECT_EQ(ball->baseTexture, TxiFindTexture(HashName("ball")));
  EXPECT_EQ(g_SpritePool[ball->firstSprite + 1].position.y, 5.0f);
  EXPECT_EQ(g_SpritePool[ball->firstSprite].width, 0.0f);

  EXPECT_EQ(m->bounds.min.x, 0.0f);
  // The box covers the bank's vertices alone; the terrain vertices at 8 and 9 would have pushed it
  // further out.
  EXPECT_EQ(m->bounds.max.x, 3.0f);
  EXPECT_EQ(m->bounds.max.y, 2.0f);
  EXPECT_EQ(m->bounds.max.z, 3.0f);
  ModelFree(m);
}

// A face may have as many corners as the format allows: a textured ring of 30 loads whole.
TEST_F(ObjbTest, FacesOfThirtyCornersLoad) {
  ObjbBank b = SampleBank();
  ObjbGroup ring;
  ring.name = "ring";
  ring.texture = "grass";
  assetlib::ObjbFace face;
  // The ring's vertices go behind the seven of the sample bank, so its corner indices start at 7.
  const int16_t first = static_cast<int16_t>(b.vertices.size());
  for (int16_t k = 0; k < 30; ++k) {
    const float a = 6.2831853f * k / 30;
    // The minus sign on z sets the winding: the corners run so that the normal points up.
    b.vertices.push_back({3 * std::cos(a), 5, -3 * std::sin(a)});
    face.vertices.push_back(static_cast<int16_t>(first + k));
    face.texCoords.push_back(static_cast<int16_t>(k % 4));
  }
  ring.faces = {face};
  b.groups.push_back(ring);
  const Bytes bytes = assetlib::WriteObjb(b);
  AllocFor(CountsOf(bytes), 0);
  Model* m = LoadBytes(bytes);
  ASSERT_NE(m, nullptr);
  const FaceGroup& g = m->groups[m->groupCount - 1];
  ASSERT_EQ(g.faceCount, 1);
  const Face& f = g_FacePool[g.firstFace];
  EXPECT_EQ(f.vertexCount, 30);
  EXPECT_EQ(g_FaceVertexPool[f.firstVertex + 29].vertex, first + 29);
  // Corner 29 uses texture coordinate 29 % 4 = 1.
  EXPECT_EQ(g_FaceVertexPool[f.firstVertex + 29].texCoord, 1);
  ModelFree(m);
}

TEST_F(ObjbTest, TextureListNeedsConsentAndNoSpritesGiveNoArray) {
  ObjbBank b = SampleBank();
  b.spriteGroups.clear();
  b.textureList = {{"x", "fresh"}};
  const Bytes bytes = assetlib::WriteObjb(b);
  AllocFor(CountsOf(bytes), 0);
  const int32_t before = g_TextureCount;
  // The bank itself is sound. It is refused because it carries a texture list and the caller did
  // not accept one, and nothing may have reached the pools by then.
  EXPECT_EQ(LoadBytes(bytes, 0), nullptr);
  EXPECT_EQ(g_VertexCount, 0);
  EXPECT_EQ(g_FaceCount, 0);
  Model* m = LoadBytes(bytes, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(g_TextureCount, before + 1);  // an empty slot for "fresh"
  EXPECT_GE(TxiFindTexture(HashName("fresh")), 0);
  EXPECT_EQ(m->spriteGroups, nullptr);
  EXPECT_EQ(m->spriteGroupCount, 0);
  ModelFree(m);
}

// Finds the first occurrence of a byte pattern.
size_t Find(const Bytes& data, const std::string& pattern) {
  // Meant for ASCII patterns: where char is signed, a pattern byte above 127 would not equal the
  // unsigned data byte.
  auto it = std::search(data.begin(), data.end(), pattern.begin(), pattern.end());
  return it == data.end() ? std::string::npos : size_t(it - data.begin());
}

void PutCount(Bytes* b, int word, int32_t value) {
  // The cast to unsigned keeps the shifts well defined for negative counts. Words follow the order
  // of GeometryCounts, low byte first: 1 is vertices, 3 faces, 4 groups, 5 corners and 9 sprites.
  for (int i = 0; i < 4; ++i) (*b)[assetlib::kObjbCountsOffset + 4 * word + i] = uint8_t(uint32_t(value) >> (8 * i));
}

TEST_F(ObjbTest, MalformedBanksFailWithNothingAppended) {
  const Bytes good = assetlib::WriteObjb(SampleBank());
  const GeometryCounts counts = CountsOf(good);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  // Two ways to spoil a bank: fromBank changes the content and lets the writer produce a matching
  // file, while patched keeps a good file and changes one announced count, so header and body
  // disagree.
  auto fromBank = [](auto change) {
    ObjbBank b = SampleBank();
    change(&b);
    return assetlib::WriteObjb(b);
  };
  auto patched = [&](int word, int32_t value) {
    Bytes b = good;
    PutCount(&b, word, value);
    return b;
  };
  Bytes magic = good;
  magic[3] = 'X';
  cases.push_back({"wrong magic", magic});
  cases.push_back({"negative vertex count", patched(1, -1)});
  cases.push_back({"vertex count beyond the file", patched(1, 0x7FFFFFFF)});
  cases.push_back({"more faces than announced", patched(3, 1)});
  cases.push_back({"more corners than announced", patched(5, 6)});
  cases.push_back({"more sprites than announced", patched(9, 1)});
  cases.push_back({"more groups announced than present", patched(4, 4)});
  // The bank has seven vertices, so 6 is the last usable index.
  cases.push_back({"vertex index past the bank", fromBank([](ObjbBank* b) { b->groups[0].faces[0].vertices[1] = 7; })});
  cases.push_back({"negative vertex index", fromBank([](ObjbBank* b) { b->groups[0].faces[0].vertices[1] = -3; })});
  cases.push_back({"texture index past the bank", fromBank([](ObjbBank* b) { b->groups[1].faces[0].texCoords[2] = 4; })});
  cases.push_back({"face beyond the clipper", fromBank([](ObjbBank* b) {
                     b->groups[0].faces[0].vertices.assign(GEO_FACE_CORNERS_MAX + 1, 0);
                   })});
  cases.push_back({"not-a-number vertex", fromBank([](ObjbBank* b) { b->vertices[3][1] = std::nanf(""); })});
  Bytes longName = fromBank([](ObjbBank* b) { b->groups[2].name.assign(OBJB_STRING_MAX, 'q'); });
  const size_t at = Find(longName, std::string(OBJB_STRING_MAX, 'q'));
  ASSERT_NE(at, std::string::npos);
  // This overwrites the terminator, so a reader without a length limit would run on into the bytes
  // that follow.
  longName[at + OBJB_STRING_MAX] = 'q';  // the name runs on past 103 characters
  cases.push_back({"string without its end", longName});
  Bytes hugeSprites = good;
  // The length is passed because the pattern contains zero bytes, at which a plain string literal
  // would end.
  const size_t ballAt = Find(hugeSprites, std::string("ball\0ball\0", 10));
  ASSERT_NE(ballAt, std::string::npos);
  // The count follows the two names, low byte first, so its fourth byte turns 2 into 0x40000002.
  // At 12 bytes per position the size is 0x300000018, whose low 32 bits are 24, exactly the size
  // of two positions. A check done in 32 bits would therefore let it through.
  hugeSprites[ballAt + 10 + 3] = 0x40;  // sprite count 0x40000002
  cases.push_back({"sprite count beyond the file", hugeSprites});
  for (size_t n = 0; n < good.size(); n += 3)
    cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))});

  // The pools fit the good bank exactly and are shared by all cases, so a refusal comes from the
  // damage and not from a lack of room.
  AllocFor(counts, 0);
  const Mark before = Now();
  for (const Case& c : cases) {
    Model* m = LoadBytes(c.bytes);
    EXPECT_EQ(m, nullptr) << c.what << " (" << c.bytes.size() << " bytes)";
    ModelFree(m);
    EXPECT_TRUE(Now() == before) << c.what;
  }
  // The same pools still take the good bank afterwards.
  Model* m = LoadBytes(good);
  EXPECT_NE(m, nullptr);
  ModelFree(m);

  // Pools too small for the announced counts.
  GeoFreePools();
  GeometryCounts small = counts;
  // The bank announces five faces and only four would be stored, so four slots would do. The load
  // is refused all the same, because the announced counts are what is compared with the free room.
  small.faces -= 1;
  ASSERT_EQ(GeoAllocPools(&small), 1);
  EXPECT_EQ(LoadBytes(good), nullptr);
}

TEST_F(ObjbTest, FilesOpenAsGivenOrUnderTheDataFolder) {
  const char* tmp = std::getenv("OX_TEST_TMP");
  const std::string root = std::string(tmp ? tmp : "/tmp") + "/objb_device";
  std::filesystem::create_directories(root + "/Darudir");
  plat::SetDeviceRoot(root);
  std::string error;
  ObjbBank bank = SampleBank();
  ASSERT_TRUE(assetlib::SaveObjb(bank, root + "/Darudir/odata.bno", &error)) << error;
  ASSERT_EQ(UtilSetDataDir(u"\\Darudir"), 1);

  GeometryCounts counts = {};
  // A bare name is looked up in the data folder set above; the missing file further down is given
  // by its full path.
  ASSERT_EQ(ModelReadObjbHeader(u"odata.bno", &counts), 1);
  EXPECT_EQ(counts.vertices, 7);
  // The header counts what the file holds, so the two-corner face is included although loading
  // refuses it later.
  EXPECT_EQ(counts.faces, 5);
  EXPECT_EQ(counts.faceVertices, 15);
  EXPECT_EQ(counts.sprites, 2);
  GeometryCounts untouched = {};
  EXPECT_EQ(ModelReadObjbHeader(u"missing.bno", &untouched), 0);
  // A failed read leaves the caller's counts as they were.
  EXPECT_EQ(untouched.vertices, 0);

  ASSERT_EQ(GeoAllocPools(&counts), 1);
  Model* m = ModelLoadObjb(u"odata.bno", 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->groupCount, 3);
  ModelFree(m);
  EXPECT_EQ(ModelLoadObjb(u"\\Darudir\\missing.bno", 0), nullptr);

  // A header whose counts the file cannot hold is refused before anyone sizes pools by it.
  Bytes bytes = assetlib::WriteObjb(bank);
  // At 12 bytes each these vertices would need 600 MB, far more than the file holds.
  PutCount(&bytes, 1, 50000000);
  FILE* f = std::fopen((root + "/Darudir/big.bno").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_EQ(ModelReadObjbHeader(u"big.bno", &untouched), 0);
}

}  // namespace
