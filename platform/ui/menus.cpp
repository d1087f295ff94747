// Menus: the menu table, menu resources, the menu bar drawn in a top-level
// window's frame and the popup window that a tap on the bar opens.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/ui/controls_internal.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// Menus live in one table under their handles, and an item that opens a submenu refers to it by
// handle. The menu functions at the end edit that table, and LoadMenuW fills it from a resource.
// DrawMenuBar and MenuBarTap both place the bar's items with BarLayout, so what is drawn and what
// is hit agree. A tap posts WM_COMMAND for a plain item or opens a popup window that captures the
// mouse, follows the pointer and posts the chosen command to its owner. Painting and messages work
// on copies of items, so the table's lock is not held while the owner's code runs.
struct MenuItem {
  UINT flags = 0;  // MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR
  UINT id = 0;
  UINT_PTR sub = 0;
  std::u16string text;
};
struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// Guards g_menus and g_nextMenu. FindMenu, FindItem and DestroyRec do not lock, so their callers
// must hold it for as long as they use a returned pointer.
std::recursive_mutex g_menuMu;
// A map keeps the address of a Menu steady while other menus are added or erased.
std::map<UINT_PTR, Menu> g_menus;
// Counts up and takes no handle back, so the handle of a destroyed menu finds nothing instead of a
// newer menu.
UINT_PTR g_nextMenu = 0x5B000010;

constexpr WCHAR kPopupClass[] = u"MenuPopup";
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 7;
// Column left of the labels, where PaintPopup draws the tick.
constexpr int kCheckWidth = 18;

Menu* FindMenu(HMENU h) {
  auto it = g_menus.find((UINT_PTR)h);
  return it == g_menus.end() ? nullptr : &it->second;
}

// The item by position, or by command anywhere below the menu.
MenuItem* FindItem(HMENU h, UINT item, UINT flags, int depth = 0) {
  Menu* m = FindMenu(h);
  // The depth limit ends the search when menus contain each other in a ring, which InsertMenuW
  // does not rule out beyond a menu inside itself.
  if (!m || depth > 8) return nullptr;
  if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
  // Depth first, in item order. Popup items and separators do not match by command, as their id is
  // not a command.
  for (MenuItem& it : m->items) {
    if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == item) return &it;
    if (it.flags & MF_POPUP)
      if (MenuItem* f = FindItem((HMENU)it.sub, item, flags, depth + 1)) return f;
  }
  return nullptr;
}

void DestroyRec(UINT_PTR h, int depth) {
  auto it = g_menus.find(h);
  if (it == g_menus.end() || depth > 8) return;
  // The submenu handles are copied out because erasing the menu destroys its items. Erasing before
  // the recursion also ends a ring of menus, since the second visit finds nothing.
  std::vector<UINT_PTR> subs;
  for (const MenuItem& i : it->second.items)
    if (i.flags & MF_POPUP) subs.push_back(i.sub);
  g_menus.erase(it);
  for (UINT_PTR s : subs) DestroyRec(s, depth + 1);
}

HMENU NewMenu(bool popup) {
  std::lock_guard lock(g_menuMu);
  UINT_PTR h = g_nextMenu++;
  g_menus[h].popup = popup;
  return (HMENU)h;
}

// item is a submenu handle with MF_POPUP and a command id without it. Only the listed state bits
// are kept, so MF_BYPOSITION and the like do not end up in what GetMenuState returns.
MenuItem MakeItem(UINT flags, UINT_PTR item, LPCWSTR text) {
  MenuItem it;
  it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP)
    it.sub = item;
  else
    it.id = (UINT)item;
  if (text && !(flags & MF_SEPARATOR)) it.text = text;
  return it;
}

HFONT MenuFont() { return (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

// DT_CALCRECT measures without drawing. The font must already be selected into dc, or the widths
// will not fit the text drawn later.
int TextWidth(HDC dc, const std::u16string& s) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, s.c_str(), (int)s.size(), &r, DT_SINGLELINE | DT_CALCRECT);
  return r.right - r.left;
}

