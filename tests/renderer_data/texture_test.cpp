/*
 * Builds packed texture images in memory with the assetlib writers, loads them through the Txi
 * functions and checks the global table they fill. The state under test is g_TextureTable with its
 * count and capacity, plus g_Palette, so the fixture frees it before and after each of its tests.
 * Loads either follow a TxiAllocTable call, with allocate 0, or start without one and pass 1. The
 * cases go from replacing by name, through odd sizes, growth and damaged input, to reading from
 * disk. The rotation test at the end uses only local buffers.
 */
#include "renderer/texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/recordpack.h"
#include "tools/assetlib/texwrite.h"

namespace {

using assetlib::Bytes;
using assetlib::PackedTextureImage;
using assetlib::SolidTexture;

// The palette has 256 entries of {i, shade, 255 - i}, so entry 3 is {3, 10, 252} by default.
// Passing another shade marks an image, which lets a test tell whose palette is loaded.
PackedTextureImage Image(std::initializer_list<assetlib::Texture8> textures, uint8_t shade = 10) {
  PackedTextureImage image;
  for (int i = 0; i < 256; ++i) image.palette.push_back({uint8_t(i), shade, uint8_t(255 - i)});
  image.textures = textures;
  return image;
}

// A texture named "odd" of any size, every pixel 3.
assetlib::Texture8 OddTexture(uint16_t w, uint16_t h) {
  assetlib::Texture8 t;
  t.name = "odd";
  t.width = w;
  t.height = h;
  t.pixels.assign(size_t(w) * h, 3);
  return t;
}

int32_t Load(const Bytes& b, int32_t allocate) { return TxiLoadPacked(b.data(), uint32_t(b.size()), allocate); }

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override { TxiFreeAll(); }
  void TearDown() override { TxiFreeAll(); }
  // Every entry in use is a whole texture or an empty slot, never half of one.
  static void ExpectTableSound() {
    for (int32_t i = 0; i < g_TextureCount; ++i) {
      const TextureEntry& e = g_TextureTable[i];
      // A kind of 0 marks an empty slot, which has no pixels to check.
      if (e.kind == 0) continue;
      ASSERT_NE(e.pixels, nullptr) << i;
      ASSERT_GT(e.width, 0);
      ASSERT_GT(e.height, 0);
      // The side used for drawing is a power of two, and its square must fit in the pixels held.
      // For 8 x 4 the side is 4, and 16 <= 32. The 64-bit type keeps the product from overflowing.
      const int64_t side = int64_t{1} << TextureDrawLog2(e);
      EXPECT_LE(side * side, int64_t{e.width} * e.height) << i;
    }
  }
};

TEST_F(TextureTest, PackThenCourseTexturesReplaceInPlace) {
  const Bytes pack = assetlib::WritePackedTextures(
      Image({SolidTexture("wall", 128, 5), SolidTexture("grass", 16, 6), SolidTexture("sand", 8, 7)}));
  ASSERT_EQ(TxiAllocTable(TxiCountPacked(pack.data(), uint32_t(pack.size()))), 1);
  ASSERT_EQ(Load(pack, 0), 1);
  ASSERT_EQ(g_TextureCount, 3);
  const int32_t wall = TxiFindTexture(HashName("wall"));
  ASSERT_EQ(wall, 0);
  EXPECT_EQ(g_TextureTable[wall].log2Width, 7);
  EXPECT_EQ(g_TextureTable[wall].kind, TEXTURE_KIND_SHARED);
  // The last pixel shows that the image was filled to its end.
  EXPECT_EQ(g_TextureTable[wall].pixels[128 * 128 - 1], 5);
  ASSERT_NE(g_Palette, nullptr);
  EXPECT_EQ(g_Palette[3].red, 3);
  EXPECT_EQ(g_Palette[3].blue, 252);
  EXPECT_EQ(TxiFindTexture(HashName("missing")), -1);

  // The same image again: nothing added, every image replaced.
  ASSERT_EQ(Load(pack, 0), 1);
  EXPECT_EQ(g_TextureCount, 3);

  // A course's image of three, one of them named like a pack texture.
  const Bytes extx = assetlib::WritePackedTextures(
      Image({SolidTexture("flag", 4, 9), SolidTexture("grass", 32, 8), SolidTexture("cup", 2, 4)}, 99));
  const int32_t capacity = g_TextureCapacity;
  // Growth is by the full count of the new image, 3, although "grass" will reuse its entry. The
  // count therefore ends at 5 with room for 6.
  ASSERT_EQ(TxiGrowTable(TxiCountPacked(extx.data(), uint32_t(extx.size()))), 1);
  EXPECT_EQ(g_TextureCapacity, capacity + 3);
  ASSERT_EQ(Load(extx, 0), 1);
  EXPECT_EQ(g_TextureCount, 5);
  const int32_t grass = TxiFindTexture(HashName("grass"));
  EXPECT_EQ(grass, 1);  // kept its index
  EXPECT_EQ(g_TextureTable[grass].width, 32);
  EXPECT_EQ(g_TextureTable[grass].log2Width, 5);
  EXPECT_EQ(g_TextureTable[grass].pixels[0], 8);
  // "flag" was appended at 3 and "grass" stayed at 1, so "cup" comes next at 4.
  EXPECT_EQ(TxiFindTexture(HashName("cup")), 4);
  EXPECT_EQ(g_Palette[0].green, 99);  // the last image's palette
  ExpectTableSound();
}

