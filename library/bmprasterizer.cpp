// BMP decoding into GDI palettes and DIB sections.
#include "library/bmprasterizer.h"

#include <cstring>
#include <new>

#include "library/criticalerror.h"
#include "library/rotation.h"

static const char kModule[] = "BmpRasterizer";
#define BMP_ERROR(text) ShowCriticalError(kModule, __LINE__, text)

static const DWORD kFileHeaderSize = 14;
static const DWORD kInfoHeaderSize = 40;

// Builds the value byte by byte, so p needs no alignment: an info header 14 bytes into a block is
// not on a 4-byte boundary when the block is.
static DWORD ReadU32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
static WORD ReadU16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// Bytes of one row, rounded up to the multiple of 4 that BMP files and DIB sections both use.
// Width 5 at 24 bits is 120 bits, so 15 bytes, padded to 16. The 64-bit arithmetic keeps a huge
// width from wrapping to a small stride.
static uint64_t StrideOf64(LONG width, WORD bits) {
  uint64_t bytes = (uint64_t(DWORD(width)) * bits + 7) >> 3;
  return (bytes + 3) & ~uint64_t(3);
}

// Only for images whose pixels were found within the data (so it fits).
static DWORD StrideOf(LONG width, WORD bits) { return DWORD(StrideOf64(width, bits)); }

int BmpParseWithin(const void* data, DWORD size, DWORD limit, BmpInfo* out) {
  // Clearing first means that every refusal below leaves header.biSize 0, the mark by which the
  // getters and bitmap builders know an unparsed record. The fields are filled only after the last
  // check.
  std::memset(out, 0, sizeof *out);
  const BYTE* p = static_cast<const BYTE*>(data);
  if (!p) return BMP_ERROR(u"unsupported file type"), 0;

  // The file header counts only when "BM" starts the data and bfSize is the
  // size (a size of 0 takes the bfSize).
  const BYTE* info = p;
  // The limit is tested before the 14 header bytes are touched. If bfSize disagrees with size,
  // info stays at the start and the biSize test below refuses the data, because a value beginning
  // with "BM" is not 40.
  if (limit >= kFileHeaderSize && ReadU16(p) == 0x4D42) {
    DWORD bfSize = ReadU32(p + 2);
    if (size == 0) size = bfSize;
    if (bfSize == size) {
      out->fileStart = p;
      info = p + kFileHeaderSize;
    }
  }
  if (size == 0) size = limit;  // unknown size: what can be read
  // The size can only narrow the limit. A bfSize larger than the readable bytes therefore leaves
  // the limit as it was, and the pixel check still works with the smaller figure.
  if (size < limit) limit = size;
  const DWORD headerBytes = DWORD(info - p);
  // Four bytes are enough to read biSize. The full 40 are demanded only after it matches, so a
  // short block with another header kind gets the version message.
  if (limit < headerBytes + 4) return BMP_ERROR(u"unsupported file type"), 0;
  if (ReadU32(info) != kInfoHeaderSize) return BMP_ERROR(u"bitmap version is lower than 3.0"), 0;
  if (limit < headerBytes + kInfoHeaderSize) return BMP_ERROR(u"unsupported file type"), 0;

  BITMAPINFOHEADER h;
  h.biSize = ReadU32(info);
  h.biWidth = LONG(ReadU32(info + 4));
  h.biHeight = LONG(ReadU32(info + 8));
  h.biPlanes = ReadU16(info + 12);
  h.biBitCount = ReadU16(info + 14);
  h.biCompression = ReadU32(info + 16);
  h.biSizeImage = ReadU32(info + 20);
  h.biXPelsPerMeter = LONG(ReadU32(info + 24));
  h.biYPelsPerMeter = LONG(ReadU32(info + 28));
  h.biClrUsed = ReadU32(info + 32);
  h.biClrImportant = ReadU32(info + 36);
  if (h.biPlanes != 1 || (h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) ||
      h.biCompression != BI_RGB)
    return BMP_ERROR(u"unsupported file type"), 0;
  // Rows stored top-down (negative height) and empty images are refused.
  if (h.biWidth <= 0 || h.biHeight <= 0) return BMP_ERROR(u"unsupported file type"), 0;

  DWORD colours = 0;
  // A biClrUsed outside the range for the depth means a full table: at 8 bits, 0 or 300 gives 256
  // entries, while 16 gives 16.
  if (h.biBitCount == 4) colours = h.biClrUsed >= 1 && h.biClrUsed <= 16 ? h.biClrUsed : 16;
  if (h.biBitCount == 8) colours = h.biClrUsed >= 1 && h.biClrUsed <= 256 ? h.biClrUsed : 256;
  const uint64_t tableStart = headerBytes + kInfoHeaderSize;
  const uint64_t pixelStart = tableStart + uint64_t(colours) * 4;
  // An 8-bit image of 10 x 3 with a file header and 256 colours has its table at 54, its pixels at
  // 54 + 1024 = 1078 and 12 x 3 = 36 pixel bytes, so the limit must be at least 1114. Even the
  // largest positive width and height fit in 64 bits. Passing this check is what lets later code
  // use 32-bit strides.
  const uint64_t pixelBytes = StrideOf64(h.biWidth, h.biBitCount) * uint64_t(h.biHeight);
  if (pixelStart + pixelBytes > limit) return BMP_ERROR(u"unsupported file type"), 0;

  out->header = h;
  out->infoHeader = info;
  out->colourCount = colours;
  out->colourTable = colours ? reinterpret_cast<const RGBQUAD*>(p + tableStart) : nullptr;
  out->pixels = p + pixelStart;
  return 1;
}

