// Bitmaps and DIB sections, and the pixel transfers: BitBlt and StretchBlt
// with ternary raster operations between any two formats, PatBlt, fills and
// single pixels.
#include <algorithm>
#include <cstring>

#include "platform/ui/internal.h"

namespace plat::ui {

namespace {

// One raster operation on raw pixel values: bit i of the code's index byte is
// the result for pattern, source and destination bits (P << 2 | S << 1 | D).
inline DWORD ApplyRop(BYTE code, DWORD d, DWORD s, DWORD p) {
  // The common codes get direct formulas; the loop below would give the same results. A result may
  // have bits set above the surface's depth, since ~ works on all 32 bits, so callers mask it
  // before storing.
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xBB: return ~s | d;
    case 0xC0: return p & s;
    case 0x5A: return p ^ d;
    case 0xAA: return d;
  }
  // The general case ORs together one term per set index bit. Code 0xB8 has bits 3, 4, 5 and 7
  // set: where the source bit is 1 the result is the destination bit, and where it is 0 the result
  // is the pattern bit.
  DWORD r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    DWORD t = (i & 4) ? p : ~p;
    t &= (i & 2) ? s : ~s;
    t &= (i & 1) ? d : ~d;
    r |= t;
  }
  return r;
}

// Compares the index bits that differ only in S. For SRCCOPY, 0xCC against 0x33 differs under the
// mask, so the source matters. For PATCOPY, 0xF0 against 0x3C agrees in all bits of 0x33, so no
// source is needed.
bool RopUsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
// The same test for P: the low four index bits have P = 0 and the high four have P = 1. If both
// halves are equal, as in 0xCC, the brush cannot affect the result.
bool RopUsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// Converts raw source pixels to raw destination pixels.
struct Converter {
  // Both surfaces are borrowed and must outlive the converter.
  const Surface* src = nullptr;
  const Surface* dst = nullptr;
  // When set, raw values pass through untouched and the other conversion fields stay unused.
  bool same = false;
  std::vector<DWORD> lut;  // sources of 8 bits or fewer
  DWORD monoBk = 0;        // colour sources onto monochrome: the source DC's background
  bool toMono = false;

  // Call once before converting any pixel. It picks the cheapest route: a plain copy, a table
  // lookup, or a colour conversion for each pixel. Either DC may be null, in which case white
  // stands for the background and black for the text colour.
  void Init(const Surface* s, DCObj* srcDC, const Surface* d, DCObj* dstDC) {
    src = s;
    dst = d;
    // Equal depth is not enough for a raw copy: deep formats must also agree in their channel
    // masks, and indexed ones in their whole colour table. Device monochrome is left out because
    // its bits take their colours from a DC.
    same = s->bpp == d->bpp && !s->deviceMono && !d->deviceMono &&
           (s->bpp > 8 ? std::memcmp(s->masks, d->masks, sizeof s->masks) == 0
                       : s->colors.size() == d->colors.size() &&
                             std::memcmp(s->colors.data(), d->colors.data(), s->colors.size() * sizeof(RGBQUAD)) == 0);
    if (same) return;
    if (d->deviceMono && !s->deviceMono) {
      toMono = true;
      monoBk = ResolveColor(srcDC, srcDC ? srcDC->bkColor : RGB(255, 255, 255));
    }
    if (s->bpp <= 8) {
      // One entry for each possible raw value, so the lookup needs no range check.
      lut.resize(size_t(1) << s->bpp);
      for (size_t i = 0; i < lut.size(); ++i) {
        if (s->deviceMono && !d->deviceMono) {
          // Monochrome onto colour: 0 takes the text colour, 1 the background.
          COLORREF c = i ? (dstDC ? dstDC->bkColor : RGB(255, 255, 255)) : (dstDC ? dstDC->textColor : 0);
          lut[i] = d->ColorToRaw(ResolveColor(dstDC, c));
        } else if (s->deviceMono && d->deviceMono) {
          // Between two monochrome bitmaps the bits carry over as they are, whatever the DC
          // colours.
          lut[i] = DWORD(i);
        } else {
          lut[i] = Map(s->RawToColor(DWORD(i)));
        }
      }
    }
  }
  DWORD Map(COLORREF c) const {
    // An exact match is needed: only the source background becomes 1, and near shades become 0.
    if (toMono) return c == monoBk ? 1 : 0;
    return dst->ColorToRaw(c);
  }
  DWORD operator()(DWORD raw) const {
    if (same) return raw;
    if (!lut.empty()) return lut[raw];
    return Map(src->RawToColor(raw));
  }
};

}  // namespace