// Any size the drawing code can hold loads, with its log2 width; a texture that cannot be
// drawn is passed over alone and the textures after it still load.
TEST_F(TextureTest, OddSizesLoadAndUndrawableOnesAreSkippedAlone) {
  // log2 is the width's logarithm rounded down, while drawnSide also depends on the height. A
  // width of 100 gives 6, since 64 <= 100 < 128; 8 x 4 gives log2 3 but a side of 4. 1024 is
  // accepted and 1025 refused.
  const struct {
    uint16_t w, h;
    int32_t log2;  // -1: refused
    int32_t drawnSide;
  } cases[] = {
      {100, 100, 6, 64}, {8, 4, 3, 4}, {4, 8, 2, 4}, {1024, 1024, 10, 1024}, {3, 1, 1, 1},
      {0, 0, -1, 0},     {0, 8, -1, 0}, {2048, 2048, -1, 0}, {1025, 1, -1, 0},
  };
  for (const auto& c : cases) {
    TxiFreeAll();
    const Bytes b = assetlib::WritePackedTextures(
        Image({SolidTexture("before", 2, 1), OddTexture(c.w, c.h), SolidTexture("after", 4, 2)}));
    EXPECT_EQ(Load(b, 1), 1) << c.w << "x" << c.h;
    const int32_t after = TxiFindTexture(HashName("after"));
    ASSERT_GE(after, 0) << c.w << "x" << c.h;
    // Index 15 is the last pixel of the 4 x 4 texture. A wrong step over the "odd" data before it
    // would show here.
    EXPECT_EQ(g_TextureTable[after].pixels[15], 2);
    const int32_t odd = TxiFindTexture(HashName("odd"));
    if (c.log2 < 0) {
      EXPECT_EQ(odd, -1) << c.w << "x" << c.h;
      EXPECT_EQ(g_TextureCount, 2);
    } else {
      ASSERT_GE(odd, 0) << c.w << "x" << c.h;
      EXPECT_EQ(g_TextureTable[odd].width, c.w);
      EXPECT_EQ(g_TextureTable[odd].log2Width, c.log2);
      EXPECT_EQ(1 << TextureDrawLog2(g_TextureTable[odd]), c.drawnSide);
    }
    ExpectTableSound();
  }
}

TEST_F(TextureTest, TableGrowsInsteadOfOverflowing) {
  // One slot for 40 textures, loaded with allocate 0, forces the loader itself to enlarge the
  // table.
  ASSERT_EQ(TxiAllocTable(1), 1);
  std::vector<assetlib::Texture8> many;
  for (int i = 0; i < 40; ++i) many.push_back(SolidTexture("t" + std::to_string(i), 2, uint8_t(i)));
  PackedTextureImage image = Image({});
  image.textures = many;
  ASSERT_EQ(Load(assetlib::WritePackedTextures(image), 0), 1);
  EXPECT_EQ(g_TextureCount, 40);
  EXPECT_GE(g_TextureCapacity, 40);
  EXPECT_EQ(g_TextureTable[TxiFindTexture(HashName("t39"))].pixels[3], 39);
  EXPECT_EQ(TxiFindTextureByName("t7"), 7);
  // Unlike TxiFindTexture, which gives -1 for an unknown name, this lookup hands out the next
  // index, 40, and leaves its pixels null.
  EXPECT_EQ(TxiFindTextureByName("new"), 40);
  EXPECT_EQ(g_TextureTable[40].pixels, nullptr);
}

