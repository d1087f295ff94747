// The GDI object table, stock objects, device contexts, selection and the
// object calls (pens, brushes, palettes, regions, bitmaps, GetObject).
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/ui/internal.h"

namespace plat::ui {

namespace {

// Owns every GDI object, DCs included. A handle is a number from `next`, not a pointer, so a stale
// handle fails its lookup instead of reaching freed memory. Objects sit behind unique_ptr, so
// their addresses survive a rehash of the map.
struct ObjTable {
  std::mutex mu;
  std::unordered_map<UINT_PTR, std::unique_ptr<GdiObj>> objs;
  UINT_PTR next = 0x100000;
};

ObjTable& Table() {
  static ObjTable* t = new ObjTable;  // outlives static destructors of callers
  return *t;
}

// Raw pointers into the object table, which owns the objects. The order of `brushes` follows the
// WHITE_BRUSH to NULL_BRUSH indices; `pens` holds white, black and null.
struct Stock {
  BrushObj* brushes[6] = {};
  PenObj* pens[3] = {};
  FontObj* system = nullptr;
  FontObj* gui = nullptr;
  FontObj* fixed = nullptr;
  PaletteObj* palette = nullptr;
  BitmapObj* bitmap = nullptr;
  HBRUSH sysBrushes[32] = {};
};

// Indexed by the COLOR_* constants, so the order is fixed. The first 27 slots are filled, and the
// accessors below reject indices from 27 up.
DWORD g_sysColors[32] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // background
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // app workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(192, 192, 192),  // static
    RGB(0, 0, 0),        // static text
};

// The pointer is taken before the move empties `o`. The stock flag makes DeleteObject report
// success and leave the object alone.
template <class T>
T* MakeStock(std::unique_ptr<T> o) {
  T* p = o.get();
  p->stock = true;
  AddObject(std::move(o));
  return p;
}

// Built on first use, once, under the language's guard for local statics. Code inside the
// initializer must not call StockBrush, StockPen and the like: they come back to Stocks() while it
// is still being initialized.
Stock& Stocks() {
  static Stock* s = [] {
    Stock* st = new Stock;
    const COLORREF brushColors[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                     RGB(0, 0, 0)};
    for (int i = 0; i < 5; ++i) {
      auto b = std::make_unique<BrushObj>();
      b->color = brushColors[i];
      st->brushes[i] = MakeStock(std::move(b));
    }
    auto nb = std::make_unique<BrushObj>();
    nb->null = true;
    st->brushes[5] = MakeStock(std::move(nb));
    const COLORREF penColors[2] = {RGB(255, 255, 255), RGB(0, 0, 0)};
    for (int i = 0; i < 2; ++i) {
      auto p = std::make_unique<PenObj>();
      p->color = penColors[i];
      st->pens[i] = MakeStock(std::move(p));
    }
    auto np = std::make_unique<PenObj>();
    np->style = PS_NULL;
    st->pens[2] = MakeStock(std::move(np));
    auto mkFont = [](const char16_t* face, int height, int weight) {
      auto f = std::make_unique<FontObj>();
      f->lf.lfHeight = height;
      f->lf.lfWeight = weight;
      // Copies at most LF_FACESIZE - 1 characters, keeping the last slot for the terminator.
      for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->lf.lfFaceName[i] = face[i];
      return MakeStock(std::move(f));
    };
    st->system = mkFont(u"System", -12, FW_BOLD);
    st->gui = mkFont(u"Tahoma", -11, FW_NORMAL);
    st->fixed = mkFont(u"Courier New", -12, FW_NORMAL);
    auto pal = std::make_unique<PaletteObj>();
    // The default palette: the 20 static colours.
    static const BYTE kStatic[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (auto& c : kStatic) pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    st->palette = MakeStock(std::move(pal));
    auto bm = std::make_unique<BitmapObj>();
    // The 1 x 1 monochrome bitmap a new memory DC starts with; bit 0 is black and bit 1 white.
    InitSurface(&bm->surf, 1, 1, 1, true);
    bm->surf.deviceMono = true;
    bm->surf.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    st->bitmap = MakeStock(std::move(bm));
    // Each brush copies its colour here, so a later change to g_sysColors would not reach it.
    for (int i = 0; i < 27; ++i) {
      auto b = std::make_unique<BrushObj>();
      b->color = g_sysColors[i];
      st->sysBrushes[i] = (HBRUSH)MakeStock(std::move(b))->handle;
    }
    return st;
  }();
  return *s;
}

}  // namespace

// Takes ownership and gives the object its handle. Ids start at 0x100000 and only grow, which
// keeps them clear of the small COLOR_* + 1 values that IsSysColorBrushHandle recognises.
void* AddObject(std::unique_ptr<GdiObj> obj) {
  ObjTable& t = Table();
  std::lock_guard lock(t.mu);
  UINT_PTR id = t.next;
  t.next += 4;
  obj->handle = (void*)id;
  void* h = obj->handle;
  t.objs.emplace(id, std::move(obj));
  return h;
}

// The table keeps ownership. The returned pointer lasts until DestroyObject removes the object,
// and the lock covers the search, not the use that follows.
GdiObj* LookupObject(const void* handle) {
  if (!handle) return nullptr;
  ObjTable& t = Table();
  std::lock_guard lock(t.mu);
  auto it = t.objs.find((UINT_PTR)handle);
  return it == t.objs.end() ? nullptr : it->second.get();
}

void DestroyObject(GdiObj* obj) {
  ObjTable& t = Table();
  // Declared outside the locked block so that the object is freed after the mutex is released. A
  // destructor that reached the table under the lock would deadlock, since std::mutex is not
  // recursive.
  std::unique_ptr<GdiObj> gone;
  {
    std::lock_guard lock(t.mu);
    auto it = t.objs.find((UINT_PTR)obj->handle);
    if (it == t.objs.end()) return;
    gone = std::move(it->second);
    t.objs.erase(it);
  }
}

// The one place that changes `selected`, the number of DC slots holding an object. It may destroy
// the old object: a pen deleted while selected has deletePending set and goes when its count falls
// from 1 to 0. Callers must therefore read what they need from the old object first.
void SelectInto(GdiObj** slot, GdiObj* obj) {
  GdiObj* old = *slot;
  if (old == obj) return;
  if (obj) obj->selected++;
  *slot = obj;
  if (old) {
    old->selected--;
    if (old->selected == 0 && old->deletePending) DestroyObject(old);
  }
}

void ReleaseDCObjects(DCObj* dc) {
  // Must come before the SelectInto below, which may free the bitmap.
  if (dc->bitmap) dc->bitmap->selectedIn = nullptr;
  SelectInto((GdiObj**)&dc->bitmap, nullptr);
  SelectInto((GdiObj**)&dc->pen, nullptr);
  SelectInto((GdiObj**)&dc->brush, nullptr);
  SelectInto((GdiObj**)&dc->font, nullptr);
  SelectInto((GdiObj**)&dc->palette, nullptr);
}

// No range check: the index must be 0 to 5. GetStockObject filters it for outside callers.
BrushObj* StockBrush(int index) { return Stocks().brushes[index]; }
PenObj* StockPen(int index) { return Stocks().pens[index]; }
// The two variable-pitch requests share the GUI font and the two system ones the bold font; other
// indices get the fixed-pitch font.
FontObj* StockFont(int index) {
  if (index == DEFAULT_GUI_FONT || index == ANSI_VAR_FONT) return Stocks().gui;
  if (index == SYSTEM_FONT || index == DEVICE_DEFAULT_FONT) return Stocks().system;
  return Stocks().fixed;
}
PaletteObj* StockPalette() { return Stocks().palette; }
BitmapObj* StockBitmap() { return Stocks().bitmap; }
HBRUSH SysColorBrush(int index) {
  if (index < 0 || index >= 27) return nullptr;
  return Stocks().sysBrushes[index];
}
// Recognises the convention of passing a colour index plus one in place of a brush:
// (HBRUSH)(COLOR_WINDOW + 1) is 6 and yields index 5. `index` is written only on a match.
bool IsSysColorBrushHandle(HBRUSH b, int* index) {
  UINT_PTR v = (UINT_PTR)b;
  if (v >= 1 && v <= 27) {
    *index = int(v - 1);
    return true;
  }
  return false;
}

COLORREF ResolveColor(DCObj* dc, COLORREF c) {
  // A high byte of 1 marks a PALETTEINDEX colour, whose low 16 bits pick an entry of the DC's
  // palette, or of the stock palette if it has none. An index past the end gives black. For other
  // values the high byte is dropped, so a PALETTERGB colour becomes plain RGB.
  if ((c >> 24) == 0x01) {
    PaletteObj* pal = dc && dc->palette ? dc->palette : StockPalette();
    WORD i = WORD(c & 0xFFFF);
    if (i >= pal->entries.size()) return RGB(0, 0, 0);
    const PALETTEENTRY& e = pal->entries[i];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return c & 0xFFFFFF;
}

DWORD ColorToRawFor(DCObj* dc, const Surface& s, COLORREF c) {
  return s.ColorToRaw(ResolveColor(dc, c));
}

// Works out where a DC draws: the surface, the clip region in surface coordinates, and the offset
// to add to logical coordinates. Nothing is cached, so a window that moved or was covered is
// handled at the next call. The surface pointer belongs to the bitmap or screen and should not
// outlive the drawing call.
Target ResolveTarget(DCObj* dc) {
  Target t;
  if (!dc) return t;
  POINT base{0, 0};
  if (dc->dcKind == DCKind::Memory) {
    BitmapObj* bm = dc->bitmap ? dc->bitmap : StockBitmap();
    t.surf = &bm->surf;
    t.clip.Set(RECT{0, 0, bm->surf.width, bm->surf.height});
  } else {
    EnsureScreen();
    Surface& scr = ScreenSurface();
    RECT whole{0, 0, scr.width, scr.height};
    if (dc->dcKind == DCKind::Window) {
      Window* w = LookupWindow((HWND)dc->hwndId);
      // The window is gone although its DC remains; the empty target makes callers skip drawing.
      if (!w) return Target{};
      std::lock_guard lock(g_windowMutex);
      RECT r = dc->wholeWindow ? ScreenWindowRect(w) : ScreenClientRect(w);
      base = POINT{r.left, r.top};
      t.clip = VisibleRegion(w, !dc->wholeWindow);
      t.clip.Intersect(whole);
      // paintRgn is used without an offset, so it must already be in screen coordinates.
      if (dc->painting) t.clip.Intersect(dc->paintRgn);
    } else {
      t.clip.Set(whole);
    }
    t.surf = &scr;
  }
  if (dc->hasUserClip) {
    Region uc = dc->userClip;
    // The user clip is relative to the DC's origin and ignores the viewport. With a client area at
    // (100,50) and a viewport origin of (10,0), a clip of {0,0,20,20} becomes {100,50,120,70},
    // while ox is 110.
    uc.Offset(base.x, base.y);
    t.clip.Intersect(uc);
  }
  t.ox = base.x + dc->viewportOrg.x;
  t.oy = base.y + dc->viewportOrg.y;
  return t;
}

}  // namespace plat::ui

using namespace plat::ui;

// ---------------------------------------------------------------------------
// DCs

namespace {

// The DC enters the table first, then its defaults are selected through SelectInto so that their
// counts match what ReleaseDCObjects later takes off. `p` stays valid because the table owns the
// same heap object.
DCObj* NewDC(DCKind kind) {
  auto dc = std::make_unique<DCObj>();
  dc->dcKind = kind;
  DCObj* p = dc.get();
  AddObject(std::move(dc));
  SelectInto((GdiObj**)&p->pen, StockPen(1));
  SelectInto((GdiObj**)&p->brush, StockBrush(WHITE_BRUSH));
  SelectInto((GdiObj**)&p->font, StockFont(SYSTEM_FONT));
  SelectInto((GdiObj**)&p->palette, StockPalette());
  if (kind == DCKind::Memory) {
    SelectInto((GdiObj**)&p->bitmap, StockBitmap());
  }
  return p;
}

// Sets one DC attribute and returns what it was; `fail` for a bad DC.
template <class T>
T SwapAttr(HDC hdc, T DCObj::*field, T value, T fail) {
  // The value is stored unchecked; a setter that limits its range must test before calling, as
  // SetBkMode does.
  DCObj* dc = LookupDC(hdc);
  if (!dc) return fail;
  T old = dc->*field;
  dc->*field = value;
  return old;
}

template <class T>
T AttrOf(HDC hdc, T DCObj::*field, T fail) {
  DCObj* dc = LookupDC(hdc);
  return dc ? dc->*field : fail;
}

BOOL SwapOrigin(HDC hdc, POINT DCObj::*field, int x, int y, LPPOINT old) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->*field;
  dc->*field = POINT{x, y};
  return TRUE;
}

}  // namespace

