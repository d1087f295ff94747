// Shade rows and tint tables: palette remaps to the nearest colour of a scaled colour.
#include <cstdlib>
#include <new>

#include "renderer/geomquery.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"

namespace {

// Builds 256-entry remaps from a palette index to the index of the nearest colour after scaling.
// BuildShadeTable fills one row per brightness level in the context's table, and MakeTintTable
// returns a single table with a factor per channel. Both read g_Palette as it is at the call, so a
// changed palette needs new tables. Channels are capped at 255 here before the search, and floats
// too large for an int32_t are caught before the cast.
inline int32_t Clamp255(float f) {
  const int32_t v = f >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(f);
  return v > 255 ? 255 : v;
}

}  // namespace

void CRenderContext::BuildShadeTable(int32_t levels) {
  if (levels <= 0) return;
  if (shadeTable != nullptr && levels > shadeLevels) {
    // A table made for fewer rows is replaced rather than written past its end.
    std::free(shadeTable);
    shadeTable = nullptr;
    shadeLevels = 0;
  }
  if (shadeTable == nullptr) {
    shadeTable = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(levels) * 256));
    if (shadeTable == nullptr) {
      UtilErrorSink("Can't make shade color");
      return;
    }
    shadeLevels = levels;
  }
  const PaletteEntry* pal = g_Palette;
  // Row k has brightness (k + 1) x 1.1 / levels, so the last row is 10% over full. With 16 levels
  // row 0 is about 0.069; in row 15 a channel of 200 becomes about 220 and one of 240 is capped at
  // 255.
  const float f = 1.1f / static_cast<float>(levels);
  for (int32_t c = 0; c < 256; ++c) {
    const float r = pal ? pal[c].red * f : 0.0f;
    const float g = pal ? pal[c].green * f : 0.0f;
    const float b = pal ? pal[c].blue * f : 0.0f;
    float sr = 0.0f, sg = 0.0f, sb = 0.0f;
    for (int32_t k = 0; k < levels; ++k) {
      sr += r;
      sg += g;
      sb += b;
      shadeTable[k * 256 + c] = static_cast<uint8_t>(
          PaletteNearest(g_Palette, Clamp255(sr), Clamp255(sg), Clamp255(sb)));
    }
  }
}

uint8_t* MakeTintTable(float r, float g, float b) {
  uint8_t* t = new (std::nothrow) uint8_t[256];
  if (t == nullptr) {
    UtilErrorSink("Can't make shade color");
    return nullptr;
  }
  const PaletteEntry* pal = g_Palette;
  for (int32_t c = 0; c < 256; ++c) {
    const int32_t red = pal ? Clamp255(pal[c].red * r) : 0;
    const int32_t green = pal ? Clamp255(pal[c].green * g) : 0;
    const int32_t blue = pal ? Clamp255(pal[c].blue * b) : 0;
    t[c] = static_cast<uint8_t>(PaletteNearest(g_Palette, red, green, blue));
  }
  return t;
}
