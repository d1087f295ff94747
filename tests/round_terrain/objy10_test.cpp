/*
 * Builds hole chunks in memory with the course writer, loads them through Objy10Load and checks
 * the model, the hole header and the global geometry pools that come out. A group names a run of
 * faces in the face pool, each face a run of corners in the corner pool, and each corner a vertex
 * and a texture coordinate. The pools are shared by all tests, so the fixture empties them before
 * and after each one. Texture slots must exist before a load, because objects find their texture
 * by the hash of its name. The later tests damage or shorten a good chunk and require that a
 * failed load leaves nothing behind.
 */
#include "round/objy10.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/mmfile.h"
#include "library/recordpack.h"
#include "renderer/geomquery.h"
#include "renderer/texture.h"
#include "tools/coursewriter/holewrite.h"

namespace {

using coursewriter::Bytes;
using coursewriter::HoleDesc;
using coursewriter::HoleFace;
using coursewriter::HoleLayout;
using coursewriter::HoleObject;

// Owns the model and header of the latest load and frees them before the next one, and again at
// the end. Both can still be empty at that point, so the free functions must accept that.
class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GeoSetSilent(1);
    GeoFreePools();
    // The table has to exist before slots can be taken from it. Only grass and tree get one, so
    // any other texture name resolves to -1.
    TxiAllocTable(4);
    grass_ = TxiNewSlot(HashName("grass"));
    tree_ = TxiNewSlot(HashName("tree"));
  }
  void TearDown() override {
    HoleHeaderFree(&header_);
    ModelFree(model_);
    GeoFreePools();
    TxiFreeAll();
    GeoSetSilent(0);
  }
  // The model stays owned by the fixture: a pointer from one call is dead after the next. A failed
  // load leaves model_ null, so nothing is freed twice.
  Model* Load(const Bytes& chunk, GeometryCounts* add = nullptr) {
    ModelFree(model_);
    HoleHeaderFree(&header_);
    model_ = Objy10Load(chunk.data(), uint32_t(chunk.size()), &header_, add);
    return model_;
  }
  // Gives the pool index held by corner k of a face: its vertex, or its texture coordinate when
  // tex is set. face counts from the start of the pool, not of a group, and neither index is
  // range-checked.
  int32_t Corner(int32_t face, int32_t k, bool tex = false) const {
    const FaceVertex& fv = g_FaceVertexPool[g_FacePool[face].firstVertex + k];
    return tex ? fv.texCoord : fv.vertex;
  }

  int32_t grass_ = -1, tree_ = -1;
  Model* model_ = nullptr;
  HoleHeader header_ = {};
};

// A small hole: route, boundary, a water object first (moved to the end), a textured
// fairway, a coloured green, an object with no optional fields, a two-corner face, sprites.
HoleDesc SampleHole() {
  HoleDesc h;
  h.route = {{0, 0, 100}, {5, 1, 50}, {0, 2, 0}};
  h.outOfBounds = {{-20, 110}, {20, 110}, {20, -10}, {-20, -10}};
  // The limits of the polygon above: 110 and -10 are its z range, -20 and 20 its x range.
  h.playArea = {110, -20, -10, 20};
  h.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 3, 20}};
  h.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  HoleObject water{"water", std::nullopt, 0x42u, std::nullopt, {{{0, 1, 2}, {}}}};
  HoleObject fair{"fair", std::array<uint8_t, 3>{8, 16, 24}, std::nullopt, "grass",
                  {{{0, 1, 2, 3}, {0, 1, 2, 3}}, {{0, 1}, {0, 1}}}};
  HoleObject green{"green", std::array<uint8_t, 3>{200, 0, 0}, std::nullopt, std::nullopt, {{{2, 3, 4}, {}}}};
  HoleObject path{"path", std::nullopt, std::nullopt, std::nullopt, {{{1, 2, 4}, {}}}};
  h.objects = {water, fair, green, path};
  // After the texture come the frame count, width and height, then the positions. The two groups
  // share one sprite pool: the ball's sprite is entry 0, the pines are 1 and 2.
  h.spriteGroups = {{"ball", "tree", 1, 0.5f, 0.5f, {{1, 2, 3}}}, {"pine", "tree", 4, 2, 6, {{4, 0, 4}, {6, 0, 6}}}};
  return h;
}