// Lets drawing code report changes without checking whether it drew on the screen or on a bitmap.
void ScreenTouchedIf(const Target& t, const Region& r) {
  if (t.surf == &ScreenSurface()) ScreenTouched(r);
}

// The rectangle is in device coordinates and the value is already in the surface's raw format.
// Clipping comes first, so the loops touch only pixels inside the target's clip.
void FillDeviceRect(Target& t, const RECT& r, DWORD raw) {
  Region area = t.clip;
  area.Intersect(r);
  Surface& s = *t.surf;
  for (const RECT& c : area.rects) {
    for (int y = c.top; y < c.bottom; ++y) {
      // At 8 bits a pixel is exactly one byte, so a whole run can be set at once.
      if (s.bpp == 8) {
        std::memset(s.Row(y) + c.left, int(raw & 0xFF), size_t(c.right - c.left));
      } else {
        for (int x = c.left; x < c.right; ++x) s.SetRaw(x, y, raw);
      }
    }
  }
  // Reported once for the whole clipped area, after the last pixel is written.
  ScreenTouchedIf(t, area);
}

// The source operand is passed as 0, so only operations that ignore the source give a meaningful
// result here. The rectangle is in device coordinates.
void PatBltDevice(Target& t, const RECT& r, DWORD rop, DWORD patRaw) {
  BYTE code = BYTE(rop >> 16);
  // A plain pattern copy does not need the old pixel, so it takes the faster fill.
  if (code == 0xF0) {
    FillDeviceRect(t, r, patRaw);
    return;
  }
  Region area = t.clip;
  area.Intersect(r);
  Surface& s = *t.surf;
  DWORD mask = s.RawMask();
  for (const RECT& c : area.rects)
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x) s.SetRaw(x, y, ApplyRop(code, s.GetRaw(x, y), 0, patRaw) & mask);
  ScreenTouchedIf(t, area);
}

// Coordinates are in device space. Modes without a case of their own, R2_COPYPEN among them, store
// the given value unchanged.
void PlotPixel(Target& t, int x, int y, DWORD raw, int rop2) {
  if (!t.clip.Contains(x, y)) return;
  Surface& s = *t.surf;
  DWORD mask = s.RawMask();
  switch (rop2) {
    // Returns before the screen is reported as touched, since nothing changes.
    case R2_NOP: return;
    case R2_BLACK: raw = 0; break;
    case R2_WHITE: raw = mask; break;
    case R2_NOT: raw = ~s.GetRaw(x, y) & mask; break;
    // Doing this twice with the same value restores the pixel, which DrawFocusRect relies on.
    case R2_XORPEN: raw = (s.GetRaw(x, y) ^ raw) & mask; break;
    default: break;
  }
  s.SetRaw(x, y, raw);
  if (t.surf == &ScreenSurface()) {
    Region r;
    r.Set(RECT{x, y, x + 1, y + 1});
    ScreenTouched(r);
  }
}

// A negative length mirrors: the rectangle starts at the other end.
static void Unmirror(int& pos, int& len, bool& flip) {
  // Position 10 with length -4 becomes position 6 with length 4. The flag is toggled rather than
  // set, so mirroring both source and destination cancels out.
  if (len < 0) {
    pos += len;
    len = -len;
    flip = !flip;
  }
}