TEST_F(TextureTest, MalformedImagesFailCleanly) {
  const Bytes good = assetlib::WritePackedTextures(Image({SolidTexture("a", 4, 1), SolidTexture("b", 8, 2)}));
  auto withTexture = [](assetlib::Texture8 t) { return assetlib::WritePackedTextures(Image({SolidTexture("ok", 2, 1), t})); };
  PackedTextureImage shortPalette = Image({SolidTexture("a", 4, 1)});
  // One entry short of the 256 that Image builds.
  shortPalette.palette.resize(255);
  PackedTextureImage own = Image({SolidTexture("a", 4, 1)});
  own.kind = assetlib::kPackedOwn;
  own.textures[0].ownPalette = {1, 2, 3};
  Bytes otherKind = good;
  otherKind[1] = 40;
  Bytes badMagic = good;
  badMagic[0] = 16;
  Bytes manyTextures = good;
  // Bytes 2 and 3 hold the texture count; 0xFFFF claims 65535 textures where the data has two.
  manyTextures[2] = 0xFF;
  manyTextures[3] = 0xFF;
  Bytes noPalette = good;
  noPalette[4] = noPalette[5] = 0;

  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases = {
      {"short palette", assetlib::WritePackedTextures(shortPalette)},
      {"no palette", noPalette},
      {"own palettes", assetlib::WritePackedTextures(own)},
      {"unknown kind", otherKind},
      {"not a packed image", badMagic},
      {"count beyond the data", manyTextures},
  };
  // Lengths run 0, 5, 10 and so on, stopping below the full size, so empty input is covered and
  // the whole image is not.
  for (size_t n = 0; n < good.size(); n += 5)
    cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))});
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.bytes, 1), 0) << c.what << " (" << c.bytes.size() << " bytes)";
    ExpectTableSound();
  }
  EXPECT_EQ(TxiCountPacked(badMagic.data(), uint32_t(badMagic.size())), 0);
  EXPECT_EQ(TxiCountPacked(good.data(), 3), 0);
  EXPECT_EQ(TxiCountPacked(good.data(), uint32_t(good.size())), 2);

  // A texture refused part-way leaves the earlier entry of the same name whole.
  ASSERT_EQ(Load(assetlib::WritePackedTextures(Image({SolidTexture("odd", 4, 7)})), 1), 1);
  Bytes cut = withTexture(OddTexture(8, 8));
  // Dropping one byte makes the 8 x 8 "odd" fail after "ok" has been read. The 4 x 4 entry filled
  // with 7 must survive, not become 8 wide or filled with 3.
  cut.resize(cut.size() - 1);
  EXPECT_EQ(Load(cut, 0), 0);
  const int32_t odd = TxiFindTexture(HashName("odd"));
  ASSERT_GE(odd, 0);
  EXPECT_EQ(g_TextureTable[odd].width, 4);
  EXPECT_EQ(g_TextureTable[odd].pixels[15], 7);
}

TEST_F(TextureTest, TexturePackRecordLoads) {
  const char* tmp = std::getenv("OX_TEST_TMP");
  const std::string root = std::string(tmp ? tmp : "/tmp") + "/tex_device";
  std::filesystem::create_directories(root + "/Darudir");
  plat::SetDeviceRoot(root);
  const PackedTextureImage image = Image({SolidTexture("wall", 64, 3), SolidTexture("holeflag", 16, 4)});
  // Both storage forms must read back as the same image. Opening with "wb" truncates the file, so
  // the second pass replaces the first.
  for (packlib::Storage storage : {packlib::Storage::kStored, packlib::Storage::kPacked}) {
    const Bytes pack = assetlib::WriteTexturePack(image, storage);
    FILE* f = std::fopen((root + "/Darudir/tex8s.pkb").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(pack.data(), 1, pack.size(), f), pack.size());
    // Closing flushes the buffered bytes, which must be on disk before the record is read.
    std::fclose(f);
    DWORD size = 0;
    BYTE* block = PackReadRecord(u"\\Darudir\\tex8s.pkb", PackId("FILE"), &size);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(TxiAllocTable(TxiCountPacked(block, size)), 1);
    EXPECT_EQ(TxiLoadPacked(block, size, 0), 1);
    // The caller owns the block. The pixel check below runs after this delete, so it relies on the
    // table not pointing into the block.
    delete[] block;
    EXPECT_EQ(g_TextureCount, 2);
    EXPECT_EQ(g_TextureTable[TxiFindTexture(HashName("holeflag"))].pixels[255], 4);
    TxiFreeAll();
  }
  const Bytes image2 = assetlib::WritePackedTextures(image);
  FILE* f = std::fopen((root + "/Darudir/extra.tx8").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(image2.data(), 1, image2.size(), f);
  std::fclose(f);
  EXPECT_EQ(TxiCountPackedFile(u"\\Darudir\\extra.tx8"), 2);
  EXPECT_EQ(TxiCountPackedFile(u"\\Darudir\\tex8s.pkb"), 0);  // a record pack, not an image
  GeometryCounts counts = {};
  counts.textures = 1;
  TxiRaiseTextureCount(u"\\Darudir\\extra.tx8", &counts);
  // The count is raised to the file's 2, not added to it, which would give 3.
  EXPECT_EQ(counts.textures, 2);
  // The loop ended by freeing the table, so this load passes 1 to have one allocated.
  EXPECT_EQ(TxiLoadPackedFile(u"\\Darudir\\extra.tx8", 1), 1);
  EXPECT_EQ(g_TextureCount, 2);
  EXPECT_EQ(std::u16string(TxiPathLastComponent(u"\\Darudir\\extra.tx8")), u"extra.tx8");
}

TEST(TxiRotateImage, QuarterTurnsBothWays) {
  // 3 wide, 2 high.
  uint8_t px[6] = {1, 2, 3, 4, 5, 6}, scratch[6];
  TxiRotateImage(3, 2, px, scratch, 1);
  // Now 2 wide, 3 high: the left column read bottom to top becomes the top row.
  const uint8_t turned[6] = {4, 1, 5, 2, 6, 3};
  EXPECT_EQ(std::memcmp(px, turned, 6), 0);
  // The sizes stay those of the unturned image, 3 and 2, in both directions, even though the
  // pixels now lie 2 wide and 3 high.
  TxiRotateImage(3, 2, px, scratch, 0);
  const uint8_t back[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(px, back, 6), 0);
}

}  // namespace
