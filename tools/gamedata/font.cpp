/*
 * Finds a font file and draws text from it into palette images with FreeType, one bit per pixel
 * and without smoothing. The constructor does all the opening; if that fails the face stays null,
 * ok() is false, and measuring and drawing do nothing. DrawCentred measures with Width and hands a
 * start and a baseline to Draw. Loading a glyph replaces the last one in the face, so one object
 * must not serve two threads at once.
 */
#include "tools/gamedata/font.h"

#include <cstdlib>
#include <vector>

#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace gamedata {

struct LabelFont::Impl {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

std::string GameFontPath(bool bold) {
  const char* file = bold ? "DejaVuSansCondensed-Bold.ttf" : "DejaVuSansCondensed.ttf";
  std::vector<std::string> dirs;
  // Searched first, but a directory without the file is passed over, so the system directory still
  // serves as the fallback.
  if (const char* env = std::getenv("OX_FONT_DIR")) dirs.push_back(env);
  dirs.push_back("/usr/share/fonts/truetype/dejavu");
  for (const std::string& d : dirs) {
    struct stat st;
    const std::string p = d + "/" + file;
    if (stat(p.c_str(), &st) == 0) return p;
  }
  return "";
}

LabelFont::LabelFont(bool bold, int pixelHeight) : impl_(new Impl), path_(GameFontPath(bold)) {
  if (path_.empty() || FT_Init_FreeType(&impl_->lib) != 0) return;
  if (FT_New_Face(impl_->lib, path_.c_str(), 0, &impl_->face) != 0) {
    impl_->face = nullptr;
    return;
  }
  FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(pixelHeight));
}

LabelFont::~LabelFont() {
  // The face goes first: closing the library also frees its faces, and a later FT_Done_Face would
  // touch freed memory.
  if (impl_->face) FT_Done_Face(impl_->face);
  if (impl_->lib) FT_Done_FreeType(impl_->lib);
}

bool LabelFont::ok() const { return impl_->face != nullptr; }

int LabelFont::Width(const std::string& text) const {
  if (!ok()) return 0;
  int w = 0;
  for (unsigned char ch : text) {
    if (FT_Load_Char(impl_->face, ch, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) continue;
    // Advances are in 64ths of a pixel, so 640 means 10.
    w += int(impl_->face->glyph->advance.x >> 6);
  }
  return w;
}

int LabelFont::Ascent() const { return ok() ? int(impl_->face->size->metrics.ascender >> 6) : 0; }
int LabelFont::LineHeight() const { return ok() ? int(impl_->face->size->metrics.height >> 6) : 0; }

void LabelFont::Draw(gfxlib::Image& img, int x, int baseline, const std::string& text, uint8_t colour,
                     uint8_t outline) const {
  if (!ok()) return;
  // Two passes: the outline (the glyph moved one pixel each way), then the glyph.
  for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
    // The pen restarts for each pass. Outlining the whole text first keeps one letter's outline
    // from covering its neighbour. Outline 0 skips that pass, so palette entry 0 cannot serve as
    // an outline colour.
    int pen = x;
    for (unsigned char ch : text) {
      if (FT_Load_Char(impl_->face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
      const FT_GlyphSlot g = impl_->face->glyph;
      const FT_Bitmap& bm = g->bitmap;
      for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c) {
          if (!(bm.buffer[r * unsigned(bm.pitch) + c / 8] & (0x80 >> (c % 8)))) continue;
          const int px = pen + g->bitmap_left + int(c), py = baseline - g->bitmap_top + int(r);
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              if (pass == 1 && (dx || dy)) continue;
              const int qx = px + dx, qy = py + dy;
              if (qx >= 0 && qy >= 0 && qx < img.width && qy < img.height) img.At(qx, qy) = pass ? colour : outline;
            }
        }
      pen += int(g->advance.x >> 6);
    }
  }
}

void LabelFont::DrawCentred(gfxlib::Image& img, int x0, int y0, int x1, int y1, const std::string& text,
                            uint8_t colour, uint8_t outline) const {
  if (!ok()) return;
  const int w = Width(text);
  // Cap height of the face's capitals decides the vertical centre.
  const int cap = int((impl_->face->size->metrics.ascender >> 6) * 0.72f);
  // The baseline lies half a cap height below the middle: in a 22-pixel box with an ascender of
  // 10, cap is 7 and the baseline is row 14. Text wider than the box runs over both sides.
  Draw(img, x0 + (x1 - x0 - w) / 2, y0 + (y1 - y0 + cap) / 2, text, colour, outline);
}

}  // namespace gamedata