// The core of every transfer. Destination rectangle (x, y, w, h) in logical
// coordinates of the destination; w or h negative mirror. The source is a
// surface with the DC that supplies its colours (may be null).
bool TransferPixels(DCObj* dstDC, int x, int y, int w, int h, const Surface* src, DCObj* srcDC, int sx, int sy,
                    int sw, int sh, DWORD rop, const COLORREF* transparent) {
  Target t = ResolveTarget(dstDC);
  // False means there is no usable target or a needed source is missing. An empty or fully clipped
  // transfer counts as success.
  if (!t.Valid()) return false;
  // A transparent key needs source pixels to compare, even if the operation itself would ignore
  // them.
  bool useSrc = RopUsesSource(rop) || transparent;
  if (useSrc && !src) return false;
  if (w == 0 || h == 0) return true;
  bool flipX = false, flipY = false;
  Unmirror(x, w, flipX);
  Unmirror(y, h, flipY);
  // Source sizes are looked at only when the source is used, because PatBlt passes zeros for them.
  // The same flip flags are shared with the destination.
  if (useSrc) {
    if (sw == 0 || sh == 0) return true;
    Unmirror(sx, sw, flipX);
    Unmirror(sy, sh, flipY);
  }
  // The origin is added after mirroring, giving the full destination in device coordinates. It is
  // kept unclipped because the scaling below measures from its edges.
  RECT dr{x + t.ox, y + t.oy, x + t.ox + w, y + t.oy + h};
  Region area = t.clip;
  area.Intersect(dr);
  if (area.Empty()) return true;
  Surface& d = *t.surf;
  BYTE code = BYTE(rop >> 16);
  DWORD mask = d.RawMask();
  DWORD pat = 0;
  if (RopUsesPattern(rop)) {
    BrushObj* b = dstDC->brush;
    // A null brush paints nothing, so an operation that needs the pattern leaves the destination
    // alone and succeeds.
    if (!b || b->null) return true;
    pat = ColorToRawFor(dstDC, d, b->color);
  }
  Converter conv;
  if (useSrc) conv.Init(src, srcDC, &d, dstDC);
  // Despite its name this holds a COLORREF, which is compared with the result of RawToColor and
  // not with raw pixel values.
  DWORD transparentRaw = 0;
  bool haveTransparent = false;
  if (transparent && src) {
    // The key compares source colours, so it is matched before conversion.
    COLORREF key = ResolveColor(srcDC, *transparent);
    haveTransparent = true;
    transparentRaw = key;
  }
  std::vector<int> xmap;
  for (const RECT& c : area.rects) {
    if (useSrc) {
      // Column mapping is the same for each row of a clip rectangle, so it is worked out once per
      // rectangle.
      xmap.resize(size_t(c.right - c.left));
      for (int px = c.left; px < c.right; ++px) {
        // Counted from the full destination's left edge, not the clip's, so that separate clip
        // pieces line up as parts of one image.
        long i = px - dr.left;
        if (flipX) i = w - 1 - i;
        // Picks the nearest source column, rounding down: with w = 4 and sw = 2, offsets 0 to 3
        // read columns 0, 0, 1, 1. The product is taken in 64 bits so that large sizes do not
        // overflow.
        xmap[size_t(px - c.left)] = sx + int((long long)i * sw / w);
      }
    }
    for (int py = c.top; py < c.bottom; ++py) {
      int srow = 0;
      if (useSrc) {
        long j = py - dr.top;
        if (flipY) j = h - 1 - j;
        srow = sy + int((long long)j * sh / h);
        // Rows outside the source leave the destination as it was. SetDIBitsToDevice depends on
        // this to paint just the band it was given.
        if (srow < 0 || srow >= src->height) continue;
      }
      for (int px = c.left; px < c.right; ++px) {
        DWORD s = 0;
        if (useSrc) {
          int scol = xmap[size_t(px - c.left)];
          if (scol < 0 || scol >= src->width) continue;
          DWORD raw = src->GetRaw(scol, srow);
          if (haveTransparent && src->RawToColor(raw) == transparentRaw) continue;
          s = conv(raw);
        }
        // The converter already yields a destination value, so a plain copy needs neither the old
        // pixel nor the mask.
        if (code == 0xCC) {
          d.SetRaw(px, py, s);
        } else {
          DWORD dv = d.GetRaw(px, py);
          d.SetRaw(px, py, ApplyRop(code, dv, s, pat) & mask);
        }
      }
    }
  }
  ScreenTouchedIf(t, area);
  return true;
}

// The surface a DC reads from, or null.
const Surface* SourceSurface(DCObj* dc, int* ox, int* oy) {
  *ox = 0;
  *oy = 0;
  // The origin outputs are zeroed before this, so callers can add them even when there is no
  // surface.
  if (!dc) return nullptr;
  Target t = ResolveTarget(dc);
  if (!t.Valid()) return nullptr;
  *ox = t.ox;
  *oy = t.oy;
  return t.surf;
}

