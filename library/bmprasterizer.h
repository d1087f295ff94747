// BMP images in memory turned into palettes and DIB sections, upright or
// turned for the screen orientation.
#pragma once

#include "platform/ui.h"

// A parsed BMP; the pointers point into the caller's data, which must outlive
// the record. An unparsed record has header.biSize 0.
struct BmpInfo {
  BITMAPINFOHEADER header;
  const BYTE* fileStart;    // the "BM" file header, NULL when absent
  const BYTE* infoHeader;   // the info header in the data
  DWORD colourCount;        // colour-table entries (0 for 24 bits)
  const RGBQUAD* colourTable;  // NULL for 24 bits
  const BYTE* pixels;       // the first stored row
};

// Parses an uncompressed 4, 8 or 24-bit BMP of `size` bytes, with or without
// its file header. With a size of 0 a "BM" start gives the size (its bfSize);
// data of size 0 without "BM" is refused. Every header, the colour table and
// stride x height bytes of pixels must lie within the size.
int BmpParse(const void* data, DWORD size, BmpInfo* out);
// The same with the readable bytes bounded by `limit` whatever the size (or
// a bfSize) says; a size of 0 without "BM" means `limit` bytes.
int BmpParseWithin(const void* data, DWORD size, DWORD limit, BmpInfo* out);

HPALETTE BmpCreatePalette(const BmpInfo* info);
HBITMAP BmpCreateDibSection(HDC hdc, const BmpInfo* info);
// Orientation 0: BmpCreateDibSection; 3, 5, 6: the image turned (8 and 24
// bits only), its turned size written to the outputs.
HBITMAP BmpCreateRotatedBitmap(HDC hdc, const BmpInfo* info, int orientation, int* widthOut, int* heightOut);

DWORD BmpGetStride(const BmpInfo* info);
int BmpGetWidth(const BmpInfo* info);
int BmpGetHeight(const BmpInfo* info);
int BmpGetBitCount(const BmpInfo* info);
DWORD BmpGetColorCount(const BmpInfo* info);
