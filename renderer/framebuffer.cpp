// The DIB frame buffer: creation, clears, rectangle copies and blits to the window.
#include "renderer/framebuffer.h"

#include <cstring>

CDibSurface g_FrameBuffer;

void CopyBitsRect(uint8_t* dst, const uint8_t* src, const RECT* rect, int32_t rowLength,
                  int32_t rows) {
  if (dst == nullptr || src == nullptr || rowLength <= 0) return;
  const int32_t left = rect->left < 0 ? 0 : rect->left;
  const int32_t top = rect->top < 0 ? 0 : rect->top;
  const int32_t right = rect->right > rowLength ? rowLength : rect->right;
  const int32_t bottom = rect->bottom > rows ? rows : rect->bottom;
  if (right - left <= 0 || bottom - top <= 0) return;
  for (int32_t y = top; y < bottom; ++y) {
    const size_t off = static_cast<size_t>(y) * rowLength + left;
    std::memcpy(dst + off, src + off, static_cast<size_t>(right - left));
  }
}

CDibSurface::CDibSurface() = default;

CDibSurface::~CDibSurface() { Release(); }

void CDibSurface::Release() {
  if (frontDc != nullptr) DeleteDC(frontDc);
  if (frontBitmap != nullptr) DeleteObject(frontBitmap);
  if (backDc != nullptr) DeleteDC(backDc);
  if (backBitmap != nullptr) DeleteObject(backBitmap);
  frontDc = nullptr;
  frontBitmap = nullptr;
  backDc = nullptr;
  backBitmap = nullptr;
  bits = nullptr;
  backBits = nullptr;
  width = 0;
  height = 0;
  size = 0;
}

// The header of a top-down DIB of w x h.
static void SetTopDownHeader(BITMAPINFOHEADER* header, int32_t w, int32_t h, WORD bitCount,
                             DWORD compression) {
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = w;
  header->biHeight = -h;
  header->biPlanes = 1;
  header->biBitCount = bitCount;
  header->biCompression = compression;
}

// A DIB section of the described format selected into a DC of its own; 0 (nothing kept) on
// failure.
static int32_t MakeDib(HDC windowDc, const BITMAPINFO* info, int32_t bitsPerPixel,
                       DibImage* out) {
  void* pixels = nullptr;
  HBITMAP bmp = CreateDIBSection(windowDc, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bmp == nullptr || pixels == nullptr) {
    if (bmp != nullptr) DeleteObject(bmp);
    return 0;
  }
  HDC dc = CreateCompatibleDC(windowDc);
  if (dc == nullptr) {
    DeleteObject(bmp);
    return 0;
  }
  SelectObject(dc, bmp);
  out->bitmap = bmp;
  out->dc = dc;
  out->bits = static_cast<uint8_t*>(pixels);
  out->bitsPerPixel = bitsPerPixel;
  return 1;
}

int32_t CDibSurface::CreateDib8(HDC windowDc, int32_t w, int32_t h, DibImage* out,
                                const PaletteEntry* palette) {
  if (w <= 0 || h <= 0) return 0;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info = {};
  SetTopDownHeader(&info.header, w, h, 8, BI_RGB);
  info.header.biClrUsed = 256;
  info.header.biClrImportant = 256;
  if (palette != nullptr) std::memcpy(info.colours, palette, sizeof(info.colours));
  return MakeDib(windowDc, reinterpret_cast<const BITMAPINFO*>(&info), 8, out);
}

int32_t CDibSurface::CreateDib16(HDC windowDc, int32_t w, int32_t h, DibImage* out) {
  if (w <= 0 || h <= 0) return 0;
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info = {};
  SetTopDownHeader(&info.header, w, h, 16, BI_BITFIELDS);
  info.masks[0] = 0x1F;
  info.masks[1] = 0x3E0;
  info.masks[2] = 0x7C00;
  return MakeDib(windowDc, reinterpret_cast<const BITMAPINFO*>(&info), 16, out);
}

int32_t CDibSurface::Create(HDC windowDc, int32_t w, int32_t h, const PaletteEntry* palette) {
  Release();
  DibImage img;
  if (!CreateDib8(windowDc, w, h, &img, palette)) return 0;
  frontBitmap = img.bitmap;
  frontDc = img.dc;
  bits = img.bits;
  bitsPerPixel = img.bitsPerPixel;
  width = w;
  height = h;
  size = bitsPerPixel / 8 * width * height;
  return 1;
}