// Describes caller memory in DIB layout as a surface (bits not copied).
bool SurfaceFromBmi(const BITMAPINFO* bmi, UINT usage, DCObj* dc, Surface* out) {
  // The bits pointer is not set here; callers that read or write pixels through the result attach
  // their own memory. On failure the output may be partly filled.
  if (!bmi) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024) return false;
  // Limiting the height in both directions before it is negated below keeps the negation from
  // overflowing.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 16384 || h.biHeight > 16384 || h.biHeight < -16384)
    return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h.biPlanes != 1 && h.biPlanes != 0) return false;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return false;
  out->width = h.biWidth;
  out->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out->bpp = bpp;
  // Rows are padded to 32 bits: 5 pixels at 24 bits are 120 bits, which rounds up to 16 bytes.
  out->stride = ((out->width * bpp + 31) / 32) * 4;
  out->topDown = h.biHeight < 0;
  const BYTE* after = reinterpret_cast<const BYTE*>(bmi) + h.biSize;
  // Default masks for headers without their own: 5-5-5 at 16 bits and 8-8-8 at 32. BI_BITFIELDS
  // replaces them below.
  if (bpp == 16) {
    out->masks[0] = 0x7C00;
    out->masks[1] = 0x03E0;
    out->masks[2] = 0x001F;
  } else if (bpp == 32) {
    out->masks[0] = 0xFF0000;
    out->masks[1] = 0x00FF00;
    out->masks[2] = 0x0000FF;
  }
  if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(out->masks, after, sizeof out->masks);
    if (!out->masks[0] && !out->masks[1] && !out->masks[2]) return false;
  }
  if (bpp <= 8) {
    // The table is sized for the full depth even if the header declares fewer colours, so any raw
    // value has an entry. The undeclared ones stay black.
    size_t full = size_t(1) << bpp;
    size_t used = h.biClrUsed ? std::min<size_t>(h.biClrUsed, full) : full;
    out->colors.assign(full, RGBQUAD{0, 0, 0, 0});
    // Here the table holds 16-bit palette indexes instead of colours. An index past the palette's
    // end leaves its entry black.
    if (usage == DIB_PAL_COLORS) {
      const WORD* idx = reinterpret_cast<const WORD*>(after);
      PaletteObj* pal = dc && dc->palette ? dc->palette : StockPalette();
      for (size_t i = 0; i < used; ++i) {
        if (idx[i] < pal->entries.size()) {
          const PALETTEENTRY& e = pal->entries[idx[i]];
          out->colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
      }
    } else {
      const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(after);
      // The reserved byte is cleared because Converter compares tables byte by byte; a stray value
      // there would make equal colours look different.
      for (size_t i = 0; i < used; ++i) out->colors[i] = RGBQUAD{q[i].rgbBlue, q[i].rgbGreen, q[i].rgbRed, 0};
    }
  }
  return true;
}

}  // namespace plat::ui

using namespace plat::ui;

// ---------------------------------------------------------------------------
// Bitmaps

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  (void)section;
  (void)offset;
  // Cleared before any check, so the caller sees null on each failure path.
  if (bits) *bits = nullptr;
  DCObj* dc = hdc ? LookupDC(hdc) : nullptr;
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return nullptr;
  // A null handle is accepted and falls back to the stock palette, but a handle that does not
  // resolve is an error.
  if (usage == DIB_PAL_COLORS && hdc && !dc) return nullptr;
  Surface layout;
  if (!SurfaceFromBmi(bmi, usage, dc, &layout)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bm = std::make_unique<BitmapObj>();
  if (!InitSurface(&bm->surf, layout.width, layout.height, layout.bpp, layout.topDown)) return nullptr;
  // Replaces the masks set up by InitSurface with those of the caller's header, so that pixels the
  // caller writes directly are read correctly.
  std::memcpy(bm->surf.masks, layout.masks, sizeof layout.masks);
  bm->surf.colors = layout.colors;
  bm->dib = true;
  bm->dibHeader = bmi->bmiHeader;
  // Just the basic header is kept, so its size must say so even when the caller passed a longer
  // one.
  bm->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
  if (bm->dibHeader.biSizeImage == 0) bm->dibHeader.biSizeImage = DWORD(bm->surf.stride * bm->surf.height);
  // Fetched before the object is moved into the table, since bm is empty afterwards.
  void* p = bm->surf.bits;
  HBITMAP h = (HBITMAP)AddObject(std::move(bm));
  if (bits) *bits = p;
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || width < 0 || height < 0) return nullptr;
  // If either size is zero, the result is a 1 by 1 bitmap rather than a failure.
  if (width == 0 || height == 0) {
    width = 1;
    height = 1;
  }
  auto bm = std::make_unique<BitmapObj>();
  const Surface* like = nullptr;
  // A memory DC is matched to the bitmap it holds, including its table and monochrome flag. Other
  // DCs get 32 bits per pixel.
  if (dc->dcKind == DCKind::Memory) like = &(dc->bitmap ? dc->bitmap : StockBitmap())->surf;
  if (like) {
    if (!InitSurface(&bm->surf, width, height, like->bpp, true)) return nullptr;
    std::memcpy(bm->surf.masks, like->masks, sizeof like->masks);
    bm->surf.colors = like->colors;
    bm->surf.deviceMono = like->deviceMono;
  } else {
    if (!InitSurface(&bm->surf, width, height, 32, true)) return nullptr;
  }
  return (HBITMAP)AddObject(std::move(bm));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) {
    width = 1;
    height = 1;
    // The caller's data was laid out for an empty bitmap, so it cannot be read as the 1 by 1
    // replacement.
    bits = nullptr;
  }
  int bpp = (int)bitsPerPixel;
  if (bpp == 0) bpp = 1;
  auto bm = std::make_unique<BitmapObj>();
  if (!InitSurface(&bm->surf, width, height, bpp, true)) return nullptr;
  // The flag makes Converter take the colours from the DCs during a transfer; the black and white
  // table serves plain colour lookups.
  if (bpp == 1) {
    bm->surf.deviceMono = true;
    bm->surf.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  } else if (bpp <= 8) {
    PaletteObj* pal = StockPalette();
    for (size_t i = 0; i < bm->surf.colors.size() && i < pal->entries.size(); ++i) {
      const PALETTEENTRY& e = pal->entries[i];
      bm->surf.colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
  }
  // The caller's rows and the surface's can differ in length, so they are copied one at a time and
  // limited to the shorter. At 1 bit, a width of 9 takes 2 bytes in the caller's data.
  if (bits) {
    // Device bitmaps carry rows padded to 16 bits.
    int srcStride = ((width * bpp + 15) / 16) * 2;
    const BYTE* s = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y)
      std::memcpy(bm->surf.Row(y), s + (size_t)y * srcStride, size_t(std::min(srcStride, bm->surf.stride)));
  }
  return (HBITMAP)AddObject(std::move(bm));
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !dc->bitmap || !colors) return 0;
  Surface& s = dc->bitmap->surf;
  UINT n = 0;
  // Stops at the end of either the table or the caller's array; a start past the table yields 0.
  for (UINT i = start; i < s.colors.size() && n < count; ++i, ++n) colors[n] = s.colors[i];
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  DCObj* dc = LookupDC(hdc);
  // Stock bitmaps are refused, since a change there would show for everyone who uses them.
  if (!dc || !dc->bitmap || !colors || dc->bitmap->stock) return 0;
  Surface& s = dc->bitmap->surf;
  UINT n = 0;
  for (UINT i = start; i < s.colors.size() && n < count; ++i, ++n) s.colors[i] = colors[n];
  s.ColorsChanged();
  return n;
}