// Bar items' places in window coordinates.
std::vector<RECT> BarLayout(HMENU menu, HDC dc, const RECT& bar) {
  std::vector<RECT> out;
  std::lock_guard lock(g_menuMu);
  Menu* m = FindMenu(menu);
  if (!m) return out;
  // Starts 2 pixels in and gives each item its text width plus 14. With texts of 30 and 40 pixels
  // the items begin at 2 and 46 from the bar's left edge. Entry i belongs to item i.
  int x = bar.left + 2;
  for (const MenuItem& it : m->items) {
    const int w = TextWidth(dc, it.text) + 14;
    out.push_back(RECT{x, bar.top, x + w, bar.bottom});
    x += w;
  }
  return out;
}

// A popup's state, in its window's first word.
struct Popup {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  // Row under the pointer, or -1 for none.
  int hot = -1;
  std::vector<RECT> rows;  // client coordinates
};

int RowAt(const Popup* p, POINT pt) {
  for (size_t i = 0; i < p->rows.size(); ++i)
    if (PtInRect(&p->rows[i], pt)) return (int)i;
  return -1;
}

// Returns a copy so that the caller can draw or send messages without the lock. A pos of -1 turns
// into a huge unsigned position and gives ok false, which PopupProc relies on when the pointer is
// on no row.
MenuItem ItemCopy(HMENU menu, int pos, bool* ok) {
  std::lock_guard lock(g_menuMu);
  MenuItem* it = FindItem(menu, (UINT)pos, MF_BYPOSITION);
  *ok = it != nullptr;
  return it ? *it : MenuItem{};
}

void PaintPopup(HWND h, Popup* p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillColor(dc, c, GetSysColor(COLOR_MENU));
  HGDIOBJ of = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < p->rows.size(); ++i) {
    bool ok;
    MenuItem it = ItemCopy(p->menu, (int)i, &ok);
    // Rows were laid out when the popup opened; the menu may have lost items since.
    if (!ok) continue;
    RECT r = p->rows[i];
    if (it.flags & MF_SEPARATOR) {
      const int y = (r.top + r.bottom) / 2;
      FillColor(dc, RECT{r.left + 2, y, r.right - 2, y + 1}, kGreyInk);
      continue;
    }
    const bool grey = it.flags & (MF_GRAYED | MF_DISABLED);
    if ((int)i == p->hot && !grey) FillColor(dc, r, kHighlight);
    SetTextColor(dc, grey ? kGreyInk : ((int)i == p->hot ? kHighlightInk : kInk));
    if (it.flags & MF_CHECKED) {
      // A tick in the check column.
      HPEN pen = CreatePen(PS_SOLID, 2, grey ? kGreyInk : ((int)i == p->hot ? kHighlightInk : kInk));
      HGDIOBJ op = SelectObject(dc, pen);
      // The tick runs 3 right and 3 down, then 6 right and 7 up: 9 pixels wide from an inset of 5,
      // inside the 18-pixel column.
      const int cx = r.left + 5, cy = (r.top + r.bottom) / 2;
      MoveToEx(dc, cx, cy, nullptr);
      LineTo(dc, cx + 3, cy + 3);
      LineTo(dc, cx + 9, cy - 4);
      // The pen must leave the DC before it is deleted.
      SelectObject(dc, op);
      DeleteObject(pen);
    }
    std::u16string label = it.text, keys;
    // A tab separates the label from its shortcut text: "Save", tab, "Ctrl+S" draws Save at the
    // left and Ctrl+S at the right of the same rectangle.
    if (size_t tab = label.find(u'\t'); tab != std::u16string::npos) {
      keys = label.substr(tab + 1);
      label.resize(tab);
    }
    RECT tr{r.left + kCheckWidth, r.top, r.right - 6, r.bottom};
    DrawTextW(dc, label.c_str(), (int)label.size(), &tr, DT_SINGLELINE | DT_VCENTER);
    if (!keys.empty()) DrawTextW(dc, keys.c_str(), (int)keys.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
  SelectObject(dc, of);
  EndPaint(h, &ps);
}

// Destroying the window frees the Popup through WM_NCDESTROY, so the owner is read beforehand and
// callers must not use their pointer afterwards. The owner then gets the closing WM_MENUSELECT
// (flags 0xFFFF, no menu) and WM_EXITMENULOOP.
void ClosePopup(HWND h) {
  Popup* p = ControlState<Popup>(h);
  HWND owner = p ? p->owner : nullptr;
  if (GetCapture() == h) ReleaseCapture();
  DestroyWindow(h);
  if (owner && IsWindow(owner)) {
    SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageW(owner, WM_EXITMENULOOP, FALSE, 0);
  }
}

LRESULT PopupProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Popup* p = ControlState<Popup>(h);
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      // From here the window owns the Popup that OpenPopup passed as the creation parameter.
      // Messages that arrive earlier see a null p.
      SetWindowLongW(h, 0, (LONG_PTR)cs->lpCreateParams);
      return TRUE;
    }
    case WM_NCDESTROY:
      delete p;
      // Cleared so that a later message does not find the freed state.
      SetWindowLongW(h, 0, 0);
      return 0;
    // PaintPopup fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      if (p) PaintPopup(h, p);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (!p) return 0;
      // With the mouse captured, points may lie left of or above the popup. The cast to short
      // keeps them negative: 0xFFFB becomes -5.
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      RECT c;
      GetClientRect(h, &c);
      // A press outside dismisses the popup and chooses nothing.
      if (msg == WM_LBUTTONDOWN && !PtInRect(&c, pt)) {
        ClosePopup(h);
        return 0;
      }
      const int row = RowAt(p, pt);
      if (row != p->hot) {
        p->hot = row;
        InvalidateRect(h, nullptr, FALSE);
        bool ok;
        MenuItem it = ItemCopy(p->menu, row, &ok);
        if (ok && p->owner)
          SendMessageW(p->owner, WM_MENUSELECT, MAKEWPARAM(it.id, (WORD)(it.flags | MF_HILITE)), (LPARAM)p->menu);
      }
      if (msg == WM_LBUTTONUP && row >= 0) {
        bool ok;
        // Read again, because the owner's WM_MENUSELECT handler may have changed the menu in
        // between.
        MenuItem it = ItemCopy(p->menu, row, &ok);
        // Releasing on such an item leaves the popup open.
        if (!ok || (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP))) return 0;
        // Saved before ClosePopup frees p. The command is posted after the closing messages have
        // been sent.
        HWND owner = p->owner;
        ClosePopup(h);
        if (owner) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(it.id, 0), 0);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE) ClosePopup(h);
      return 0;
    case WM_CAPTURECHANGED:
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void RegisterPopupClass() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterControlClass(kPopupClass, PopupProc, CS_SAVEBITS); });
}

