// LISTBOX and COMBOBOX (drop-down list): items with data, selection by tap and
// keys, scrolling, and the notifications.
#include <algorithm>

#include "platform/base.h"
#include "platform/ui/controls_internal.h"

namespace plat::ui {
namespace {

// Runs two controls on message-driven state: a list box that draws, scrolls and selects among its
// items, and a combo box that shows one chosen item and opens a popup list to change it. Both
// window procedures keep a heap object in the window's extra data, made in WM_NCCREATE and freed
// in WM_NCDESTROY, and share the same item container. The combo owns the master items; OpenDrop
// copies them into a popup that runs the list box procedure and is told its combo through WM_USER
// + 0x200. The popup then reports back with WM_USER + 0x100 for notifications and WM_USER + 0x101
// when the stylus lifts, and CloseDrop turns the result into CBN_ codes for the parent.
constexpr int kScrollWidth = 13;
constexpr WCHAR kDropClass[] = u"ComboLBox";

// The selected flag travels with the item, so inserting or deleting neighbours needs no fix-up for
// it, unlike the index in Items::cur.
struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

// Invariant: cur is -1 for no selection or a valid index into v. Insert and Delete shift it so
// that it keeps naming the same item; code that clears v directly must reset cur too.
struct Items {
  std::vector<Item> v;
  bool sorted = false;
  int cur = -1;

