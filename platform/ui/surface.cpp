// Pixel memory: reading and writing pixels of every format, colour conversion
// and the nearest colour-table entry.
#include <bit>

#include "platform/ui/internal.h"

namespace plat::ui {

namespace {

// Converts between colours and the raw values stored in pixel memory. InitSurface sets the stride,
// masks and colour table that the other methods rely on; GetRaw and SetRaw then move raw values at
// a position, while RawToColor and ColorToRaw translate them without touching the pixels. Depths
// up to 8 bits go through the colour table, 24 bits uses a fixed byte order, and 16 and 32 bits
// use the masks, with Extract8 widening a channel and Pack8 narrowing it.
DWORD Extract8(DWORD raw, DWORD mask) {
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  DWORD v = (raw & mask) >> shift;
  if (bits >= 8) return v >> (bits - 8);
  // Widen by repeating the bits so that full scale stays full scale.
  DWORD out = 0;
  int have = 0;
  while (have < 8) {
    // For a 5-bit channel of 16, two rounds give 528 in 10 bits, and dropping the 2 spare bits
    // leaves 132. Full scale 31 gives 255.
    out = (out << bits) | v;
    have += bits;
  }
  return out >> (have - 8);
}

// Narrowing cuts low bits off without rounding, so 132 goes back to 16 in a 5-bit channel. An
// empty mask must leave early, as its shift count would be 32.
DWORD Pack8(DWORD c8, DWORD mask) {
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  DWORD v = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
  return (v << shift) & mask;
}

}  // namespace

bool InitSurface(Surface* s, int width, int height, int bpp, bool topDown) {
  // Nothing in *s changes when a check fails. The size limit also keeps width * bpp well inside an
  // int.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // No bitmap of the handheld or the desktop comes near 64 MB.
  if ((size_t)(((width * bpp + 31) / 32) * 4) * (size_t)height > (size_t(64) << 20)) return false;
  s->width = width;
  s->height = height;
  s->bpp = bpp;
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits and take 32 bytes.
  s->stride = ((width * bpp + 31) / 32) * 4;
  s->topDown = topDown;
  s->own.assign((size_t)s->stride * height, 0);
  // Points into own, so it must be set again whenever that buffer is reallocated.
  s->bits = s->own.data();
  if (bpp == 16) {
    s->masks[0] = 0x7C00;
    s->masks[1] = 0x03E0;
    s->masks[2] = 0x001F;
  } else if (bpp == 32) {
    s->masks[0] = 0xFF0000;
    s->masks[1] = 0x00FF00;
    s->masks[2] = 0x0000FF;
  }
  if (bpp <= 8) s->colors.assign(1u << bpp, RGBQUAD{0, 0, 0, 0});
  return true;
}

DWORD Surface::GetRaw(int x, int y) const {
  const BYTE* row = Row(y);
  switch (bpp) {
    // The leftmost pixel sits in the highest bit, and at 4 bits in the high half of the byte.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: return DWORD(row[x * 2]) | (DWORD(row[x * 2 + 1]) << 8);
    case 24: return DWORD(row[x * 3]) | (DWORD(row[x * 3 + 1]) << 8) | (DWORD(row[x * 3 + 2]) << 16);
    case 32: {
      const BYTE* p = row + x * 4;
      return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
    }
  }
  return 0;
}

void Surface::SetRaw(int x, int y, DWORD v) {
  BYTE* row = Row(y);
  switch (bpp) {
    case 1: {
      // Pixels sharing the byte must survive, so one bit is changed: x = 3 gives 0x10.
      BYTE bit = BYTE(0x80 >> (x & 7));
      if (v & 1)
        row[x >> 3] |= bit;
      else
        row[x >> 3] &= BYTE(~bit);
      break;
    }
    case 4:
      if (x & 1)
        row[x >> 1] = BYTE((row[x >> 1] & 0xF0) | (v & 0x0F));
      else
        row[x >> 1] = BYTE((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case 8: row[x] = BYTE(v); break;
    case 16:
      row[x * 2] = BYTE(v);
      row[x * 2 + 1] = BYTE(v >> 8);
      break;
    case 24:
      row[x * 3] = BYTE(v);
      row[x * 3 + 1] = BYTE(v >> 8);
      row[x * 3 + 2] = BYTE(v >> 16);
      break;
    case 32: {
      BYTE* p = row + x * 4;
      p[0] = BYTE(v);
      p[1] = BYTE(v >> 8);
      p[2] = BYTE(v >> 16);
      p[3] = BYTE(v >> 24);
      break;
    }
  }
}

DWORD Surface::RawMask() const {
  switch (bpp) {
    case 1: return 1;
    case 4: return 0x0F;
    case 8: return 0xFF;
    case 16: return 0xFFFF;
    case 24: return 0xFFFFFF;
    default: return masks[0] | masks[1] | masks[2];
  }
}

COLORREF Surface::RawToColor(DWORD v) const {
  if (bpp <= 8) {
    if (v >= colors.size()) return RGB(0, 0, 0);
    const RGBQUAD& q = colors[v];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  // Red is the high byte here but the low byte of a COLORREF.
  if (bpp == 24) return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  return RGB(Extract8(v, masks[0]), Extract8(v, masks[1]), Extract8(v, masks[2]));
}

// Compares squared distances. The lowest index wins a tie, an empty table gives 0, and count must
// not exceed 256 to fit the result.
BYTE NearestIndex(const RGBQUAD* colors, int count, COLORREF c) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < count; ++i) {
    long dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return BYTE(best);
}

BYTE Surface::Nearest(COLORREF c) const {
  c &= 0xFFFFFF;
  // Cached answers are not checked against the table, so nearCache must be emptied when colors
  // changes. The filler key cannot match a colour cut to 24 bits.
  if (nearCache.empty()) nearCache.assign(4096, {0xFFFFFFFFu, 0});
  // The top 12 bits of the product pick one of 4096 slots; a colliding colour simply replaces the
  // entry.
  size_t slot = ((c * 2654435761u) >> 20) & 4095;
  auto& e = nearCache[slot];
  if (e.first == c) return e.second;
  BYTE idx = NearestIndex(colors.data(), (int)colors.size(), c);
  e = {c, idx};
  return idx;
}

DWORD Surface::ColorToRaw(COLORREF c) const {
  if (bpp <= 8) return colors.empty() ? 0 : Nearest(c);
  DWORD r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (bpp == 24) return (r << 16) | (g << 8) | b;
  return Pack8(r, masks[0]) | Pack8(g, masks[1]) | Pack8(b, masks[2]);
}

}  // namespace plat::ui
