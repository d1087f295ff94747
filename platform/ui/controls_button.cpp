// BUTTON: push and default push buttons, check boxes, radio buttons, group
// boxes and owner-drawn buttons, drawn as the handheld's plain controls.
#include "platform/ui/controls_internal.h"

namespace plat::ui {
namespace {

// Implements the button window class: one window procedure serves push, check, radio, group box
// and owner-drawn buttons and picks the behaviour from the type bits of the window style. Each
// window owns a heap-allocated state record, created at WM_NCCREATE and deleted at WM_NCDESTROY.
// Stylus and key input changes that record and invalidates the window, and the next WM_PAINT draws
// from it. A completed press goes through one click routine, which updates the check state by
// message before the parent gets BN_CLICKED.
struct Button {
  // The font and image are handles supplied by messages; destroying the button frees only this
  // record, so their owner must keep them alive while it uses them.
  HFONT font = nullptr;
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // the look of a pressed button
  bool tracking = false;  // the stylus went down on it
  bool focused = false;
  HGDIOBJ image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

// Read afresh from the window style on each call, so a type changed by BM_SETSTYLE takes effect
// from the next message.
DWORD Type(HWND h) { return (DWORD)GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK; }
bool IsCheck(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// Unchecks the other automatic radio buttons of the group.
void UncheckGroup(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  HWND c = h;
  for (;;) {
    c = GetNextDlgGroupItem(parent, c, FALSE);
    if (!c || c == h) break;
    if (Type(c) == BS_AUTORADIOBUTTON) SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// The check state changes through BM_SETCHECK, so the limits and the redraw there apply. The
// notification comes last, so a parent that queries the button in its handler sees the new state.
void Click(HWND h, Button* b) {
  const DWORD t = Type(h);
  if (t == BS_AUTOCHECKBOX) {
    SendMessageW(h, BM_SETCHECK, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (t == BS_AUTO3STATE) {
    // Cycles unchecked, checked, indeterminate: 0 becomes 1, 1 becomes 2, and 2 becomes 0.
    SendMessageW(h, BM_SETCHECK, (b->check + 1) % 3, 0);
  } else if (t == BS_AUTORADIOBUTTON) {
    SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    UncheckGroup(h);
  }
  NotifyParent(h, BN_CLICKED);
}

void DrawMark(HDC dc, const RECT& box, DWORD type, UINT check, bool enabled) {
  const COLORREF ink = enabled ? kInk : kGreyInk;
  if (IsRadio(type)) {
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (check) {
      HBRUSH dot = CreateSolidBrush(ink);
      SelectObject(dc, dot);
      Ellipse(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
      // The dot brush must leave the device context before it is deleted, because GDI objects may
      // not be deleted while selected.
      SelectObject(dc, GetStockObject(WHITE_BRUSH));
      DeleteObject(dot);
    }
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    return;
  }
  FillColor(dc, box, check == BST_INDETERMINATE ? kBar : kFace);
  FrameColor(dc, box, ink);
  if (check == BST_CHECKED) {
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ op = SelectObject(dc, pen);
    // Two strokes one pixel apart make the tick thicker. In a 12-pixel box at 0,0 the first runs
    // from 3,5 through 5,7 towards 9,3, and the second is one pixel lower.
    for (int k = 0; k < 2; k++) {
      MoveToEx(dc, box.left + 3, box.top + 5 + k, nullptr);
      LineTo(dc, box.left + 5, box.top + 7 + k);
      LineTo(dc, box.right - 3, box.top + 3 + k);
    }
    SelectObject(dc, op);
    DeleteObject(pen);
  }
}

void Paint(HWND h, Button* b, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  const LONG_PTR style = GetWindowLongW(h, GWL_STYLE);
  const DWORD t = (DWORD)style & BS_TYPEMASK;
  const bool enabled = IsWindowEnabled(h);
  // The parent draws everything here; it gets the pressed, focused and disabled states as flags.
  // Returning now is fine because no font has been selected yet.
  if (t == BS_OWNERDRAW) {
    DRAWITEMSTRUCT di{ODT_BUTTON, (UINT)GetDlgCtrlID(h), 0, ODA_DRAWENTIRE, 0, h, dc, r, 0};
    if (b->pushed) di.itemState |= ODS_SELECTED;
    if (b->focused) di.itemState |= ODS_FOCUS;
    if (!enabled) di.itemState |= ODS_DISABLED;
    SendMessageW(GetParent(h), WM_DRAWITEM, (WPARAM)GetDlgCtrlID(h), (LPARAM)&di);
    return;
  }
  HBRUSH bg = ControlBrush(h, dc, t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  // Read after ControlBrush and before any drawing changes it, so a text colour set during that
  // call is kept for the caption.
  const COLORREF textInk = GetTextColor(dc);
  HGDIOBJ of = SelectObject(dc, ControlFont(b->font));
  SetBkMode(dc, TRANSPARENT);
  std::u16string text = WindowText(h);
  if (t == BS_GROUPBOX) {
    FillRect(dc, &r, bg);
    SIZE s{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &s);
    // The top edge runs through the middle of the caption: with text 16 pixels high the frame
    // starts 8 pixels down. The caption's background, filled afterwards, breaks the line with a
    // 2-pixel margin on either side of the text.
    RECT frame{r.left, r.top + s.cy / 2, r.right, r.bottom};
    FrameColor(dc, frame, enabled ? kInk : kGreyInk);
    if (!text.empty()) {
      RECT tr{r.left + 6, r.top, r.left + 10 + s.cx, r.top + s.cy};
      FillRect(dc, &tr, bg);
      SetTextColor(dc, textInk);
      TextOutW(dc, r.left + 8, r.top, text.c_str(), (int)text.size());
    }
  } else if (IsCheck(t) || IsRadio(t)) {
    FillRect(dc, &r, bg);
    const int box = 12;
    const int top = (r.bottom - box) / 2;
    const bool left = !(style & BS_LEFTTEXT);
    // The mark is centred vertically: a client height of 20 puts it from 4 to 16. With BS_LEFTTEXT
    // and a width of 100 it spans 88 to 100, and the text gets 0 to 84.
    RECT m = left ? RECT{0, top, box, top + box} : RECT{r.right - box, top, r.right, top + box};
    DrawMark(dc, m, t, b->check, enabled);
    RECT tr = left ? RECT{box + 4, 0, r.right, r.bottom} : RECT{0, 0, r.right - box - 4, r.bottom};
    SetTextColor(dc, textInk);
    DrawTextW(dc, text.c_str(), (int)text.size(), &tr, DT_SINGLELINE | DT_VCENTER | (left ? DT_LEFT : DT_RIGHT));
    if (b->focused) {
      SIZE s{0, 0};
      GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &s);
      RECT fr{tr.left - 1, (r.bottom - s.cy) / 2 - 1, tr.left + s.cx + 1, (r.bottom + s.cy) / 2 + 1};
      if (!text.empty()) DrawFocusRect(dc, &fr);
    }
  } else {
    // Push buttons: a white face in a black frame, inverted while pressed.
    const bool def = t == BS_DEFPUSHBUTTON;
    FillColor(dc, r, b->pushed ? kInk : kFace);
    FrameColor(dc, r, enabled ? kInk : kGreyInk);
    if (def) {
      RECT in = r;
      InflateRect(&in, -1, -1);
      FrameColor(dc, in, enabled ? kInk : kGreyInk);
    }
    if (b->image && b->imageType == IMAGE_BITMAP && (style & BS_BITMAP)) {
      BITMAP bm{};
      GetObjectW(b->image, sizeof bm, &bm);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ ob = SelectObject(mem, b->image);
      // Centres the bitmap without scaling, so a 16-pixel image in a 40-pixel button starts at 12.
      // NOTSRCCOPY inverts it to match the dark pressed face.
      BitBlt(dc, (r.right - bm.bmWidth) / 2, (r.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0,
             b->pushed ? NOTSRCCOPY : SRCCOPY);
      SelectObject(mem, ob);
      DeleteDC(mem);
    } else {
      SetTextColor(dc, !enabled ? kGreyInk : b->pushed ? kFace : textInk);
      RECT tr = r;
      DrawTextW(dc, text.c_str(), (int)text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    if (b->focused && !b->pushed) {
      RECT fr = r;
      // The focus rectangle sits inside the frame: 2 pixels in for the single frame, 3 for the
      // default button's double one.
      InflateRect(&fr, def ? -3 : -2, def ? -3 : -2);
      DrawFocusRect(dc, &fr);
    }
  }
  SelectObject(dc, of);
}

LRESULT ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Button* b = ControlState<Button>(h);
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongW(h, 0, (LONG_PTR) new Button);
      return DefWindowProcW(h, msg, wp, lp);
    case WM_NCDESTROY:
      delete b;
      SetWindowLongW(h, 0, 0);
      return DefWindowProcW(h, msg, wp, lp);
  }
  // Messages can arrive before WM_NCCREATE has stored the record or after WM_NCDESTROY has cleared
  // it; these get default handling.
  if (!b) return DefWindowProcW(h, msg, wp, lp);
  const DWORD t = Type(h);
  switch (msg) {
    case WM_SETFONT:
      b->font = (HFONT)wp;
      if (lp) Redraw(h);
      return 0;
    case WM_GETFONT: return (LRESULT)b->font;
    // Claims the background as erased to avoid flicker; Paint fills the client area itself, or
    // leaves it to the parent for owner-drawn buttons.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Paint(h, b, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(h, msg, wp, lp);
      Redraw(h);
      return r;
    }
    case WM_ENABLE: Redraw(h); return 0;
    // Lets stylus input pass through a group box to the sibling controls it surrounds.
    case WM_NCHITTEST: return t == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_GETDLGCODE:
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_SETFOCUS:
      b->focused = true;
      Redraw(h);
      if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focused = false;
      // Losing focus during a stylus press cancels it, so the later release produces no click.
      if (b->tracking) {
        b->tracking = b->pushed = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      Redraw(h);
      if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (t == BS_GROUPBOX) return 0;
      if (GetFocus() != h) SetFocus(h);
      b->tracking = b->pushed = true;
      SetCapture(h);
      Redraw(h);
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking) {
        RECT r;
        GetClientRect(h, &r);
        // Dragging off the button releases its look while tracking goes on; dragging back presses
        // it again.
        const bool in = PtInRect(&r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != 0;
        if (in != b->pushed) {
          b->pushed = in;
          Redraw(h);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->tracking) {
        // Saved before the reset, since only a release over the button counts. Click runs last
        // because the parent's handler may destroy the window, and with it b.
        const bool in = b->pushed;
        b->tracking = b->pushed = false;
        if (GetCapture() == h) ReleaseCapture();
        Redraw(h);
        if (in) Click(h, b);
      }
      return 0;
    case WM_KEYDOWN:
      // Key repeat just sets the same flag again, so holding the space bar gives a single click,
      // on release. The key is ignored while the stylus is tracking.
      if (wp == VK_SPACE && !b->tracking) {
        b->pushed = true;
        Redraw(h);
      }
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && b->pushed && !b->tracking) {
        b->pushed = false;
        Redraw(h);
        Click(h, b);
      }
      return 0;
    case WM_CHAR: return 0;
    case BM_CLICK:
      if (IsWindowEnabled(h)) Click(h, b);
      return 0;
    case BM_GETCHECK: return (IsCheck(t) || IsRadio(t)) ? b->check : 0;
    case BM_SETCHECK:
      if ((IsCheck(t) || IsRadio(t)) && b->check != (UINT)wp) {
        // Values above 2 count as checked. The next line also turns indeterminate into checked for
        // two-state types, so sending 2 to a BS_AUTOCHECKBOX stores 1.
        b->check = (UINT)wp > 2 ? BST_CHECKED : (UINT)wp;
        if (!(t == BS_3STATE || t == BS_AUTO3STATE) && b->check == BST_INDETERMINATE) b->check = BST_CHECKED;
        Redraw(h);
      }
      return 0;
    case BM_GETSTATE:
      return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      b->pushed = wp != 0;
      Redraw(h);
      return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongW(h, GWL_STYLE);
      // Replaces only the low 16 bits, which hold the button styles, and keeps the window styles
      // above them: 0x50010000 with wParam 1 becomes 0x50010001.
      SetWindowLongW(h, GWL_STYLE, (style & ~(LONG_PTR)0xFFFF) | (LONG_PTR)(wp & 0xFFFF));
      if (lp) Redraw(h);
      return 0;
    }
    case BM_GETIMAGE: return (LRESULT)b->image;
    case BM_SETIMAGE: {
      // The previous handle goes back to the caller, who can then free it; nothing is deleted
      // here.
      HGDIOBJ old = b->image;
      b->image = (HGDIOBJ)lp;
      b->imageType = (UINT)wp;
      Redraw(h);
      return (LRESULT)old;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS makes the second of two quick taps arrive as WM_LBUTTONDBLCLK, which ButtonProc
// treats as another press, so both taps click.
void RegisterButtonClass() { RegisterControlClass(WC_BUTTONW, ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS); }

}  // namespace plat::ui
