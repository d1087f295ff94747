// The texture table across rounds: game end, a new game, a saved round loaded, a round that
// ends in landscape. The render context's selection and the table's stored orientation must
// follow the table through all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/types.h"
#include "renderer/geomquery.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "tools/assetlib/texwrite.h"

namespace {

using assetlib::Bytes;

// A texture whose texels all differ along a row and a column (up to 256).
assetlib::Texture8 Patterned(const std::string& name, uint16_t w, uint16_t h, uint8_t seed) {
  assetlib::Texture8 t;
  t.name = name;
  t.width = w;
  t.height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) t.pixels.push_back(static_cast<uint8_t>(seed + x + 17 * y));
  return t;
}

Bytes Pack(std::vector<assetlib::Texture8> textures) {
  assetlib::PackedTextureImage image;
  image.palette.resize(256);
  image.textures = std::move(textures);
  return assetlib::WritePackedTextures(image);
}

int32_t Load(const Bytes& b, int32_t allocate) {
  return TxiLoadPacked(b.data(), static_cast<uint32_t>(b.size()), allocate);
}

class TextureRounds : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 240, kH = 296;
  void SetUp() override {
    TxiFreeAll();
    frame.assign(static_cast<size_t>(kW) * kH, 0);
    rc.SetViewport(kW, kH);
    rc.SetAspect(1.0f);
    rc.SetFrameBuffer(frame.data(), 8);
  }
  void TearDown() override {
    rc.SetViewport(kW, kH);
    TxiFreeAll();
  }
  // The texture of the name blitted 1:1 at the frame's top-left matches its first row.
  void ExpectBlitShows(const char* name, const assetlib::Texture8& t) {
    const int32_t i = TxiFindTexture(HashName(name));
    ASSERT_GE(i, 0) << name;
    rc.SelectTexture(i);
    ASSERT_EQ(rc.texels, g_TextureTable[i].pixels) << name;
    ASSERT_EQ(rc.textureSide, t.width) << name;
    RECT r = {0, 0, t.width, t.height};
    rc.BlitTexture(&r);
    for (int32_t x = 0; x < t.width; ++x) ASSERT_EQ(frame[x], t.pixels[x]) << name << " " << x;
  }
  // Every entry of the table holds the texture upright (turned 0) or turned clockwise.
  static void ExpectStored(const std::vector<assetlib::Texture8>& textures, bool turned) {
    for (const assetlib::Texture8& t : textures) {
      const int32_t i = TxiFindTexture(HashName(t.name.c_str()));
      ASSERT_GE(i, 0) << t.name;
      const uint8_t* p = g_TextureTable[i].pixels;
      const int32_t n = t.width;
      for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c) {
          // Clockwise, the upright texel of row r, column c lies at row c, column n - 1 - r.
          const uint8_t stored = turned ? p[c * n + (n - 1 - r)] : p[r * n + c];
          ASSERT_EQ(stored, t.pixels[r * n + c]) << t.name << " " << r << " " << c << " turned " << turned;
        }
    }
  }

  CRenderContext rc;
  std::vector<uint8_t> frame;
};

// Game end frees the table and a new game loads another in its place, and a course's
// texture replaces an entry in place: the index selected before never shows freed pixels.
TEST_F(TextureRounds, SelectionFollowsFreedAndReplacedImages) {
  const assetlib::Texture8 first = Patterned("wall", 8, 8, 1);
  ASSERT_EQ(Load(Pack({first}), 1), 1);
  ExpectBlitShows("wall", first);

  TxiFreeAll();  // game end
  const assetlib::Texture8 second = Patterned("wall", 16, 16, 40);
  ASSERT_EQ(Load(Pack({second, Patterned("sand", 4, 4, 9)}), 1), 1);  // a new game
  ExpectBlitShows("wall", second);

  const assetlib::Texture8 course = Patterned("wall", 32, 32, 90);
  ASSERT_EQ(TxiGrowTable(1), 1);
  ASSERT_EQ(Load(Pack({course}), 0), 1);  // the course's image replaces the entry in place
  EXPECT_EQ(TxiFindTexture(HashName("wall")), 0);
  ExpectBlitShows("wall", course);
}

// A round that ends in landscape leaves the context there; the next game's textures, and a
// saved round's course textures, are stored as the table is, and the display set-up's switch
// to portrait brings them all upright. Textures of any side turn, 512 and 1024 included.
TEST_F(TextureRounds, TableOrientationHoldsAcrossRounds) {
  const std::vector<assetlib::Texture8> textures = {
      Patterned("wall", 8, 8, 1), Patterned("grass", 64, 64, 2), Patterned("big", 512, 512, 3),
      Patterned("huge", 1024, 1024, 4)};
  ASSERT_EQ(Load(Pack(textures), 1), 1);
  rc.SetRenderType(RENDER_LANDSCAPE);  // the first round, in the Wide style
  ExpectStored(textures, true);
  TxiFreeAll();  // it ends in landscape: game end

  ASSERT_EQ(Load(Pack(textures), 1), 1);  // a new game, the context still in landscape
  ExpectStored(textures, true);
  const std::vector<assetlib::Texture8> course = {Patterned("grass", 64, 64, 77), Patterned("flag", 16, 16, 5)};
  ASSERT_EQ(TxiGrowTable(2), 1);
  ASSERT_EQ(Load(Pack(course), 0), 1);  // a saved round's course textures
  ExpectStored(course, true);

  rc.SetViewport(kW, kH);  // the display set-up turns the context upright
  EXPECT_EQ(rc.landscape, 0);
  ExpectStored({textures[0], textures[2], textures[3]}, false);
  ExpectStored(course, false);
  rc.SetRenderType(RENDER_PORTRAIT);  // already upright: nothing turns
  ExpectStored(course, false);
  rc.SetRenderType(RENDER_LANDSCAPE);
  ExpectStored(course, true);
  rc.SetRenderType(RENDER_PORTRAIT);
  ExpectStored(course, false);
}

}  // namespace