namespace {

// Copies scan lines between a surface and caller memory laid out by a header.
int CopyScans(Surface& bmp, UINT start, UINT lines, BYTE* bits, const BYTE* cbits, Surface& layout, bool toCaller,
              DCObj* dc) {
  // Exactly one of the two pointers is used, chosen by the direction. The scan numbering follows
  // the caller's header, not the bitmap.
  int H = layout.height;
  if ((int)start >= H) return 0;
  lines = std::min<UINT>(lines, UINT(H) - start);
  int done = 0;
  Converter conv;
  if (toCaller)
    conv.Init(&bmp, dc, &layout, dc);
  else
    conv.Init(&layout, dc, &bmp, dc);
  for (UINT k = 0; k < lines; ++k) {
    // Scan line numbers count from the bottom of a bottom-up image.
    int scan = int(start + k);
    // In a bottom-up image 10 rows high, scan 0 is row 9 and scan 9 is row 0. Rows the bitmap does
    // not have are skipped and not counted.
    int imageRow = layout.topDown ? scan : H - 1 - scan;
    if (imageRow >= bmp.height) continue;
    // A one-row view of the caller's memory lets GetRaw and SetRaw deal with the pixel packing.
    // The memory begins at the first requested scan, hence the offset by k and not by scan.
    Surface band = layout;
    band.height = 1;
    band.topDown = true;
    band.bits = (toCaller ? bits : const_cast<BYTE*>(cbits)) + (size_t)k * layout.stride;
    // Only the columns both images share are copied; the rest of a wider one is left alone.
    for (int x = 0; x < std::min(bmp.width, layout.width); ++x) {
      if (toCaller)
        band.SetRaw(x, 0, conv(bmp.GetRaw(x, imageRow)));
      else
        bmp.SetRaw(x, imageRow, conv(band.GetRaw(x, 0)));
    }
    ++done;
  }
  if (!toCaller) bmp.ColorsChanged();
  return done;
}

}  // namespace

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage) {
  auto* bm = LookupAs<BitmapObj>(hbm, ObjKind::Bitmap);
  DCObj* dc = LookupDC(hdc);
  if (!bm || !bmi || !dc) return 0;
  Surface& s = bm->surf;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // Without a depth or a buffer this is a query: it fills in the size, and the whole header if the
  // depth was 0, and copies no pixels.
  if (h.biBitCount == 0 || !bits) {
    if (h.biBitCount == 0) {
      h.biWidth = s.width;
      h.biHeight = s.height;
      h.biPlanes = 1;
      h.biBitCount = WORD(s.bpp);
      h.biCompression = BI_RGB;
      h.biClrUsed = 0;
    }
    int stride = ((h.biWidth * h.biBitCount + 31) / 32) * 4;
    h.biSizeImage = DWORD(stride * (h.biHeight < 0 ? -h.biHeight : h.biHeight));
    // The caller must leave room after the header for the full table at these depths.
    if (h.biBitCount <= 8 && h.biBitCount == s.bpp && usage == DIB_RGB_COLORS)
      std::memcpy(bmi->bmiColors, s.colors.data(), s.colors.size() * sizeof(RGBQUAD));
    return s.height;
  }
  if (h.biBitCount <= 8 && usage == DIB_RGB_COLORS) {
    // The caller's colour table takes the bitmap's when the depth matches.
    size_t n = size_t(1) << h.biBitCount;
    if (h.biBitCount == s.bpp) {
      std::memcpy(bmi->bmiColors, s.colors.data(), n * sizeof(RGBQUAD));
    } else {
      PaletteObj* pal = StockPalette();
      for (size_t i = 0; i < n; ++i) {
        // Indexes past the end of the stock palette repeat its last entry.
        const PALETTEENTRY& e = pal->entries[std::min(i, pal->entries.size() - 1)];
        bmi->bmiColors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    }
    // Zero stands for a full table. Both this and the table must be written before SurfaceFromBmi,
    // which reads them back to build the layout that pixels are converted to.
    h.biClrUsed = 0;
  }
  Surface layout;
  if (!SurfaceFromBmi(bmi, usage, dc, &layout)) return 0;
  return CopyScans(s, start, lines, static_cast<BYTE*>(bits), nullptr, layout, true, dc);
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  auto* bm = LookupAs<BitmapObj>(hbm, ObjKind::Bitmap);
  // The DC is optional here; without one, palette indexes go through the stock palette.
  DCObj* dc = hdc ? LookupDC(hdc) : nullptr;
  if (!bm || !bits) return 0;
  Surface layout;
  if (!SurfaceFromBmi(bmi, usage, dc, &layout)) return 0;
  return CopyScans(bm->surf, start, lines, nullptr, static_cast<const BYTE*>(bits), layout, false, dc);
}

int StretchDIBits(HDC hdc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !bits) return 0;
  Surface src;
  if (!SurfaceFromBmi(bmi, usage, dc, &src)) return 0;
  // The cast only fits the field type; TransferPixels takes the surface as const and just reads
  // it.
  src.bits = const_cast<BYTE*>(static_cast<const BYTE*>(bits));
  // Source coordinates of a bottom-up DIB count from its bottom row.
  int sy = src.topDown ? ySrc : src.height - ySrc - hSrc;
  // With an image height of 10, ySrc = 2 and hSrc = 3, the rows read are 5 to 7.
  if (!TransferPixels(dc, xDst, yDst, wDst, hDst, &src, dc, xSrc, sy, wSrc, hSrc, rop, nullptr)) return 0;
  // Reports the requested source height, even if clipping hid part of it.
  return hSrc < 0 ? -hSrc : hSrc;
}

