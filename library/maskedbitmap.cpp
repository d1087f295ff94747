// Plain and masked bitmap objects.
#include "library/maskedbitmap.h"

#include <cstring>

#include "library/bmprasterizer.h"
#include "library/criticalerror.h"
#include "library/rotation.h"
#include "platform/base.h"

static const char kModule[] = "MaskedBitmap";
// In the comma form the 0 after the macro is what the caller returns; the two READY macros return
// the result of ShowCriticalError itself.
#define MB_ERROR(text) ShowCriticalError(kModule, __LINE__, text)

// Size of the bitmap currently selected into a DC, or of a bitmap.
static bool BitmapSize(HBITMAP bmp, WORD* w, WORD* h) {
  BITMAP info;
  // A failure leaves w and h as they were, so UpdateSize can try a second source.
  if (!bmp || GetObjectW(bmp, sizeof info, &info) == 0) return false;
  *w = WORD(info.bmWidth);
  *h = WORD(info.bmHeight);
  return true;
}

static HBITMAP DcBitmap(HDC dc) { return dc ? (HBITMAP)GetCurrentObject(dc, OBJ_BITMAP) : HBITMAP(0); }

CPlainBitmap::CPlainBitmap() {
  kindFlags = BITMAP_KIND_PLAIN;
  dc = 0;
  bitmap = 0;
  palette = 0;
  width = 0;
  height = 0;
  prepared = 0;
}

// Stores both handles for Free to delete later. Zeroing width makes UpdateSize measure the new
// bitmap instead of keeping the old size. No DC is made here; that waits for Prepare.
int CPlainBitmap::Attach(HBITMAP bmp, HPALETTE pal) {
  if (!bmp) return 0;
  bitmap = bmp;
  palette = pal;
  width = 0;
  return UpdateSize();
}

// The DC is expected to have its bitmap selected already, so the object counts as prepared and the
// size is read through the DC. In a new object bitmap stays 0, and Free then leaves this DC to the
// caller.
int CPlainBitmap::AttachDC(HDC memDc) {
  if (!memDc) return 0;
  dc = memDc;
  prepared = 1;
  width = 0;
  return UpdateSize();
}

int CPlainBitmap::UpdateSize() {
  // Width 0 stands for "not measured yet"; a known size is kept. The object's own bitmap is asked
  // first, the one selected into the DC second.
  if (width != 0) return 1;
  if (BitmapSize(bitmap, &width, &height)) return 1;
  if (BitmapSize(DcBitmap(dc), &width, &height)) return 1;
  return 0;
}

int CPlainBitmap::CreateFromBmp(const void* data, DWORD size) {
  BmpInfo info;
  if (!BmpParse(data, size, &info)) return 0;
  HPALETTE pal = BmpCreatePalette(&info);
  // Up to 8 bits per pixel the pixels are palette indexes, so a missing palette is a failure;
  // deeper images go on without one.
  if (!pal && info.header.biBitCount <= 8) return 0;
  HBITMAP bmp = BmpCreateDibSection(NULL, &info);
  if (!bmp) {
    if (pal) DeleteObject(pal);
    return 0;
  }
  if (!Attach(bmp, pal)) {
    DeleteObject(bmp);
    if (pal) DeleteObject(pal);
    return 0;
  }
  return 1;
}

// Prepares the new bitmap at once, because DrawTo and DrawPartTo refuse a target that has no DC
// yet. The pixels are not filled here.
int CPlainBitmap::CreateBlank(HDC hdc, int w, int h) {
  HBITMAP bmp = CreateCompatibleBitmap(hdc, w, h);
  if (!bmp) return 0;
  if (!Attach(bmp, 0)) {
    DeleteObject(bmp);
    return 0;
  }
  return Prepare(hdc);
}