int BmpParse(const void* data, DWORD size, BmpInfo* out) {
  DWORD limit = size;
  const BYTE* p = static_cast<const BYTE*>(data);
  // A size of 0 trusts the bfSize of a "BM" start; without one nothing is known.
  if (size == 0) {
    if (!p || ReadU16(p) != 0x4D42) {
      std::memset(out, 0, sizeof *out);
      return BMP_ERROR(u"unsupported file type"), 0;
    }
    // With no size given, bfSize is the only bound, so the caller's data must really hold that
    // many bytes. A bfSize below 14 is still refused, since the callee then skips its file header
    // branch and finds no biSize of 40.
    limit = ReadU32(p + 2);
  }
  return BmpParseWithin(data, size, limit, out);
}

DWORD BmpGetStride(const BmpInfo* info) {
  if (!info || info->header.biSize == 0) return BMP_ERROR(u"size zero"), 0;
  return StrideOf(info->header.biWidth, info->header.biBitCount);
}

int BmpGetWidth(const BmpInfo* info) {
  if (!info || info->header.biSize == 0) return BMP_ERROR(u"size zero"), 0;
  return info->header.biWidth;
}

int BmpGetHeight(const BmpInfo* info) {
  if (!info || info->header.biSize == 0) return BMP_ERROR(u"size zero"), 0;
  return info->header.biHeight;
}

int BmpGetBitCount(const BmpInfo* info) {
  if (!info || info->header.biSize == 0) return BMP_ERROR(u"size zero"), 0;
  return info->header.biBitCount;
}

DWORD BmpGetColorCount(const BmpInfo* info) {
  if (!info || info->header.biSize == 0) return BMP_ERROR(u"size zero"), 0;
  if (info->header.biClrUsed) return info->header.biClrUsed;
  switch (info->header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

HPALETTE BmpCreatePalette(const BmpInfo* info) {
  // A 24-bit image has no table and gets no palette; this is a plain 0 without an error box.
  if (!info || info->colourCount == 0 || !info->colourTable) return 0;
  const DWORD n = info->colourCount;
  // LOGPALETTE already contains one entry, so the block has room for one more than n.
  BYTE* mem = new (std::nothrow) BYTE[sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY)];
  if (!mem) return BMP_ERROR(u"memory allocation failure"), HPALETTE(0);
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(mem);
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  PALETTEENTRY* entries = lp->palPalEntry;
  const BYTE* table = reinterpret_cast<const BYTE*>(info->colourTable);
  for (DWORD i = 0; i < n; ++i) {
    // The file's table stores blue, green, red, reserved, while PALETTEENTRY starts with red,
    // hence the crossed indices.
    entries[i].peRed = table[i * 4 + 2];
    entries[i].peGreen = table[i * 4 + 1];
    entries[i].peBlue = table[i * 4 + 0];
    entries[i].peFlags = 0;
  }
  HPALETTE pal = CreatePalette(lp);
  delete[] mem;
  // The caller owns the palette and releases it with DeleteObject.
  return pal;
}

// A BITMAPINFO of the header (with the given size) and the colour table.
static BITMAPINFO* MakeBitmapInfo(const BmpInfo* info, LONG width, LONG height) {
  const DWORD n = info->colourCount;
  // The record keeps room for one colour even without a table, because BITMAPINFO itself declares
  // one. FreeBitmapInfo releases it.
  BYTE* mem = new (std::nothrow) BYTE[sizeof(BITMAPINFOHEADER) + (n ? n : 1) * sizeof(RGBQUAD)];
  if (!mem) return nullptr;
  BITMAPINFO* bmi = reinterpret_cast<BITMAPINFO*>(mem);
  bmi->bmiHeader = info->header;
  bmi->bmiHeader.biWidth = width;
  bmi->bmiHeader.biHeight = height;
  // Computed afresh because the stored biSizeImage may be 0 for uncompressed images, and padding
  // changes when a turn swaps the sides.
  bmi->bmiHeader.biSizeImage = StrideOf(width, info->header.biBitCount) * DWORD(height);
  if (n) std::memcpy(bmi->bmiColors, info->colourTable, n * sizeof(RGBQUAD));
  return bmi;
}

static void FreeBitmapInfo(BITMAPINFO* bmi) { delete[] reinterpret_cast<BYTE*>(bmi); }

HBITMAP BmpCreateDibSection(HDC hdc, const BmpInfo* info) {
  if (!info || info->header.biSize == 0) return BMP_ERROR(u"size zero"), HBITMAP(0);
  BITMAPINFO* bmi = MakeBitmapInfo(info, info->header.biWidth, info->header.biHeight);
  if (!bmi) return BMP_ERROR(u"memory allocation failure"), HBITMAP(0);
  // Without a caller's DC a temporary one serves for the creation; it is deleted below only in
  // that case.
  HDC dc = hdc ? hdc : CreateCompatibleDC(NULL);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, bmi, DIB_RGB_COLORS, &bits, NULL, 0);
  // One copy is enough: the positive height makes the section bottom-up with 4-byte row padding,
  // exactly as the file stores its rows. The bitmap then holds its own pixels and no longer needs
  // the source data.
  if (bmp && bits)
    std::memcpy(bits, info->pixels, size_t(BmpGetStride(info)) * size_t(info->header.biHeight));
  if (!hdc && dc) DeleteDC(dc);
  FreeBitmapInfo(bmi);
  return bmp;
}