int SetDIBitsToDevice(HDC hdc, int xDst, int yDst, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !bits) return 0;
  Surface src;
  if (!SurfaceFromBmi(bmi, usage, dc, &src)) return 0;
  // The memory holds scan lines startScan .. startScan + scanLines - 1.
  int full = src.height;
  if (startScan >= (UINT)full) return 0;
  scanLines = std::min<UINT>(scanLines, UINT(full) - startScan);
  src.bits = const_cast<BYTE*>(static_cast<const BYTE*>(bits));
  // The surface is narrowed to the rows really supplied, so the row check in TransferPixels keeps
  // reads within them.
  src.height = int(scanLines);
  int sy;
  if (src.topDown) {
    sy = ySrc - int(startScan);
  } else {
    // Bottom-up: ySrc counts from the bottom of the whole image.
    int topScanRow = full - 1 - ySrc - int(h) + 1;  // image row of the destination's top
    int bandTop = full - int(startScan + scanLines);  // image row of the band's first row
    // For 10 rows with startScan = 2, scanLines = 3, ySrc = 0 and h = 10, the top row is 0 and the
    // band starts at row 5, so sy is -5. The first five destination rows are skipped and the next
    // three painted.
    sy = topScanRow - bandTop;
  }
  if (!TransferPixels(dc, xDst, yDst, int(w), int(h), &src, dc, xSrc, sy, int(w), int(h), SRCCOPY, nullptr))
    return 0;
  return int(scanLines);
}