// Each call creates a new DC that the caller must give back with ReleaseDC. The DC keeps the
// window's id, not its pointer, so it can outlive the window: ResolveTarget looks the id up again
// each time.
HDC GetDC(HWND hwnd) {
  if (!hwnd) return (HDC)NewDC(DCKind::Screen)->handle;
  Window* w = LookupWindow(hwnd);
  if (!w) return nullptr;
  DCObj* dc = NewDC(DCKind::Window);
  dc->hwndId = w->id;
  return (HDC)dc->handle;
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  HDC h = GetDC(hwnd);
  // Moves the origin from the client area to the window's corner and lets drawing reach the frame.
  if (DCObj* dc = LookupDC(h)) dc->wholeWindow = true;
  return h;
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  (void)hwnd;
  DCObj* dc = LookupDC(hdc);
  // Memory DCs are refused here and go through DeleteDC.
  if (!dc || dc->dcKind == DCKind::Memory) return 0;
  // The objects must be let go before the DC is destroyed; otherwise their counts would stay
  // raised and a pending delete would not complete.
  ReleaseDCObjects(dc);
  DestroyObject(dc);
  // Drawing done outside a message loop shows as well.
  PresentIfDirty(false);
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  // `hdc` is only checked for validity. The new DC starts on the 1 x 1 stock bitmap, so a caller
  // selects a bitmap of its own before useful drawing.
  if (hdc && !LookupDC(hdc)) return nullptr;
  return (HDC)NewDC(DCKind::Memory)->handle;
}

