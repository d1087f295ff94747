// The 8-bit DIB frame buffer the game draws into: a front image the renderer writes and a
// back image on which the finished frame is composed and shown.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "renderer/geomquery.h"

// Out values of CDibSurface::CreateDib8 and CreateDib16.
struct DibImage {
  HBITMAP bitmap;
  HDC dc;
  uint8_t* bits;
  int32_t bitsPerPixel;
};

// Copies rect (left, top inclusive; right, bottom exclusive) between two images of rowLength
// bytes per row and `rows` rows; the part outside the images is left out.
void CopyBitsRect(uint8_t* dst, const uint8_t* src, const RECT* rect, int32_t rowLength,
                  int32_t rows);

class CDibSurface {
 public:
  CDibSurface();
  ~CDibSurface();
  CDibSurface(const CDibSurface&) = delete;
  CDibSurface& operator=(const CDibSurface&) = delete;

  void Release();
  int32_t Create(HDC windowDc, int32_t width, int32_t height, const PaletteEntry* palette);
  int32_t CreateBack(HDC windowDc, const PaletteEntry* palette);
  static int32_t CreateDib8(HDC windowDc, int32_t width, int32_t height, DibImage* out,
                            const PaletteEntry* palette);
  static int32_t CreateDib16(HDC windowDc, int32_t width, int32_t height, DibImage* out);

  void Clear();
  void ClearFrom(uint8_t value, int32_t offset);
  void CopyFrontToBack();
  void CopyRectToBack(const RECT* rect);
  void CopyRectToFront(const RECT* rect);
  void PutBackRect(const RECT* rect, const uint8_t* saved);
  void BlitBack(HDC dc, int32_t x, int32_t y);
  void BlitBackRect(HDC dc, const RECT* rect);
  void BlitBackRectAt(HDC dc, const RECT* rect, int32_t x, int32_t y);
  void BlitFront(HDC dc, int32_t x, int32_t y);
  void BlitFrontRect(HDC dc, const RECT* rect);

  HBITMAP frontBitmap = nullptr;
  HDC frontDc = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* bits = nullptr;
  int32_t bitsPerPixel = 0;
  int32_t size = 0;
  int32_t clearValue = 0;
  int32_t reserved = 0;
  HBITMAP backBitmap = nullptr;
  HDC backDc = nullptr;
  uint8_t* backBits = nullptr;
  float zoom = 1.0f;

 private:
  void Blit(HDC dst, HDC src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
            bool scalePosition);
};

extern CDibSurface g_FrameBuffer;