// Opens the popup of bar item pos below place (screen coordinates).
void OpenPopup(HWND owner, HMENU bar, int pos, const RECT& place) {
  HMENU sub = GetSubMenu(bar, pos);
  if (!sub) return;
  // The owner hears both messages before anything is measured, so its WM_INITMENUPOPUP handler can
  // still add, check or grey items.
  SendMessageW(owner, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageW(owner, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(pos, 0));
  // Those handlers may have destroyed the window or the menu.
  if (!IsWindow(owner) || !IsMenu(sub)) return;
  auto* p = new Popup;
  p->menu = sub;
  p->owner = owner;
  HDC dc = GetDC(nullptr);
  HGDIOBJ of = SelectObject(dc, MenuFont());
  int width = 80, y = 2;
  {
    std::lock_guard lock(g_menuMu);
    if (Menu* m = FindMenu(sub))
      for (const MenuItem& it : m->items) {
        const int hgt = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        // The right edge stays 0 until the widest text is known and is set after the loop. Item,
        // separator, item give rows 2 to 20, 20 to 27 and 27 to 45.
        p->rows.push_back(RECT{2, y, 0, y + hgt});
        y += hgt;
        // At least 80 wide. A text of 60 pixels asks for 60 + 18 + 24 = 102.
        width = std::max(width, TextWidth(dc, it.text) + kCheckWidth + 24);
      }
  }
  SelectObject(dc, of);
  ReleaseDC(nullptr, dc);
  for (RECT& r : p->rows) r.right = width - 2;
  RegisterPopupClass();
  HWND h = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kPopupClass, u"",
                           WS_POPUP | WS_BORDER, place.left, place.bottom, width + 2, y + 4, owner, nullptr, nullptr, p);
  if (!h) {
    delete p;
    return;
  }
  ShowWindow(h, SW_SHOWNOACTIVATE);
  // The capture brings presses outside the popup to PopupProc, which closes it on them.
  SetCapture(h);
}

}  // namespace

// Zero for child windows and for a menu handle that has been destroyed, so a window whose menu is
// gone simply has no bar.
int MenuBarHeight(const Window* w) {
  if (!w->menu || (w->style & WS_CHILD)) return 0;
  std::lock_guard lock(g_menuMu);
  return FindMenu((HMENU)w->menu) ? kMenuBarHeight : 0;
}