int CPlainBitmap::CreateText(LPCWSTR text, HDC hdc, HFONT font, COLORREF textColour, COLORREF backColour) {
  HDC memDc = CreateCompatibleDC(hdc);
  if (!memDc) return MB_ERROR(u"can't create compat. DC"), 0;
  // The font must be selected before the text is measured, since the extent sets the size of the
  // bitmap.
  SelectObject(memDc, font);
  SetTextColor(memDc, textColour);
  SetBkColor(memDc, backColour);
  SIZE extent{0, 0};
  const int len = lstrlenW(text);
  if (!GetTextExtentExPointW(memDc, text, len, 0, NULL, NULL, &extent)) {
    DeleteDC(memDc);
    return MB_ERROR(u"error"), 0;
  }
  // Made from hdc, not memDc: a new memory DC holds a monochrome bitmap, and a bitmap compatible
  // with it would be monochrome too.
  HBITMAP bmp = CreateCompatibleBitmap(hdc, extent.cx, extent.cy);
  if (!bmp) {
    DeleteDC(memDc);
    return 0;
  }
  SelectObject(memDc, bmp);
  RECT rc{0, 0, extent.cx, extent.cy};
  HBRUSH brush = CreateSolidBrush(backColour);
  FillRect(memDc, &rc, brush);
  DeleteObject(brush);
  DrawTextW(memDc, text, len, &rc, DT_LEFT | DT_TOP);
  // The fields are set directly because the DC already exists with the bitmap selected. With
  // prepared at 1, Prepare won't make another, and Free deletes both DC and bitmap.
  dc = memDc;
  bitmap = bmp;
  palette = 0;
  width = WORD(extent.cx);
  height = WORD(extent.cy);
  prepared = 1;
  return 1;
}

// A bitmap resource (RT_BITMAP: a BMP without its file header) as a DIB
// section with its palette; false when missing or malformed.
static bool LoadBitmapResource(HINSTANCE instance, LPCWSTR name, HBITMAP* bmp, HPALETTE* pal) {
  *bmp = 0;
  *pal = 0;
  HRSRC res = FindResourceW(instance, name, RT_BITMAP);
  HGLOBAL loaded = res ? ::LoadResource(instance, res) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return false;
  BmpInfo info;
  if (!BmpParse(data, SizeofResource(instance, res), &info)) return false;
  *pal = BmpCreatePalette(&info);
  *bmp = BmpCreateDibSection(NULL, &info);
  // Both outputs are 0 after any failure, so LoadResources can hand them to DeleteParts without
  // knowing which load failed.
  if (!*bmp) {
    if (*pal) DeleteObject(*pal);
    *pal = 0;
    return false;
  }
  return true;
}

int CPlainBitmap::LoadResource(HINSTANCE instance, LPCWSTR name) {
  HBITMAP bmp;
  HPALETTE pal;
  if (!LoadBitmapResource(instance, name, &bmp, &pal)) return MB_ERROR(u"resource not found"), 0;
  return Attach(bmp, pal);
}

// A compatible DC holding the palette and bitmap, made when there is none yet; false
// (reported) when it can't be made.
static bool MakeDc(HDC hdc, HDC* dc, HPALETTE palette, HBITMAP bitmap) {
  if (*dc) return true;
  *dc = CreateCompatibleDC(hdc);
  if (!*dc) return MB_ERROR(u"can't create compat. DC"), false;
  if (palette) SelectPalette(*dc, palette, FALSE);
  // Windows lets a bitmap be selected into one DC at a time, so the object keeps this DC for its
  // later draws.
  if (bitmap) SelectObject(*dc, bitmap);
  return true;
}

int CPlainBitmap::Prepare(HDC hdc) {
  if (prepared) return dc != 0;
  // Set before the attempt, so a failure is reported once and not tried again; later calls just
  // find dc still 0.
  prepared = 1;
  return MakeDc(hdc, &dc, palette, bitmap) ? 1 : 0;
}

