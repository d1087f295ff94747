/*
 * Builds small BMP files in memory with WriteBmp, parses them with BmpParse and checks the
 * resulting record, the palettes and the DIB sections made from it. The record's pointers lead
 * into the parsed buffer, so the buffer has to outlive its BmpInfo. Refusals are checked through
 * TakeBoxes, which hands over the message boxes raised so far and empties the list. The images
 * mostly carry numbered pixels, so a flipped, shifted or turned result shows up as a wrong value.
 */
#include <gtest/gtest.h>

#include <functional>

#include "library/bmprasterizer.h"
#include "library/rotation.h"
#include "tests/library_gfx/gfxtest.h"
#include "tools/gfxlib/bmpwrite.h"

using namespace gfxlib;

namespace {

// An 8-bit image whose pixel (x, y) is the index y * width + x + 1.
Image Numbered(int w, int h, int bits = 8) {
  Image img = MakeImage(w, h, bits);
  // Entry i is the grey with i in all three channels. The palette is filled at 24 bits too, where
  // the file is expected to hold no table.
  for (int i = 0; i < 256; ++i) img.palette.push_back(uint32_t(i * 0x010101));
  // At 24 bits the row goes into the red byte and the column, counted from 1, into the blue one:
  // in an image 3 pixels wide (2, 1) is 0x10003, against 6 at 8 bits. Counting from 1 keeps 0 from
  // being a valid pixel.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.At(x, y) = bits == 24 ? uint32_t(0x10000 * y + x + 1) : uint32_t(y * w + x + 1);
  return img;
}

// Pixel (x, y) as seen on the screen (row 0 at the top) of a bottom-up DIB.
uint32_t DibPixel(HBITMAP bmp, int x, int y) {
  BITMAP bm;
  EXPECT_NE(GetObjectW(bmp, sizeof bm, &bm), 0);
  // The last stored row is the top one: with a height of 2, y = 0 reads row 1 and y = 1 reads row
  // 0.
  const BYTE* row = static_cast<const BYTE*>(bm.bmBits) + size_t(bm.bmHeight - 1 - y) * bm.bmWidthBytes;
  // Blue is stored first, so this rebuilds the 0xRRGGBB form of Image::At. The single byte read
  // below fits 8-bit bitmaps only; 4-bit ones pack two pixels into a byte.
  if (bm.bmBitsPixel == 24) return row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16;
  return row[x];
}

TEST(BmpParse, AcceptedSubset) {
  Bytes b = WriteBmp(Numbered(3, 2));
  BmpInfo info;
  ASSERT_EQ(BmpParse(b.data(), DWORD(b.size()), &info), 1);
  EXPECT_EQ(info.fileStart, b.data());
  EXPECT_EQ(info.infoHeader, b.data() + 14);
  EXPECT_EQ(info.colourCount, 256u);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(info.colourTable), b.data() + 54);
  EXPECT_EQ(info.pixels, b.data() + 54 + 1024);
  EXPECT_EQ(BmpGetStride(&info), 4u);
  EXPECT_EQ(BmpGetWidth(&info), 3);
  EXPECT_EQ(BmpGetHeight(&info), 2);
  // Size 0 takes the size from bfSize.
  ASSERT_EQ(BmpParse(b.data(), 0, &info), 1);
  EXPECT_EQ(info.fileStart, b.data());

  // Without the file header.
  Bytes h = WriteBmp(Numbered(3, 2), {.fileHeader = false});
  ASSERT_EQ(BmpParse(h.data(), DWORD(h.size()), &info), 1);
  EXPECT_EQ(info.fileStart, nullptr);
  EXPECT_EQ(info.pixels, h.data() + 40 + 1024);