void DrawMenuBar(Window* w, HDC dc, const RECT& bar) {
  FillColor(dc, bar, GetSysColor(COLOR_MENU));
  FillColor(dc, RECT{bar.left, bar.bottom - 1, bar.right, bar.bottom}, kGreyInk);
  // Selected before BarLayout, which measures with the DC's current font.
  HGDIOBJ of = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  std::vector<RECT> places = BarLayout((HMENU)w->menu, dc, bar);
  for (size_t i = 0; i < places.size(); ++i) {
    bool ok;
    MenuItem it = ItemCopy((HMENU)w->menu, (int)i, &ok);
    if (!ok) continue;
    SetTextColor(dc, (it.flags & (MF_GRAYED | MF_DISABLED)) ? kGreyInk : GetSysColor(COLOR_MENUTEXT));
    RECT r = places[i];
    DrawTextW(dc, it.text.c_str(), (int)it.text.size(), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, of);
}

bool MenuBarTap(Window* w, int sx, int sy) {
  const int mh = MenuBarHeight(w);
  if (!mh) return false;
  RECT wr = ScreenWindowRect(w);
  RECT cr = ClientInWindow(w);
  // The bar sits directly above the client area: with cr.top at 43 and a height of 20 it covers 23
  // to 43.
  RECT bar{cr.left, cr.top - mh, cr.right, cr.top};
  POINT pt{sx - wr.left, sy - wr.top};
  if (!PtInRect(&bar, pt)) return false;
  // Serves only to measure text, with the same font DrawMenuBar uses.
  HDC dc = GetDC(nullptr);
  HGDIOBJ of = SelectObject(dc, MenuFont());
  std::vector<RECT> places = BarLayout((HMENU)w->menu, dc, bar);
  SelectObject(dc, of);
  ReleaseDC(nullptr, dc);
  for (size_t i = 0; i < places.size(); ++i) {
    if (!PtInRect(&places[i], pt)) continue;
    bool ok;
    MenuItem it = ItemCopy((HMENU)w->menu, (int)i, &ok);
    // The tap is still used up: the function returns true for a greyed item or an empty part of
    // the bar.
    if (!ok || (it.flags & (MF_GRAYED | MF_DISABLED))) break;
    RECT place = places[i];
    // Back from window to screen coordinates, as OpenPopup expects.
    OffsetRect(&place, wr.left, wr.top);
    if (it.flags & MF_POPUP)
      OpenPopup(w->Handle(), (HMENU)w->menu, (int)i, place);
    else
      PostMessageW(w->Handle(), WM_COMMAND, MAKEWPARAM(it.id, 0), 0);
    break;
  }
  return true;
}

void ForgetMenus(Window* w) {
  if (!w->menu) return;
  std::lock_guard lock(g_menuMu);
  DestroyRec(w->menu, 0);
  // The handle no longer names a menu, so the window must not keep it.
  w->menu = 0;
}

}  // namespace plat::ui

using namespace plat::ui;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard lock(g_menuMu);
  if (!FindMenu(menu)) return FALSE;
  DestroyRec((UINT_PTR)menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard lock(g_menuMu);
  return FindMenu(menu) != nullptr;
}

HMENU LoadMenuW(HINSTANCE inst, LPCWSTR name) {
  HRSRC res = FindResourceW(inst, name, RT_MENU);
  if (!res) return nullptr;
  HGLOBAL g = LoadResource(inst, res);
  const void* data = g ? LockResource(g) : nullptr;
  std::vector<MenuTemplateItem> items;
  if (!data || !ReadMenuTemplate(data, SizeofResource(inst, res), &items)) return nullptr;
  // Each item's parent: the menu open at its depth.
  std::vector<HMENU> open{CreateMenu()};
  for (const MenuTemplateItem& it : items) {
    if (it.depth + 1 > (int)open.size()) break;  // the reader keeps depths nested
    // Cutting the stack to depth + 1 closes deeper menus and leaves the item's parent at the back.
    // After a popup at depth 0 the stack is root and sub; an item at depth 1 goes into sub, and
    // the next at depth 0 cuts back to root.
    open.resize(it.depth + 1);
    if (it.flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      // The submenu can be attached while still empty, because the item stores only its handle.
      AppendMenuW(open.back(), it.flags, (UINT_PTR)sub, it.text.c_str());
      open.push_back(sub);
    } else {
      AppendMenuW(open.back(), it.flags, it.id, it.text.c_str());
    }
  }
  return open.front();
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
  // InsertMenuW clamps this position to the item count, which puts the item at the end.
  return InsertMenuW(menu, 0xFFFFFFFF, flags | MF_BYPOSITION, item, text);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  std::lock_guard lock(g_menuMu);
  Menu* m = FindMenu(menu);
  // A submenu must exist already and must not be the menu itself.
  if (!m || ((flags & MF_POPUP) && (!FindMenu((HMENU)item) || item == (UINT_PTR)menu))) return FALSE;
  MenuItem it = MakeItem(flags, item, text);
  // Also the place used when no item has the given command.
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    at = std::min<size_t>(position, m->items.size());
  } else {
    for (size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].id == position && !(m->items[i].flags & MF_POPUP)) at = i;
  }
  m->items.insert(m->items.begin() + (ptrdiff_t)at, std::move(it));
  return TRUE;
}