TEST_F(TerrainTest, RoundTripThroughCourseFile) {
  coursewriter::CourseWriter course;
  // An empty first hole makes the search for HL02 pass over another record, one kept in stored
  // form.
  ASSERT_TRUE(course.AddHole(1, HoleDesc{}, packlib::Storage::kStored));
  ASSERT_TRUE(course.AddHole(2, SampleHole()));
  EXPECT_FALSE(course.AddHole(19, SampleHole()));
  MMFILE* s = mmopenmem(course.bytes().data(), DWORD(course.bytes().size()), "r");
  DWORD size = 0;
  BYTE* chunk = PackFindRecord(s, PackId("HL02"), &size);
  mmclose(s);
  ASSERT_NE(chunk, nullptr);
  GeometryCounts add = {};
  // Asks for room for 7 vertices besides the hole's own 5. The load returns the sum, 12, in add
  // and sizes the pool to it, while g_VertexCount stays at the 5 in use.
  add.vertices = 7;
  model_ = Objy10Load(chunk, size, &header_, &add);
  // The chunk goes before any check, so neither model nor header may point into it.
  delete[] chunk;
  ASSERT_NE(model_, nullptr);

  EXPECT_EQ(header_.stored.headerSize, 80u);
  ASSERT_EQ(header_.stored.routePointCount, 3u);
  ASSERT_EQ(header_.stored.obPointCount, 4u);
  EXPECT_FLOAT_EQ(header_.routePoints[1].x, 5);
  EXPECT_FLOAT_EQ(header_.routePoints[2].y, 2);
  EXPECT_EQ(header_.obPolygon[3].x, -20);
  EXPECT_EQ(header_.obPolygon[3].z, -10);
  EXPECT_FLOAT_EQ(header_.stored.playArea[0], 110);
  EXPECT_FLOAT_EQ(header_.stored.playArea[3], 20);

  EXPECT_EQ(add.vertices, 12);
  EXPECT_EQ(g_PoolCapacity.vertices, 12);
  EXPECT_EQ(g_VertexCount, 5);
  EXPECT_EQ(model_->firstVertex, 0);
  EXPECT_EQ(model_->vertexCount, 5);
  EXPECT_EQ(model_->faceCount, 4);  // the two-corner face is refused
  EXPECT_EQ(model_->spriteCount, 3);
  EXPECT_FLOAT_EQ(model_->bounds.max.y, 3);
  EXPECT_FLOAT_EQ(model_->bounds.max.x, 10);

  // Water (first) swapped with the last object.
  ASSERT_EQ(model_->groupCount, 4);
  // The chunk's order was water, fair, green, path. Water trades places with path and the other
  // two stay where they were.
  const FaceGroup* g = model_->groups;
  EXPECT_EQ(g[0].nameHash, HashName("path"));
  EXPECT_EQ(g[1].nameHash, HashName("fair"));
  EXPECT_EQ(g[3].nameHash, HashName("water"));
  EXPECT_EQ(g[3].kind, LIE_WATER);
  EXPECT_EQ(g[3].color, 0x42);
  // Water was read before any object named a texture, so it had none to take over.
  EXPECT_EQ(g[3].texture, -1);
  EXPECT_EQ(g[1].kind, LIE_FAIRWAY);
  // Red fills the low five bits, green the next five and blue the five above: 8 >> 3 = 1, 16 * 4 =
  // 64 and 24 * 128 = 3072, together 3137.
  EXPECT_EQ(g[1].color, 3137);
  EXPECT_EQ(g[1].texture, grass_);
  EXPECT_EQ(g[1].faceCount, 1);
  EXPECT_EQ(g[2].kind, LIE_GREEN);
  EXPECT_EQ(g[2].color, (200 - 256) / 8);  // signed byte, arithmetic shift
  EXPECT_EQ(g[0].kind, LIE_NONE);
  // The object without fields keeps the fairway's texture, and its faces the fairway's
  // texture-coordinate indices.
  EXPECT_EQ(g[0].texture, grass_);
  // The path takes the colour of green, the object read just before it. What carries over follows
  // the chunk's order, not the order after water has moved.
  EXPECT_EQ(g[0].color, g[2].color);
  const int32_t pathFace = g[0].firstFace;
  EXPECT_EQ(Corner(pathFace, 0), 1);
  EXPECT_EQ(Corner(pathFace, 2), 4);
  EXPECT_EQ(Corner(pathFace, 1, true), 1);
  EXPECT_EQ(Corner(g[1].firstFace, 3, true), 3);

  ASSERT_EQ(model_->spriteGroupCount, 2);
  const SpriteGroup& pine = model_->spriteGroups[1];
  EXPECT_EQ(pine.nameHash, HashName("pine"));
  EXPECT_EQ(pine.baseTexture, tree_);
  EXPECT_EQ(pine.frameCount, 4);
  EXPECT_EQ(pine.firstSprite, 1);
  EXPECT_EQ(pine.spriteCount, 2);
  EXPECT_FLOAT_EQ(g_SpritePool[2].position.z, 6);
  EXPECT_FLOAT_EQ(g_SpritePool[2].height, 6);
  EXPECT_FLOAT_EQ(g_SpritePool[0].width, 0.5f);
  EXPECT_EQ(ModelFindSpriteGroup(model_, HashName("ball")), &model_->spriteGroups[0]);
}