// Prepares on first use; a draw after a failed preparation draws nothing.
#define READY_OR_RETURN(obj, hdc)                                              \
  do {                                                                         \
    if (!(obj)->prepared && !(obj)->Prepare(hdc)) return MB_ERROR(u"readybitmap error!"); \
    if (!(obj)->dc) return 0;                                                  \
  } while (0)

int CPlainBitmap::Draw(HDC hdc, int x, int y) {
  READY_OR_RETURN(this, hdc);
  return BitBlt(hdc, x, y, width, height, dc, 0, 0, SRCCOPY);
}

int CPlainBitmap::DrawPart(HDC hdc, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
  READY_OR_RETURN(this, hdc);
  return BitBlt(hdc, x, y, w, h, dc, srcX, srcY, rop);
}

int CPlainBitmap::DrawTo(CPlainBitmap* target, int x, int y) {
  // The target must have its DC already, from CreateBlank, CreateText, AttachDC or an earlier
  // draw. This bitmap, the source, may still be prepared on the way, compatible with the target's
  // DC.
  if (!target || !target->prepared || !target->dc) return MB_ERROR(u"bitmap is not ready"), 0;
  return Draw(target->dc, x, y);
}

int CPlainBitmap::DrawPartTo(CPlainBitmap* target, int x, int y, int w, int h, int srcX, int srcY, DWORD rop) {
  if (!target || !target->prepared || !target->dc) return MB_ERROR(u"bitmap is not ready"), 0;
  return DrawPart(target->dc, x, y, w, h, srcX, srcY, rop);
}

// Maps an upright rectangle to the turned screen. The stored bitmap is taken to be turned already,
// so the pixels are copied one to one and only corners and sides change. Here area is the physical
// size, and srcX and srcY count in the upright image. Each case must move screen and source the
// same way, or the wrong part of the image shows.
void BitmapRotatePart(int x, int y, int pw, int ph, int srcX, int srcY, int storedW, int storedH, const SIZE* area,
                      RECT* screen, POINT* source) {
  const int w = area->cx, h = area->cy;
  int sx, sy, sw, sh, ux, uy;
  switch (g_screenOrientation) {
    // Both axes count from the far edge: in a 240 by 320 area, a 30 by 40 part at (10, 20) starts
    // at (200, 260).
    case ORIENT_ROT180:
      sx = w - x - pw, sy = h - y - ph, sw = pw, sh = ph;
      ux = storedW - srcX - pw, uy = storedH - srcY - ph;
      break;
    // Upright x runs down the screen and upright y runs left from the right edge. The same 30 by
    // 40 part at (10, 20) becomes 40 by 30 at (180, 10).
    case ORIENT_ROT270:
      sx = w - y - ph, sy = x, sw = ph, sh = pw;
      ux = storedW - srcY - ph, uy = srcX;
      break;
    // Upright y runs right and upright x runs up from the bottom edge. The same part becomes 40 by
    // 30 at (20, 280). With a stored height of 100 and srcX 5, the source row is 100 - 5 - 30 =
    // 65.
    case ORIENT_ROT90:
      sx = y, sy = h - x - pw, sw = ph, sh = pw;
      ux = srcY, uy = storedH - srcX - pw;
      break;
    // Any other orientation value is drawn unturned.
    default:
      sx = x, sy = y, sw = pw, sh = ph;
      ux = srcX, uy = srcY;
      break;
  }
  screen->left = sx;
  screen->top = sy;
  screen->right = sx + sw;
  screen->bottom = sy + sh;
  source->x = ux;
  source->y = uy;
}

int CPlainBitmap::DrawRotated(HDC hdc, int x, int y, const SIZE* area) {
  READY_OR_RETURN(this, hdc);
  int sx, sy;
  // The whole stored image is copied, so just its corner needs mapping; width and height are
  // already those on the screen.
  RotBoxOrigin(x, y, width, height, &sx, &sy, area);
  return BitBlt(hdc, sx, sy, width, height, dc, 0, 0, SRCCOPY);
}

