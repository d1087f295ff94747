// DIB headers and pixels as a BMP reader hands them on: CreateDIBSection,
// SetDIBits, StretchDIBits and blits between the formats must refuse what is
// malformed and never read or write outside their buffers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(BITMAPINFOHEADER) + 8) return 0;
  // Header and colour table (or masks) in a buffer of their full size.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  size_t infoBytes = std::min(size - 8, info.size());
  std::memcpy(info.data(), data, infoBytes);
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  const uint8_t* tail = data + size - 8;  // blit geometry
  const BYTE* pixels = data + infoBytes;
  size_t pixelBytes = size - 8 - infoBytes;
  UINT usage = (tail[0] & 1) ? DIB_PAL_COLORS : DIB_RGB_COLORS;

  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(dc, bmi, usage, &bits, nullptr, 0);
  if (bm) {
    BITMAP b;
    GetObjectW(bm, sizeof b, &b);
    size_t need = size_t(b.bmWidthBytes) * size_t(b.bmHeight);
    std::memset(bits, 0xA5, need);
    if (pixelBytes >= need) SetDIBits(dc, bm, 0, UINT(b.bmHeight), pixels, bmi, usage);
    HGDIOBJ old = SelectObject(dc, bm);
    // Onto an 8-bit and a 24-bit target, stretched and with a raster operation.
    for (int bpp : {8, 24}) {
      std::vector<BYTE> tbuf(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0x40);
      auto* t = reinterpret_cast<BITMAPINFO*>(tbuf.data());
      t->bmiHeader = {sizeof(BITMAPINFOHEADER), 33, -17, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
      void* tb;
      HBITMAP tbm = CreateDIBSection(nullptr, t, DIB_RGB_COLORS, &tb, nullptr, 0);
      HDC tdc = CreateCompatibleDC(nullptr);
      HGDIOBJ told = SelectObject(tdc, tbm);
      int x = int8_t(tail[1]), y = int8_t(tail[2]), w = int8_t(tail[3]), h = int8_t(tail[4]);
      DWORD rops[4] = {SRCCOPY, SRCAND, SRCPAINT, MERGEPAINT};
      StretchBlt(tdc, x, y, w, h, dc, int8_t(tail[5]), int8_t(tail[6]), int8_t(tail[7]), w / 2 + 1,
                 rops[tail[0] >> 6]);
      SelectObject(tdc, told);
      DeleteDC(tdc);
      DeleteObject(tbm);
    }
    SelectObject(dc, old);
    DeleteObject(bm);
  }
  // Caller memory drawn straight from the header, when there is enough of it.
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biWidth > 0 && h.biWidth <= 4096 && h.biHeight != 0 && h.biHeight >= -4096 && h.biHeight <= 4096 &&
      (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 || h.biBitCount == 24 ||
       h.biBitCount == 32)) {
    size_t stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    size_t rows = size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    if (pixelBytes >= stride * rows) {
      BITMAPINFO t{};
      t.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
      void* tb;
      HBITMAP tbm = CreateDIBSection(nullptr, &t, DIB_RGB_COLORS, &tb, nullptr, 0);
      HGDIOBJ old = SelectObject(dc, tbm);
      StretchDIBits(dc, 0, 0, 16, 16, int8_t(tail[5]), int8_t(tail[6]), h.biWidth, int(rows), pixels, bmi, usage,
                    SRCCOPY);
      SelectObject(dc, old);
      DeleteObject(tbm);
    }
  }
  DeleteDC(dc);
  return 0;
}