  // 24 bits: no colour table, no palette, pixels right after the info header.
  Bytes t = WriteBmp(Numbered(3, 2, 24), {.fileHeader = false});
  ASSERT_EQ(BmpParse(t.data(), DWORD(t.size()), &info), 1);
  EXPECT_EQ(info.colourCount, 0u);
  EXPECT_EQ(info.colourTable, nullptr);
  EXPECT_EQ(info.pixels, t.data() + 40);
  // No palette is a normal result at 24 bits; the empty box list shows that it raises no error
  // message.
  EXPECT_EQ(BmpCreatePalette(&info), HPALETTE(0));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST(BmpParse, ColourTableEntries) {
  // A biClrUsed of 0, or one above 2^bits, gives the full table, and a smaller one is taken as it
  // is: at 4 bits 20 becomes 16 while 3 stays 3.
  struct Case {
    int bits;
    int32_t clrUsed;
    DWORD entries;
  } cases[] = {{8, 0, 256}, {8, 300, 256}, {8, 7, 7}, {4, 20, 16}, {4, 0, 16}, {4, 3, 3}};
  for (const Case& c : cases) {
    Image img = MakeImage(2, 2, c.bits);
    Bytes b = WriteBmp(img, {.clrUsed = c.clrUsed});
    BmpInfo info;
    ASSERT_EQ(BmpParse(b.data(), DWORD(b.size()), &info), 1) << c.bits << "/" << c.clrUsed;
    EXPECT_EQ(info.colourCount, c.entries) << c.bits << "/" << c.clrUsed;
    HPALETTE pal = BmpCreatePalette(&info);
    ASSERT_NE(pal, HPALETTE(0));
    // Room for more than 256 entries, so the returned count is the palette's own size and not the
    // limit of the request.
    PALETTEENTRY pe[300];
    EXPECT_EQ(GetPaletteEntries(pal, 0, 300, pe), c.entries);
    DeleteObject(pal);
  }
}

TEST(BmpParse, PaletteEntriesFromTable) {
  Image img = MakeImage(1, 1, 8);
  img.palette = {0x112233, 0xA0B0C0};
  Bytes b = WriteBmp(img);
  BmpInfo info;
  ASSERT_EQ(BmpParse(b.data(), DWORD(b.size()), &info), 1);
  HPALETTE pal = BmpCreatePalette(&info);
  PALETTEENTRY pe[2];
  ASSERT_EQ(GetPaletteEntries(pal, 0, 2, pe), 2u);
  EXPECT_EQ(pe[1].peRed, 0xA0);
  EXPECT_EQ(pe[1].peGreen, 0xB0);
  EXPECT_EQ(pe[1].peBlue, 0xC0);
  EXPECT_EQ(pe[1].peFlags, 0);
  DeleteObject(pal);
}

TEST(BmpParse, MalformedFailCleanly) {
  const Bytes good = WriteBmp(Numbered(5, 3));
  const size_t ih = kBmpFileHeaderSize;
  // Each case damages a copy of the good file. Those that shorten the data also rewrite bfSize at
  // offset 2, because a size mismatch is refused with the version message and the check meant here
  // would not be reached.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> mutate;
    std::string box;  // the error text shown
  } cases[] = {
      {"bfSize differs from the size", [](Bytes& b) { SetU32(b, 2, uint32_t(b.size() + 1)); },
       "bitmap version is lower than 3.0"},
      {"OS/2 header", [&](Bytes& b) { SetU32(b, ih + kBiSize, 12); }, "bitmap version is lower than 3.0"},
      {"16 bits", [&](Bytes& b) { SetU16(b, ih + kBiBitCount, 16); }, "unsupported file type"},
      {"32 bits", [&](Bytes& b) { SetU16(b, ih + kBiBitCount, 32); }, "unsupported file type"},
      {"RLE", [&](Bytes& b) { SetU32(b, ih + kBiCompression, 1); }, "unsupported file type"},
      {"two planes", [&](Bytes& b) { SetU16(b, ih + kBiPlanes, 2); }, "unsupported file type"},
      {"top-down rows", [&](Bytes& b) { SetU32(b, ih + kBiHeight, uint32_t(-3)); }, "unsupported file type"},
      {"zero width", [&](Bytes& b) { SetU32(b, ih + kBiWidth, 0); }, "unsupported file type"},
      {"pixels cut short", [](Bytes& b) { b.resize(b.size() - 1), SetU32(b, 2, uint32_t(b.size())); },
       "unsupported file type"},
      {"colour table cut short", [](Bytes& b) { b.resize(14 + 40 + 100), SetU32(b, 2, uint32_t(b.size())); },
       "unsupported file type"},
      {"header cut short", [](Bytes& b) { b.resize(14 + 20), SetU32(b, 2, uint32_t(b.size())); },
       "unsupported file type"},
      {"huge width", [&](Bytes& b) { SetU32(b, ih + kBiWidth, 0x7FFFFFFF); }, "unsupported file type"},
      {"huge height", [&](Bytes& b) { SetU32(b, ih + kBiHeight, 0x7FFFFFFF); }, "unsupported file type"},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.mutate(b);
    BmpInfo info;
    EXPECT_EQ(BmpParse(b.data(), DWORD(b.size()), &info), 0) << c.name;
    // A refused parse leaves biSize at 0, the mark of a record without a bitmap.
    EXPECT_EQ(info.header.biSize, 0u) << c.name;
    auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].title, "BmpRasterizer") << c.name;
    EXPECT_TRUE(boxes[0].Says(c.box)) << c.name << ": " << boxes[0].text;
  }
  // Data of unknown size without "BM" is refused; no data at all too.
  Bytes h = WriteBmp(Numbered(2, 2), {.fileHeader = false});
  BmpInfo info;
  EXPECT_EQ(BmpParse(h.data(), 0, &info), 0);
  EXPECT_EQ(BmpParse(h.data(), 10, &info), 0);
  TakeBoxes();
  // Accessors of an unparsed record.
  EXPECT_EQ(BmpGetStride(&info), 0u);
  EXPECT_EQ(BmpGetColorCount(&info), 0u);
  EXPECT_EQ(TakeBoxes().size(), 2u);
}