BOOL DeleteDC(HDC hdc) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  ReleaseDCObjects(dc);
  DestroyObject(dc);
  return TRUE;
}

HWND WindowFromDC(HDC hdc) {
  DCObj* dc = LookupDC(hdc);
  return dc && dc->dcKind == DCKind::Window ? (HWND)dc->hwndId : nullptr;
}

// A snapshot for SaveDC. Objects are kept as handles and do not count as selected, so one deleted
// after the save simply fails its lookup on restore and the DC keeps its current object.
struct DCObj::Saved {
  HGDIOBJ bitmap, pen, brush, font, palette;
  COLORREF textColor, bkColor;
  int bkMode;
  UINT textAlign;
  POINT cur, viewportOrg;
  int rop2, stretchMode, polyFill;
  bool hasUserClip;
  Region userClip;
};

int SaveDC(HDC hdc) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return 0;
  auto s = std::make_shared<DCObj::Saved>();
  s->bitmap = dc->bitmap ? dc->bitmap->handle : nullptr;
  s->pen = dc->pen ? dc->pen->handle : nullptr;
  s->brush = dc->brush ? dc->brush->handle : nullptr;
  s->font = dc->font ? dc->font->handle : nullptr;
  s->palette = dc->palette ? dc->palette->handle : nullptr;
  s->textColor = dc->textColor;
  s->bkColor = dc->bkColor;
  s->bkMode = dc->bkMode;
  s->textAlign = dc->textAlign;
  s->cur = dc->cur;
  s->viewportOrg = dc->viewportOrg;
  s->rop2 = dc->rop2;
  s->stretchMode = dc->stretchMode;
  s->polyFill = dc->polyFill;
  s->hasUserClip = dc->hasUserClip;
  s->userClip = dc->userClip;
  dc->saved.push_back(s);
  // The level is the depth of the stack after the push, so the first save returns 1.
  return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int level) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || dc->saved.empty()) return FALSE;
  int n = (int)dc->saved.size();
  // Negative levels count back from the newest save: with 3 saves, -1 becomes 3 and -3 becomes 1.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  // The shared pointer is copied before the resize, which drops this level and those above it and
  // would otherwise free the snapshot being read.
  auto s = dc->saved[level - 1];
  dc->saved.resize(level - 1);
  if (s->bitmap && dc->dcKind == DCKind::Memory) SelectObject(hdc, s->bitmap);
  if (s->pen) SelectObject(hdc, s->pen);
  if (s->brush) SelectObject(hdc, s->brush);
  if (s->font) SelectObject(hdc, s->font);
  // Palettes need their own call because SelectObject rejects them.
  if (s->palette) SelectPalette(hdc, (HPALETTE)s->palette, FALSE);
  dc->textColor = s->textColor;
  dc->bkColor = s->bkColor;
  dc->bkMode = s->bkMode;
  dc->textAlign = s->textAlign;
  dc->cur = s->cur;
  dc->viewportOrg = s->viewportOrg;
  dc->rop2 = s->rop2;
  dc->stretchMode = s->stretchMode;
  dc->polyFill = s->polyFill;
  dc->hasUserClip = s->hasUserClip;
  dc->userClip = s->userClip;
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  DCObj* dc = LookupDC(hdc);
  GdiObj* o = LookupObject(obj);
  // An object waiting for deletion cannot be selected again, so its count can only fall.
  if (!dc || !o || o->deletePending) return nullptr;
  switch (o->kind) {
    case ObjKind::Pen: {
      // Read before SelectInto, which may destroy the old pen. The other cases keep the same
      // order.
      HGDIOBJ old = dc->pen ? dc->pen->handle : nullptr;
      SelectInto((GdiObj**)&dc->pen, o);
      return old;
    }
    case ObjKind::Brush: {
      HGDIOBJ old = dc->brush ? dc->brush->handle : nullptr;
      SelectInto((GdiObj**)&dc->brush, o);
      return old;
    }
    case ObjKind::Font: {
      HGDIOBJ old = dc->font ? dc->font->handle : nullptr;
      SelectInto((GdiObj**)&dc->font, o);
      return old;
    }
    case ObjKind::Bitmap: {
      if (dc->dcKind != DCKind::Memory) return nullptr;
      auto* bm = static_cast<BitmapObj*>(o);
      // A bitmap may be in one DC at a time. Stock bitmaps leave selectedIn unset, so the default
      // bitmap can sit in many memory DCs at once. Selecting a bitmap again into its own DC is
      // allowed.
      if (bm->selectedIn && bm->selectedIn != dc) return nullptr;
      HGDIOBJ old = dc->bitmap ? dc->bitmap->handle : nullptr;
      if (dc->bitmap) dc->bitmap->selectedIn = nullptr;
      SelectInto((GdiObj**)&dc->bitmap, bm);
      if (!bm->stock) bm->selectedIn = dc;
      return old;
    }
    case ObjKind::Region: {
      // The clip takes a copy of the region, so the region does not become selected and may be
      // deleted at once. The result is the region type cast to a handle, not a previous object.
      int r = SelectClipRgn(hdc, (HRGN)obj);
      return (HGDIOBJ)(UINT_PTR)r;
    }
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ obj) {
  GdiObj* o = LookupObject(obj);
  // DCs are freed through DeleteDC or ReleaseDC, which also let their objects go.
  if (!o || o->kind == ObjKind::DC) return FALSE;
  if (o->stock) return TRUE;
  if (o->selected > 0) {
    o->deletePending = true;  // goes when the last DC lets it go
    return TRUE;
  }
  DestroyObject(o);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
  GdiObj* o = LookupObject(obj);
  if (!o) return 0;
  if (o->kind == ObjKind::DC) return static_cast<DCObj*>(o)->dcKind == DCKind::Memory ? OBJ_MEMDC : OBJ_DC;
  // The cast relies on the ObjKind values being equal to the OBJ_* codes.
  return (DWORD)o->kind;
}

