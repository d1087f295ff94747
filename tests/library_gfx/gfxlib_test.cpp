// Layout checks of the fixture writers; the readers' tests round-trip them.
#include <gtest/gtest.h>

#include "tools/gfxlib/bmpwrite.h"
#include "tools/gfxlib/wavewrite.h"

using namespace gfxlib;

TEST(GfxlibBmp, HeaderTableAndBottomUpRows) {
  Image img = MakeImage(3, 2, 4);
  img.palette = {0x102030, 0x405060};
  img.At(0, 0) = 1;  // top-left
  img.At(2, 1) = 1;  // bottom-right
  Bytes b = WriteBmp(img);
  const size_t info = kBmpFileHeaderSize;
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(GetU32(b, 2), b.size());
  EXPECT_EQ(GetU32(b, 10), 14u + 40u + 2u * 4u);  // clrUsed 2 -> two table entries
  EXPECT_EQ(GetU32(b, info + kBiSize), 40u);
  EXPECT_EQ(GetU32(b, info + kBiClrUsed), 2u);
  EXPECT_EQ(b[info + 40], 0x30);  // first entry: blue, green, red
  EXPECT_EQ(b[info + 42], 0x10);
  const size_t px = 14 + 40 + 8;
  ASSERT_EQ(b.size(), px + 2 * 4);  // stride of 3 nibbles is 4 bytes
  EXPECT_EQ(b[px + 0], 0x00);       // first stored row is the bottom one: 0 0 1
  EXPECT_EQ(b[px + 1], 0x10);
  EXPECT_EQ(b[px + 4], 0x10);  // top row: 1 0 0
  EXPECT_EQ(b[px + 5], 0x00);

  // Without a file header; biClrUsed 300 on 8 bits writes 256 entries.
  Image img8 = MakeImage(5, 1, 8, 7);
  Bytes c = WriteBmp(img8, {.fileHeader = false, .clrUsed = 300});
  EXPECT_EQ(c.size(), 40u + 256u * 4u + 8u);
  EXPECT_EQ(c[40 + 1024], 7);
  EXPECT_EQ(BmpStride(3, 24), 12u);
  EXPECT_EQ(BmpStride(4, 24), 12u);
  EXPECT_EQ(BmpStride(5, 8), 8u);
}

TEST(GfxlibWave, OddChunksPaddedOrPacked) {
  WaveOptions o;
  o.before.push_back({"LIST", Bytes{1, 2, 3}});
  Bytes padded = WriteWave({}, Bytes{9, 9}, o);
  // RIFF head 12, LIST head 8 + 3 + pad, fmt 8 + 16, data 8 + 2.
  EXPECT_EQ(padded.size(), 12u + 12u + 24u + 10u);
  EXPECT_EQ(GetU32(padded, 4), padded.size() - 8);
  EXPECT_EQ(padded[12 + 8 + 3], 0);
  EXPECT_EQ(padded[12 + 12], 'f');
  o.padOdd = false;
  Bytes packed = WriteWave({}, Bytes{9, 9}, o);
  EXPECT_EQ(packed.size(), padded.size() - 1);
  EXPECT_EQ(packed[12 + 11], 'f');
}
