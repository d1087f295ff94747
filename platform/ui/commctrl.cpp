// Image lists, tool tips, toolbars, rebars and status bars.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/ui/controls_internal.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// ---------------------------------------------------------------------------
// Image lists

struct ImageList {
  // Size of one image in pixels. Every image in a list shares it, so image i starts at x = i * cx
  // in the strip; with cx 16, image 3 starts at 48.
  int cx = 0, cy = 0;
  bool masked = false;
  HBITMAP strip = nullptr;  // the images side by side, 32 bits
  // Its length is the image count, so the strip and this vector must change together. An entry of
  // CLR_INVALID means the image has no transparent colour.
  std::vector<COLORREF> masks;  // per image
};
// Guards g_lists and g_nextList. The lock is not recursive, so code that holds it must not call
// the ImageList_ functions, which take it themselves.
std::mutex g_ilMu;
std::map<UINT_PTR, ImageList> g_lists;
// Handles are counter values and not pointers. The counter moves on with every new list, so the
// handle of a destroyed list is just not found.
UINT_PTR g_nextList = 0x5C000010;

// Takes no lock itself: the caller must hold g_ilMu for as long as it uses the returned pointer,
// because ImageList_Destroy erases the entry.
ImageList* FindList(HIMAGELIST h) {
  auto it = g_lists.find((UINT_PTR)h);
  return it == g_lists.end() ? nullptr : &it->second;
}