// With a null `out`, returns the size to allocate; otherwise the bytes written, or 0 for an
// unsupported kind or, apart from fonts, a buffer too small.
int GetObjectW(HGDIOBJ obj, int size, LPVOID out) {
  GdiObj* o = LookupObject(obj);
  if (!o) return 0;
  switch (o->kind) {
    case ObjKind::Bitmap: {
      auto* bm = static_cast<BitmapObj*>(o);
      if (!out) return bm->dib ? (int)sizeof(DIBSECTION) : (int)sizeof(BITMAP);
      if (size < (int)sizeof(BITMAP)) return 0;
      BITMAP b{};
      b.bmType = 0;
      b.bmWidth = bm->surf.width;
      b.bmHeight = bm->surf.height;
      // A device bitmap reports rows padded to 16 bits: 17 pixels at 1 bpp give (17 + 15) / 16 * 2
      // = 4 bytes. A DIB section reports its real stride, since callers walk bmBits with it.
      b.bmWidthBytes = bm->dib ? bm->surf.stride : ((bm->surf.width * bm->surf.bpp + 15) / 16) * 2;
      b.bmPlanes = 1;
      b.bmBitsPixel = WORD(bm->surf.bpp);
      b.bmBits = bm->dib ? bm->surf.bits : nullptr;
      // A DIB section fills the larger record only when the buffer has room; a caller passing a
      // plain BITMAP still gets that part.
      if (bm->dib && size >= (int)sizeof(DIBSECTION)) {
        DIBSECTION ds{};
        ds.dsBm = b;
        ds.dsBmih = bm->dibHeader;
        ds.dsBitfields[0] = bm->surf.masks[0];
        ds.dsBitfields[1] = bm->surf.masks[1];
        ds.dsBitfields[2] = bm->surf.masks[2];
        std::memcpy(out, &ds, sizeof ds);
        return sizeof ds;
      }
      std::memcpy(out, &b, sizeof b);
      return sizeof b;
    }
    case ObjKind::Pen: {
      auto* p = static_cast<PenObj*>(o);
      if (!out) return sizeof(LOGPEN);
      if (size < (int)sizeof(LOGPEN)) return 0;
      LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->color};
      std::memcpy(out, &lp, sizeof lp);
      return sizeof lp;
    }
    case ObjKind::Brush: {
      auto* b = static_cast<BrushObj*>(o);
      if (!out) return sizeof(LOGBRUSH);
      if (size < (int)sizeof(LOGBRUSH)) return 0;
      LOGBRUSH lb{UINT(b->null ? BS_NULL : BS_SOLID), b->color, 0};
      std::memcpy(out, &lb, sizeof lb);
      return sizeof lb;
    }
    case ObjKind::Font: {
      auto* f = static_cast<FontObj*>(o);
      if (!out) return sizeof(LOGFONTW);
      // Unlike the other kinds, a short buffer receives as much of the LOGFONTW as fits.
      int n = std::min(size, (int)sizeof(LOGFONTW));
      std::memcpy(out, &f->lf, n);
      return n;
    }
    case ObjKind::Palette: {
      auto* p = static_cast<PaletteObj*>(o);
      if (!out) return sizeof(WORD);
      if (size < (int)sizeof(WORD)) return 0;
      WORD n = WORD(p->entries.size());
      std::memcpy(out, &n, sizeof n);
      return sizeof n;
    }
    default: return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return nullptr;
  GdiObj* o = nullptr;
  switch (type) {
    case OBJ_PEN: o = dc->pen; break;
    case OBJ_BRUSH: o = dc->brush; break;
    case OBJ_FONT: o = dc->font; break;
    case OBJ_PAL: o = dc->palette; break;
    // Only memory DCs have a bitmap to report; window and screen DCs give NULL.
    case OBJ_BITMAP: o = dc->dcKind == DCKind::Memory ? (GdiObj*)(dc->bitmap ? dc->bitmap : StockBitmap()) : nullptr; break;
  }
  return o ? o->handle : nullptr;
}

