// Menus (a menu bar in a top-level window, popups, check and enable marks) and
// the scroll bars of windows with WS_VSCROLL / WS_HSCROLL.
#pragma once

#include <functional>

#include "platform/base/types.h"

// ---------------------------------------------------------------------------
// Menus. A tap on an item of a window's menu bar sends WM_INITMENUPOPUP
// (popup, index) to the window and opens the popup below the item; a tap on an
// enabled item of the popup closes it and posts WM_COMMAND (id, 0) to the
// window. While the pointer is over an item the window gets WM_MENUSELECT
// (id, flags; popup); when the popup closes, WM_MENUSELECT (0, 0xFFFF; NULL).

#define MF_INSERT 0x0000
#define MF_ENABLED 0x0000
#define MF_UNCHECKED 0x0000
#define MF_BYCOMMAND 0x0000
#define MF_STRING 0x0000
#define MF_DISABLED 0x0002
#define MF_BYPOSITION 0x0400
#define MF_HILITE 0x0080
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
// MF_GRAYED, MF_CHECKED, MF_POPUP and MF_SEPARATOR: platform/ui/dialogs.h

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
BOOL IsMenu(HMENU menu);
// From a menu resource (RT_MENU); NULL when missing or damaged.
HMENU LoadMenuW(HINSTANCE inst, LPCWSTR name);
// flags MF_STRING, MF_SEPARATOR or MF_POPUP (item: the popup), with MF_GRAYED,
// MF_DISABLED, MF_CHECKED.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);  // MF_BYPOSITION
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
BOOL ModifyMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR newItem, LPCWSTR text);
int GetMenuItemCount(HMENU menu);    // -1 for no menu
UINT GetMenuItemID(HMENU menu, int pos);  // 0xFFFFFFFF for a popup or no item
HMENU GetSubMenu(HMENU menu, int pos);
// The item's MF_* state (MF_BYCOMMAND searches popups too); 0xFFFFFFFF when there is none.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buf, int max, UINT flags);
// The previous MF_GRAYED | MF_DISABLED (or MF_CHECKED) state; 0xFFFFFFFF when there is no item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL SetMenu(HWND hwnd, HMENU menu);  // top-level windows; the client area shrinks by the bar
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

// ---------------------------------------------------------------------------
// Window scroll bars. A tap on an arrow sends WM_VSCROLL / WM_HSCROLL with
// SB_LINEUP / SB_LINEDOWN, a tap on the track above or below the thumb
// SB_PAGEUP / SB_PAGEDOWN; each is followed by SB_ENDSCROLL. The window moves
// the position itself (SetScrollInfo).

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define SB_BOTH 3

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// The position is kept within nMin .. nMax - nPage + 1 (nMax when the page is 0).
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);  // the new position
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max);
// Shows or hides the bar (the WS_VSCROLL / WS_HSCROLL style); the window gets
// WM_SIZE when its client area changes.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
// Moves the client area's content and the child windows by (dx, dy) and
// repaints what the move uncovers (here: the whole client area).
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip);

namespace plat::ui {
// The message loop of the calling thread: every message the harness's and the
// platform's pump takes goes to pre first (true: it was handled and is not
// translated or dispatched), and idle runs once whenever the queue has become
// empty after messages were dispatched. Empty functions remove the hooks.
void SetLoopHooks(std::function<bool(MSG*)> pre, std::function<void()> idle);
// Runs the calling thread's hooks as a program's own loop does: pre(msg).
bool RunPreTranslateHook(MSG* msg);
void RunIdleHook();
// Pointer moves without a pressed button reach windows (a desktop mouse), so
// that toolbars show hot images and tool tips; off on the handheld.
void SetHoverInput(bool on);
}  // namespace plat::ui