// ---------------------------------------------------------------------------
// Blits

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  // Equal sizes make the scaling one to one, and a negative size mirrors both sides, which cancels
  // out.
  return StretchBlt(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop) {
  DCObj* d = LookupDC(dst);
  if (!d) return FALSE;
  DCObj* s = src ? LookupDC(src) : nullptr;
  // A bad source handle fails even when the operation would not read from it.
  if (src && !s) return FALSE;
  int ox = 0, oy = 0;
  const Surface* ss = SourceSurface(s, &ox, &oy);
  if (RopUsesSource(rop) && !ss) return FALSE;
  // TransferPixels offsets only the destination, so the source origin has to be added here.
  return TransferPixels(d, x, y, width, height, ss, s, xSrc + ox, ySrc + oy, wSrc, hSrc, rop, nullptr);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  // There is no source to read, so operations that need one are refused.
  if (RopUsesSource(rop)) return FALSE;
  DCObj* d = LookupDC(hdc);
  if (!d) return FALSE;
  return TransferPixels(d, x, y, width, height, nullptr, nullptr, 0, 0, 0, 0, rop, nullptr);
}

BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HGDIOBJ src, int xSrc, int ySrc, int wSrc,
                      int hSrc, COLORREF transparent) {
  DCObj* d = LookupDC((HDC)dst);
  if (!d) return FALSE;
  GdiObj* o = LookupObject(src);
  if (!o) return FALSE;
  const Surface* ss = nullptr;
  DCObj* sdc = nullptr;
  int ox = 0, oy = 0;
  // The source may be a DC or a bare bitmap. A bitmap brings no DC, so its coordinates get no
  // offset and colours are resolved without one.
  if (o->kind == ObjKind::DC) {
    sdc = static_cast<DCObj*>(o);
    ss = SourceSurface(sdc, &ox, &oy);
  } else if (o->kind == ObjKind::Bitmap) {
    ss = &static_cast<BitmapObj*>(o)->surf;
  }
  if (!ss) return FALSE;
  return TransferPixels(d, x, y, width, height, ss, sdc, xSrc + ox, ySrc + oy, wSrc, hSrc, SRCCOPY, &transparent);
}

// The DC and what it draws on, for the pixel calls; false for a bad DC or one
// with nothing to draw on.
static bool PixelTarget(HDC hdc, DCObj** dc, Target* t) {
  *dc = LookupDC(hdc);
  if (!*dc) return false;
  *t = ResolveTarget(*dc);
  return t->Valid();
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DCObj* dc;
  Target t;
  if (!PixelTarget(hdc, &dc, &t)) return CLR_INVALID;
  int dx = x + t.ox, dy = y + t.oy;
  if (!t.clip.Contains(dx, dy)) return CLR_INVALID;
  DWORD raw = ColorToRawFor(dc, *t.surf, color);
  PlotPixel(t, dx, dy, raw, R2_COPYPEN);
  // Returns the colour as stored, which can differ from the one asked for when the format cannot
  // hold it exactly.
  return t.surf->RawToColor(raw);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DCObj* dc;
  Target t;
  if (!PixelTarget(hdc, &dc, &t)) return CLR_INVALID;
  int dx = x + t.ox, dy = y + t.oy;
  if (!t.clip.Contains(dx, dy)) return CLR_INVALID;
  return t.surf->RawToColor(t.surf->GetRaw(dx, dy));
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  DCObj* dc;
  Target t;
  if (!PixelTarget(hdc, &dc, &t)) return CLR_INVALID;
  // Converts to the raw format and back without drawing, so the clip plays no part.
  return t.surf->RawToColor(ColorToRawFor(dc, *t.surf, color));
}

// ---------------------------------------------------------------------------
// Rectangle fills