HGDIOBJ GetStockObject(int index) {
  // The listed cases keep unchecked indices away from the stock arrays. Pens are mapped by hand
  // because their array starts at 0.
  switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: return StockBrush(index)->handle;
    case WHITE_PEN: return StockPen(0)->handle;
    case BLACK_PEN: return StockPen(1)->handle;
    case NULL_PEN: return StockPen(2)->handle;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: return StockFont(index)->handle;
    case DEFAULT_PALETTE: return StockPalette()->handle;
  }
  return nullptr;
}

int GetDeviceCaps(HDC hdc, int index) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return 0;
  switch (index) {
    case HORZRES: return plat::screen::Width();
    case VERTRES: return plat::screen::Height();
    case BITSPIXEL:
      // A memory DC reports the depth of its selected bitmap, so this is 1 until the caller
      // selects another.
      if (dc->dcKind == DCKind::Memory && dc->bitmap) return dc->bitmap->surf.bpp;
      return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return 0;
    case SIZEPALETTE: return 0;
  }
  return 0;
}

DWORD GetSysColor(int index) { return index >= 0 && index < 27 ? g_sysColors[index] : 0; }
HBRUSH GetSysColorBrush(int index) { return SysColorBrush(index); }

// ---------------------------------------------------------------------------
// Pens and brushes