// The lies are listed in the order after the load. In the second case the water at 0 trades with
// the bunker at 3; the water at 2 then has only water behind it and stays.
TEST_F(TerrainTest, LiesAndWaterOrder) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> order;  // after the load
    std::vector<int32_t> lies;
  };
  const Case cases[] = {
      {{"fair", "water"}, {"fair", "water"}, {LIE_FAIRWAY, LIE_WATER}},
      {{"water", "rough", "water", "bunker"}, {"bunker", "rough", "water", "water"},
       {LIE_BUNKER1, LIE_ROUGH1, LIE_WATER, LIE_WATER}},
      {{"tg", "gr", "forest", "bridge", "wild", "tree"}, {"tg", "gr", "forest", "bridge", "wild", "tree"},
       {LIE_TEE_GROUND, LIE_GR, LIE_FOREST, LIE_BRIDGE, LIE_WILD1, LIE_NONE}},
      {{"water"}, {"water"}, {LIE_WATER}},
  };
  for (const Case& c : cases) {
    HoleDesc h;
    h.route = {{0, 0, 0}};
    h.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    for (size_t i = 0; i < c.names.size(); ++i)
      h.objects.push_back({c.names[i], std::array<uint8_t, 3>{uint8_t(i), 0, 0}, std::nullopt, std::nullopt, {{{0, 1, 2}, {}}}});
    ASSERT_NE(Load(WriteHoleChunk(h)), nullptr) << c.names[0];
    ASSERT_EQ(model_->groupCount, int32_t(c.names.size()));
    for (size_t i = 0; i < c.order.size(); ++i) {
      EXPECT_EQ(model_->groups[i].nameHash, HashName(c.order[i].c_str())) << c.names.size() << " " << i;
      // A name the lie table doesn't know, such as tree, still loads and gets LIE_NONE.
      EXPECT_EQ(model_->groups[i].kind, c.lies[i]) << c.order[i];
    }
  }
  EXPECT_EQ(TerrainLieOfHash(HashName("green")), LIE_GREEN);
}

TEST_F(TerrainTest, PoolsHoldTheBankBehindTheHole) {
  HoleDesc h;
  h.route = {{0, 0, 0}, {0, 0, -1}};
  // Far more than 256 vertices, so an index such as 1999 needs both of its bytes.
  for (int i = 0; i < 2000; ++i) h.vertices.push_back({float(i), 0, float(i % 7)});
  h.objects = {{"fair", std::nullopt, std::nullopt, std::nullopt, {{{0, 1999, 1000}, {}}}}};
  GeometryCounts bank = {};
  bank.vertices = 500;
  bank.faces = 10;
  bank.faceVertices = 30;
  bank.textures = 3;
  ASSERT_NE(Load(WriteHoleChunk(h), &bank), nullptr);
  // 500 for the bank and 2000 for the hole. Faces go from 10 to 11 in the same way, and the
  // textures stay at 3.
  EXPECT_EQ(bank.vertices, 2500);
  EXPECT_EQ(bank.faces, 11);
  EXPECT_EQ(bank.textures, 3);
  EXPECT_EQ(g_PoolCapacity.vertices, 2500);
  EXPECT_EQ(g_PoolCapacity.faces, 11);
  // Only the hole's vertices are counted as used; the bank's 500 places lie free behind them.
  EXPECT_EQ(g_VertexCount, 2000);
  EXPECT_FLOAT_EQ(g_VertexPool[1999].x, 1999);
  EXPECT_EQ(Corner(0, 1), 1999);
}