int CPlainBitmap::DrawPartRotated(HDC hdc, int x, int y, int w, int h, int srcX, int srcY, DWORD rop,
                                  const SIZE* area) {
  READY_OR_RETURN(this, hdc);
  RECT r;
  POINT s;
  // The part's size and source are upright, while width and height are those of the stored image.
  // The blit takes its sides from the rectangle, as they may have been swapped.
  BitmapRotatePart(x, y, w, h, srcX, srcY, width, height, area, &r, &s);
  return BitBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, dc, s.x, s.y, rop);
}

void CPlainBitmap::Free() {
  // The DC goes first, because Windows does not delete a bitmap that is still selected into one.
  if (dc && bitmap) DeleteDC(dc);
  if (bitmap) DeleteObject(bitmap);
  if (palette) DeleteObject(palette);
  dc = 0;
  bitmap = 0;
  palette = 0;
}

// ---------------------------------------------------------------------------

CMaskedBitmap::CMaskedBitmap() {
  // Replaces the plain kind that the base constructor has just set. The methods are not virtual,
  // so this value is what tells callers to cast and use the masked versions.
  kindFlags = BITMAP_KIND_MASKED;
  maskDc = 0;
  mask = 0;
  maskPalette = 0;
}

int CMaskedBitmap::Attach(HBITMAP image, HBITMAP maskBitmap, HPALETTE imagePalette, HPALETTE maskPal) {
  if (!image || !maskBitmap) return 0;
  bitmap = image;
  mask = maskBitmap;
  palette = imagePalette;
  maskPalette = maskPal;
  width = 0;
  return UpdateSize();
}

int CMaskedBitmap::AttachDCs(HDC imageDc, HDC maskDcIn) {
  if (!imageDc || !maskDcIn) return 0;
  dc = imageDc;
  maskDc = maskDcIn;
  prepared = 1;
  width = 0;
  return UpdateSize();
}

// Only the image is measured. The draws use its size and the same source offsets for the mask, so
// both bitmaps must be laid out alike.
int CMaskedBitmap::UpdateSize() { return CPlainBitmap::UpdateSize(); }

// Deletes whichever of an image, its mask and their palettes were made.
static void DeleteParts(HBITMAP image, HBITMAP mask, HPALETTE imagePalette, HPALETTE maskPalette) {
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
  if (imagePalette) DeleteObject(imagePalette);
  if (maskPalette) DeleteObject(maskPalette);
}

int CMaskedBitmap::CreateFromBmp(const void* image, DWORD imageSize, const void* maskData, DWORD maskSize) {
  BmpInfo ii, mi;
  if (!BmpParse(image, imageSize, &ii) || !BmpParse(maskData, maskSize, &mi)) return 0;
  HPALETTE ip = BmpCreatePalette(&ii);
  HPALETTE mp = BmpCreatePalette(&mi);
  // Each step runs only when those before it worked, and a skipped one stays 0 for DeleteParts.
  // Unlike the plain version, this needs a palette for both bitmaps at any colour depth.
  HBITMAP ib = (ip && mp) ? BmpCreateDibSection(NULL, &ii) : HBITMAP(0);
  HBITMAP mb = ib ? BmpCreateDibSection(NULL, &mi) : HBITMAP(0);
  if (ib && mb && Attach(ib, mb, ip, mp)) return 1;
  DeleteParts(ib, mb, ip, mp);
  // Attach may have stored the handles just deleted; clearing them keeps Free from deleting them
  // again.
  bitmap = 0;
  mask = 0;
  palette = 0;
  maskPalette = 0;
  return 0;
}