  // In a sorted list the scan skips items that compare less or equal without regard to case, so a
  // duplicate lands after its equals: adding "Apple" to "apple", "pear" gives index 1. Unsorted
  // lists append.
  int Add(const std::u16string& t) {
    int at = (int)v.size();
    if (sorted) {
      at = 0;
      while (at < (int)v.size() && lstrcmpiW(v[at].text.c_str(), t.c_str()) <= 0) at++;
    }
    return Insert(at, t);
  }
  // Ignores the sort flag, so an explicit position wins. An index below 0 or past the end appends,
  // which is how -1 comes to mean the end. With cur at 2, an insert at 1 moves cur to 3; a cur of
  // -1 is never shifted because at is no longer negative by then.
  int Insert(int at, const std::u16string& t) {
    if (at < 0 || at > (int)v.size()) at = (int)v.size();
    v.insert(v.begin() + at, Item{t, 0, false});
    if (cur >= at) cur++;
    return at;
  }
  // Returns the number of items left, or -1 for a bad index. Deleting the current item leaves no
  // selection instead of passing it to a neighbour.
  int Delete(int at) {
    if (at < 0 || at >= (int)v.size()) return -1;
    v.erase(v.begin() + at);
    if (cur == at) cur = -1;
    else if (cur > at) cur--;
    return (int)v.size();
  }
  // Searches circularly from the item following after and tests that item itself last. With 5
  // items and after = 3 the order is 4, 0, 1, 2, 3. Both modes ignore case; without exact, s only
  // has to be a prefix. A null s or an empty list gives -1.
  int Find(int after, const WCHAR* s, bool exact) const {
    if (!s || v.empty()) return -1;
    const int n = (int)v.size();
    const size_t len = std::char_traits<char16_t>::length(s);
    // An index out of range restarts from the top: -1 makes the first probe (-1 + 1) % n = 0. It
    // also keeps the modulo below from ever seeing a negative sum.
    const int start = (after < -1 || after >= n) ? -1 : after;
    for (int k = 1; k <= n; k++) {
      const int i = (start + k) % n;
      const std::u16string& t = v[i].text;
      if (exact ? lstrcmpiW(t.c_str(), s) == 0 : (t.size() >= len && _wcsnicmp(t.c_str(), s, len) == 0)) return i;
    }
    return -1;
  }
};

// ---------------------------------------------------------------------------
// List box

struct ListBox {
  // State of one list window, used both for a normal list box and for a combo's popup; combo is
  // what tells the two apart.
  HFONT font = nullptr;
  Items items;
  // Index of the first visible item. ClampTop limits it whenever the scroll position, the window
  // size or the row height is changed by a message that could leave blank rows.
  int top = 0;
  int itemHeight = 0;
  bool focused = false;
  bool tracking = false;
  HWND combo = nullptr;  // the drop-down list of a combo box reports to it
};

LONG_PTR Style(HWND h) { return GetWindowLongW(h, GWL_STYLE); }

// Measures with the font selected into a borrowed DC, then puts the old object back before
// releasing it. If no metrics come back, tm stays zeroed and 13 is used, so row heights built on
// this are positive.
int FontHeight(HWND h, HFONT f) {
  HDC dc = GetDC(h);
  HGDIOBJ o = SelectObject(dc, ControlFont(f));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, o);
  ReleaseDC(h, dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

// Counts only rows that fit whole: a client height of 100 with 15-pixel items gives 6. The inner
// max guards the division while itemHeight is still 0, before WM_CREATE; the outer one keeps at
// least one row for paging.
int Rows(HWND h, const ListBox* l) {
  RECT r;
  GetClientRect(h, &r);
  return std::max<int>(1, r.bottom / std::max(1, l->itemHeight));
}

// The bar is drawn by PaintList and hit-tested by BarTap, not by the system. It needs the style
// bit and more items than whole rows, so it can come and go as items change.
bool HasBar(HWND h, const ListBox* l) {
  return (Style(h) & WS_VSCROLL) && (int)l->items.v.size() > Rows(h, l);
}

// With 10 items and 6 rows top may be at most 4, which puts the last item on the last row. If
// everything fits, top returns to 0.
void ClampTop(HWND h, ListBox* l) {
  const int maxTop = std::max(0, (int)l->items.v.size() - Rows(h, l));
  l->top = std::clamp(l->top, 0, maxTop);
}

// Scrolls by the least amount that makes item i fully visible. With 6 rows and top 0, item 8 gives
// top 3, showing 3 to 8. A negative index, meaning no selection, leaves the scroll position alone.
void ShowItem(HWND h, ListBox* l, int i) {
  if (i < 0) return;
  const int rows = Rows(h, l);
  if (i < l->top) l->top = i;
  if (i >= l->top + rows) l->top = i - rows + 1;
  ClampTop(h, l);
}

// A popup talks only to its combo box. A normal list box tells its parent, and only if it was
// created with LBS_NOTIFY.
void ListNotify(HWND h, ListBox* l, UINT code) {
  if (l->combo) {
    SendMessageW(l->combo, WM_USER + 0x100, code, 0);  // the combo box turns it into its own
    return;
  }
  if (Style(h) & LBS_NOTIFY) NotifyParent(h, code);
}

// Makes i the only selected item; -1 matches no index and so clears all flags. The early return
// also keeps a drag within one row from sending repeated LBN_SELCHANGE. Pass notify as true for
// user input and false for changes the program asks for.
void Select(HWND h, ListBox* l, int i, bool notify) {
  if (i == l->items.cur) return;
  l->items.cur = i;
  for (int k = 0; k < (int)l->items.v.size(); k++) l->items.v[k].selected = k == i;
  ShowItem(h, l, i);
  InvalidateRect(h, nullptr, TRUE);
  if (notify) ListNotify(h, l, LBN_SELCHANGE);
}

// The thumb's height is the visible share of the track, at least 8 pixels. For a bar 100 high the
// arrows leave 74; 6 rows of 10 items give a thumb of 44. At first = 4, the highest top, y is 13 +
// 30 * 4 / 4 = 43, so the thumb ends at 87, exactly where the lower arrow begins.
void PaintBar(HDC dc, const RECT& r, int first, int rows, int count) {
  FillColor(dc, r, kBar);
  FrameColor(dc, r, kInk);
  RECT up{r.left, r.top, r.right, r.top + kScrollWidth};
  RECT down{r.left, r.bottom - kScrollWidth, r.right, r.bottom};
  FillColor(dc, up, kFace);
  FrameColor(dc, up, kInk);
  FillColor(dc, down, kFace);
  FrameColor(dc, down, kInk);
  DrawArrow(dc, up, Arrow::Up, kInk);
  DrawArrow(dc, down, Arrow::Down, kInk);
  const int track = (down.top - up.bottom);
  // Without items the division below would fail, and a very short track has no room for a thumb.
  if (count <= 0 || track <= 4) return;
  const int thumbH = std::max(8, track * rows / count);
  const int range = std::max(1, count - rows);
  const int y = up.bottom + (track - thumbH) * first / range;
  RECT th{r.left, y, r.right, y + thumbH};
  FillColor(dc, th, kFace);
  FrameColor(dc, th, kInk);
}

void PaintList(HWND h, ListBox* l, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  HBRUSH bg = ControlBrush(h, dc, WM_CTLCOLORLISTBOX);
  // Read after ControlBrush, so that a text colour set on the DC during that call is the one used
  // for unselected items.
  const COLORREF ink = GetTextColor(dc);
  FillRect(dc, &r, bg);
  const bool bar = HasBar(h, l);
  const int right = bar ? r.right - kScrollWidth : r.right;
  HGDIOBJ of = SelectObject(dc, ControlFont(l->font));
  SetBkMode(dc, TRANSPARENT);
  const bool owner = (Style(h) & LBS_OWNERDRAWFIXED) != 0;
  for (int i = l->top; i < (int)l->items.v.size(); i++) {
    const int y = (i - l->top) * l->itemHeight;
    // A last row that fits only partly is still drawn; the loop stops at the first row that starts
    // below the client area.
    if (y >= r.bottom) break;
    RECT ir{0, y, right, y + l->itemHeight};
    const Item& it = l->items.v[i];
    // Owner-drawn items are left entirely to the parent, which gets the rectangle, the selection
    // state and the item's data value. Background and highlight are skipped here for them.
    if (owner) {
      DRAWITEMSTRUCT di{ODT_LISTBOX, (UINT)GetDlgCtrlID(h), (UINT)i, ODA_DRAWENTIRE,
                        (UINT)(it.selected ? ODS_SELECTED : 0), h, dc, ir, it.data};
      SendMessageW(GetParent(h), WM_DRAWITEM, (WPARAM)GetDlgCtrlID(h), (LPARAM)&di);
      continue;
    }
    if (it.selected) FillColor(dc, ir, kHighlight);
    SetTextColor(dc, it.selected ? kHighlightInk : ink);
    RECT tr{ir.left + 2, ir.top, ir.right - 1, ir.bottom};
    DrawTextW(dc, it.text.c_str(), (int)it.text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  }
  if (bar) PaintBar(dc, RECT{r.right - kScrollWidth, 0, r.right, r.bottom}, l->top, Rows(h, l), (int)l->items.v.size());
  SelectObject(dc, of);
}

// Looks at y alone, so callers must rule out the scroll bar first. Gives -1 above the window and
// in the blank space after the last item.
int ItemAt(ListBox* l, int y) {
  if (y < 0) return -1;
  const int i = l->top + y / std::max(1, l->itemHeight);
  return i < (int)l->items.v.size() ? i : -1;
}

// A tap on the scroll bar: arrows by one line, the track by a page.
bool BarTap(HWND h, ListBox* l, int x, int y) {
  RECT r;
  GetClientRect(h, &r);
  if (!HasBar(h, l) || x < r.right - kScrollWidth || x >= r.right || y < 0 || y >= r.bottom) return false;
  const int rows = Rows(h, l);
  if (y < kScrollWidth) l->top--;
  else if (y >= r.bottom - kScrollWidth) l->top++;
  else {
    const int track = r.bottom - 2 * kScrollWidth;
    const int thumbY = kScrollWidth + (track * l->top) / std::max(1, (int)l->items.v.size());
    l->top += y < thumbY ? -rows : rows;
  }
  ClampTop(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

// Serves LB_GETTEXT and CB_GETLBTEXT alike. The caller's buffer must hold the text plus a
// terminator, so it should ask for the length first; with a null buffer only the length is
// returned.
LRESULT CopyText(const Items& items, WPARAM wp, LPARAM lp) {
  const int i = (int)wp;
  if (i < 0 || i >= (int)items.v.size()) return LB_ERR;
  WCHAR* buf = (WCHAR*)lp;
  const std::u16string& t = items.v[i].text;
  if (buf) {
    std::copy(t.begin(), t.end(), buf);
    buf[t.size()] = 0;
  }
  return (LRESULT)t.size();
}

// The first switch handles birth and death of the state. Messages that arrive before WM_NCCREATE
// or after WM_NCDESTROY find no state and go to the default procedure, so the second switch may
// rely on l.
LRESULT ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ListBox* l = ControlState<ListBox>(h);
  switch (msg) {
    case WM_NCCREATE: {
      ListBox* n = new ListBox;
      const CREATESTRUCTW* cs = (const CREATESTRUCTW*)lp;
      n->items.sorted = (cs->style & LBS_SORT) != 0;
      SetWindowLongW(h, 0, (LONG_PTR)n);
      return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_NCDESTROY:
      delete l;
      SetWindowLongW(h, 0, 0);
      return DefWindowProcW(h, msg, wp, lp);
  }
  if (!l) return DefWindowProcW(h, msg, wp, lp);
  const int count = (int)l->items.v.size();
  switch (msg) {
    case WM_CREATE:
      l->itemHeight = FontHeight(h, l->font) + 2;
      return 0;
    case WM_SETFONT:
      l->font = (HFONT)wp;
      l->itemHeight = FontHeight(h, l->font) + 2;
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)l->font;
    // PaintList fills the whole client area itself, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintList(h, l, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SIZE: ClampTop(h, l); return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      l->focused = true;
      ListNotify(h, l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l->focused = false;
      ListNotify(h, l, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      // A popup must not take the focus: the combo box would get WM_KILLFOCUS and close the list
      // in the middle of the tap.
      if (!l->combo && GetFocus() != h) SetFocus(h);
      // Returning here leaves tracking off, so lifting the stylus after a tap on the bar neither
      // selects anything nor closes a popup.
      if (BarTap(h, l, x, y)) return 0;
      const int i = ItemAt(l, y);
      if (i >= 0 && !(Style(h) & LBS_NOSEL)) Select(h, l, i, true);
      if (msg == WM_LBUTTONDBLCLK && i >= 0) ListNotify(h, l, LBN_DBLCLK);
      // Set even when no item was hit. In a popup, which holds the capture, this is how a tap
      // outside gets to WM_LBUTTONUP and cancels.
      l->tracking = true;
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (l->tracking) {
        RECT r;
        GetClientRect(h, &r);
        const int y = GET_Y_LPARAM(lp);
        // Dragging selects the item under the stylus but does not scroll when it leaves the list
        // above or below.
        if (y >= 0 && y < r.bottom) {
          const int i = ItemAt(l, y);
          if (i >= 0 && !(Style(h) & LBS_NOSEL)) Select(h, l, i, true);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      // The tap that opens a popup ends here as well, since OpenDrop gives the popup the capture.
      // Tracking is still false then, so that first release is ignored and the list stays open.
      if (l->tracking) {
        l->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
        if (l->combo) {
          RECT r;
          GetClientRect(h, &r);
          const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
          // This must stay the last step: the combo box answers by destroying this window, which
          // frees l.
          SendMessageW(l->combo, WM_USER + 0x101, PtInRect(&r, p) ? 1 : 0, 0);  // chosen or cancelled
        }
      }
      return 0;
    case WM_KEYDOWN: {
      if (count == 0) return 0;
      const int rows = Rows(h, l);
      // With nothing selected, the arrow and page keys all pick the first item. Other moves may
      // run past either end, and the clamp below brings them back, so Page Down near the end
      // selects the last item.
      int i = l->items.cur;
      switch (wp) {
        case VK_UP: i = i < 0 ? 0 : i - 1; break;
        case VK_DOWN: i = i < 0 ? 0 : i + 1; break;
        case VK_PRIOR: i = i < 0 ? 0 : i - rows; break;
        case VK_NEXT: i = i < 0 ? 0 : i + rows; break;
        case VK_HOME: i = 0; break;
        case VK_END: i = count - 1; break;
        default: return 0;
      }
      Select(h, l, std::clamp(i, 0, count - 1), true);
      return 0;
    }
    case LB_ADDSTRING: {
      const WCHAR* t = (const WCHAR*)lp;
      const int i = l->items.Add(t ? t : u"");
      InvalidateRect(h, nullptr, TRUE);
      return i;
    }
    case LB_INSERTSTRING: {
      const WCHAR* t = (const WCHAR*)lp;
      const int at = (int)(INT_PTR)wp;
      // Only an index past the end is refused. Negative ones reach Insert, which appends.
      if (at > count) return LB_ERR;
      const int i = l->items.Insert(at, t ? t : u"");
      InvalidateRect(h, nullptr, TRUE);
      return i;
    }
    case LB_DELETESTRING: {
      const int r = l->items.Delete((int)wp);
      if (r < 0) return LB_ERR;
      // Deleting can leave top beyond the new last page.
      ClampTop(h, l);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case LB_RESETCONTENT:
      l->items.v.clear();
      l->items.cur = -1;
      l->top = 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT: return count;
    case LB_GETCURSEL: return l->items.cur;
    case LB_SETCURSEL: {
      const int i = (int)(INT_PTR)wp;
      if (i < -1 || i >= count) return LB_ERR;
      Select(h, l, i, false);
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETSEL: return (int)wp >= 0 && (int)wp < count ? l->items.v[wp].selected : LB_ERR;
    case LB_SETSEL:
      // An index of -1 sets or clears all flags at once and leaves the current index as it was.
      if ((INT_PTR)lp == -1) {
        for (Item& it : l->items.v) it.selected = wp != 0;
      } else if ((int)lp >= 0 && (int)lp < count) {
        // A single-selection list goes through Select so that cur and the flags stay in step; with
        // LBS_MULTIPLESEL only the one flag changes.
        if (!(Style(h) & LBS_MULTIPLESEL)) {
          Select(h, l, wp ? (int)lp : -1, false);
        } else {
          l->items.v[lp].selected = wp != 0;
        }
      } else {
        return LB_ERR;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETSELCOUNT: {
      int n = 0;
      for (const Item& it : l->items.v) n += it.selected;
      return n;
    }
    case LB_GETTEXT: return CopyText(l->items, wp, lp);
    case LB_GETTEXTLEN: return (int)wp >= 0 && (int)wp < count ? (LRESULT)l->items.v[wp].text.size() : LB_ERR;
    case LB_GETITEMDATA: return (int)wp >= 0 && (int)wp < count ? (LRESULT)l->items.v[wp].data : LB_ERR;
    case LB_SETITEMDATA:
      if ((int)wp < 0 || (int)wp >= count) return LB_ERR;
      l->items.v[wp].data = (ULONG_PTR)lp;
      return 0;
    case LB_FINDSTRING: return l->items.Find((int)(INT_PTR)wp, (const WCHAR*)lp, false);
    case LB_FINDSTRINGEXACT: return l->items.Find((int)(INT_PTR)wp, (const WCHAR*)lp, true);
    case LB_SELECTSTRING: {
      const int i = l->items.Find((int)(INT_PTR)wp, (const WCHAR*)lp, false);
      if (i >= 0) Select(h, l, i, false);
      return i;
    }
    case LB_GETTOPINDEX: return l->top;
    case LB_SETTOPINDEX:
      // The max lets index 0 succeed on an empty list.
      if ((int)wp < 0 || (int)wp >= std::max(1, count)) return LB_ERR;
      l->top = (int)wp;
      ClampTop(h, l);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETITEMRECT: {
      if ((int)wp < 0 || (int)wp >= count || !lp) return LB_ERR;
      RECT r;
      GetClientRect(h, &r);
      // Items scrolled off the top get negative coordinates: with top 3 and a height of 15, item 1
      // starts at -30.
      const int y = ((int)wp - l->top) * l->itemHeight;
      *(RECT*)lp = RECT{0, y, HasBar(h, l) ? r.right - kScrollWidth : r.right, y + l->itemHeight};
      return 0;
    }
    case LB_GETITEMHEIGHT: return l->itemHeight;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
      l->itemHeight = LOWORD(lp);
      ClampTop(h, l);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_USER + 0x200:  // the combo box that owns this drop-down list
      // From here on notifications go to the combo box, and taps no longer take the focus.
      l->combo = (HWND)wp;
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Combo box: a selection field and a drop-down list (a top-level list box).

struct Combo {
  // State of one combo box. The popup works on a copy of items made when it opens, so cur here is
  // the selection that counts.
  HFONT font = nullptr;
  Items items;
  int fieldHeight = 20;
  int dropHeight = 100;  // the height the combo was given: field and list together
  int dropWidth = 0;
  // Non-null exactly while the list is regarded as open; OpenDrop sets it last and CloseDrop
  // clears it first.
  HWND drop = nullptr;
  bool focused = false;
  // True while FitField resizes the window itself, so the WM_SIZE this causes does not start
  // another round.
  bool sizing = false;
};

void ComboNotify(HWND h, UINT code) { NotifyParent(h, code); }

// Takes the popup's selection if chosen is true and drops it otherwise. CBN_SELCHANGE goes out
// only for a real change, while CBN_SELENDOK or CBN_SELENDCANCEL and then CBN_CLOSEUP follow in
// either case.
void CloseDrop(HWND h, Combo* c, bool chosen) {
  if (!c->drop) return;
  HWND d = c->drop;
  // Cleared before any notification, because a parent's handler may move the focus or close the
  // list and so come back here; the second call then returns at once.
  c->drop = nullptr;
  if (chosen) {
    const int i = (int)SendMessageW(d, LB_GETCURSEL, 0, 0);
    if (i != c->items.cur && i >= 0) {
      c->items.cur = i;
      InvalidateRect(h, nullptr, TRUE);
      ComboNotify(h, CBN_SELCHANGE);
    }
    ComboNotify(h, CBN_SELENDOK);
  } else {
    ComboNotify(h, CBN_SELENDCANCEL);
  }
  if (GetCapture() == d) ReleaseCapture();
  DestroyWindow(d);
  ComboNotify(h, CBN_CLOSEUP);
}

void OpenDrop(HWND h, Combo* c) {
  if (c->drop) return;
  // Sent before anything is measured or copied, so a parent that fills the list in response sees
  // its new items in the popup.
  ComboNotify(h, CBN_DROPDOWN);
  RECT wr;
  GetWindowRect(h, &wr);
  // With a field of 20 and a given height of 100, rows are 16 high. Three items need 50 pixels and
  // get them; ten would need 162 and are cut to 80, with scrolling. An empty list still shows one
  // row, 18 high.
  const int itemH = c->fieldHeight - 4;
  const int listH = std::max(itemH + 2, std::min(c->dropHeight - c->fieldHeight,
                                                   (int)c->items.v.size() * itemH + 2));
  const int width = std::max<int>(c->dropWidth, wr.right - wr.left);
  int y = wr.bottom;
  if (y + listH > GetSystemMetrics(SM_CYSCREEN)) y = wr.top - listH;  // no room below
  HWND d = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kDropClass, u"",
                           WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, wr.left, y, width, listH, h, nullptr,
                           nullptr, nullptr);
  if (!d) return;
  // Order matters: WM_SETFONT recomputes the row height, so LB_SETITEMHEIGHT has to follow it, and
  // LB_SETCURSEL refuses an index until the items are in.
  SendMessageW(d, WM_USER + 0x200, (WPARAM)h, 0);
  SendMessageW(d, WM_SETFONT, (WPARAM)c->font, 0);
  SendMessageW(d, LB_SETITEMHEIGHT, 0, MAKELPARAM(itemH, 0));
  for (const Item& it : c->items.v) {
    const int i = (int)SendMessageW(d, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)it.text.c_str());
    SendMessageW(d, LB_SETITEMDATA, i, (LPARAM)it.data);
  }
  SendMessageW(d, LB_SETCURSEL, c->items.cur, 0);
  c->drop = d;
  // Shown without activation so that the combo box keeps the focus and the keys. The capture then
  // sends taps outside the list to the popup, which uses them to cancel.
  ShowWindow(d, SW_SHOWNOACTIVATE);
  SetCapture(d);
}

void PaintCombo(HWND h, Combo* c, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  HBRUSH bg = ControlBrush(h, dc, WM_CTLCOLOREDIT);
  const COLORREF ink = GetTextColor(dc);
  FillRect(dc, &r, bg);
  FrameColor(dc, r, IsWindowEnabled(h) ? kInk : kGreyInk);
  RECT btn{r.right - kScrollWidth - 2, r.top, r.right, r.bottom};
  // While the list is open the button is drawn with ink and face colours swapped, so opening and
  // closing both need a repaint of the field.
  FillColor(dc, btn, c->drop ? kInk : kFace);
  FrameColor(dc, btn, IsWindowEnabled(h) ? kInk : kGreyInk);
  DrawArrow(dc, btn, Arrow::Down, c->drop ? kFace : (IsWindowEnabled(h) ? kInk : kGreyInk));
  RECT tr{r.left + 2, r.top + 2, btn.left - 1, r.bottom - 2};
  HGDIOBJ of = SelectObject(dc, ControlFont(c->font));
  // A focused field is highlighted if it has an item; with no selection a focus rectangle marks it
  // instead.
  if (c->items.cur >= 0) {
    const std::u16string& t = c->items.v[c->items.cur].text;
    if (c->focused) FillColor(dc, tr, kHighlight);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c->focused ? kHighlightInk : ink);
    RECT tt{tr.left + 1, tr.top, tr.right, tr.bottom};
    DrawTextW(dc, t.c_str(), (int)t.size(), &tt, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  } else if (c->focused) {
    DrawFocusRect(dc, &tr);
  }
  SelectObject(dc, of);
}

// Keeps the window at the field's height; the height it is given is the drop-down's reach.
void FitField(HWND h, Combo* c) {
  RECT r;
  GetWindowRect(h, &r);
  const int height = r.bottom - r.top;
  if (height == c->fieldHeight || c->sizing) return;
  if (height > c->fieldHeight) c->dropHeight = height;
  c->sizing = true;
  SetWindowPos(h, nullptr, 0, 0, r.right - r.left, c->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  c->sizing = false;
}

// Counterpart of Select for the closed field; it does not update an open popup, which WM_KEYDOWN
// does separately.
void ComboSelect(HWND h, Combo* c, int i, bool notify) {
  if (i == c->items.cur) return;
  c->items.cur = i;
  InvalidateRect(h, nullptr, TRUE);
  if (notify) ComboNotify(h, CBN_SELCHANGE);
}

LRESULT ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Combo* c = ControlState<Combo>(h);
  switch (msg) {
    case WM_NCCREATE: {
      Combo* n = new Combo;
      const CREATESTRUCTW* cs = (const CREATESTRUCTW*)lp;
      n->items.sorted = (cs->style & CBS_SORT) != 0;
      // The height asked for at creation is saved here, before FitField cuts the window down to
      // the field.
      n->dropHeight = cs->cy;
      SetWindowLongW(h, 0, (LONG_PTR)n);
      return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_NCDESTROY:
      // Destroys the popup directly instead of through CloseDrop, so the parent gets no closing
      // notifications from a combo box that is going away.
      if (c && c->drop) DestroyWindow(c->drop);
      delete c;
      SetWindowLongW(h, 0, 0);
      return DefWindowProcW(h, msg, wp, lp);
  }
  if (!c) return DefWindowProcW(h, msg, wp, lp);
  const int count = (int)c->items.v.size();
  switch (msg) {
    case WM_CREATE:
      // A 13-pixel font gives a field of 21, and OpenDrop takes 4 off that for list rows of 17.
      c->fieldHeight = FontHeight(h, c->font) + 8;
      return 0;
    case WM_SIZE: FitField(h, c); return 0;
    case WM_SETFONT:
      c->font = (HFONT)wp;
      c->fieldHeight = FontHeight(h, c->font) + 8;
      FitField(h, c);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)c->font;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintCombo(h, c, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ENABLE:
      if (!wp) CloseDrop(h, c, false);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      // While the list is down, Enter and Escape close it instead of ending the dialog.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->drop && (wp == VK_RETURN || wp == VK_ESCAPE) ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      c->focused = true;
      InvalidateRect(h, nullptr, TRUE);
      ComboNotify(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      c->focused = false;
      CloseDrop(h, c, false);
      InvalidateRect(h, nullptr, TRUE);
      ComboNotify(h, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != h) SetFocus(h);
      if (c->drop) CloseDrop(h, c, false);
      else OpenDrop(h, c);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN: {
      // Enter accepts and Escape cancels. These keys and F4 are handled before the check for an
      // empty list, so an empty popup can also be opened and closed.
      if (c->drop && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        CloseDrop(h, c, wp == VK_RETURN);
        return 0;
      }
      if (wp == VK_F4) {
        c->drop ? CloseDrop(h, c, true) : OpenDrop(h, c);
        return 0;
      }
      if (count == 0) return 0;
      int i = c->items.cur;
      if (wp == VK_UP) i = i <= 0 ? 0 : i - 1;
      else if (wp == VK_DOWN) i = i < 0 ? 0 : std::min(count - 1, i + 1);
      else if (wp == VK_HOME) i = 0;
      else if (wp == VK_END) i = count - 1;
      else return 0;
      // Arrow keys change the combo's own selection and notify at once, even with the list open.
      // LB_SETCURSEL then moves the popup's highlight without a notification coming back.
      ComboSelect(h, c, i, true);
      if (c->drop) SendMessageW(c->drop, LB_SETCURSEL, i, 0);
      return 0;
    }
    case WM_USER + 0x100:  // from the drop-down list
      if (wp == LBN_SELCHANGE && c->drop) {
        // The choice is taken when the stylus leaves the list.
      }
      return 0;
    case WM_USER + 0x101:
      CloseDrop(h, c, wp != 0);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETTEXT: {
      WCHAR* buf = (WCHAR*)lp;
      if (!buf || wp == 0) return 0;
      const std::u16string t = c->items.cur >= 0 ? c->items.v[c->items.cur].text : std::u16string();
      // The size in wp includes the terminator: with wp = 5 and a text of 8 characters, 4 are
      // copied and a null follows. Zero was refused above, so n is not negative.
      const int n = std::min<int>((int)t.size(), (int)wp - 1);
      std::copy(t.begin(), t.begin() + n, buf);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return c->items.cur >= 0 ? (LRESULT)c->items.v[c->items.cur].text.size() : 0;
    // There is no free text; setting it means selecting the item that equals it apart from case.
    // If none does, the selection stays and CB_ERR is returned.
    case WM_SETTEXT: {
      const int i = c->items.Find(-1, (const WCHAR*)lp, true);
      if (i < 0) return CB_ERR;
      ComboSelect(h, c, i, false);
      return TRUE;
    }
    case CB_ADDSTRING: {
      const WCHAR* t = (const WCHAR*)lp;
      const int i = c->items.Add(t ? t : u"");
      InvalidateRect(h, nullptr, TRUE);
      return i;
    }
    case CB_INSERTSTRING: {
      const WCHAR* t = (const WCHAR*)lp;
      const int at = (int)(INT_PTR)wp;
      if (at > count) return CB_ERR;
      return c->items.Insert(at, t ? t : u"");
    }
    case CB_DELETESTRING: {
      const int r = c->items.Delete((int)wp);
      // The deleted item may be the one shown in the field, which then becomes empty.
      InvalidateRect(h, nullptr, TRUE);
      return r < 0 ? CB_ERR : r;
    }
    case CB_RESETCONTENT:
      c->items.v.clear();
      c->items.cur = -1;
      InvalidateRect(h, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return c->items.cur;
    case CB_SETCURSEL: {
      const int i = (int)(INT_PTR)wp;
      // A bad index clears the selection as well as failing, whereas LB_SETCURSEL leaves the list
      // box as it was.
      if (i < -1 || i >= count) {
        ComboSelect(h, c, -1, false);
        return CB_ERR;
      }
      ComboSelect(h, c, i, false);
      return i < 0 ? CB_ERR : i;
    }
    case CB_GETLBTEXT: return CopyText(c->items, wp, lp);
    case CB_GETLBTEXTLEN: return (int)wp >= 0 && (int)wp < count ? (LRESULT)c->items.v[wp].text.size() : CB_ERR;
    case CB_GETITEMDATA: return (int)wp >= 0 && (int)wp < count ? (LRESULT)c->items.v[wp].data : CB_ERR;
    case CB_SETITEMDATA:
      if ((int)wp < 0 || (int)wp >= count) return CB_ERR;
      c->items.v[wp].data = (ULONG_PTR)lp;
      return CB_OKAY;
    case CB_FINDSTRING: return c->items.Find((int)(INT_PTR)wp, (const WCHAR*)lp, false);
    case CB_FINDSTRINGEXACT: return c->items.Find((int)(INT_PTR)wp, (const WCHAR*)lp, true);
    case CB_SELECTSTRING: {
      const int i = c->items.Find((int)(INT_PTR)wp, (const WCHAR*)lp, false);
      if (i >= 0) ComboSelect(h, c, i, false);
      return i;
    }
    case CB_SHOWDROPDOWN:
      if (wp) OpenDrop(h, c);
      else CloseDrop(h, c, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->drop != nullptr;
    case CB_SETDROPPEDWIDTH:
      c->dropWidth = (int)wp;
      return c->dropWidth;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lp) return CB_ERR;
      RECT r;
      GetWindowRect(h, &r);
      // Reports the full reach in screen coordinates, from the field's top down by dropHeight,
      // even if the popup would be shorter for few items.
      r.bottom = r.top + c->dropHeight;
      *(RECT*)lp = r;
      return CB_OKAY;
    }
    // Index -1 asks for the field; any other gives the row height, derived just as in OpenDrop.
    case CB_GETITEMHEIGHT: return (INT_PTR)wp == -1 ? c->fieldHeight : c->fieldHeight - 4;
    case CB_SETITEMHEIGHT:
      if ((INT_PTR)wp == -1 && lp > 0 && lp < 256) {
        c->fieldHeight = (int)lp;
        FitField(h, c);
      }
      return CB_OKAY;
    case CB_LIMITTEXT: return TRUE;
    case CB_GETEDITSEL: return 0;
    case CB_SETEDITSEL: return TRUE;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// Must run before such controls are created, and the popup's class before OpenDrop needs it.
// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive for quick second taps.
void RegisterListClasses() {
  RegisterControlClass(WC_LISTBOXW, ListProc, CS_DBLCLKS | CS_GLOBALCLASS);
  RegisterControlClass(kDropClass, ListProc, CS_DBLCLKS | CS_SAVEBITS);
  RegisterControlClass(WC_COMBOBOXW, ComboProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS);
}

}  // namespace plat::ui