int32_t CDibSurface::CreateBack(HDC windowDc, const PaletteEntry* palette) {
  if (frontDc == nullptr || bits == nullptr) return 0;
  if (backDc != nullptr) DeleteDC(backDc);
  if (backBitmap != nullptr) DeleteObject(backBitmap);
  backDc = nullptr;
  backBitmap = nullptr;
  backBits = nullptr;
  DibImage img;
  if (!CreateDib8(windowDc, width, height, &img, palette)) return 0;
  backBitmap = img.bitmap;
  backDc = img.dc;
  backBits = img.bits;
  return 1;
}

void CDibSurface::Clear() {
  if (bits != nullptr && size > 0) std::memset(bits, clearValue & 0xFF, static_cast<size_t>(size));
}

void CDibSurface::ClearFrom(uint8_t value, int32_t offset) {
  if (bits == nullptr || offset >= size) return;
  if (offset < 0) offset = 0;
  std::memset(bits + offset, value, static_cast<size_t>(size - offset));
}

void CDibSurface::CopyFrontToBack() {
  if (bits != nullptr && backBits != nullptr && size > 0)
    std::memcpy(backBits, bits, static_cast<size_t>(size));
}

void CDibSurface::CopyRectToBack(const RECT* rect) {
  CopyBitsRect(backBits, bits, rect, width, height);
}

void CDibSurface::CopyRectToFront(const RECT* rect) {
  CopyBitsRect(bits, backBits, rect, width, height);
}

void CDibSurface::PutBackRect(const RECT* rect, const uint8_t* saved) {
  if (backBits == nullptr || saved == nullptr) return;
  const int64_t rowLen = static_cast<int64_t>(rect->right) - rect->left;
  if (rowLen <= 0 || rect->bottom <= rect->top) return;
  const int32_t left = rect->left < 0 ? 0 : rect->left;
  const int32_t right = rect->right > width ? width : rect->right;
  const int32_t top = rect->top < 0 ? 0 : rect->top;
  const int32_t bottom = rect->bottom > height ? height : rect->bottom;
  if (right <= left || bottom <= top) return;
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* src = saved + (static_cast<int64_t>(y) - rect->top) * rowLen + (left - rect->left);
    std::memcpy(backBits + static_cast<size_t>(y) * width + left, src,
                static_cast<size_t>(right - left));
  }
}

void CDibSurface::Blit(HDC dst, HDC src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                       int32_t sy, bool scalePosition) {
  if (src == nullptr) return;
  if (zoom == 1.0f) {
    BitBlt(dst, x, y, w, h, src, sx, sy, SRCCOPY);
    return;
  }
  const int32_t dx = scalePosition ? static_cast<int32_t>(static_cast<float>(x) * zoom) : x;
  const int32_t dy = scalePosition ? static_cast<int32_t>(static_cast<float>(y) * zoom) : y;
  const int32_t dw = static_cast<int32_t>(static_cast<float>(w) * zoom);
  const int32_t dh = static_cast<int32_t>(static_cast<float>(h) * zoom);
  StretchBlt(dst, dx, dy, dw, dh, src, sx, sy, w, h, SRCCOPY);
}

void CDibSurface::BlitBack(HDC dc, int32_t x, int32_t y) {
  Blit(dc, backDc, x, y, width, height, 0, 0, false);
}

void CDibSurface::BlitFront(HDC dc, int32_t x, int32_t y) {
  Blit(dc, frontDc, x, y, width, height, 0, 0, false);
}

void CDibSurface::BlitBackRect(HDC dc, const RECT* r) {
  Blit(dc, backDc, r->left, r->top, r->right - r->left, r->bottom - r->top, r->left, r->top, true);
}

void CDibSurface::BlitFrontRect(HDC dc, const RECT* r) {
  Blit(dc, frontDc, r->left, r->top, r->right - r->left, r->bottom - r->top, r->left, r->top,
       true);
}

void CDibSurface::BlitBackRectAt(HDC dc, const RECT* r, int32_t x, int32_t y) {
  Blit(dc, backDc, x, y, r->right - r->left, r->bottom - r->top, r->left, r->top, true);
}