int CMaskedBitmap::LoadResources(HINSTANCE instance, LPCWSTR imageName, LPCWSTR maskName) {
  HBITMAP ib, mb;
  HPALETTE ip, mp;
  // Both loads run even if the first fails, so all four handles have a value before DeleteParts
  // tests them.
  const bool haveImage = LoadBitmapResource(instance, imageName, &ib, &ip);
  const bool haveMask = LoadBitmapResource(instance, maskName, &mb, &mp);
  if (!haveImage || !haveMask) {
    DeleteParts(ib, mb, ip, mp);
    return MB_ERROR(u"resource not found"), 0;
  }
  return Attach(ib, mb, ip, mp);
}

int CMaskedBitmap::Prepare(HDC hdc) {
  // Both DCs are needed. If the mask's could not be made, the image's DC stays, but draws stop at
  // the null maskDc.
  if (prepared) return dc != 0 && maskDc != 0;
  prepared = 1;
  if (!MakeDc(hdc, &dc, palette, bitmap)) return 0;
  if (!MakeDc(hdc, &maskDc, maskPalette, mask)) return 0;
  return 1;
}

#define MASKED_READY_OR_RETURN(hdc)                                       \
  do {                                                                    \
    if (!prepared && !Prepare(hdc)) return MB_ERROR(u"readybitmap error!"); \
    if (!dc || !maskDc) return 0;                                         \
  } while (0)

int CMaskedBitmap::Draw(HDC hdc, int x, int y) {
  MASKED_READY_OR_RETURN(hdc);
  // The AND must come first: it keeps the background where the mask is white and blacks it out
  // elsewhere, then the OR puts the image in the hole. Background 0x5A with mask 0xFF and image
  // 0x00 stays 0x5A; with mask 0x00 and image 0x3C it becomes 0x3C. The image must therefore be
  // black where it is transparent.
  BitBlt(hdc, x, y, width, height, maskDc, 0, 0, SRCAND);
  return BitBlt(hdc, x, y, width, height, dc, 0, 0, SRCPAINT);
}

int CMaskedBitmap::DrawPart(HDC hdc, int x, int y, int w, int h, int srcX, int srcY) {
  MASKED_READY_OR_RETURN(hdc);
  BitBlt(hdc, x, y, w, h, maskDc, srcX, srcY, SRCAND);
  return BitBlt(hdc, x, y, w, h, dc, srcX, srcY, SRCPAINT);
}

int CMaskedBitmap::DrawRotated(HDC hdc, int x, int y, const SIZE* area) {
  MASKED_READY_OR_RETURN(hdc);
  int sx, sy;
  RotBoxOrigin(x, y, width, height, &sx, &sy, area);
  BitBlt(hdc, sx, sy, width, height, maskDc, 0, 0, SRCAND);
  return BitBlt(hdc, sx, sy, width, height, dc, 0, 0, SRCPAINT);
}

int CMaskedBitmap::DrawPartRotated(HDC hdc, int x, int y, int w, int h, int srcX, int srcY, const SIZE* area) {
  MASKED_READY_OR_RETURN(hdc);
  RECT r;
  POINT s;
  // One mapping serves both blits, which keeps mask and image aligned.
  BitmapRotatePart(x, y, w, h, srcX, srcY, width, height, area, &r, &s);
  const int rw = r.right - r.left, rh = r.bottom - r.top;
  BitBlt(hdc, r.left, r.top, rw, rh, maskDc, s.x, s.y, SRCAND);
  return BitBlt(hdc, r.left, r.top, rw, rh, dc, s.x, s.y, SRCPAINT);
}

// Hides the base Free instead of overriding it, so a call through a CPlainBitmap pointer would
// leave the mask's handles behind. BitmapHolderFree casts first for that reason.
void CMaskedBitmap::Free() {
  if (dc && bitmap) DeleteDC(dc);
  if (bitmap) DeleteObject(bitmap);
  if (maskDc && mask) DeleteDC(maskDc);
  if (mask) DeleteObject(mask);
  if (palette) DeleteObject(palette);
  if (maskPalette) DeleteObject(maskPalette);
  dc = 0;
  bitmap = 0;
  maskDc = 0;
  mask = 0;
  palette = 0;
  maskPalette = 0;
}