// Every fault fails with the pools freed, and the header and the caller's counts untouched.
// A face holds up to 16 corners, as the reader's corner arrays do; one of 17 fails the hole.
TEST_F(TerrainTest, FacesUpToSixteenCorners) {
  for (const int32_t n : {12, 16, 17}) {
    HoleDesc h = SampleHole();
    HoleFace ring;
    // The ring's vertices follow the sample's five, so its first index is 5.
    const int16_t first = static_cast<int16_t>(h.vertices.size());
    for (int32_t k = 0; k < n; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
      h.vertices.push_back({5 + 4 * std::cos(a), 0, 50 - 4 * std::sin(a)});
      ring.vertices.push_back(static_cast<int16_t>(first + k));
      // The sample has only four texture coordinates, so the ring reuses them in turn.
      ring.texCoords.push_back(static_cast<int16_t>(k % 4));
    }
    h.objects[1].faces.push_back(ring);  // the textured fairway
    Model* m = Load(WriteHoleChunk(h));
    if (n > OBJY10_FACE_CORNERS_MAX) {
      EXPECT_EQ(m, nullptr) << n;
      continue;
    }
    ASSERT_NE(m, nullptr) << n;
    const FaceGroup* fair = nullptr;
    // Searched by name, because moving the water changes which place a group has.
    for (int32_t g = 0; g < m->groupCount; ++g)
      if (m->groups[g].nameHash == HashName("fair")) fair = &m->groups[g];
    ASSERT_NE(fair, nullptr);
    // The ring was added last. The two-corner face before it is refused and takes no place, so the
    // ring is the group's second face.
    const Face& f = g_FacePool[fair->firstFace + fair->faceCount - 1];
    EXPECT_EQ(f.vertexCount, n);
    // With 12 corners the last one is vertex 5 + 11 = 16.
    EXPECT_EQ(g_FaceVertexPool[f.firstVertex + n - 1].vertex, first + n - 1);
  }
}