// By command this looks only at the menu's own items, unlike FindItem, which goes into submenus.
// Deleting a popup item destroys its submenu as well.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(g_menuMu);
  Menu* m = FindMenu(menu);
  if (!m) return FALSE;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const bool hit = (flags & MF_BYPOSITION) ? i == item : (!(m->items[i].flags & MF_POPUP) && m->items[i].id == item);
    if (!hit) continue;
    if (m->items[i].flags & MF_POPUP) DestroyRec(m->items[i].sub, 0);
    m->items.erase(m->items.begin() + (ptrdiff_t)i);
    return TRUE;
  }
  return FALSE;
}

// Replaces the whole item, so check and grey states not given in flags are lost. Popup items
// cannot be made this way.
BOOL ModifyMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR newItem, LPCWSTR text) {
  std::lock_guard lock(g_menuMu);
  MenuItem* it = FindItem(menu, item, flags);
  if (!it || (flags & MF_POPUP)) return FALSE;
  *it = MakeItem(flags, newItem, text);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard lock(g_menuMu);
  Menu* m = FindMenu(menu);
  return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  std::lock_guard lock(g_menuMu);
  MenuItem* it = pos < 0 ? nullptr : FindItem(menu, (UINT)pos, MF_BYPOSITION);
  return it && !(it->flags & MF_POPUP) ? it->id : 0xFFFFFFFFu;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  std::lock_guard lock(g_menuMu);
  MenuItem* it = pos < 0 ? nullptr : FindItem(menu, (UINT)pos, MF_BYPOSITION);
  return it && (it->flags & MF_POPUP) ? (HMENU)it->sub : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(g_menuMu);
  MenuItem* it = FindItem(menu, item, flags);
  return it ? it->flags : 0xFFFFFFFFu;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buf, int max, UINT flags) {
  std::lock_guard lock(g_menuMu);
  MenuItem* it = FindItem(menu, item, flags);
  if (!it) return 0;
  if (!buf || max <= 0) return (int)it->text.size();
  // One place is kept for the terminator: "Options" with max 5 gives "Opti" and returns 4. Without
  // a buffer the full length is returned.
  const int n = std::min<int>((int)it->text.size(), max - 1);
  std::copy(it->text.begin(), it->text.begin() + n, buf);
  buf[n] = 0;
  return n;
}

// enable carries both the new state and how item is to be read (MF_BYPOSITION or command). Returns
// the former state bits, or 0xFFFFFFFF when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard lock(g_menuMu);
  MenuItem* it = FindItem(menu, item, enable);
  if (!it) return 0xFFFFFFFFu;
  const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~UINT(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard lock(g_menuMu);
  MenuItem* it = FindItem(menu, item, check);
  if (!it) return 0xFFFFFFFFu;
  const DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~UINT(MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

// A null menu removes the bar. The former menu is not destroyed and stays valid for the caller.
BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop() || (w->style & WS_CHILD) || (menu && !IsMenu(menu))) return FALSE;
  w->menu = (UINT_PTR)menu;
  FrameChanged(w);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  return w ? (HMENU)w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  if (!w || !w->menu) return FALSE;
  // Only marks the frame and wakes the queues; the overload that takes a DC does the painting.
  w->ncDirty = true;
  WakeQueues();
  return TRUE;
}