HPEN CreatePen(int style, int width, COLORREF color) {
  auto p = std::make_unique<PenObj>();
  // Styles other than PS_NULL are stored as solid, so dashed and dotted pens draw unbroken lines
  // and GetObjectW reports PS_SOLID.
  p->style = style == PS_NULL ? PS_NULL : PS_SOLID;
  // Width 0, GDI's name for a one-pixel pen, becomes 1; negative widths do too.
  p->width = std::max(1, width);
  p->color = color;
  return (HPEN)AddObject(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<BrushObj>();
  b->color = color;
  return (HBRUSH)AddObject(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  // BS_NULL is the one style treated apart; others become a solid brush of lbColor.
  if (lb->lbStyle == BS_NULL) {
    auto b = std::make_unique<BrushObj>();
    b->null = true;
    return (HBRUSH)AddObject(std::move(b));
  }
  return CreateSolidBrush(lb->lbColor);
}

// ---------------------------------------------------------------------------
// Palettes

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  // The count is checked before the entries are read, as it gives the length of the array that
  // ends the record.
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 256) return nullptr;
  auto p = std::make_unique<PaletteObj>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return (HPALETTE)AddObject(std::move(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground) {
  (void)forceBackground;
  DCObj* dc = LookupDC(hdc);
  auto* p = LookupAs<PaletteObj>(pal, ObjKind::Palette);
  if (!dc || !p) return nullptr;
  HGDIOBJ old = dc->palette ? dc->palette->handle : nullptr;
  SelectInto((GdiObj**)&dc->palette, p);
  return (HPALETTE)old;
}

UINT RealizePalette(HDC hdc) {
  // The screen is true colour: a logical palette maps onto it without change.
  DCObj* dc = LookupDC(hdc);
  if (!dc || !dc->palette) return GDI_ERROR;
  // Returns the number of entries mapped: 0 for the stock palette, the full size for a palette of
  // the program.
  return dc->palette->stock ? 0 : (UINT)dc->palette->entries.size();
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries) {
  auto* p = LookupAs<PaletteObj>(pal, ObjKind::Palette);
  if (!p) return 0;
  if (!entries) return (UINT)p->entries.size();
  UINT n = 0;
  // Stops at the end of the palette or at `count`, whichever comes first: from 20 entries, start
  // 18 and count 5 copy 2. A start past the end copies none.
  for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n) entries[n] = p->entries[i];
  return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto* p = LookupAs<PaletteObj>(pal, ObjKind::Palette);
  // The stock palette is shared by DCs and stays read-only.
  if (!p || !entries || p->stock) return 0;
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n) p->entries[i] = entries[n];
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color) {
  auto* p = LookupAs<PaletteObj>(pal, ObjKind::Palette);
  if (!p || p->entries.empty()) return CLR_INVALID;
  std::vector<RGBQUAD> q;
  // NearestIndex takes RGBQUADs, which store blue first, so the channels are named in that order.
  for (auto& e : p->entries) q.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
  return NearestIndex(q.data(), (int)q.size(), color & 0xFFFFFF);
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries) {
  (void)hdc;
  return GetPaletteEntries((HPALETTE)StockPalette()->handle, start, count, entries);
}

