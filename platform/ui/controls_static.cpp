// STATIC: left, centred and right text, rectangles and frames, bitmaps.
#include "platform/ui/controls_internal.h"

namespace plat::ui {
namespace {

// Each control keeps a small heap record, created at WM_NCCREATE, stored in window long 0 and
// freed at WM_NCDESTROY; messages outside that span find no record and go to DefWindowProcW.
// Messages change the font, image or text and invalidate the window, while drawing is left to
// Paint. Paint reads the style afresh on each call and picks between a plain fill, a frame, owner
// drawing, a bitmap and text. A bitmap loaded at creation belongs to the control; one set later
// with STM_SETIMAGE stays the caller's.
struct Static {
  HFONT font = nullptr;
  HGDIOBJ image = nullptr;
  bool ownsImage = false;  // loaded from the template's ordinal
};

void Paint(HWND h, Static* s, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  const LONG_PTR style = GetWindowLongW(h, GWL_STYLE);
  const DWORD type = (DWORD)style & SS_TYPEMASK;
  // These types return before ControlBrush is called, so the control's background brush plays no
  // part in them.
  switch (type) {
    case SS_BLACKRECT: FillColor(dc, r, kInk); return;
    case SS_GRAYRECT: FillColor(dc, r, kGreyInk); return;
    case SS_WHITERECT: FillColor(dc, r, kFace); return;
    case SS_BLACKFRAME: FrameColor(dc, r, kInk); return;
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT di{ODT_STATIC, (UINT)GetDlgCtrlID(h), 0, ODA_DRAWENTIRE, 0, h, dc, r, 0};
      SendMessageW(GetParent(h), WM_DRAWITEM, (WPARAM)GetDlgCtrlID(h), (LPARAM)&di);
      return;
    }
  }
  // WM_ERASEBKGND claims the erase without painting, so old content stays until this fill.
  HBRUSH bg = ControlBrush(h, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, bg);
  if (type == SS_BITMAP) {
    if (!s->image) return;
    BITMAP bm{};
    if (!GetObjectW(s->image, sizeof bm, &bm)) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ ob = SelectObject(mem, s->image);
    // Centring uses the client size: a 40 pixel bitmap in a 100 pixel control starts at 30, and a
    // 140 pixel one at -20, cut equally on both sides.
    const int x = (style & SS_CENTERIMAGE) ? (r.right - bm.bmWidth) / 2 : 0;
    const int y = (style & SS_CENTERIMAGE) ? (r.bottom - bm.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that DC goes, since a bitmap can be selected
    // into one DC at a time.
    SelectObject(mem, ob);
    DeleteDC(mem);
    return;
  }
  if (type == SS_ICON) return;
  std::u16string text = WindowText(h);
  HGDIOBJ of = SelectObject(dc, ControlFont(s->font));
  SetBkMode(dc, TRANSPARENT);
  UINT fmt = DT_EXPANDTABS;
  if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
  else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
  else if (type == SS_LEFTNOWORDWRAP) fmt |= DT_LEFT | DT_SINGLELINE;
  else fmt |= DT_LEFT | DT_WORDBREAK;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // DT_VCENTER works only together with DT_SINGLELINE, so centring gives up word wrap.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~(UINT)DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  DrawTextW(dc, text.c_str(), (int)text.size(), &r, fmt);
  if (style & SS_SUNKEN) FrameColor(dc, r, kGreyInk);
  SelectObject(dc, of);
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Static* s = ControlState<Static>(h);
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongW(h, 0, (LONG_PTR) new Static);
      return DefWindowProcW(h, msg, wp, lp);
    case WM_NCDESTROY:
      if (s && s->ownsImage) DeleteObject(s->image);
      delete s;
      // With the slot cleared, a late message sees a null record rather than a freed one.
      SetWindowLongW(h, 0, 0);
      return DefWindowProcW(h, msg, wp, lp);
  }
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: {
      // A dialog item whose text is an ordinal: the bitmap of that id from the instance.
      const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
      // The name may be a small integer instead of a pointer, so IS_INTRESOURCE must be tested
      // before the first character is read.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] == 0xFFFF) {
        const WORD ordinal = cs->lpszName[1];
        if ((cs->style & SS_TYPEMASK) == SS_BITMAP) {
          s->image = LoadBitmapW(cs->hInstance, MAKEINTRESOURCEW(ordinal));
          s->ownsImage = s->image != nullptr;
        } else if ((cs->style & SS_TYPEMASK) == SS_ICON) {
          // ownsImage stays false here: LoadIconW hands out a shared icon that must not be
          // destroyed.
          s->image = LoadIconW(cs->hInstance, MAKEINTRESOURCEW(ordinal));
        }
        DefWindowProcW(h, WM_SETTEXT, 0, (LPARAM)u"");
      }
      return 0;
    }
    case WM_SETFONT:
      s->font = (HFONT)wp;
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)s->font;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Paint(h, s, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    // HTTRANSPARENT passes the mouse to the window underneath, so clicks reach the control only
    // with SS_NOTIFY.
    case WM_NCHITTEST: return (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_GETIMAGE: return (LRESULT)s->image;
    case STM_SETIMAGE: {
      HGDIOBJ old = s->image;
      s->image = (HGDIOBJ)lp;
      s->ownsImage = false;  // the caller takes the old one back
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

void RegisterStaticClass() { RegisterControlClass(WC_STATICW, StaticProc, CS_PARENTDC | CS_GLOBALCLASS); }

}  // namespace plat::ui