TEST_F(TerrainTest, MalformedChunksFailCleanly) {
  HoleLayout at;
  const Bytes good = WriteHoleChunk(SampleHole(), &at);
  // Numbers in the chunk are little-endian, lowest byte first.
  auto put32 = [](Bytes* b, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[off + i] = uint8_t(v >> (8 * i));
  };
  auto put16 = [](Bytes* b, size_t off, uint16_t v) {
    (*b)[off] = uint8_t(v);
    (*b)[off + 1] = uint8_t(v >> 8);
  };
  // Offsets inside the objects: water {flags, hash, palette, count, n, 3 corners}, then fair.
  const size_t waterFaces = at.objects + 2 + 4 + 4;
  // Past the face count (2), the corner count (1) and three bare 16-bit vertex indices (6), since
  // water has no texture.
  const size_t fair = waterFaces + 2 + 1 + 6;
  // The fairway has flags (2), a hash (4), three colour bytes and a texture hash (4). In its faces
  // each vertex index is followed by a texture index, so the first texture index lies 3 + 2 bytes
  // further on.
  const size_t fairFaces = fair + 2 + 4 + 3 + 4;
  struct Case {
    const char* what;
    std::function<void(Bytes*)> edit;
  };
  // Each edit breaks one rule, many by the smallest step: vertex index 5 when the last is 4,
  // texture index 4 when the last is 3. Counts are also set too low, so that the objects hold more
  // than the header announced.
  const Case cases[] = {
      {"magic", [](Bytes* b) { (*b)[5] = '1'; }},
      {"header size 84", [&](Bytes* b) { put32(b, at.header, 84); }},
      {"no route", [&](Bytes* b) { put32(b, at.header + 40, 0); }},
      {"route longer than chunk", [&](Bytes* b) { put32(b, at.header + 40, 0x10000000); }},
      {"polygon longer than chunk", [&](Bytes* b) { put32(b, at.header + 44, 0xFFFFFFFF); }},
      {"play area not a number", [&](Bytes* b) { put32(b, at.header + 48, 0x7FC00000); }},
      {"vertex count beyond chunk", [&](Bytes* b) { put32(b, at.counts + 4, 100000); }},
      {"negative object count", [&](Bytes* b) { put32(b, at.counts + 16, 0xFFFFFFFF); }},
      {"sprite count beyond chunk", [&](Bytes* b) { put32(b, at.counts + 36, 5000); }},
      {"vertex not a number", [&](Bytes* b) { put32(b, at.vertices + 4, 0x7F800000); }},
      {"faces beyond the count", [&](Bytes* b) { put32(b, at.counts + 12, 3); }},
      {"corners beyond the count", [&](Bytes* b) { put32(b, at.counts + 20, 8); }},
      {"negative face count", [&](Bytes* b) { put16(b, waterFaces, 0xFFFF); }},
      {"twelve corners past the count", [&](Bytes* b) { (*b)[waterFaces + 2] = 12; }},
      {"vertex index past vertices", [&](Bytes* b) { put16(b, waterFaces + 3, 5); }},
      {"negative vertex index", [&](Bytes* b) { put16(b, waterFaces + 5, 0x8000); }},
      {"texture index past coordinates", [&](Bytes* b) { put16(b, fairFaces + 3 + 2, 4); }},
      {"sprites beyond the count", [&](Bytes* b) { put32(b, at.spriteGroups + 12, 3); }},
      {"pool request overflows", [&](Bytes*) {}},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    c.edit(&bad);
    GeometryCounts add = {};
    // The overflow case leaves the chunk good. INT32_MAX more vertices on top of the hole's 5
    // don't fit in an int32_t, so the request itself has to be refused.
    add.vertices = std::string(c.what) == "pool request overflows" ? INT32_MAX : 1;
    const GeometryCounts before = add;
    HoleHeaderFree(&header_);
    // A marker no good chunk would give, since the stored header size is 80. If it is still 7
    // afterwards, the failed load did not write the header.
    header_.stored.headerSize = 7;
    EXPECT_EQ(Objy10Load(bad.data(), uint32_t(bad.size()), &header_, &add), nullptr) << c.what;
    EXPECT_EQ(g_VertexPool, nullptr) << c.what;
    EXPECT_EQ(g_VertexCount + g_FaceCount + g_FaceVertexCount + g_SpriteCount + g_TexCoordCount, 0) << c.what;
    EXPECT_EQ(std::memcmp(&add, &before, sizeof add), 0) << c.what;
    EXPECT_EQ(header_.stored.headerSize, 7u) << c.what;
    EXPECT_EQ(header_.routePoints, nullptr) << c.what;
  }
  // Clears the marker before the header is used again.
  header_ = {};
  // Every chunk that ends early fails the same way; the whole one loads.
  for (size_t n = 0; n < good.size(); ++n) {
    // Cuts the chunk at each length from 0 to one byte short, so every field is at some point the
    // one that is missing.
    ASSERT_EQ(Objy10Load(good.data(), uint32_t(n), &header_, nullptr), nullptr) << n;
    ASSERT_EQ(g_VertexPool, nullptr) << n;
  }
  EXPECT_NE(Load(good), nullptr);
}

// A textured object in a chunk without texture coordinates, and an object with a texture
// whose hash is not loaded.
TEST_F(TerrainTest, TextureEdges) {
  HoleDesc h;
  h.route = {{0, 0, 0}};
  h.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  h.objects = {{"fair", std::nullopt, std::nullopt, "nowhere", {{{0, 1, 2}, {0, 0, 0}}}}};
  EXPECT_EQ(Load(WriteHoleChunk(h)), nullptr);  // index 0 with no coordinates
  h.texCoords = {{0, 0}};
  ASSERT_NE(Load(WriteHoleChunk(h)), nullptr);
  // There is now a coordinate for index 0, so the load succeeds, but no slot has the hash of
  // nowhere and the group stays untextured.
  EXPECT_EQ(model_->groups[0].texture, -1);
  // Carried onto a plain object with a loaded texture but no coordinates to read.
  h.texCoords.clear();
  h.objects = {{"green", std::nullopt, std::nullopt, std::nullopt, {{{0, 1, 2}, {}}}}};
  ASSERT_NE(Load(WriteHoleChunk(h)), nullptr);
  EXPECT_EQ(model_->groups[0].texture, -1);
  // No object gave a colour, so each channel is 255, which is -1 as a signed byte: -1 >> 3 = -1,
  // -8 * 4 = -32 and -8 * 128 = -1024, together -1057.
  EXPECT_EQ(model_->groups[0].color, (int8_t(255) >> 3) + (int8_t(255) & ~7) * 4 + (int8_t(255) & ~7) * 128);
}

}  // namespace