TEST(BmpDib, UprightSectionHoldsThePixels) {
  Bytes b = WriteBmp(Numbered(3, 2));
  BmpInfo info;
  ASSERT_EQ(BmpParse(b.data(), DWORD(b.size()), &info), 1);
  HBITMAP bmp = BmpCreateDibSection(NULL, &info);
  ASSERT_NE(bmp, HBITMAP(0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(DibPixel(bmp, x, y), uint32_t(y * 3 + x + 1));
  DeleteObject(bmp);
  // Orientation 0 of the turned form is the upright section.
  int w = -1;
  bmp = BmpCreateRotatedBitmap(NULL, &info, ORIENT_NORMAL, &w, NULL);
  ASSERT_NE(bmp, HBITMAP(0));
  // The size is not written for the upright orientation, so callers must take it from the parsed
  // record.
  EXPECT_EQ(w, -1);
  DeleteObject(bmp);
}

TEST(BmpDib, TurnedSectionsFollowThePointTurns) {
  HDC screen = GetDC(NULL);
  for (int bits : {8, 24}) {
    const Image src = Numbered(3, 2, bits);
    Bytes b = WriteBmp(src);
    BmpInfo info;
    ASSERT_EQ(BmpParse(b.data(), DWORD(b.size()), &info), 1);
    for (int o : {ORIENT_ROT180, ORIENT_ROT270, ORIENT_ROT90}) {
      int w = 0, h = 0;
      HBITMAP bmp = BmpCreateRotatedBitmap(screen, &info, o, &w, &h);
      ASSERT_NE(bmp, HBITMAP(0));
      const bool swap = (o & ORIENT_SWAP_AXES) != 0;
      EXPECT_EQ(w, swap ? 2 : 3);
      EXPECT_EQ(h, swap ? 3 : 2);
      BITMAP bm;
      GetObjectW(bmp, sizeof bm, &bm);
      // Rows are padded again for the new width: 2 pixels of 3 bytes make 6, stored as 8, and 3
      // pixels make 9, stored as 12.
      EXPECT_EQ(bm.bmWidthBytes, bits == 8 ? 4 : (swap ? 8 : 12));
      // Every source pixel lands where RotPoint puts it in a W x H image.
      int saved = g_screenOrientation;
      // RotPoint gets no orientation argument and goes by this global, while the bitmap function
      // was told its own; the old value has to come back for later tests.
      g_screenOrientation = o;
      const SIZE area{w, h};
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
          int sx, sy;
          RotPoint(x, y, &sx, &sy, &area);
          EXPECT_EQ(DibPixel(bmp, sx, sy), src.At(x, y)) << bits << " bits, orientation " << o;
        }
      g_screenOrientation = saved;
      DeleteObject(bmp);
    }
    // Under 5 the top-left of the result is the source's bottom-left.
    int w = 0, h = 0;
    HBITMAP bmp = BmpCreateRotatedBitmap(screen, &info, ORIENT_ROT270, &w, &h);
    EXPECT_EQ(DibPixel(bmp, 0, 0), src.At(0, 1));
    DeleteObject(bmp);
  }
  // Four bits can be shown upright but not turned.
  Bytes f = WriteBmp(Numbered(3, 2, 4));
  BmpInfo info;
  ASSERT_EQ(BmpParse(f.data(), DWORD(f.size()), &info), 1);
  HBITMAP up = BmpCreateDibSection(screen, &info);
  EXPECT_NE(up, HBITMAP(0));
  DeleteObject(up);
  EXPECT_EQ(BmpCreateRotatedBitmap(screen, &info, ORIENT_ROT270, NULL, NULL), HBITMAP(0));
  auto boxes = TakeBoxes();
  // One box for the whole test: the refused turn raised it, and the calls that succeeded raised
  // none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Says("this kind of bitmap is not supported!"));
  ReleaseDC(NULL, screen);
}

}  // namespace