// ---------------------------------------------------------------------------
// Regions and clipping

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_unique<RegionObj>();
  // Swapped corners are put in order, so the region does not depend on which corner comes first.
  r->rgn.Set(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  return (HRGN)AddObject(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

static int RegionType(const Region& r) {
  if (r.Empty()) return NULLREGION;
  return r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  auto* d = LookupAs<RegionObj>(dst, ObjKind::Region);
  auto* ra = LookupAs<RegionObj>(a, ObjKind::Region);
  auto* rb = LookupAs<RegionObj>(b, ObjKind::Region);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  // The result is built in a copy and stored last, so `dst` may be the same region as `a` or `b`,
  // and an unknown mode leaves it unchanged.
  Region out = ra->rgn;
  switch (mode) {
    case RGN_AND: out.Intersect(rb->rgn); break;
    case RGN_OR: out.Add(rb->rgn); break;
    case RGN_DIFF: out.Subtract(rb->rgn); break;
    // The union minus the overlap: spans 0 to 10 and 5 to 15 leave 0 to 5 and 10 to 15.
    case RGN_XOR: {
      Region both = ra->rgn;
      both.Intersect(rb->rgn);
      out.Add(rb->rgn);
      out.Subtract(both);
      break;
    }
    case RGN_COPY: break;
    default: return ERROR;
  }
  d->rgn = out;
  return RegionType(out);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  auto* r = LookupAs<RegionObj>(rgn, ObjKind::Region);
  if (!r) return FALSE;
  r->rgn.Set(RECT{left, top, right, bottom});
  return TRUE;
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
  auto* r = LookupAs<RegionObj>(rgn, ObjKind::Region);
  if (!r || !rect) return ERROR;
  *rect = r->rgn.Bounds();
  return RegionType(r->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  auto* r = LookupAs<RegionObj>(rgn, ObjKind::Region);
  return r && r->rgn.Contains(x, y);
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return ERROR;
  if (!rgn) {
    // A null region removes the limit. That differs from an empty region, which sets hasUserClip
    // and hides all drawing.
    dc->hasUserClip = false;
    dc->userClip.Clear();
    return SIMPLEREGION;
  }
  auto* r = LookupAs<RegionObj>(rgn, ObjKind::Region);
  if (!r) return ERROR;
  dc->hasUserClip = true;
  dc->userClip = r->rgn;  // device coordinates: not moved by the viewport origin
  return RegionType(dc->userClip);
}

static Region CurrentClipArea(DCObj* dc) {
  if (dc->hasUserClip) return dc->userClip;
  Region r;
  // With no user clip there is nothing to subtract from, so a rectangle far larger than the screen
  // stands for an unlimited area.
  r.Set(RECT{-100000, -100000, 100000, 100000});
  return r;
}

// Narrows the clip area to a logical rectangle, or takes the rectangle out of it.
static int CombineClipRect(HDC hdc, int left, int top, int right, int bottom, bool exclude) {
  DCObj* dc = LookupDC(hdc);
  if (!dc) return ERROR;
  Region r = CurrentClipArea(dc);
  // The rectangle is logical but userClip is in device coordinates, so the viewport origin is
  // added now. With an origin of x = 10, 0 to 20 is stored as 10 to 30 and stays there if the
  // origin changes later.
  RECT rc{left + dc->viewportOrg.x, top + dc->viewportOrg.y, right + dc->viewportOrg.x, bottom + dc->viewportOrg.y};
  if (exclude) r.Subtract(rc);
  else r.Intersect(rc);
  dc->userClip = r;
  dc->hasUserClip = true;
  return RegionType(r);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return CombineClipRect(hdc, left, top, right, bottom, false);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return CombineClipRect(hdc, left, top, right, bottom, true);
}

// Reports the area that can really be drawn, including window visibility and the paint region,
// moved back to logical coordinates by taking off the offset that drawing adds.
int GetClipBox(HDC hdc, LPRECT rect) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !rect) return ERROR;
  Target t = ResolveTarget(dc);
  if (!t.Valid()) {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  RECT b = t.clip.Bounds();
  OffsetRect(&b, -t.ox, -t.oy);
  *rect = b;
  return RegionType(t.clip);
}

// Takes effect at the next drawing call, when ResolveTarget adds the origin; a clip already set
// does not move with it.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SwapOrigin(hdc, &DCObj::viewportOrg, x, y, old); }

BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt) {
  DCObj* dc = LookupDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->viewportOrg;
  return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SwapOrigin(hdc, &DCObj::brushOrg, x, y, old); }

// ---------------------------------------------------------------------------
// DC attributes

COLORREF SetTextColor(HDC hdc, COLORREF c) { return SwapAttr(hdc, &DCObj::textColor, c, COLORREF(CLR_INVALID)); }
COLORREF GetTextColor(HDC hdc) { return AttrOf(hdc, &DCObj::textColor, COLORREF(CLR_INVALID)); }
COLORREF SetBkColor(HDC hdc, COLORREF c) { return SwapAttr(hdc, &DCObj::bkColor, c, COLORREF(CLR_INVALID)); }
COLORREF GetBkColor(HDC hdc) { return AttrOf(hdc, &DCObj::bkColor, COLORREF(CLR_INVALID)); }
int SetBkMode(HDC hdc, int mode) {
  // 0 is not a background mode, so callers can tell this refusal from a previous value.
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return SwapAttr(hdc, &DCObj::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) { return AttrOf(hdc, &DCObj::bkMode, 0); }
UINT SetTextAlign(HDC hdc, UINT align) { return SwapAttr(hdc, &DCObj::textAlign, align, UINT(GDI_ERROR)); }
UINT GetTextAlign(HDC hdc) { return AttrOf(hdc, &DCObj::textAlign, UINT(GDI_ERROR)); }
int SetROP2(HDC hdc, int rop2) { return SwapAttr(hdc, &DCObj::rop2, rop2, 0); }
int GetROP2(HDC hdc) { return AttrOf(hdc, &DCObj::rop2, 0); }
int SetStretchBltMode(HDC hdc, int mode) { return SwapAttr(hdc, &DCObj::stretchMode, mode, 0); }
int GetStretchBltMode(HDC hdc) { return AttrOf(hdc, &DCObj::stretchMode, 0); }
// Polygon compares the stored mode with WINDING alone, so other values fill by the alternate rule.
int SetPolyFillMode(HDC hdc, int mode) { return SwapAttr(hdc, &DCObj::polyFill, mode, 0); }