// ---------------------------------------------------------------------------

int BitmapGetKind(const void* object) {
  DWORD first;
  // Reads offset 0 of the object, so kindFlags must stay the first member and the classes must
  // stay without virtual methods, whose table pointer would usually take that place.
  std::memcpy(&first, object, sizeof first);
  return int(first & 0xFF);
}

void BitmapHolderFree(CPlainBitmap** holder) {
  if (!holder) return;
  CPlainBitmap* obj = *holder;
  // A bank's object is left whole; the holder just loses its pointer. For others the kind decides
  // the type to delete, as there is no virtual destructor.
  if (obj && !(obj->kindFlags & BITMAP_BANK_OWNED)) {
    if (BitmapGetKind(obj) == BITMAP_KIND_MASKED) {
      CMaskedBitmap* m = static_cast<CMaskedBitmap*>(obj);
      m->Free();
      delete m;
    } else {
      obj->Free();
      delete obj;
    }
  }
  *holder = nullptr;
}

// ---------------------------------------------------------------------------

CSpriteStrip::CSpriteStrip() : bitmap(nullptr), cellWidth(0), rop(SRCCOPY) {}

void CSpriteStrip::SetBitmap(CPlainBitmap* object, int cells) {
  // The strip takes the object over and frees the one it held, unless a bank owns it. Setting the
  // same object again must skip this, or the pointer stored next would be dead. Passing null
  // releases the current bitmap.
  if (bitmap != object) BitmapHolderFree(&bitmap);
  bitmap = object;
  cellWidth = cells;
}

// Cells lie side by side from the left: with a width of 16, cell 3 starts at source x 48. A masked
// bitmap ignores rop, since its two blits have fixed operations.
int CSpriteStrip::DrawCell(int n, HDC hdc, int x, int y) {
  if (!bitmap) return 0;
  if (BitmapGetKind(bitmap) == BITMAP_KIND_MASKED)
    return static_cast<CMaskedBitmap*>(bitmap)->DrawPart(hdc, x, y, cellWidth, bitmap->height, n * cellWidth, 0);
  return bitmap->DrawPart(hdc, x, y, cellWidth, bitmap->height, n * cellWidth, 0, rop);
}

int CSpriteStrip::DrawCellRotated(int n, HDC hdc, int x, int y, const SIZE* area) {
  if (!bitmap) return 0;
  // The stored strip is turned, so with swapped axes its width is the upright cell height. Ten
  // 16-pixel cells stored as 20 by 160 give a cell height of 20.
  const int cellHeight = (g_screenOrientation & ORIENT_SWAP_AXES) ? bitmap->width : bitmap->height;
  if (BitmapGetKind(bitmap) == BITMAP_KIND_MASKED)
    return static_cast<CMaskedBitmap*>(bitmap)->DrawPartRotated(hdc, x, y, cellWidth, cellHeight, n * cellWidth, 0,
                                                                area);
  return bitmap->DrawPartRotated(hdc, x, y, cellWidth, cellHeight, n * cellWidth, 0, rop, area);
}

void CSpriteStrip::DrawNumber(HDC hdc, int x, int y, int value, const SIZE* area) {
  if (value <= 0) return;
  // A positive 32-bit int has at most ten digits, so twelve places are enough.
  int digits[12];
  int count = 0;
  while (value > 0) {
    digits[count++] = value % 10;
    value /= 10;
  }
  // The digits were collected lowest first, so they are read backwards: 305 is stored as 5, 0, 3
  // and drawn as 3, 0, 5. The step along x is upright; DrawCellRotated turns it.
  for (int i = 0; i < count; ++i) DrawCellRotated(digits[count - 1 - i], hdc, x + i * cellWidth, y, area);
}