// Makes a 32-bit bitmap that the caller owns, or null on failure. The pixel pointer is dropped, as
// the strips are reached through device contexts.
HBITMAP NewStrip(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the rows run from top to bottom.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Draws image i greyed: the pixels that are not the mask colour in light greys.
void DrawGrey(HIMAGELIST list, int i, HDC dc, int x, int y) {
  // Held through the whole drawing, so that the strip cannot be deleted or replaced while it is
  // selected into src.
  std::lock_guard lock(g_ilMu);
  ImageList* l = FindList(list);
  if (!l || i < 0 || i >= (int)l->masks.size()) return;
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, l->strip);
  for (int py = 0; py < l->cy; ++py)
    for (int px = 0; px < l->cx; ++px) {
      // GetPixel gives a colour with a zero top byte, which is why the stored mask colours have
      // theirs cleared too.
      const COLORREF c = GetPixel(src, i * l->cx + px, py);
      if (l->masked && c == l->masks[i]) continue;
      // Weighted brightness from 0 to 255, then squeezed into 128 to 255 so that even black turns
      // mid grey. RGB(200, 100, 50) gives lum 125 and the grey 190.
      const int lum = (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10;
      const int g = 128 + lum / 2;
      SetPixel(dc, x + px, y + py, RGB(g, g, g));
    }
  SelectObject(src, old);
  DeleteDC(src);
}

// ---------------------------------------------------------------------------
// Shared by the bars

// Makes the control's state at WM_NCCREATE and frees it at WM_NCDESTROY; true
// when the message was one of them (*result is then the answer).
template <class T>
bool StateLifetime(HWND h, UINT msg, LRESULT* result) {
  if (msg == WM_NCCREATE) {
    // The state's pointer lives in the window's extra bytes at offset 0. Some messages can arrive
    // before WM_NCCREATE, so the window procedures must cope with a null state.
    SetWindowLongW(h, 0, (LONG_PTR) new T);
    *result = TRUE;
    return true;
  }
  if (msg == WM_NCDESTROY) {
    delete ControlState<T>(h);
    // Clears the slot so that no message handled after this one picks up the freed pointer.
    SetWindowLongW(h, 0, 0);
    *result = 0;
    return true;
  }
  return false;
}

// One line of the window's text in the GUI font, in a colour, within r.
void DrawWindowLabel(HWND h, HDC dc, const RECT& r, COLORREF ink, UINT format) {
  // The old font is put back at the end, but the background mode and the text colour stay changed
  // in dc.
  HGDIOBJ of = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  std::u16string s = WindowText(h);
  // DrawTextW wants a rectangle it may write to, hence the copy of the const one.
  RECT tr = r;
  DrawTextW(dc, s.c_str(), (int)s.size(), &tr, DT_SINGLELINE | DT_NOPREFIX | format);
  SelectObject(dc, of);
}

// ---------------------------------------------------------------------------
// Tool tips

struct Tip {
  // Screen position for the tip. TTM_TRACKPOSITION just stores it; the window moves there at the
  // next TTM_UPDATETIPTEXTW.
  POINT at{0, 0};
};

// The text is kept as the window's own text and the state holds just the position. A bar sends the
// position first and then the text, and the text message is what sizes, places and shows the tip.
LRESULT TipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT life;
  if (StateLifetime<Tip>(h, msg, &life)) return life;
  Tip* t = ControlState<Tip>(h);
  switch (msg) {
    case TTM_TRACKPOSITION:
      // The casts to short keep the sign, since screen coordinates are negative on a monitor left
      // of or above the primary one.
      if (t) t->at = POINT{(short)LOWORD(lp), (short)HIWORD(lp)};
      return 0;
    case TTM_UPDATETIPTEXTW: {
      const WCHAR* text = reinterpret_cast<const WCHAR*>(lp);
      SetWindowTextW(h, text ? text : u"");
      HDC dc = GetDC(h);
      HGDIOBJ of = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      RECT r{0, 0, 0, 0};
      std::u16string s = WindowText(h);
      // DT_CALCRECT measures the text into r and draws nothing. The GUI font must be selected here
      // because WM_PAINT draws with it.
      DrawTextW(dc, s.c_str(), (int)s.size(), &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
      SelectObject(dc, of);
      ReleaseDC(h, dc);
      // The extra 8 and 4 make room for the inset of 4 and 2 that WM_PAINT uses: text of 60 by 13
      // gives a window of 68 by 17. SWP_NOACTIVATE leaves the focus where it was.
      SetWindowPos(h, HWND_TOPMOST, t ? t->at.x : 0, t ? t->at.y : 0, r.right + 8, r.bottom + 4,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TTM_POP: ShowWindow(h, SW_HIDE); return 0;
    // Activating shows nothing by itself; the tip appears with its next text.
    case TTM_ACTIVATE:
      if (!wp) ShowWindow(h, SW_HIDE);
      return 0;
    // WM_PAINT fills the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c;
      GetClientRect(h, &c);
      FillColor(dc, c, GetSysColor(COLOR_INFOBK));
      DrawWindowLabel(h, dc, RECT{c.left + 4, c.top + 2, c.right, c.bottom}, GetSysColor(COLOR_INFOTEXT), 0);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Toolbars

constexpr UINT_PTR kLeaveTimer = 1;  // notices the pointer leaving the bar
constexpr UINT_PTR kTipTimer = 2;    // the pointer rested on a button
// In milliseconds, counted from the moment the button became hot.
constexpr UINT kTipDelay = 500;

struct ToolButton {
  TBBUTTON b{};
  // A copy of the label, so the caller's string need not outlive the insert message. b.iString
  // keeps the value it was given.
  std::u16string text;
};

struct Toolbar {
  std::vector<ToolButton> buttons;
  // The bar uses these lists but does not own them: it does not destroy them, and the set messages
  // return the previous handle to the caller.
  HIMAGELIST normal = nullptr, hot = nullptr;
  SIZE bitmap{16, 15};
  SIZE size{0, 0};  // TB_SETBUTTONSIZE; 0: from images and texts
  // Limits on a button's width in pixels; 0 means no limit.
  int minWidth = 0, maxWidth = 0;
  // Both are positions in buttons, or -1 for none. The hot button is the one under the pointer,
  // the pressed one was clicked and is still held.
  int hotIndex = -1, pressed = -1;
  // The tip window is made when the first tip is due. A null notify means that notifications go to
  // the parent.
  HWND tip = nullptr, notify = nullptr;
  bool tipShown = false;
};

HWND NotifyTarget(HWND h, Toolbar* t) { return t->notify ? t->notify : GetParent(h); }

int TextWidthOf(HWND h, const std::u16string& s) {
  if (s.empty()) return 0;
  HDC dc = GetDC(h);
  HGDIOBJ of = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, s.c_str(), (int)s.size(), &r, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(dc, of);
  ReleaseDC(h, dc);
  return r.right;
}

// With the default 15 pixel images this gives 37: the image takes rows 3 to 18 and the text has
// rows 19 to 36, as PaintToolbar lays them out.
int ButtonHeight(const Toolbar* t) { return t->size.cy > 0 ? t->size.cy : t->bitmap.cy + 22; }

// Lays the buttons out in one row from x = 0. The result has one rectangle per button, hidden ones
// included, so an index into it is also an index into t->buttons. Painting and hit testing both
// rely on this.
std::vector<RECT> ButtonRects(HWND h, Toolbar* t) {
  std::vector<RECT> out;
  int x = 0;
  for (const ToolButton& b : t->buttons) {
    int w;
    if (b.b.fsStyle & TBSTYLE_SEP) {
      // For a separator iBitmap holds its width and not an image index; 8 is used when none is
      // given.
      w = b.b.iBitmap > 0 ? b.b.iBitmap : 8;
    } else {
      // Without a fixed size the wider of image and text counts, plus 8 for padding: a 16 pixel
      // image over 30 pixels of text gives 38.
      w = t->size.cx > 0 ? t->size.cx : std::max<int>(t->bitmap.cx, TextWidthOf(h, b.text)) + 8;
      if (t->minWidth > 0) w = std::max(w, t->minWidth);
      // Applied after the minimum, so the maximum wins if the two conflict. Both limits act on a
      // fixed size as well.
      if (t->maxWidth > 0) w = std::min(w, t->maxWidth);
    }
    // A hidden button keeps its place in the list but takes no room, and PtInRect cannot hit an
    // empty rectangle.
    if (b.b.fsState & TBSTATE_HIDDEN) w = 0;
    out.push_back(RECT{x, 0, x + w, ButtonHeight(t)});
    x += w;
  }
  return out;
}

// Gives the index of the button under a client point, or -1 on a separator or in empty space.
// Disabled buttons are found too, so callers that act on a click must check TBSTATE_ENABLED.
int ButtonAt(HWND h, Toolbar* t, POINT pt) {
  std::vector<RECT> rs = ButtonRects(h, t);
  for (size_t i = 0; i < rs.size(); ++i)
    if (PtInRect(&rs[i], pt) && !(t->buttons[i].b.fsStyle & TBSTYLE_SEP)) return (int)i;
  return -1;
}

// Finds the first button with a command id. Separators are skipped, so one that carries the same
// id cannot hide the real button.
int IndexOf(Toolbar* t, int id) {
  for (size_t i = 0; i < t->buttons.size(); ++i)
    if (t->buttons[i].b.idCommand == id && !(t->buttons[i].b.fsStyle & TBSTYLE_SEP)) return (int)i;
  return -1;
}

void HideTip(Toolbar* t) {
  if (t->tip && t->tipShown) SendMessageW(t->tip, TTM_POP, 0, 0);
  t->tipShown = false;
}

// The one place where the hot button changes after a pointer move: it repaints, drops the tip,
// sets the timers and tells the notification target. The index must be -1 or valid for t->buttons.
void SetHot(HWND h, Toolbar* t, int index) {
  // Pointer moves within one button end here; otherwise each would restart the tip delay and send
  // another notification.
  if (index == t->hotIndex) return;
  const int old = t->hotIndex;
  t->hotIndex = index;
  InvalidateRect(h, nullptr, TRUE);
  HideTip(t);
  KillTimer(h, kTipTimer);
  if (index >= 0) {
    // Mouse moves stop coming once the pointer is outside the window, so a 100 ms timer checks for
    // that while a button is hot.
    SetTimer(h, kLeaveTimer, 100, nullptr);
    if (GetWindowLongW(h, GWL_STYLE) & TBSTYLE_TOOLTIPS) SetTimer(h, kTipTimer, kTipDelay, nullptr);
  } else {
    KillTimer(h, kLeaveTimer);
  }
  NMTBHOTITEM n{};
  n.hdr.hwndFrom = h;
  n.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(h);
  n.hdr.code = TBN_HOTITEMCHANGE;
  // The old index is checked against the current count before it is used; 0 stands for no button.
  n.idOld = old >= 0 && old < (int)t->buttons.size() ? t->buttons[old].b.idCommand : 0;
  n.idNew = index >= 0 ? t->buttons[index].b.idCommand : 0;
  if (HWND p = NotifyTarget(h, t)) SendMessageW(p, WM_NOTIFY, n.hdr.idFrom, (LPARAM)&n);
}

// Runs when the tip timer fires. It asks the notification target for the text, falls back to the
// button's own label, and then drives the tip window by messages.
void ShowTip(HWND h, Toolbar* t) {
  if (t->hotIndex < 0 || t->hotIndex >= (int)t->buttons.size()) return;
  if (!t->tip) {
    // For a popup the parent argument names the owner, so the tip belongs to the bar and is not
    // clipped to it.
    t->tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, u"",
                             WS_POPUP | WS_BORDER, 0, 0, 10, 10, h, nullptr, nullptr, nullptr);
    if (!t->tip) return;
  }
  const ToolButton& b = t->buttons[t->hotIndex];
  NMTTDISPINFOW di{};
  di.hdr.hwndFrom = h;
  di.hdr.idFrom = (UINT_PTR)b.b.idCommand;
  di.hdr.code = TTN_GETDISPINFOW;
  if (HWND p = NotifyTarget(h, t)) SendMessageW(p, WM_NOTIFY, (WPARAM)b.b.idCommand, (LPARAM)&di);
  // The receiver may have filled all 80 characters; this guarantees a terminator before the buffer
  // is read as a string.
  di.szText[79] = 0;
  // A pointer from the receiver comes first, then text written into szText, then the button's
  // label. If all are empty, no tip is shown.
  std::u16string text = di.lpszText ? std::u16string(di.lpszText) : di.szText[0] ? std::u16string(di.szText) : b.text;
  if (text.empty()) return;
  POINT cur;
  GetCursorPos(&cur);
  // Position before text, as the tip applies the stored position when the text arrives. The 20
  // pixels put it below the pointer.
  SendMessageW(t->tip, TTM_TRACKPOSITION, 0, MAKELPARAM(cur.x, cur.y + 20));
  SendMessageW(t->tip, TTM_UPDATETIPTEXTW, 0, (LPARAM)text.c_str());
  t->tipShown = true;
}

void PaintToolbar(HWND h, Toolbar* t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  const DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
  // A transparent bar already got its parent's background in WM_ERASEBKGND, and filling here would
  // cover it.
  if (!(style & TBSTYLE_TRANSPARENT)) FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ of = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  std::vector<RECT> rs = ButtonRects(h, t);
  for (size_t i = 0; i < rs.size(); ++i) {
    const ToolButton& b = t->buttons[i];
    RECT r = rs[i];
    if (b.b.fsStyle & TBSTYLE_SEP) {
      const int x = (r.left + r.right) / 2;
      FillColor(dc, RECT{x, r.top + 2, x + 1, r.bottom - 2}, kGreyInk);
      continue;
    }
    if (b.b.fsState & TBSTATE_HIDDEN) continue;
    const bool enabled = b.b.fsState & TBSTATE_ENABLED;
    const bool hot = (int)i == t->hotIndex && enabled;
    // A held button looks sunk just while it is hot as well, so dragging off the buttons raises it
    // again. A checked button or one with the pressed state looks sunk regardless of the pointer.
    const bool down = ((int)i == t->pressed && hot) || (b.b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED));
    if (down) {
      if (b.b.fsState & TBSTATE_CHECKED) FillColor(dc, r, GetSysColor(COLOR_3DLIGHT));
      // Without BF_ADJUST the edge leaves r unchanged, so the image and text positions below still
      // start from the full button.
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    } else if (hot || !(style & TBSTYLE_FLAT)) {
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
    // Centres the image and moves it one pixel right and down when the button is sunk. In a button
    // from 0 to 40 a 16 pixel image starts at x = 12, or 13 when sunk.
    const int ix = (r.left + r.right - t->bitmap.cx) / 2 + (down ? 1 : 0), iy = r.top + 3 + (down ? 1 : 0);
    // The hot list is optional; without one the hot button keeps its normal image.
    HIMAGELIST list = hot && t->hot ? t->hot : t->normal;
    if (list && b.b.iBitmap >= 0) {
      if (enabled)
        ImageList_Draw(list, b.b.iBitmap, dc, ix, iy, ILD_TRANSPARENT);
      else
        DrawGrey(t->normal ? t->normal : list, b.b.iBitmap, dc, ix, iy);
    }
    SetTextColor(dc, enabled ? GetSysColor(COLOR_BTNTEXT) : kGreyInk);
    // The text top follows iy, so the label shifts down together with the image.
    RECT tr{r.left + 2, iy + t->bitmap.cy + 1, r.right - 2, r.bottom - 1};
    DrawTextW(dc, b.text.c_str(), (int)b.text.size(), &tr, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, of);
  EndPaint(h, &ps);
}

// Places a bar along its parent's top or bottom edge unless its style says not to.
void AlignToParent(HWND h, int height) {
  const DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
  HWND parent = GetParent(h);
  // With CCS_NOPARENTALIGN alone the bar keeps its place and width and takes just the new height.
  // With CCS_NORESIZE, or without a parent, nothing is moved.
  if (!parent || (style & (CCS_NOPARENTALIGN | CCS_NORESIZE))) {
    RECT r;
    GetWindowRect(h, &r);
    if (!(style & CCS_NORESIZE) && parent) {
      POINT o{r.left, r.top};
      // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its parent's
      // client coordinates.
      ScreenToClient(parent, &o);
      MoveWindow(h, o.x, o.y, r.right - r.left, height, TRUE);
    }
    return;
  }
  RECT pc;
  GetClientRect(parent, &pc);
  // CCS_BOTTOM is made of more than one bit, and other alignment styles share them, so the full
  // value must match.
  const bool bottom = (style & CCS_BOTTOM) == CCS_BOTTOM;
  MoveWindow(h, 0, bottom ? pc.bottom - height : 0, pc.right, height, TRUE);
}

// Sets or clears one state bit of the button with this id. From TBSTATE_ENABLED (4), switching on
// TBSTATE_CHECKED (1) gives 5. Unknown ids are ignored, and an unchanged state causes no repaint.
void ChangeState(HWND h, Toolbar* t, int id, BYTE bit, bool on) {
  const int i = IndexOf(t, id);
  if (i < 0) return;
  BYTE& s = t->buttons[i].b.fsState;
  const BYTE n = on ? BYTE(s | bit) : BYTE(s & ~bit);
  if (n == s) return;
  s = n;
  InvalidateRect(h, nullptr, TRUE);
}

LRESULT ToolbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT life;
  if (StateLifetime<Toolbar>(h, msg, &life)) return life;
  Toolbar* t = ControlState<Toolbar>(h);
  // Covers messages that come before the state is made or after it is freed; everything below may
  // use t freely.
  if (!t) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: AlignToParent(h, ButtonHeight(t) + 4); return 0;
    case WM_DESTROY:
      // The tip is a popup of its own and not a child, so the bar takes it down explicitly.
      if (t->tip) DestroyWindow(t->tip);
      t->tip = nullptr;
      return 0;
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETBITMAPSIZE:
      // At least 1 by 1, so later layout has no zero-sized images to deal with.
      t->bitmap = SIZE{std::max(1, (int)LOWORD(lp)), std::max(1, (int)HIWORD(lp))};
      return TRUE;
    case TB_SETBUTTONSIZE:
      t->size = SIZE{(int)LOWORD(lp), (int)HIWORD(lp)};
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TB_GETBUTTONSIZE: {
      std::vector<RECT> rs = ButtonRects(h, t);
      // Reports the first button's width, or what an empty bar would give a button without text.
      const int w = rs.empty() ? (t->size.cx > 0 ? t->size.cx : t->bitmap.cx + 8) : rs[0].right - rs[0].left;
      return MAKELONG(w, ButtonHeight(t));
    }
    case TB_SETBUTTONWIDTH:
      t->minWidth = LOWORD(lp);
      t->maxWidth = HIWORD(lp);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TB_SETIMAGELIST: {
      HIMAGELIST old = t->normal;
      t->normal = (HIMAGELIST)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case TB_GETIMAGELIST: return (LRESULT)t->normal;
    case TB_SETHOTIMAGELIST: {
      HIMAGELIST old = t->hot;
      t->hot = (HIMAGELIST)lp;
      return (LRESULT)old;
    }
    case TB_GETHOTIMAGELIST: return (LRESULT)t->hot;
    case TB_ADDBUTTONSW:
    case TB_INSERTBUTTONW: {
      const TBBUTTON* b = reinterpret_cast<const TBBUTTON*>(lp);
      // wp is the number of buttons for TB_ADDBUTTONSW but the position for TB_INSERTBUTTONW,
      // which takes one button.
      const size_t n = msg == TB_ADDBUTTONSW ? wp : 1;
      if (!b || n > 1024) return FALSE;
      // A position past the end appends.
      size_t at = msg == TB_ADDBUTTONSW ? t->buttons.size() : std::min<size_t>(wp, t->buttons.size());
      for (size_t i = 0; i < n; ++i) {
        ToolButton tb;
        tb.b = b[i];
        // iString may be a pointer or a small number; just a real pointer may be read as text. For
        // -1, 0 and small integers the label stays empty.
        if (b[i].iString != -1 && b[i].iString != 0 && !IS_INTRESOURCE((LPCWSTR)b[i].iString))
          tb.text = reinterpret_cast<const WCHAR*>(b[i].iString);
        // Adding i keeps the buttons in the order of the caller's array.
        t->buttons.insert(t->buttons.begin() + (ptrdiff_t)(at + i), tb);
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (wp >= t->buttons.size()) return FALSE;
      t->buttons.erase(t->buttons.begin() + (ptrdiff_t)wp);
      // The buttons behind the removed one move down by one, so stored indices could point at the
      // wrong button or past the end.
      t->hotIndex = t->pressed = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TB_BUTTONCOUNT: return (LRESULT)t->buttons.size();
    case TB_GETBUTTON:
      if (wp >= t->buttons.size() || !lp) return FALSE;
      *reinterpret_cast<TBBUTTON*>(lp) = t->buttons[wp].b;
      return TRUE;
    case TB_COMMANDTOINDEX: return IndexOf(t, (int)wp);
    case TB_GETITEMRECT:
    case TB_GETRECT: {
      std::vector<RECT> rs = ButtonRects(h, t);
      // TB_GETRECT names the button by command id, TB_GETITEMRECT by position.
      const int i = msg == TB_GETRECT ? IndexOf(t, (int)wp) : (int)wp;
      if (i < 0 || i >= (int)rs.size() || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = rs[i];
      return TRUE;
    }
    case TB_ENABLEBUTTON: ChangeState(h, t, (int)wp, TBSTATE_ENABLED, LOWORD(lp) != 0); return TRUE;
    case TB_CHECKBUTTON: ChangeState(h, t, (int)wp, TBSTATE_CHECKED, LOWORD(lp) != 0); return TRUE;
    case TB_PRESSBUTTON: ChangeState(h, t, (int)wp, TBSTATE_PRESSED, LOWORD(lp) != 0); return TRUE;
    case TB_HIDEBUTTON: ChangeState(h, t, (int)wp, TBSTATE_HIDDEN, LOWORD(lp) != 0); return TRUE;
    case TB_ISBUTTONENABLED: {
      const int i = IndexOf(t, (int)wp);
      return i >= 0 && (t->buttons[i].b.fsState & TBSTATE_ENABLED);
    }
    case TB_ISBUTTONCHECKED: {
      const int i = IndexOf(t, (int)wp);
      return i >= 0 && (t->buttons[i].b.fsState & TBSTATE_CHECKED);
    }
    case TB_GETSTATE: {
      const int i = IndexOf(t, (int)wp);
      return i >= 0 ? t->buttons[i].b.fsState : -1;
    }
    case TB_SETSTATE: {
      const int i = IndexOf(t, (int)wp);
      if (i < 0) return FALSE;
      // Replaces the whole state byte, while the messages above change a single bit.
      t->buttons[i].b.fsState = (BYTE)LOWORD(lp);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_GETHOTITEM: return t->hotIndex;
    case TB_GETTOOLTIPS: return (LRESULT)t->tip;
    case TB_SETPARENT: {
      // Returns the target that was really in use, which is the parent if none had been set.
      HWND old = NotifyTarget(h, t);
      t->notify = (HWND)wp;
      return (LRESULT)old;
    }
    case TB_AUTOSIZE: AlignToParent(h, ButtonHeight(t) + 4); return 0;
    case TB_SETEXTENDEDSTYLE:
    case TB_GETEXTENDEDSTYLE: return 0;
    case WM_MOUSEMOVE: {
      // Signed casts matter here: while the mouse is captured the pointer can be left of or above
      // the bar, giving negative coordinates.
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      RECT c;
      GetClientRect(h, &c);
      // Buttons may be laid out past the bar's right edge, so the client area is tested first.
      const int i = PtInRect(&c, pt) ? ButtonAt(h, t, pt) : -1;
      // While a button is held, just that button or empty space can change the hot state; passing
      // over another button does not light it.
      if (t->pressed < 0 || i == t->pressed || i < 0) SetHot(h, t, i);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      const int i = ButtonAt(h, t, pt);
      HideTip(t);
      KillTimer(h, kTipTimer);
      if (i < 0 || !(t->buttons[i].b.fsState & TBSTATE_ENABLED)) return 0;
      SetHot(h, t, i);
      t->pressed = i;
      // With the capture the bar gets the button-up message even if the pointer has left it, so
      // pressed is cleared.
      SetCapture(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONUP: {
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      // The index is saved and pressed is reset before anything else runs, so every early return
      // below leaves the bar released.
      const int was = t->pressed;
      t->pressed = -1;
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, TRUE);
      // A click counts when the button is released over the one it went down on. The range check
      // covers buttons removed in between.
      if (was < 0 || was >= (int)t->buttons.size() || ButtonAt(h, t, pt) != was) return 0;
      ToolButton& b = t->buttons[was];
      if (!(b.b.fsState & TBSTATE_ENABLED)) return 0;
      // Toggled before the command is sent, so a handler that asks for the state sees the new one.
      if (b.b.fsStyle & TBSTYLE_CHECK) b.b.fsState ^= TBSTATE_CHECKED;
      const int id = b.b.idCommand;
      // Nothing in the bar is touched after this call, because the handler may change the buttons
      // or destroy the bar.
      if (HWND p = NotifyTarget(h, t)) SendMessageW(p, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)h);
      return 0;
    }
    case WM_TIMER:
      if (wp == kTipTimer) {
        // Windows timers repeat; stopping this one gives a single tip per hover.
        KillTimer(h, kTipTimer);
        ShowTip(h, t);
      } else if (wp == kLeaveTimer) {
        POINT cur;
        GetCursorPos(&cur);
        RECT r;
        GetWindowRect(h, &r);
        // A held button keeps the bar hot even with the pointer outside, until it is released.
        if (!PtInRect(&r, cur) && t->pressed < 0) SetHot(h, t, -1);
      }
      return 0;
    case WM_ERASEBKGND: {
      // A transparent bar shows its parent's background.
      if (!(GetWindowLongW(h, GWL_STYLE) & TBSTYLE_TRANSPARENT)) return 1;
      HWND p = GetParent(h);
      POINT o{0, 0};
      // Turns the bar's origin into the parent's coordinates.
      MapWindowPoints(h, p, &o, 1);
      HDC dc = (HDC)wp;
      POINT old;
      GetViewportOrgEx(dc, &old);
      // Shifts the origin so that the parent paints as if into its own window. For a bar at (0,
      // 30) the parent's row 30 lands on the bar's row 0. The old origin must be restored
      // afterwards, as the caller still uses this dc.
      SetViewportOrgEx(dc, old.x - o.x, old.y - o.y, nullptr);
      LRESULT r = p ? SendMessageW(p, WM_ERASEBKGND, wp, 0) : 0;
      SetViewportOrgEx(dc, old.x, old.y, nullptr);
      return r;
    }
    case WM_PAINT: PaintToolbar(h, t); return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Rebars

struct Band {
  // The description as inserted, with lpText cleared and the child fields zeroed if the caller did
  // not flag them.
  REBARBANDINFOW info{};
  std::u16string text;
};
struct Rebar {
  std::vector<Band> bands;
};

constexpr int kBandGap = 4;  // the border and gripper space before each child

// The tallest minimum child height among the visible bands plus 4: heights of 22 and 26 give 30,
// and an empty bar gives 4.
int BarHeight(const Rebar* r) {
  int h = 0;
  for (const Band& b : r->bands)
    if (!(b.info.fStyle & RBBS_HIDDEN)) h = std::max<int>(h, (int)b.info.cyMinChild);
  return h + 4;
}

// Places the bands side by side in one row. There is one rectangle per band, empty for hidden
// ones, so indices match r->bands.
std::vector<RECT> BandRects(HWND h, Rebar* r) {
  RECT c;
  GetClientRect(h, &c);
  std::vector<RECT> out;
  const int bh = BarHeight(r);
  int x = 0;
  for (size_t i = 0; i < r->bands.size(); ++i) {
    const REBARBANDINFOW& b = r->bands[i].info;
    if (b.fStyle & RBBS_HIDDEN) {
      out.push_back(RECT{x, 0, x, 0});
      continue;
    }
    // The explicit size comes first, then the ideal size, and each counts just when its mask bit
    // is set and it is not zero.
    int w = (b.fMask & RBBIM_SIZE) && b.cx ? (int)b.cx : (b.fMask & RBBIM_IDEALSIZE) && b.cxIdeal ? (int)b.cxIdeal : 0;
    // A band is at least as wide as its child's minimum: cx 100 with cxMinChild 120 gives 124
    // including the gap.
    w = std::max<int>(w, (int)b.cxMinChild) + kBandGap;
    // The band at the end of the list stretches to the bar's right edge.
    if (i + 1 == r->bands.size()) w = std::max<int>(w, c.right - x);
    out.push_back(RECT{x, 0, x + w, bh});
    x += w;
  }
  return out;
}

void LayoutBands(HWND h, Rebar* r) {
  std::vector<RECT> rs = BandRects(h, r);
  for (size_t i = 0; i < r->bands.size(); ++i) {
    const REBARBANDINFOW& b = r->bands[i].info;
    // The bar does not track its children's lifetime, so a child may have been destroyed since its
    // band was inserted.
    if (!b.hwndChild || !IsWindow(b.hwndChild)) continue;
    if (b.fStyle & RBBS_HIDDEN) {
      ShowWindow(b.hwndChild, SW_HIDE);
      continue;
    }
    const int cy = (int)b.cyMinChild;
    // A child with an ideal width keeps it even in a stretched band; others fill the band. The
    // result is cut to the band's width when moved.
    const int w = (b.fMask & RBBIM_IDEALSIZE) && b.cxIdeal ? std::max<int>((int)b.cxIdeal, (int)b.cxMinChild)
                                                          : rs[i].right - rs[i].left - kBandGap;
    // Centred vertically: a child 22 high in a bar of 30 goes to y = 4.
    MoveWindow(b.hwndChild, rs[i].left + kBandGap, (BarHeight(r) - cy) / 2, std::min<int>(w, rs[i].right - rs[i].left - kBandGap), cy, TRUE);
  }
  InvalidateRect(h, nullptr, TRUE);
}

LRESULT RebarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT life;
  if (StateLifetime<Rebar>(h, msg, &life)) return life;
  Rebar* r = ControlState<Rebar>(h);
  if (!r) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: AlignToParent(h, BarHeight(r)); return 0;
    case RB_INSERTBANDW: {
      const REBARBANDINFOW* in = reinterpret_cast<const REBARBANDINFOW*>(lp);
      // cbSize tells how much of the structure the caller has. Shorter versions are accepted if
      // they hold at least the fields before wID.
      if (!in || in->cbSize < offsetof(REBARBANDINFOW, wID)) return FALSE;
      Band b;
      // Copies no more than the caller provides; the remaining fields keep the zeros they started
      // with.
      std::memcpy(&b.info, in, std::min<size_t>(in->cbSize, sizeof(REBARBANDINFOW)));
      if ((in->fMask & RBBIM_TEXT) && in->lpText) b.text = in->lpText;
      // The text was copied above, and the caller's pointer may not stay valid after the message.
      b.info.lpText = nullptr;
      // Fields whose mask bit is missing may hold garbage, so they are cleared before the layout
      // reads them.
      if (!(in->fMask & RBBIM_CHILD)) b.info.hwndChild = nullptr;
      if (!(in->fMask & RBBIM_CHILDSIZE)) b.info.cxMinChild = b.info.cyMinChild = 0;
      if (b.info.hwndChild) {
        // A child without a given minimum height keeps its current one. It is measured before
        // SetParent and the layout change the window.
        if (!b.info.cyMinChild) {
          RECT wr;
          GetWindowRect(b.info.hwndChild, &wr);
          b.info.cyMinChild = (UINT)(wr.bottom - wr.top);
        }
        SetParent(b.info.hwndChild, h);
        ShowWindow(b.info.hwndChild, SW_SHOW);
      }
      // A negative position, such as -1, appends, and so does one past the end.
      const size_t at = (int)wp < 0 ? r->bands.size() : std::min<size_t>(wp, r->bands.size());
      r->bands.insert(r->bands.begin() + (ptrdiff_t)at, b);
      // The height comes first because LayoutBands works inside the bar's client area. The
      // explicit layout is needed even when the bar's size stays the same.
      AlignToParent(h, BarHeight(r));
      LayoutBands(h, r);
      return TRUE;
    }
    case RB_DELETEBAND:
      if (wp >= r->bands.size()) return FALSE;
      // Just the band goes; its child window is neither hidden nor destroyed here.
      r->bands.erase(r->bands.begin() + (ptrdiff_t)wp);
      LayoutBands(h, r);
      return TRUE;
    case RB_GETBANDCOUNT: return (LRESULT)r->bands.size();
    case RB_GETROWCOUNT: return r->bands.empty() ? 0 : 1;
    case RB_GETROWHEIGHT:
    case RB_GETBARHEIGHT: return BarHeight(r);
    case RB_GETRECT: {
      std::vector<RECT> rs = BandRects(h, r);
      if (wp >= rs.size() || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = rs[wp];
      return TRUE;
    }
    case RB_GETBANDINFOW: {
      REBARBANDINFOW* out = reinterpret_cast<REBARBANDINFOW*>(lp);
      if (wp >= r->bands.size() || !out || out->cbSize < offsetof(REBARBANDINFOW, wID)) return FALSE;
      // The mask is saved because the copy overwrites the caller's structure, fMask included; it
      // and the size are put back afterwards.
      const UINT size = std::min<UINT>(out->cbSize, sizeof(REBARBANDINFOW)), mask = out->fMask;
      std::memcpy(out, &r->bands[wp].info, size);
      out->cbSize = size;
      out->fMask = mask;
      return TRUE;
    }
    case WM_SIZE: LayoutBands(h, r); return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
      // The children were reparented to the bar, so their messages arrive here. Passing them on
      // lets the bar's parent handle them as if the controls were its own.
      if (HWND p = GetParent(h)) return SendMessageW(p, msg, wp, lp);
      return 0;
    case WM_ERASEBKGND: {
      RECT c;
      GetClientRect(h, &c);
      FillRect((HDC)wp, &c, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (GetWindowLongW(h, GWL_STYLE) & RBS_BANDBORDERS) {
        std::vector<RECT> rs = BandRects(h, r);
        for (size_t i = 0; i < rs.size(); ++i) {
          // Hidden bands have empty rectangles and get no border.
          if (RectEmpty(rs[i])) continue;
          RECT e = rs[i];
          DrawEdge(dc, &e, EDGE_ETCHED, BF_RECT);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Status bars

constexpr int kStatusHeight = 20;

// Has no state of its own: the single pane's text is the window text, so the SB_ messages and
// WM_SETTEXT work on the same string.
LRESULT StatusProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // AlignToParent reads the style, so the bit must be set before the call for the bar to land
      // at the bottom.
      SetWindowLongW(h, GWL_STYLE, GetWindowLongW(h, GWL_STYLE) | CCS_BOTTOM);
      AlignToParent(h, kStatusHeight);
      return 0;
    case WM_SIZE: {
      // The parent passes its WM_SIZE on; the bar follows the parent's bottom edge.
      RECT r;
      GetWindowRect(h, &r);
      HWND p = GetParent(h);
      RECT pc;
      if (p && GetClientRect(p, &pc)) {
        POINT o{r.left, r.top};
        ScreenToClient(p, &o);
        // Moves the bar just when it is out of place, because a move can bring another WM_SIZE and
        // this test ends the cycle. In a client area 300 high the bar belongs at y = 280.
        if (!(GetWindowLongW(h, GWL_STYLE) & (CCS_NOPARENTALIGN | CCS_NORESIZE)) &&
            (o.y != pc.bottom - kStatusHeight || r.right - r.left != pc.right))
          AlignToParent(h, kStatusHeight);
      }
      return 0;
    }
    case SB_SETTEXTW:
      // The pane number is in the low byte; the bits above it are drawing options, which are
      // ignored.
      if (LOWORD(wp) & 0xFF) return FALSE;  // one pane
      SetWindowTextW(h, lp ? reinterpret_cast<const WCHAR*>(lp) : u"");
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    // The default handler stores the text; the repaint is added because the text is drawn in the
    // client area.
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case SB_GETTEXTLENGTHW: return (wp & 0xFF) ? 0 : GetWindowTextLengthW(h);
    case SB_GETTEXTW:
      if ((wp & 0xFF) || !lp) return 0;
      // The message carries no buffer size, so the caller must provide room for the text, which
      // SB_GETTEXTLENGTHW measures.
      return GetWindowTextW(h, reinterpret_cast<WCHAR*>(lp), 0x7FFF);
    case SB_SETPARTS: return wp == 1 || wp == 0;
    case SB_GETPARTS:
      // A right edge of -1 means that the pane reaches to the end of the bar.
      if (lp && wp >= 1) *reinterpret_cast<int*>(lp) = -1;
      return 1;
    case SB_GETRECT: {
      if (wp != 0 || !lp) return FALSE;
      GetClientRect(h, reinterpret_cast<RECT*>(lp));
      return TRUE;
    }
    case SB_SIMPLE: return TRUE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c;
      GetClientRect(h, &c);
      FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
      RECT pane{c.left + 2, c.top + 2, c.right - 2, c.bottom - 1};
      DrawEdge(dc, &pane, BDR_SUNKENOUTER, BF_RECT);
      DrawWindowLabel(h, dc, RECT{pane.left + 4, pane.top, pane.right - 2, pane.bottom}, GetSysColor(COLOR_BTNTEXT),
                      DT_VCENTER | DT_END_ELLIPSIS);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// Must run before any of these controls is created, including the tip window that a toolbar makes
// on demand.
void RegisterCommonBarClasses() {
  RegisterControlClass(TOOLTIPS_CLASSW, TipProc, CS_SAVEBITS | CS_GLOBALCLASS);
  RegisterControlClass(TOOLBARCLASSNAMEW, ToolbarProc, CS_GLOBALCLASS);
  RegisterControlClass(REBARCLASSNAMEW, RebarProc, CS_GLOBALCLASS);
  RegisterControlClass(STATUSCLASSNAMEW, StatusProc, CS_GLOBALCLASS);
}

}  // namespace plat::ui

using namespace plat::ui;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  (void)initial;
  (void)grow;
  // Refuses empty sizes and caps them at 4096, so later divisions by cx and the strip widths stay
  // within range.
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  std::lock_guard lock(g_ilMu);
  UINT_PTR h = g_nextList++;
  // Indexing the map creates the entry. It starts with no strip and no images; the first add makes
  // the bitmap.
  ImageList& l = g_lists[h];
  l.cx = cx;
  l.cy = cy;
  l.masked = flags & ILC_MASK;
  return (HIMAGELIST)h;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  std::lock_guard lock(g_ilMu);
  auto it = g_lists.find((UINT_PTR)list);
  if (it == g_lists.end()) return FALSE;
  // The list owns its strip. The lock ensures that no drawing has it selected at this moment.
  if (it->second.strip) DeleteObject(it->second.strip);
  g_lists.erase(it);
  return TRUE;
}

// Cuts a bitmap into images of the list's size and appends them by building a longer strip. The
// caller keeps its bitmap. Returns the index of the first new image, or -1 with the list
// unchanged.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
  BITMAP bm{};
  if (!bitmap || GetObjectW(bitmap, sizeof(bm), &bm) != (int)sizeof(bm)) return -1;
  std::lock_guard lock(g_ilMu);
  ImageList* l = FindList(list);
  if (!l || bm.bmWidth < l->cx || std::abs((int)bm.bmHeight) < l->cy) return -1;
  // Whole images only: a bitmap 50 wide with cx 16 adds 3, and its last 2 columns are ignored.
  const int have = (int)l->masks.size(), add = bm.bmWidth / l->cx;
  // Keeps the strip at 65536 pixels or less in width; with cx 16 that is 4096 images.
  if (have + add > 4096 / l->cx * 16) return -1;
  HBITMAP strip = NewStrip((have + add) * l->cx, l->cy);
  if (!strip) return -1;
  HDC dst = CreateCompatibleDC(nullptr), src = CreateCompatibleDC(nullptr);
  HGDIOBJ od = SelectObject(dst, strip);
  HGDIOBJ os = nullptr;
  if (l->strip) {
    os = SelectObject(src, l->strip);
    BitBlt(dst, 0, 0, have * l->cx, l->cy, src, 0, 0, SRCCOPY);
    // A bitmap should be deselected before it is deleted, and src is needed next for the caller's
    // bitmap.
    SelectObject(src, os);
  }
  os = SelectObject(src, bitmap);
  BitBlt(dst, have * l->cx, 0, add * l->cx, l->cy, src, 0, 0, SRCCOPY);
  SelectObject(src, os);
  SelectObject(dst, od);
  DeleteDC(src);
  DeleteDC(dst);
  // The old strip goes only after its images are copied, so a failure above leaves the list
  // usable.
  if (l->strip) DeleteObject(l->strip);
  l->strip = strip;
  // Clears the top byte to match pixel colours, but keeps CLR_INVALID whole as the sign for no
  // mask.
  for (int i = 0; i < add; ++i) l->masks.push_back(mask == CLR_INVALID ? mask : (mask & 0xFFFFFF));
  return have;
}

// Separate mask bitmaps are not supported and give -1; without one the images are added as opaque.
int ImageList_Add(HIMAGELIST list, HBITMAP bitmap, HBITMAP maskBitmap) {
  if (maskBitmap) return -1;
  return ImageList_AddMasked(list, bitmap, CLR_INVALID);
}

int ImageList_GetImageCount(HIMAGELIST list) {
  std::lock_guard lock(g_ilMu);
  ImageList* l = FindList(list);
  return l ? (int)l->masks.size() : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  std::lock_guard lock(g_ilMu);
  ImageList* l = FindList(list);
  if (!l) return FALSE;
  if (cx) *cx = l->cx;
  if (cy) *cy = l->cy;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
  std::lock_guard lock(g_ilMu);
  ImageList* l = FindList(list);
  if (!l || index < 0 || index >= (int)l->masks.size() || !l->strip) return FALSE;
  const COLORREF mask = l->masks[index];
  // Transparency needs a list made with ILC_MASK, the ILD_TRANSPARENT style and an image with a
  // mask colour. If one is missing, the full rectangle is copied.
  if (l->masked && (style & ILD_TRANSPARENT) && mask != CLR_INVALID)
    return TransparentImage(hdc, x, y, l->cx, l->cy, l->strip, index * l->cx, 0, l->cx, l->cy, mask);
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ os = SelectObject(src, l->strip);
  BOOL ok = BitBlt(hdc, x, y, l->cx, l->cy, src, index * l->cx, 0, SRCCOPY);
  SelectObject(src, os);
  DeleteDC(src);
  return ok;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  std::lock_guard lock(g_ilMu);
  ImageList* l = FindList(list);
  if (!l || index != -1) return FALSE;  // removing all is what the bars need
  if (l->strip) DeleteObject(l->strip);
  l->strip = nullptr;
  // Emptied together with the strip to keep the count right. The list keeps its handle and image
  // size, and the next add starts again at index 0.
  l->masks.clear();
  return TRUE;
}
