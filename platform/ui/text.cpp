// Fonts and text: faces mapped onto installed free fonts, glyphs rendered by
// FreeType without anti-aliasing, text turned in quarter turns by the font's
// escapement, ExtTextOutW, DrawTextW and the extent calls.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "platform/ui/internal.h"

namespace plat::ui {

// Draws and measures text by turning a logical font into a cached FreeType face and cached one-bit
// glyphs. ExtTextOutW and DrawTextW end in DrawRun, which has RenderRunDx build an upright mask
// and then turns, clips and writes it pixel by pixel. Measuring goes through FontMetrics and
// FontCharAdvance. The caches are shared behind one mutex: those two and RenderRunDx take it,
// while Resolve, SetSize, GetGlyph and Metrics expect it held, and Resolve must succeed before the
// other three are used. A FontFace whose face is null records a file that could not be opened.
struct FontFace {
  std::string path;
  FT_Face face = nullptr;
};

namespace {

struct Glyph {
  int advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<BYTE> bits;  // width x height, 0 or 1
};

// Nothing is removed from either map, and map nodes do not move, so FontFace pointers and Glyph
// references stay good after later insertions.
struct FontSystem {
  // Not recursive: code holding it must not call FontMetrics, FontCharAdvance or RenderRun.
  std::mutex mu;
  FT_Library lib = nullptr;
  bool failed = false;
  std::map<std::string, std::unique_ptr<FontFace>> faces;
  // Keyed by face, pixel size and glyph index, so fonts that differ only in underline or
  // escapement share glyphs.
  std::map<std::tuple<FontFace*, int, FT_UInt>, Glyph> glyphs;
};

FontSystem& Fonts() {
  // Never deleted, so it can still be used while other static objects are being destroyed.
  static FontSystem* f = new FontSystem;
  return *f;
}

// Folds A to Z only, and stops at LF_FACESIZE even when the name has no terminator.
std::u16string Lower(const WCHAR* s) {
  std::u16string out;
  for (int i = 0; i < LF_FACESIZE && s[i]; ++i) {
    char16_t c = s[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    out.push_back(c);
  }
  return out;
}

bool FileExists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// The font file for a face name, weight and slant.
std::string FindFontFile(const LOGFONTW& lf) {
  std::u16string name = Lower(lf.lfFaceName);
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;
  struct Family {
    const char* dir;
    const char* regular;
    const char* boldf;
    const char* italicf;
    const char* boldItalic;
  };
  static const Family kCondensed = {"dejavu", "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
                                    "DejaVuSansCondensed-Oblique.ttf", "DejaVuSansCondensed-BoldOblique.ttf"};
  static const Family kSans = {"liberation", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                               "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
  static const Family kSerif = {"liberation", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
                                "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf"};
  static const Family kMono = {"liberation", "LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf",
                               "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf"};
  // A name that matches none of the lists below gets the condensed family.
  const Family* fam = &kCondensed;
  if (name == u"arial" || name == u"helvetica" || name == u"ms sans serif" || name == u"microsoft sans serif" ||
      name == u"ms shell dlg" || name == u"liberation sans")
    fam = &kSans;
  else if (name == u"times new roman" || name == u"times" || name == u"ms serif")
    fam = &kSerif;
  else if (name == u"courier new" || name == u"courier" || name == u"fixedsys" || name == u"lucida console")
    fam = &kMono;
  const char* file = bold ? (italic ? fam->boldItalic : fam->boldf) : (italic ? fam->italicf : fam->regular);
  std::vector<std::string> dirs;
  // A directory named in the environment is searched before the system ones.
  if (const char* env = std::getenv("OX_FONT_DIR")) dirs.push_back(env);
  dirs.push_back(std::string("/usr/share/fonts/truetype/") + fam->dir);
  dirs.push_back("/usr/share/fonts/truetype/dejavu");
  dirs.push_back("/usr/share/fonts/truetype/liberation");
  for (const std::string& d : dirs) {
    std::string p = d + "/" + file;
    if (FileExists(p)) return p;
  }
  // Any installed face rather than no text at all.
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
                        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"})
    if (FileExists(p)) return p;
  // Resolve stores this as a face that cannot be opened.
  return "";
}

// Under the font system's lock.
bool Resolve(FontObj* f) {
  FontSystem& fs = Fonts();
  // The first answer is final: later changes to lf alter neither the face nor the pixel size.
  if (f->face) return f->face->face != nullptr;
  if (!fs.lib && !fs.failed) {
    if (FT_Init_FreeType(&fs.lib) != 0) fs.failed = true;
  }
  if (fs.failed) return false;
  std::string path = FindFontFile(f->lf);
  auto it = fs.faces.find(path);
  if (it == fs.faces.end()) {
    auto face = std::make_unique<FontFace>();
    face->path = path;
    // A failure is stored as well, so the same path is not opened again for each font that asks
    // for it.
    if (path.empty() || FT_New_Face(fs.lib, path.c_str(), 0, &face->face) != 0) face->face = nullptr;
    it = fs.faces.emplace(path, std::move(face)).first;
  }
  f->face = it->second.get();
  if (!f->face->face) return false;
  FT_Face ft = f->face->face;
  int h = f->lf.lfHeight;
  if (h < 0) {
    // A negative height is the em size itself and needs no scaling.
    f->pixelSize = -h;
  } else if (h > 0) {
    // A positive height is the cell height (ascent + descent).
    int cell = ft->ascender - ft->descender;
    // With an em of 2048 and a cell of 2288 font units, a height of 16 gives 16 * 2048 / 2288, cut
    // to 14 pixels.
    f->pixelSize = cell > 0 ? std::max(1, int((long long)h * ft->units_per_EM / cell)) : h;
  } else {
    f->pixelSize = 12;
  }
  f->pixelSize = std::min(f->pixelSize, 512);
  return true;
}

// Fonts of different sizes share one FT_Face, so the size must be set again before anything that
// depends on it.
void SetSize(FontObj* f) { FT_Set_Pixel_Sizes(f->face->face, 0, FT_UInt(f->pixelSize)); }

const Glyph& GetGlyph(FontObj* f, char32_t c) {
  FontSystem& fs = Fonts();
  FT_Face ft = f->face->face;
  // Characters the face lacks get index 0, so they share one cache entry, the face's missing-glyph
  // shape.
  FT_UInt gi = FT_Get_Char_Index(ft, c);
  auto key = std::make_tuple(f->face, f->pixelSize, gi);
  auto it = fs.glyphs.find(key);
  if (it != fs.glyphs.end()) return it->second;
  Glyph g;
  SetSize(f);
  // If loading or rendering fails, the empty glyph with advance 0 is cached and not tried again.
  if (FT_Load_Glyph(ft, gi, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0 &&
      FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) == 0) {
    FT_GlyphSlot s = ft->glyph;
    // Advances come in 64ths of a pixel and are rounded to the nearest: 480, or 7.5 pixels,
    // becomes 8.
    g.advance = int((s->advance.x + 32) >> 6);
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = int(s->bitmap.width);
    g.height = int(s->bitmap.rows);
    g.bits.assign(size_t(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* row = s->bitmap.buffer + (ptrdiff_t)y * s->bitmap.pitch;
      // FreeType packs eight pixels to a byte, leftmost in the high bit; they are spread to one
      // byte each.
      for (int x = 0; x < g.width; ++x) g.bits[size_t(y) * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
  }
  return fs.glyphs.emplace(key, std::move(g)).first->second;
}

// Both values are rounded up to whole pixels, so 717 64ths of ascent become 12. FreeType's
// descender is negative below the baseline and is returned here as a positive depth.
void Metrics(FontObj* f, int* ascent, int* descent) {
  SetSize(f);
  FT_Size_Metrics& m = f->face->face->size->metrics;
  *ascent = int((m.ascender + 63) >> 6);
  *descent = int((-m.descender + 63) >> 6);
}

std::u32string Decode(const char16_t* s, int n) {
  std::u32string out;
  for (int i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // The pair D83D DE00 becomes 1F600. A surrogate without its partner is passed on as it
      // stands, and the result can be shorter than n.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

int Len(const WCHAR* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

FontObj* DCFont(DCObj* dc) { return dc && dc->font ? dc->font : StockFont(SYSTEM_FONT); }

void FontMetrics(FontObj* f, TEXTMETRICW* tm) {
  // Cleared first, so an unusable font leaves tmHeight at 0, which GetTextMetricsW and
  // GetTextExtentExPointW take as failure.
  std::memset(tm, 0, sizeof *tm);
  FontSystem& fs = Fonts();
  std::lock_guard lock(fs.mu);
  if (!Resolve(f)) return;
  int a, d;
  Metrics(f, &a, &d);
  tm->tmAscent = a;
  tm->tmDescent = d;
  tm->tmHeight = a + d;
  // The part of the line height beyond the em size.
  tm->tmInternalLeading = std::max(0, a + d - f->pixelSize);
  tm->tmAveCharWidth = GetGlyph(f, U'x').advance;
  FT_Face ft = f->face->face;
  tm->tmMaxCharWidth = int((long long)ft->max_advance_width * f->pixelSize / std::max<int>(1, ft->units_per_EM));
  tm->tmWeight = f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL;
  tm->tmItalic = f->lf.lfItalic;
  tm->tmUnderlined = f->lf.lfUnderline;
  tm->tmStruckOut = f->lf.lfStrikeOut;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = u'?';
  tm->tmBreakChar = u' ';
  tm->tmPitchAndFamily = FF_SWISS | 0x06;  // variable pitch, TrueType
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
}

// Takes the lock for a single character and gives 0 when the font cannot be resolved.
int FontCharAdvance(FontObj* f, char32_t c) {
  FontSystem& fs = Fonts();
  std::lock_guard lock(fs.mu);
  if (!Resolve(f)) return 0;
  return GetGlyph(f, c).advance;
}

// Renders a run upright into a mask; dx, when given, holds each character's advance.
static bool RenderRunDx(FontObj* f, const char16_t* text, int count, const INT* dx, GlyphRun* out) {
  FontSystem& fs = Fonts();
  std::lock_guard lock(fs.mu);
  *out = GlyphRun{};
  if (!Resolve(f)) return false;
  int a, d;
  Metrics(f, &a, &d);
  std::u32string s = Decode(text, count);
  int width = 0;
  std::vector<int> pos;
  // The first pass fixes each character's start and the total width, because the mask cannot be
  // sized before that is known.
  for (size_t i = 0; i < s.size(); ++i) {
    pos.push_back(width);
    width += dx ? dx[i] : GetGlyph(f, s[i]).advance;
  }
  out->width = width;
  out->height = a + d;
  out->ascent = a;
  // An empty run still succeeds and reports its height, with no mask.
  if (width <= 0 || out->height <= 0) return true;
  out->mask.assign(size_t(width) * out->height, 0);
  for (size_t i = 0; i < s.size(); ++i) {
    const Glyph& g = GetGlyph(f, s[i]);
    // Row a is the baseline, and g.top says how far the glyph's first row lies above it.
    int gx = pos[i] + g.left, gy = a - g.top;
    for (int y = 0; y < g.height; ++y) {
      int ty = gy + y;
      if (ty < 0 || ty >= out->height) continue;
      for (int x = 0; x < g.width; ++x) {
        int tx = gx + x;
        // Parts of a glyph that overhang the run's box are cut off.
        if (tx < 0 || tx >= width) continue;
        // Only set pixels are copied, so a glyph overlapping its neighbour does not erase it.
        if (g.bits[size_t(y) * g.width + x]) out->mask[size_t(ty) * width + tx] = 1;
      }
    }
  }
  if (f->lf.lfUnderline) {
    // One row below the baseline's row number, or the last row when there is no descent to hold
    // it.
    int uy = std::min(out->height - 1, a + 1);
    for (int x = 0; x < width; ++x) out->mask[size_t(uy) * width + x] = 1;
  }
  if (f->lf.lfStrikeOut) {
    // A third of the ascent above the baseline: row 8 for an ascent of 12.
    int sy = std::max(0, a - a / 3);
    for (int x = 0; x < width; ++x) out->mask[size_t(sy) * width + x] = 1;
  }
  return true;
}

bool RenderRun(FontObj* f, const char16_t* text, int count, GlyphRun* out) {
  return RenderRunDx(f, text, count, nullptr, out);
}

namespace {

// Rounds tenths of a degree to the nearest quarter turn. -900 becomes 2700 and gives 3; 3200
// rounds up to a full turn, which the last remainder brings back to 0.
int Quadrant(LONG escapement) {
  int e = int(escapement % 3600);
  if (e < 0) e += 3600;
  return ((e + 450) / 900) % 4;
}

// Draws a run with its reference point at logical (x, y): the upright run's
// corner chosen by the alignment is turned with the font about that pixel.
bool DrawRun(DCObj* dc, int x, int y, UINT align, const char16_t* text, int count, const INT* dx, UINT options,
             const RECT* rect) {
  Target t = ResolveTarget(dc);
  if (!t.Valid()) return false;
  if (rect && (options & ETO_CLIPPED)) {
    RECT c = *rect;
    // The rectangle is logical, while the clip region and SetRaw work in surface pixels, so the
    // target's origin is added.
    OffsetRect(&c, t.ox, t.oy);
    t.clip.Intersect(c);
  }
  // Comes before the test for an empty string, so a call without text can be used to fill a
  // rectangle.
  if (rect && (options & ETO_OPAQUE)) {
    RECT r = *rect;
    OffsetRect(&r, t.ox, t.oy);
    FillDeviceRect(t, r, ColorToRawFor(dc, *t.surf, dc->bkColor));
  }
  if (count <= 0) return true;
  FontObj* f = DCFont(dc);
  GlyphRun run;
  if (!RenderRunDx(f, text, count, dx, &run)) return false;
  int ax = 0, ay = 0;
  // TA_CENTER contains the bit of TA_RIGHT, so the whole value is compared first; TA_BASELINE and
  // TA_BOTTOM below are related in the same way.
  if ((align & TA_CENTER) == TA_CENTER)
    ax = -run.width / 2;
  else if (align & TA_RIGHT)
    ax = -run.width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    ay = -run.ascent;
  else if (align & TA_BOTTOM)
    ay = -run.height;
  int q = Quadrant(f->lf.lfEscapement);
  DWORD fg = ColorToRawFor(dc, *t.surf, dc->textColor);
  DWORD bg = ColorToRawFor(dc, *t.surf, dc->bkColor);
  bool opaque = dc->bkMode == OPAQUE;
  int rx = x + t.ox, ry = y + t.oy;
  Surface& s = *t.surf;
  Region touched;
  // Starts inside out, so the first pixel written sets all four edges, and a run clipped away
  // entirely leaves right below left.
  RECT bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int v = 0; v < run.height; ++v) {
    for (int u = 0; u < run.width; ++u) {
      bool on = run.mask[size_t(v) * run.width + u] != 0;
      if (!on && !opaque) continue;
      int du = ax + u, dv = ay + v, px, py;
      switch (q) {
        case 0: px = rx + du; py = ry + dv; break;
        // A quarter turn makes the text run upwards: the offset (5, 2) lands 2 to the right of the
        // reference point and 5 above it.
        case 1: px = rx + dv; py = ry - du; break;
        case 2: px = rx - du; py = ry - dv; break;
        default: px = rx - dv; py = ry + du; break;
      }
      // The one test here between a computed position and SetRaw, which does not check x itself.
      if (!t.clip.Contains(px, py)) continue;
      s.SetRaw(px, py, on ? fg : bg);
      bounds.left = std::min<LONG>(bounds.left, px);
      bounds.top = std::min<LONG>(bounds.top, py);
      bounds.right = std::max<LONG>(bounds.right, px + 1);
      bounds.bottom = std::max<LONG>(bounds.bottom, py + 1);
    }
  }
  // Only the screen has to hear about changed pixels; other surfaces just keep them.
  if (t.surf == &ScreenSurface() && bounds.right > bounds.left) {
    touched.Set(bounds);
    ScreenTouched(touched);
  }
  return true;
}

struct Line {
  std::u16string text;
  int width = 0;
};

// A plain sum of advances, the same width RenderRunDx reaches without dx, so layout and drawing
// agree.
int RunWidth(FontObj* f, const std::u16string& s) {
  int w = 0;
  for (char32_t c : Decode(s.data(), (int)s.size())) w += FontCharAdvance(f, c);
  return w;
}

std::u16string ExpandTabs(FontObj* f, const std::u16string& s, bool expand) {
  if (!expand) return s;
  std::u16string out;
  // Both widths are held at 1 or more: a font that cannot be resolved measures 0, which would
  // divide by zero below or never end the padding loop.
  int ave = std::max(1, FontCharAdvance(f, U'x'));
  int space = std::max(1, FontCharAdvance(f, U' '));
  for (char16_t c : s) {
    if (c != u'\t') {
      out.push_back(c);
      continue;
    }
    int stop = 8 * ave;
    int w = RunWidth(f, out);
    // The next stop is always past w. With an average width of 6, stops are 48 apart, so text 50
    // wide goes on to 96. Padding is in whole spaces and may overshoot: spaces of 3 end at 98.
    int next = (w / stop + 1) * stop;
    while (w < next) {
      out.push_back(u' ');
      w += space;
    }
  }
  return out;
}

}  // namespace

}  // namespace plat::ui

using namespace plat::ui;

// No font file is looked for here, so a handle comes back even when the face cannot be found;
// Resolve finds that out at first use.
HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  auto f = std::make_unique<FontObj>();
  f->lf = *lf;
  // Guarantees the terminator that Len depends on when GetTextFaceW reads the name.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return (HFONT)AddObject(std::move(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strikeOut);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // Longer names are cut to leave room for the terminator, and a null face leaves the name blank.
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !tm) return FALSE;
  FontMetrics(DCFont(dc), tm);
  return tm->tmHeight > 0;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR face) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return 0;
  // The name the font was asked for, not that of the file it was mapped to.
  const WCHAR* name = DCFont(dc)->lf.lfFaceName;
  int n = Len(name);
  // Without a buffer the answer counts the terminator; with one, the copied characters alone are
  // counted.
  if (!face) return n + 1;
  if (count <= 0) return 0;
  int k = std::min(n, count - 1);
  std::memcpy(face, name, sizeof(WCHAR) * k);
  face[k] = 0;
  return k;
}

// The limit of 0 does no harm, since no fit count is requested.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  FontObj* f = DCFont(dc);
  TEXTMETRICW tm;
  FontMetrics(f, &tm);
  if (tm.tmHeight <= 0) return FALSE;
  int w = 0, fitted = 0;
  bool stop = false;
  for (int i = 0; i < count; ++i) {
    char32_t c = text[i];
    int units = 1;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    w += FontCharAdvance(f, c);
    for (int k = 0; k < units; ++k) {
      // Positions are per UTF-16 unit, so both halves of a pair get the same running width and
      // both count towards fit.
      if (dx) dx[i + k] = w;
      if (!stop && w <= maxExtent) ++fitted;
    }
    if (w > maxExtent) stop = true;
    i += units - 1;
  }
  if (fit) *fit = fitted;
  // The width covers the whole string even when the limit was passed. With advances of 6 and a
  // limit of 20, four characters give fit 3 and width 24.
  size->cx = w;
  size->cy = tm.tmHeight;
  return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  DCObj* dc = LookupDC(hdc);
  // A null text is accepted with a count of 0, as a call that just fills the rectangle needs.
  if (!dc || (count && !text)) return FALSE;
  return DrawRun(dc, x, y, dc->textAlign, text, (int)count, dx, options, rect);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  // Stopped here because the conversion to UINT would turn a negative count into a huge one.
  if (count < 0) return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !rect || !text) return 0;
  // A negative count means the text ends at its terminator.
  if (count < 0) count = Len(text);
  FontObj* f = DCFont(dc);
  TEXTMETRICW tm;
  FontMetrics(f, &tm);
  int lineH = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  // Prefix characters: "&x" shows x, "&&" shows "&".
  std::u16string src;
  for (int i = 0; i < count; ++i) {
    char16_t c = text[i];
    if (c == u'&' && !(format & DT_NOPREFIX)) {
      if (i + 1 < count && text[i + 1] == u'&') {
        src.push_back(u'&');
        ++i;
      }
      continue;
    }
    src.push_back(c);
  }
  std::vector<Line> lines;
  int boxW = rect->right - rect->left;
  // Tabs are expanded before measuring, so the stored width belongs to the text that is drawn.
  auto push = [&](const std::u16string& s) {
    Line l;
    l.text = ExpandTabs(f, s, (format & DT_EXPANDTABS) != 0);
    l.width = RunWidth(f, l.text);
    lines.push_back(l);
  };
  if (format & DT_SINGLELINE) {
    std::u16string s;
    for (char16_t c : src)
      if (c != u'\r' && c != u'\n') s.push_back(c);
    push(s);
  } else {
    // Starting with one paragraph makes empty text yield one line, and a final line break adds an
    // empty line.
    std::vector<std::u16string> paras(1);
    for (size_t i = 0; i < src.size(); ++i) {
      if (src[i] == u'\r') {
        // A carriage return followed by a line feed counts as one break.
        if (i + 1 < src.size() && src[i + 1] == u'\n') ++i;
        paras.emplace_back();
      } else if (src[i] == u'\n') {
        paras.emplace_back();
      } else {
        paras.back().push_back(src[i]);
      }
    }
    for (const std::u16string& p : paras) {
      if (!(format & DT_WORDBREAK)) {
        push(p);
        continue;
      }
      // Breaks between words where the line would pass the rectangle's width.
      std::u16string cur;
      size_t i = 0;
      bool any = false;
      while (i < p.size()) {
        size_t j = i;
        while (j < p.size() && p[j] != u' ') ++j;
        std::u16string word = p.substr(i, j - i);
        std::u16string trial = cur.empty() ? word : cur + u" " + word;
        // With characters 6 wide and a box of 60, "hello big" takes 54 and stays, and adding
        // "world" would take 90, so it starts a new line. A single word wider than the box is not
        // split.
        if (!cur.empty() && RunWidth(f, trial) > boxW) {
          push(cur);
          any = true;
          cur = word;
        } else {
          cur = trial;
        }
        // Runs of spaces are skipped and words joined again with one space, so wrapped text loses
        // leading and repeated spaces.
        i = j;
        while (i < p.size() && p[i] == u' ') ++i;
      }
      // An empty paragraph must still give a line, or blank lines would vanish.
      if (!cur.empty() || !any) push(cur);
    }
  }
  if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT)) {
    // Lines wider than the rectangle end in "..." at the last character that fits.
    for (Line& l : lines) {
      if (l.width <= boxW) continue;
      std::u16string t = l.text;
      while (!t.empty() && RunWidth(f, t + u"...") > boxW) t.pop_back();
      // In a box too narrow even for the dots, the dots are all that is left.
      l.text = t + u"...";
      l.width = RunWidth(f, l.text);
    }
  }
  int totalH = lineH * (int)lines.size();
  int maxW = 0;
  for (const Line& l : lines) maxW = std::max(maxW, l.width);
  // Measures only: the rectangle's right and bottom are moved to fit the text, and nothing is
  // drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + maxW;
    rect->bottom = rect->top + totalH;
    return totalH;
  }
  int top = rect->top;
  // Vertical alignment applies to single lines; several lines start at the top. A line of 14
  // centred in a box of 26 starts 6 down.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect->top + (rect->bottom - rect->top - lineH) / 2;
    else if (format & DT_BOTTOM)
      top = rect->bottom - lineH;
  }
  UINT opts = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    int x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (boxW - l.width) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - l.width;
    int y = top + (int)i * lineH;
    // The position already includes the alignment, so the context's own text alignment is left
    // out; using it would shift the line twice.
    DrawRun(dc, x, y, TA_TOP | TA_LEFT, l.text.data(), (int)l.text.size(), nullptr, opts, rect);
  }
  // Counts from the rectangle's top to the line's bottom: 6 + 14 = 20 for the centred line above.
  if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + lineH;
  return totalH;
}
