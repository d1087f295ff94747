// Bitmap objects: plain images drawn by copying, masked images drawn through
// a transparency mask, and strips of equal cells. The kind sits in the first
// word; callers choose the operation by BitmapGetKind.
#pragma once

#include "platform/ui.h"

#define BITMAP_KIND_PLAIN 1
#define BITMAP_KIND_MASKED 2
// The object belongs to a bitmap bank; its users never delete it.
#define BITMAP_BANK_OWNED 0x100

class CPlainBitmap {
 public:
  CPlainBitmap();

  int Attach(HBITMAP bitmap, HPALETTE palette);
  int AttachDC(HDC dc);
  int CreateFromBmp(const void* data, DWORD size);
  int CreateBlank(HDC hdc, int width, int height);
  int CreateText(LPCWSTR text, HDC hdc, HFONT font, COLORREF textColour, COLORREF backColour);
  int LoadResource(HINSTANCE instance, LPCWSTR name);
  int UpdateSize();
  int Prepare(HDC hdc);
  int Draw(HDC hdc, int x, int y);
  int DrawPart(HDC hdc, int x, int y, int w, int h, int srcX, int srcY, DWORD rop);
  int DrawTo(CPlainBitmap* target, int x, int y);
  int DrawPartTo(CPlainBitmap* target, int x, int y, int w, int h, int srcX, int srcY, DWORD rop);
  // Logical coordinates; `area` is the screen size of the drawing area.
  int DrawRotated(HDC hdc, int x, int y, const SIZE* area);
  int DrawPartRotated(HDC hdc, int x, int y, int w, int h, int srcX, int srcY, DWORD rop, const SIZE* area);
  void Free();

  DWORD kindFlags;
  HDC dc;
  HBITMAP bitmap;
  HPALETTE palette;
  WORD width;
  WORD height;
  DWORD prepared;
};

class CMaskedBitmap : public CPlainBitmap {
 public:
  CMaskedBitmap();

  int Attach(HBITMAP image, HBITMAP mask, HPALETTE imagePalette, HPALETTE maskPalette);
  int AttachDCs(HDC imageDc, HDC maskDc);
  int CreateFromBmp(const void* image, DWORD imageSize, const void* mask, DWORD maskSize);
  int LoadResources(HINSTANCE instance, LPCWSTR imageName, LPCWSTR maskName);
  int UpdateSize();
  int Prepare(HDC hdc);
  int Draw(HDC hdc, int x, int y);
  int DrawPart(HDC hdc, int x, int y, int w, int h, int srcX, int srcY);
  int DrawRotated(HDC hdc, int x, int y, const SIZE* area);
  int DrawPartRotated(HDC hdc, int x, int y, int w, int h, int srcX, int srcY, const SIZE* area);
  void Free();

  HDC maskDc;
  HBITMAP mask;
  HPALETTE maskPalette;
};

// The low byte of the object's first word.
int BitmapGetKind(const void* object);
// Frees and deletes the object unless a bank owns it; clears the pointer always.
void BitmapHolderFree(CPlainBitmap** holder);

// Screen rectangle and source position of a turned part draw (for the
// orientation in g_screenOrientation); the stored size is (storedW, storedH).
void BitmapRotatePart(int x, int y, int w, int h, int srcX, int srcY, int storedW, int storedH, const SIZE* area,
                      RECT* screen, POINT* source);

class CSpriteStrip {
 public:
  CSpriteStrip();

  void SetBitmap(CPlainBitmap* object, int cellWidth);
  int DrawCell(int n, HDC hdc, int x, int y);
  int DrawCellRotated(int n, HDC hdc, int x, int y, const SIZE* area);
  // Decimal digits as cells 0-9, most significant first; nothing for value <= 0.
  void DrawNumber(HDC hdc, int x, int y, int value, const SIZE* area);

  CPlainBitmap* bitmap;
  int cellWidth;
  DWORD rop;
};