HBITMAP BmpCreateRotatedBitmap(HDC hdc, const BmpInfo* info, int orientation, int* widthOut, int* heightOut) {
  // The upright case leaves widthOut and heightOut untouched, so the caller must take the size
  // from the record.
  if (orientation == ORIENT_NORMAL) return BmpCreateDibSection(hdc, info);
  if (!info || info->header.biSize == 0) return BMP_ERROR(u"size zero"), HBITMAP(0);
  const WORD bits = info->header.biBitCount;
  // The loop below moves whole bytes, and a 4-bit pixel is only half of one.
  if (bits != 8 && bits != 24) return BMP_ERROR(u"this kind of bitmap is not supported!"), HBITMAP(0);

  const LONG W = info->header.biWidth, H = info->header.biHeight;
  const LONG W2 = (orientation & ORIENT_SWAP_AXES) ? H : W;
  const LONG H2 = (orientation & ORIENT_SWAP_AXES) ? W : H;
  const DWORD b = bits / 8;
  const DWORD stride = StrideOf(W, bits), stride2 = StrideOf(W2, bits);
  const size_t total = size_t(stride2) * size_t(H2);
  BYTE* turned = new (std::nothrow) BYTE[total];
  if (!turned) return BMP_ERROR(u"memory allocation failure"), HBITMAP(0);
  // Every pixel gets written by the loop, so the zeros remain only in the padding at the row ends.
  std::memset(turned, 0, total);

  // Both images count rows from the bottom. In a 3 x 2 image the bottom-left pixel (x 0, y 0) goes
  // to row 1, column 2 for ORIENT_ROT180, the top right; to row 2, column 0 for ORIENT_ROT270, the
  // top left; and to row 0, column 1 for ORIENT_ROT90, the bottom right.
  for (LONG y = 0; y < H; ++y) {
    const BYTE* row = info->pixels + size_t(y) * stride;
    for (LONG x = 0; x < W; ++x) {
      LONG row2, col2;
      switch (orientation) {
        case ORIENT_ROT180:
          row2 = H - 1 - y;
          col2 = W - 1 - x;
          break;
        case ORIENT_ROT270:
          row2 = W - 1 - x;
          col2 = y;
          break;
        default:  // ORIENT_ROT90
          row2 = x;
          col2 = H - 1 - y;
          break;
      }
      std::memcpy(turned + size_t(row2) * stride2 + size_t(col2) * b, row + size_t(x) * b, b);
    }
  }

  BITMAPINFO* bmi = MakeBitmapInfo(info, W2, H2);
  if (!bmi) {
    delete[] turned;
    return BMP_ERROR(u"memory allocation failure"), HBITMAP(0);
  }
  void* dibBits = nullptr;
  HBITMAP bmp = CreateDIBSection(hdc, bmi, DIB_RGB_COLORS, &dibBits, NULL, 0);
  if (bmp && dibBits) std::memcpy(dibBits, turned, total);
  FreeBitmapInfo(bmi);
  delete[] turned;
  // The outputs change only on success, so after a failure the caller's values still stand.
  if (bmp) {
    if (widthOut) *widthOut = W2;
    if (heightOut) *heightOut = H2;
  }
  return bmp;
}