namespace {
BrushObj* BrushFromHandle(HBRUSH b) {
  int sys;
  // System colour handles are exchanged for real brushes first, because the lookup expects an
  // object handle.
  if (IsSysColorBrushHandle(b, &sys)) b = SysColorBrush(sys);
  return LookupAs<BrushObj>(b, ObjKind::Brush);
}
}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DCObj* dc = LookupDC(hdc);
  BrushObj* b = BrushFromHandle(brush);
  if (!dc || !rect || !b) return 0;
  // Filling with a null brush succeeds without drawing.
  if (b->null) return 1;
  Target t = ResolveTarget(dc);
  if (!t.Valid()) return 0;
  RECT r = *rect;
  OffsetRect(&r, t.ox, t.oy);
  FillDeviceRect(t, r, ColorToRawFor(dc, *t.surf, b->color));
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect || IsRectEmpty(rect)) return 0;
  const RECT& r = *rect;
  // Four one-pixel strips just inside the rectangle. They overlap at the corners, which does no
  // harm because FillRect overwrites with one colour.
  RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                   {r.left, r.bottom - 1, r.right, r.bottom},
                   {r.left, r.top, r.left + 1, r.bottom},
                   {r.right - 1, r.top, r.right, r.bottom}};
  int ok = 1;
  for (const RECT& s : sides) ok &= FillRect(hdc, &s, brush);
  return ok;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (!rect) return FALSE;
  // DSTINVERT flips the raw bits, so a second call restores the picture. It needs neither a source
  // nor a brush.
  return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!rect) return FALSE;
  DCObj* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  Target t = ResolveTarget(dc);
  if (!t.Valid()) return FALSE;
  // A dotted frame drawn with XOR, so that drawing it twice removes it.
  DWORD mask = t.surf->RawMask();
  const RECT& r = *rect;
  for (int x = r.left; x < r.right; ++x) {
    // Dots fall on even offsets from the left edge: a width of 5 gives columns 0, 2 and 4.
    if ((x - r.left) % 2) continue;
    PlotPixel(t, x + t.ox, r.top + t.oy, mask, R2_XORPEN);
    // In a rectangle one row high both edges are the same row, and a second XOR would erase the
    // dots just drawn.
    if (r.bottom - 1 > r.top) PlotPixel(t, x + t.ox, r.bottom - 1 + t.oy, mask, R2_XORPEN);
  }
  // The top and bottom rows are left out because the loop above has already drawn them; touching a
  // corner twice would cancel it.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    if ((y - r.top) % 2) continue;
    PlotPixel(t, r.left + t.ox, y + t.oy, mask, R2_XORPEN);
    if (r.right - 1 > r.left) PlotPixel(t, r.right - 1 + t.ox, y + t.oy, mask, R2_XORPEN);
  }
  return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  // Works on a copy, so the caller's rectangle does not change.
  RECT r = *rect;
  // Draws one ring, outer for pass 0 and inner for pass 1, then shrinks r so that the next ring
  // fits inside it. The raised and sunken looks swap light and dark between the two sides.
  auto line = [&](int pass, bool raised) {
    COLORREF tl, br;
    if (pass == 0) {
      tl = raised ? GetSysColor(COLOR_3DLIGHT) : GetSysColor(COLOR_3DSHADOW);
      br = raised ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_BTNHIGHLIGHT);
    } else {
      tl = raised ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_3DDKSHADOW);
      br = raised ? GetSysColor(COLOR_3DSHADOW) : GetSysColor(COLOR_3DLIGHT);
    }
    HBRUSH a = CreateSolidBrush(tl), b = CreateSolidBrush(br);
    RECT s;
    if (flags & BF_TOP) FillRect(hdc, &(s = RECT{r.left, r.top, r.right, r.top + 1}), a);
    if (flags & BF_LEFT) FillRect(hdc, &(s = RECT{r.left, r.top, r.left + 1, r.bottom}), a);
    // Drawn after the top and left, so the bottom and right colour wins at the corners they share.
    if (flags & BF_BOTTOM) FillRect(hdc, &(s = RECT{r.left, r.bottom - 1, r.right, r.bottom}), b);
    if (flags & BF_RIGHT) FillRect(hdc, &(s = RECT{r.right - 1, r.top, r.right, r.bottom}), b);
    DeleteObject(a);
    DeleteObject(b);
    // Only sides that were drawn move inwards; on the others the inner ring starts at the same
    // edge.
    if (flags & BF_TOP) r.top++;
    if (flags & BF_LEFT) r.left++;
    if (flags & BF_BOTTOM) r.bottom--;
    if (flags & BF_RIGHT) r.right--;
  };
  // The outer ring must come first because it sets where the inner one lies. If both raised and
  // sunken are asked for, raised wins.
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) line(0, (edge & BDR_RAISEDOUTER) != 0);
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) line(1, (edge & BDR_RAISEDINNER) != 0);
  return TRUE;
}
