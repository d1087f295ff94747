// The in-game menu bar: status strip, swing-mode buttons and menu button on the screen edge;
// the cascading popups of the menu table drawn by the game; and the turn banner.
#include "shell/menubar.h"

#include <algorithm>
#include <new>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/messagehook.h"
#include "library/rotation.h"
#include "library/ssound.h"
#include "round/roundstate.h"
#include "round/statusstrip.h"
#include "round/swing.h"
#include "shell/banks.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "shell/shellcalls.h"

// Builds the bar window with its buttons and runs the popup menus that grow from it. The menu
// button's WM_COMMAND reaches MenuBarWndProc, which calls MenuOpen; popups stack up in
// MenuBarContext, and a pick is posted as WM_COMMAND to the bar's parent before the stack is
// closed. The menu tables are live state: their flags hold the marks, and the end entry's sub
// field holds the open popup's window. Popup positions are worked out as if the screen were
// upright and turned just before use. Bar and popup windows keep their contexts in their user data
// and free them on WM_DESTROY.
const WCHAR kMenuWrapperClass[] = u"Zentrik_MenuWrapper_Control";
const WCHAR kMenuControlClass[] = u"Zentrik_Menu_Control";
HWND g_hwndMenuWrapper = nullptr;

namespace {

// A table ends at the entry with null text. That end entry must stay writable, because MenuOpen
// keeps the popup's handle in its sub field.
GameMenuEntry g_viewTable[] = {
    {u"Normal", 0, nullptr, IDM_VIEW_NORMAL, MENUF_RADIO | MENUF_CHECKED},
    {u"Top", 0, nullptr, IDM_VIEW_TOP, MENUF_RADIO},
    {u"Far", 0, nullptr, IDM_VIEW_FAR, MENUF_RADIO},
    {u"Target", 0, nullptr, IDM_VIEW_TARGET, MENUF_RADIO},
    {nullptr, 0, nullptr, 0, 0},
};
GameMenuEntry g_styleTable[] = {
    {u"Upright", 0, nullptr, IDM_STYLE_UPRIGHT, MENUF_RADIO | MENUF_CHECKED},
    {u"Wide", 0, nullptr, IDM_STYLE_WIDE, MENUF_RADIO},
    {nullptr, 0, nullptr, 0, 0},
};
GameMenuEntry g_soundTable[] = {
    {u"Sound On", 0, nullptr, IDM_SOUND_ON, MENUF_RADIO | MENUF_CHECKED},
    {u"Sound Off", 0, nullptr, IDM_SOUND_OFF, MENUF_RADIO},
    {nullptr, 0, nullptr, 0, 0},
};
GameMenuEntry g_swingTable[] = {
    {u"Normal", 0, nullptr, IDM_SWING_NORMAL, MENUF_RADIO | MENUF_CHECKED},
    {u"Slow", 0, nullptr, IDM_SWING_SLOW, MENUF_RADIO},
    {nullptr, 0, nullptr, 0, 0},
};

}  // namespace

// An entry with MENUF_SUBTABLE opens its table and never posts its own command; the command still
// serves as the key for MenuFindEntry and MenuDisableItem.
GameMenuEntry GameMenuTable[] = {
    {u"View Mode", 0, g_viewTable, IDM_VIEW_MODE, MENUF_SUBTABLE},
    {u"Load Game", 132, nullptr, IDM_LOAD_GAME, MENUF_BITMAP},
    {u"Save Game", 130, nullptr, IDM_SAVE_GAME, MENUF_BITMAP},
    {u"Screen Style", 0, g_styleTable, IDM_SCREEN_STYLE, MENUF_SUBTABLE},
    {u"Sound", 134, g_soundTable, IDM_SOUND, MENUF_BITMAP | MENUF_SUBTABLE},
    {u"Swing Speed", 0, g_swingTable, IDM_SWING_SPEED, MENUF_SUBTABLE},
    {u"Show Score(s)", 140, nullptr, IDM_SHOW_SCORES, MENUF_BITMAP},
    {u"Chat Message", 0, nullptr, IDM_CHAT, 0},
    {u"About", 136, nullptr, IDM_ABOUT, MENUF_BITMAP},
    {u"Restart", 148, nullptr, IDM_RESTART, MENUF_BITMAP},
    {u"Exit Game", 138, nullptr, IDM_EXIT_GAME, MENUF_BITMAP},
    {nullptr, 0, nullptr, 0, 0},
};

constexpr int32_t kMaxPopups = 8;

// One per bar window: made by MenuBarCreate, freed in WM_DESTROY. popups is a stack with the root
// menu at 0 and the deepest submenu at count - 1.
struct MenuBarContext {
  // Receives the chosen commands and is also the parent window of the popups, which therefore are
  // not clipped to the thin bar.
  HWND parent;
  HWND hwnd;
  CImageButton* menuButton;
  int32_t menuButtonId;
  HWND popups[kMaxPopups];
  int32_t count;
};

namespace {

constexpr int32_t kBarThickness = 25;
constexpr int32_t kMenuButtonWidth = 60;
constexpr int32_t kSwingButtonsWidth = 42;
constexpr UINT kMenuWatchMs = 330;
constexpr COLORREF kMenuGrey = RGB(192, 192, 192);
constexpr COLORREF kMenuNavy = RGB(0, 0, 128);
constexpr COLORREF kMenuDisabled = RGB(128, 128, 128);

// One per popup, freed in PopupDestroyed. Lengths and origin are in upright coordinates, before
// any turning.
struct PopupContext {
  HFONT font;
  GameMenuEntry* table;
  int32_t textLeft;
  int32_t width;
  int32_t itemHeight;
  POINT origin;
  // Index of the marked radio entry at opening, or -1; put back when the popup closes without a
  // command.
  int32_t checkedAtOpen;
  int32_t selected;
  int32_t commandSent;
  MenuBarContext* bar;
  HWND parent;
  // Bit 0: the y given to Layout is the bottom edge, not the top. Bit 1: the x is the right edge,
  // not the left.
  uint32_t flags;
  UINT_PTR watchTimer;
  int32_t arrowsLeft;
};

int32_t g_barClassRegistered = 0;
int32_t g_popupClassRegistered = 0;
MenuBarContext* g_openBar = nullptr;
// All three lie on the same spot, so at most one may be shown at a time.
HWND g_swingButtons[3] = {};
int32_t g_shotTypes[kScoreCardPlayers] = {-1, -1, -1, -1};
int32_t g_lastSwingButton = 0;

int32_t Count(const GameMenuEntry* t) {
  int32_t n = 0;
  while (t[n].text != nullptr) ++n;
  return n;
}

CPlainBitmap* BankBitmap(uint16_t id) {
  CBitmapBank* bank = BankFind(BMC_CONTROL);
  return bank != nullptr && id != 0 ? bank->FindBitmap(id, nullptr) : nullptr;
}

void Click() {
  if (!g_soundMuted) SoundPlay(g_hInstance, SND_CLICK);
}

SIZE ClientSize(HWND hwnd) {
  RECT c = {0, 0, 0, 0};
  GetClientRect(hwnd, &c);
  return SIZE{c.right - c.left, c.bottom - c.top};
}

PopupContext* ContextOf(HWND popup) { return reinterpret_cast<PopupContext*>(GetWindowLongPtrW(popup, GWLP_USERDATA)); }

// Depth-first search. owner receives the table that directly holds the entry, which is the one
// whose popup must be redrawn. The walk stops at the null text, so the window handle kept in the
// end entry is never followed as a table.
GameMenuEntry* FindIn(GameMenuEntry* table, uint32_t command, GameMenuEntry** owner) {
  for (int32_t i = 0; table[i].text != nullptr; ++i) {
    if (table[i].command == command) {
      if (owner) *owner = table;
      return &table[i];
    }
    if (table[i].sub != nullptr)
      if (GameMenuEntry* e = FindIn(table[i].sub, command, owner)) return e;
  }
  return nullptr;
}

HWND OpenPopupOf(GameMenuEntry* table) { return reinterpret_cast<HWND>(table[Count(table)].sub); }

void RedrawTable(GameMenuEntry* table) {
  HWND popup = OpenPopupOf(table);
  if (popup != nullptr && IsWindow(popup)) RedrawRect(popup, nullptr, FALSE);
}

int32_t CheckedIndex(const GameMenuEntry* t) {
  for (int32_t i = 0; t[i].text != nullptr; ++i)
    if ((t[i].flags & MENUF_RADIO) && (t[i].flags & MENUF_CHECKED)) return i;
  return -1;
}

void MarkRadio(GameMenuEntry* t, int32_t index) {
  for (int32_t i = 0; t[i].text != nullptr; ++i)
    if (t[i].flags & MENUF_RADIO) {
      if (i == index)
        t[i].flags |= MENUF_CHECKED;
      else
        t[i].flags &= ~MENUF_CHECKED;
    }
}

// Closes the popups above `keep` on the bar's stack (all when keep is NULL).
void CloseAbove(MenuBarContext* bar, HWND keep) {
  while (bar != nullptr && bar->count > 0 && bar->popups[bar->count - 1] != keep) DestroyWindow(bar->popups[bar->count - 1]);
}

bool IsPopup(MenuBarContext* bar, HWND hwnd) {
  for (int32_t i = 0; bar && i < bar->count; ++i)
    if (bar->popups[i] == hwnd) return true;
  return false;
}

int TapOutsideHook(MSG* msg, DWORD) {
  if (msg == nullptr || msg->message != WM_LBUTTONDOWN || g_openBar == nullptr) return 0;
  if (IsPopup(g_openBar, msg->hwnd)) return 0;
  // The bar handles its own button in WM_COMMAND; closing here as well would reset the button
  // before that press is handled.
  if (g_openBar->menuButton != nullptr && msg->hwnd == g_openBar->menuButton->hwnd) return 0;
  MenuCloseAll();
  return 0;
}

void Layout(HWND popup, PopupContext* p, int32_t x, int32_t y) {
  HDC dc = GetDC(popup);
  HGDIOBJ old = p->font ? SelectObject(dc, p->font) : nullptr;
  const int32_t n = Count(p->table);
  int32_t tallest = 0, widest = 0, need = 0, bitmapWidth = 0;
  for (int32_t i = 0; i < n; ++i) {
    const GameMenuEntry& e = p->table[i];
    SIZE s = {0, 0};
    GetTextExtentPoint32W(dc, e.text, int(std::char_traits<char16_t>::length(e.text)), &s);
    tallest = std::max<int32_t>(tallest, s.cy);
    widest = std::max<int32_t>(widest, s.cx);
    // A sub-table entry needs room for its arrow: one item height, known once all are measured.
    if (e.flags & MENUF_SUBTABLE) need = std::max<int32_t>(need, s.cx);
    if (e.flags & MENUF_BITMAP)
      if (CPlainBitmap* b = BankBitmap(e.bitmap)) bitmapWidth = std::max<int32_t>(bitmapWidth, b->width);
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(popup, dc);
  p->itemHeight = tallest + 4;
  int32_t left = bitmapWidth;
  // The first entry decides for the whole table: a radio table makes room for the check mark,
  // bitmap 142, instead of the entry pictures.
  if (n > 0 && (p->table[0].flags & MENUF_RADIO))
    if (CPlainBitmap* check = BankBitmap(142)) left = check->width;
  p->textLeft = left != 0 ? left + 10 : 5;
  if (need > 0) need += p->itemHeight;
  // Example: text 100 wide, widest submenu entry 90, item height 20, left margin 26. need is 90 +
  // 20 = 110, so the width is 26 + 110 + 10 = 146 and the arrow does not run into the text.
  p->width = p->textLeft + std::max(widest, need) + 10;
  const int32_t height = n * p->itemHeight;
  RECT r;
  r.top = (p->flags & 1) ? y - height : y;
  r.bottom = r.top + height;
  // With bit 1 the right edge falls at x + 1: x 240 and width 146 give left 95 and right 241.
  r.left = (p->flags & 2) ? x + 1 - p->width : x;
  r.right = r.left + p->width;
  const SIZE screen = ClientSize(p->parent);
  // Compares twice the popup's middle with the width: 95 + 241 = 336 is over 240, so its submenus
  // open to the left.
  p->arrowsLeft = r.left + r.right > screen.cx ? 1 : 0;
  RECT turned = r;
  RotRect(&r, &turned, &screen);
  RECT fitted = turned;
  FitRectToWorkArea(&turned, &fitted);
  MoveWindow(popup, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, TRUE);
  // Kept unturned and unfitted, since OpenSub derives the submenu's place from it and Layout turns
  // that again.
  p->origin = POINT{r.left, r.top};
  p->selected = -1;
}

void FillLogical(HDC dc, const RECT& r, COLORREF colour, const SIZE& area) {
  RECT t;
  RotRect(&r, &t, &area);
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &t, b);
  DeleteObject(b);
}

void PaintPopup(HWND popup, PopupContext* p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(popup, &ps);
  RECT wr = {0, 0, 0, 0};
  GetWindowRect(popup, &wr);
  const SIZE area = {wr.right - wr.left, wr.bottom - wr.top};
  const int32_t n = Count(p->table);
  const RECT all = {0, 0, p->width, n * p->itemHeight};
  FillLogical(dc, all, RGB(0, 0, 0), area);
  const RECT inner = {1, 1, p->width - 1, n * p->itemHeight - 1};
  FillLogical(dc, inner, kMenuGrey, area);
  HGDIOBJ oldFont = p->font ? SelectObject(dc, p->font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  for (int32_t i = 0; i < n; ++i) {
    const GameMenuEntry& e = p->table[i];
    // The last item ends one pixel early to spare the black frame: with three items of height 20
    // the bottoms are 20, 40 and 59.
    const RECT item = {1, i * p->itemHeight + 1, p->width - 1, (i + 1) * p->itemHeight - (i + 1 == n ? 1 : 0)};
    const bool selected = i == p->selected;
    if (selected) FillLogical(dc, item, kMenuNavy, area);
    // A picture of its own wins over the check mark, so a checked entry with MENUF_BITMAP shows no
    // mark.
    CPlainBitmap* picture = (e.flags & MENUF_BITMAP) ? BankBitmap(e.bitmap)
                            : (e.flags & MENUF_CHECKED) ? BankBitmap(142)
                                                         : nullptr;
    if (picture != nullptr) {
      int32_t w = picture->width, h = picture->height;
      if (g_screenOrientation & ORIENT_SWAP_AXES) std::swap(w, h);
      // With the axes swapped, the bitmap's width is its extent down the item. An extent of 12 in
      // an item of 20 gives an offset of 4.
      const int32_t ph = (g_screenOrientation & ORIENT_SWAP_AXES) ? picture->width : picture->height;
      picture->DrawRotated(dc, 5, i * p->itemHeight + (p->itemHeight - ph) / 2, &area);
    }
    SetTextColor(dc, (e.flags & MENUF_DISABLED) ? kMenuDisabled : selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    const RECT text = {p->textLeft, i * p->itemHeight, p->width, (i + 1) * p->itemHeight};
    RotDrawText(dc, e.text, &text, RDT_VCENTER, &area);
    if (e.flags & MENUF_SUBTABLE) {
      const int32_t cy = i * p->itemHeight + p->itemHeight / 2;
      const int32_t tip = p->arrowsLeft ? p->width - 9 : p->width - 5;
      const int32_t base = p->arrowsLeft ? p->width - 5 : p->width - 9;
      const POINT tri[3] = {{base, cy - 4}, {tip, cy}, {base, cy + 4}};
      const COLORREF c = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
      HBRUSH brush = CreateSolidBrush(c);
      HPEN pen = CreatePen(PS_SOLID, 1, c);
      HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
      RotPolygon(dc, tri, 3, &area);
      SelectObject(dc, ob);
      SelectObject(dc, op);
      DeleteObject(brush);
      DeleteObject(pen);
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(popup, &ps);
}

int32_t EntryAt(HWND popup, PopupContext* p, LPARAM lParam) {
  RECT wr = {0, 0, 0, 0};
  GetWindowRect(popup, &wr);
  const SIZE area = {wr.right - wr.left, wr.bottom - wr.top};
  int32_t x = 0, y = 0;
  UnrotPoint(short(LOWORD(lParam)), short(HIWORD(lParam)), &x, &y, &area);
  // A negative y must be refused before the division, which rounds towards zero: -5 / 20 is 0 and
  // would hit the first item. The signed casts above keep such values negative.
  if (p->itemHeight <= 0 || y < 0 || x < 0 || x >= p->width) return -1;
  const int32_t i = y / p->itemHeight;
  return i < Count(p->table) ? i : -1;
}

void OpenSub(HWND popup, PopupContext* p, int32_t index) {
  GameMenuEntry& e = p->table[index];
  if (e.sub == nullptr || (e.flags & MENUF_DISABLED)) return;
  const int32_t x = p->arrowsLeft || (p->flags & 2) ? p->origin.x : p->origin.x + p->width;
  // Bit 0 is dropped so that a submenu hangs down from its entry even when the root menu grew
  // upwards; bit 1 is inherited.
  const uint32_t flags = (p->flags & ~1u) | (p->arrowsLeft ? 2u : 0u);
  // To the left, the submenu's right edge must meet this popup's left edge. Layout adds 1 to x, so
  // origin.x 95 is passed as 94 and the submenu ends at 95.
  MenuOpen(p->bar, e.sub, nullptr, flags & 2 ? x - 1 : x, p->origin.y + index * p->itemHeight, flags);
  (void)popup;
}

// A press already moves the radio mark, before any command; PopupDestroyed takes it back when
// nothing is chosen. Deeper popups are closed before a new submenu opens, so two submenus of one
// popup do not stand side by side.
void Select(HWND popup, PopupContext* p, int32_t index) {
  if (index < 0) return;
  p->selected = index;
  GameMenuEntry& e = p->table[index];
  if ((e.flags & MENUF_RADIO) && !(e.flags & MENUF_DISABLED)) MarkRadio(p->table, index);
  CloseAbove(p->bar, popup);
  InvalidateRect(popup, nullptr, FALSE);
  if (e.flags & MENUF_SUBTABLE) OpenSub(popup, p, index);
}

void Choose(PopupContext* p) {
  if (p->selected < 0) return;
  const GameMenuEntry& e = p->table[p->selected];
  if (e.flags & MENUF_SUBTABLE) return;
  if (e.flags & MENUF_DISABLED) return;
  // Must precede MenuCloseAll, or PopupDestroyed would put the old mark back.
  p->commandSent = 1;
  const WPARAM w = MAKEWPARAM(e.command, (e.flags & MENUF_CHECKED) ? 1 : 0);
  if (p->bar != nullptr) PostMessageW(p->bar->parent, WM_COMMAND, w, 0);
  // Destroys this popup and frees p, so nothing may touch p after it. The command was posted, not
  // sent, and is handled once the menu is gone.
  MenuCloseAll();
}

void PopupDestroyed(HWND popup, PopupContext* p) {
  if (p == nullptr) return;
  if (!p->commandSent && p->checkedAtOpen >= 0) MarkRadio(p->table, p->checkedAtOpen);
  p->table[Count(p->table)].sub = nullptr;
  if (p->watchTimer) KillTimer(popup, p->watchTimer);
  // Copied out because p is freed before the stack is updated.
  MenuBarContext* bar = p->bar;
  if (p->font) DeleteObject(p->font);
  SetWindowLongPtrW(popup, GWLP_USERDATA, 0);
  delete p;
  if (bar == nullptr) return;
  int32_t w = 0;
  for (int32_t i = 0; i < bar->count; ++i)
    if (bar->popups[i] != popup) bar->popups[w++] = bar->popups[i];
  bar->count = w;
  // The last popup undoes what the first one set up: the hook and g_openBar. WM_MENU_CLOSED then
  // lets the bar reset its menu button.
  if (bar->count == 0) {
    RemoveMessageHook(TapOutsideHook);
    if (g_openBar == bar) g_openBar = nullptr;
    if (bar->hwnd != nullptr && IsWindow(bar->hwnd)) SendMessageW(bar->hwnd, WM_MENU_CLOSED, 0, 0);
  } else {
    // Focus returns to the top popup that is left, so the arrow keys go on working there.
    SetFocus(bar->popups[bar->count - 1]);
  }
}

// Gives the bar's real place in the parent's client area, so the edge changes with the
// orientation. In a 240 by 320 client ORIENT_ROT90 gives 215, 0, 240, 320.
RECT BarRect(HWND parent) {
  const SIZE s = ClientSize(parent);
  switch (g_screenOrientation) {
    case ORIENT_ROT180: return RECT{0, 0, s.cx, kBarThickness};
    case ORIENT_ROT270: return RECT{0, 0, kBarThickness, s.cy};
    case ORIENT_ROT90: return RECT{s.cx - kBarThickness, 0, s.cx, s.cy};
    default: return RECT{0, s.cy - kBarThickness, s.cx, s.cy};
  }
}

HWND MakeButton(MenuBarContext* bar, const RECT& logical, int32_t id, int32_t image, DWORD style) {
  RECT r = logical;
  const SIZE area = ClientSize(bar->hwnd);
  RotRect(&logical, &r, &area);
  CImageButton* b = BitmapButtonCreate(g_hInstance, bar->hwnd, &r, DWORD(id), style | BBS_BANKIDS, nullptr, nullptr,
                                       nullptr, BankFind(BMC_CONTROL), image, 0);
  if (id == IDC_MENU_BUTTON) bar->menuButton = b;
  return b != nullptr ? b->hwnd : nullptr;
}

// Lays out along the bar's long side. With length 240 the menu button takes 180 to 240 and the
// swing buttons share 138 to 180. The swing ids also serve as image ids, and only the first button
// starts visible.
void CreateBarChildren(MenuBarContext* bar) {
  const SIZE s = ClientSize(bar->hwnd);
  const bool upright = g_screenOrientation == ORIENT_NORMAL || g_screenOrientation == ORIENT_ROT180;
  const int32_t length = upright ? s.cx : s.cy;
  MakeButton(bar, RECT{length - kMenuButtonWidth, 0, length, kBarThickness}, IDC_MENU_BUTTON, 129, BBS_TOGGLE);
  const RECT swing = {length - kMenuButtonWidth - kSwingButtonsWidth, 0, length - kMenuButtonWidth, kBarThickness};
  for (int32_t i = 0; i < 3; ++i) {
    g_swingButtons[i] = MakeButton(bar, swing, IDC_SWING_OPEN + i, IDC_SWING_OPEN + i, 0);
    if (i > 0 && g_swingButtons[i] != nullptr) ShowWindow(g_swingButtons[i], SW_HIDE);
  }
  StatusStripCreate(bar->hwnd, g_hInstance);
}

void ShowSwingButtonIndex(int32_t shown) {
  for (int32_t i = 0; i < 3; ++i)
    if (g_swingButtons[i] != nullptr) ShowWindow(g_swingButtons[i], i == shown ? SW_SHOW : SW_HIDE);
}

void OnSwingButton(int32_t id) {
  if (id == IDC_SWING_OPEN && g_hwndInfoWrapper != nullptr && IsWindowVisible(g_hwndInfoWrapper))
    SendMessageW(g_hwndInfoWrapper, WM_INFO_COLLAPSE, 0, 0);
  // Shows the next button in the ring, 0 to 1, 1 to 2, 2 to 0, before the toggle; the last call
  // then sets the button from the swing control's actual state.
  ShowSwingButtonIndex((id - IDC_SWING_OPEN + 1) % 3);
  SwingControlToggle();
  MenuBarShowSwingButton(-1);
}

// Registers a class of the bar (style 131, light grey background) once.
bool RegisterOnce(int32_t* done, WNDPROC proc, LPCWSTR name) {
  if (*done) return true;
  WNDCLASSW wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
  wc.lpfnWndProc = proc;
  wc.hInstance = g_hInstance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = name;
  // The flag stays 0 on failure, so the next call tries again.
  if (!RegisterClassW(&wc)) return false;
  *done = 1;
  return true;
}

}  // namespace

// The context travels as the creation parameter and WM_CREATE stores it; from then on the window
// owns it. g_hwndMenuWrapper is set only after creation, so MenuBarButton cannot find the menu
// button while the children are being made.
HWND MenuBarCreate(HWND parent) {
  if (!RegisterOnce(&g_barClassRegistered, MenuBarWndProc, kMenuWrapperClass)) return nullptr;
  MenuBarContext* bar = new (std::nothrow) MenuBarContext();
  if (bar == nullptr) return nullptr;
  bar->parent = parent;
  bar->menuButtonId = IDC_MENU_BUTTON;
  const RECT r = BarRect(parent);
  HWND hwnd = CreateWindowExW(0, kMenuWrapperClass, u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, nullptr, g_hInstance, bar);
  if (hwnd == nullptr) {
    delete bar;
    return nullptr;
  }
  g_hwndMenuWrapper = hwnd;
  HideMenuBarAndSipButton(parent);
  return hwnd;
}

// Opens a table as the new top of the stack and returns its window, or null when the stack is full
// or the class, context or window cannot be made. A non-null position replaces x and y. Popups
// already open stay beneath it, so callers close the unwanted ones first.
HWND MenuOpen(MenuBarContext* bar, GameMenuEntry* table, const RECT* position, int32_t x, int32_t y, uint32_t flags) {
  if (bar == nullptr || table == nullptr || bar->count >= kMaxPopups) return nullptr;
  if (!RegisterOnce(&g_popupClassRegistered, MenuPopupWndProc, kMenuControlClass)) return nullptr;
  if (position != nullptr) {
    x = position->left;
    y = position->top;
  }
  PopupContext* p = new (std::nothrow) PopupContext();
  if (p == nullptr) return nullptr;
  p->font = RotCreateFont(u"Tahoma", 14, 700, FALSE, g_screenOrientation);
  p->table = table;
  p->bar = bar;
  p->parent = bar->parent;
  p->flags = flags;
  p->selected = -1;
  p->checkedAtOpen = CheckedIndex(table);
  // Starts at 1 by 1 because measuring needs a device context of the window itself; Layout gives
  // the real size. Messages sent during creation find no context yet and get default handling.
  HWND popup = CreateWindowExW(0, kMenuControlClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, bar->parent, nullptr,
                               g_hInstance, nullptr);
  if (popup == nullptr) {
    if (p->font) DeleteObject(p->font);
    delete p;
    return nullptr;
  }
  SetWindowLongPtrW(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  table[Count(table)].sub = reinterpret_cast<GameMenuEntry*>(popup);
  Layout(popup, p, x, y);
  // Only the first popup installs the hook and the timer, so this test must come before the push.
  if (bar->count == 0) {
    g_openBar = bar;
    AddMessageHook(TapOutsideHook, 0);
    p->watchTimer = SetTimer(popup, TIMER_MENU_WATCH, kMenuWatchMs, nullptr);
  }
  bar->popups[bar->count++] = popup;
  SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(popup);
  InvalidateRect(popup, nullptr, TRUE);
  return popup;
}

// Destroys from the deepest popup to the root. Each DestroyWindow runs PopupDestroyed, which
// shrinks count, and that ends the loop in CloseAbove.
void MenuCloseAll() {
  MenuBarContext* bar = g_openBar;
  if (bar != nullptr) CloseAbove(bar, nullptr);
}

int32_t MenuOpenCount() { return g_openBar != nullptr ? g_openBar->count : 0; }

GameMenuEntry* MenuFindEntry(uint32_t command) { return FindIn(GameMenuTable, command, nullptr); }

// Works on radio entries alone and does not clear the neighbours, so callers must switch the old
// entry off themselves. An open popup is redrawn.
void MenuCheckItem(int command, int on) {
  GameMenuEntry* owner = nullptr;
  GameMenuEntry* e = FindIn(GameMenuTable, uint32_t(command), &owner);
  if (e == nullptr || !(e->flags & MENUF_RADIO)) return;
  if (on)
    e->flags |= MENUF_CHECKED;
  else
    e->flags &= ~MENUF_CHECKED;
  RedrawTable(owner);
}

void MenuDisableItem(int command, int on) {
  GameMenuEntry* owner = nullptr;
  GameMenuEntry* e = FindIn(GameMenuTable, uint32_t(command), &owner);
  if (e == nullptr) return;
  if (on)
    e->flags |= MENUF_DISABLED;
  else
    e->flags &= ~MENUF_DISABLED;
  RedrawTable(owner);
}

HWND MenuBarButton(int id) {
  if (id >= IDC_SWING_OPEN && id <= IDC_SWING_CLOSE) return g_swingButtons[id - IDC_SWING_OPEN];
  if (id != IDC_MENU_BUTTON || g_hwndMenuWrapper == nullptr) return nullptr;
  MenuBarContext* bar = reinterpret_cast<MenuBarContext*>(GetWindowLongPtrW(g_hwndMenuWrapper, GWLP_USERDATA));
  return bar != nullptr && bar->menuButton != nullptr ? bar->menuButton->hwnd : nullptr;
}

// An n of -1 repeats the last n. The value 1 hides the buttons, as does a current player who is
// not of type 0; otherwise the swing control's state is the index of the button shown.
void MenuBarShowSwingButton(int n) {
  if (n == -1) n = g_lastSwingButton;
  g_lastSwingButton = n;
  const int32_t p = RoundGetCurrentPlayer();
  const bool localHuman = p >= 0 && p < kScoreCardPlayers && ScoreCardPlayerType(p) == 0;
  if (localHuman && n != 1)
    ShowSwingButtonIndex(SwingControlGetState());
  else
    ShowSwingButtonIndex(-1);
}

// Joins prefix, name, possessive and suffix: Boss gives Boss' Turn, Fox gives Fox's Turn. Text is
// cut at chars - 1 and still ended with 0, so with 10 places Ulmex- and Fox give just Ulmex-Fox. A
// null or empty name leaves out empty and returns 0, which also keeps name[len - 1] in range.
int32_t TurnFormatText(WCHAR* out, int32_t chars, LPCWSTR prefix, LPCWSTR name, LPCWSTR suffix) {
  if (out == nullptr || chars <= 0) return 0;
  out[0] = 0;
  if (name == nullptr || name[0] == 0) return 0;
  int32_t n = 0;
  auto add = [&](LPCWSTR s) {
    for (int32_t i = 0; s != nullptr && s[i] && n < chars - 1; ++i) out[n++] = s[i];
  };
  int32_t len = 0;
  while (name[len]) ++len;
  add(prefix);
  add(name);
  add(name[len - 1] == u's' || name[len - 1] == u'S' ? u"' Turn" : u"'s Turn");
  add(suffix);
  out[n] = 0;
  return 1;
}

void TurnBegin(LPCWSTR name) {
  // A null name only forgets the stored shot types; menus, buttons and title stay as they are.
  if (name == nullptr) {
    for (int32_t& t : g_shotTypes) t = -1;
    return;
  }
  if (RoundIsNetworkGame()) {
    // Slow swing is undone only when both flags are set; hi-score recording is then on again and
    // the radio marks are set to match.
    if (g_hiScoreOff && g_slowSwing) {
      g_slowSwing = 0;
      g_hiScoreOff = 0;
      MenuCheckItem(IDM_SWING_NORMAL, 1);
      MenuCheckItem(IDM_SWING_SLOW, 0);
    }
    MenuDisableItem(IDM_CHAT, 0);
    MenuDisableItem(IDM_SWING_SPEED, 1);
  } else {
    MenuDisableItem(IDM_CHAT, 1);
    MenuDisableItem(IDM_SWING_SPEED, 0);
  }
  MenuBarShowSwingButton(0);
  InfoSetShotType(0);
  if (InfoGetClub(nullptr) != CLUB_PUTTER && g_hwndInfoWrapper != nullptr)
    PostMessageW(g_hwndInfoWrapper, WM_INFO_EXPAND, 0, 0);
  WCHAR title[64];
  if (TurnFormatText(title, 64, u"Ulmex-", name, u"") && g_hwndMain != nullptr) SetWindowTextW(g_hwndMain, title);
}

// Values outside 0 to 3 are ignored, so the player's earlier shot type stays.
void TurnStoreShotType(int32_t shotType) {
  const int32_t p = RoundGetCurrentPlayer();
  if (p >= 0 && p < kScoreCardPlayers && shotType >= 0 && shotType <= 3) g_shotTypes[p] = shotType;
}

int32_t TurnGetShotType(int32_t player) {
  return player >= 0 && player < kScoreCardPlayers ? g_shotTypes[player] : -1;
}

LRESULT CALLBACK MenuBarWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MenuBarContext* bar = reinterpret_cast<MenuBarContext*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      bar = cs != nullptr ? static_cast<MenuBarContext*>(cs->lpCreateParams) : nullptr;
      if (bar == nullptr) return -1;
      // Handle and user data are set before CreateBarChildren, which needs bar->hwnd to measure
      // the bar and to parent the buttons.
      bar->hwnd = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bar));
      CreateBarChildren(bar);
      return 0;
    }
    case WM_COMMAND: {
      if (bar == nullptr) return 0;
      const int32_t id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDC_MENU_BUTTON) {
        // Code 0 closes the menu; 999 closes it and opens it afresh; other codes just open it.
        if (code == 0) {
          MenuCloseAll();
          return 0;
        }
        if (code == 999) MenuCloseAll();
        Click();
        const RECT c = {0, 0, ClientSize(bar->parent).cx, ClientSize(bar->parent).cy};
        // Flags 3 anchor the menu's lower right corner just above the bar, growing up and left: in
        // a 240 by 320 client the anchor is x 240, y 295.
        MenuOpen(bar, GameMenuTable, nullptr, c.right, c.bottom - kBarThickness, 3);
        return 0;
      }
      if (id >= IDC_SWING_OPEN && id <= IDC_SWING_CLOSE) OnSwingButton(id);
      return 0;
    }
    case BBN_PRESS:
    case BBN_RELEASE: {
      const LPARAM moved = MAKELPARAM(LOWORD(lParam), HIWORD(lParam) - 26);
      const UINT as = message == BBN_PRESS ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      // The filter's answer is turned round: 1 reports that the tutorial refused the tap.
      return TutorialFilterInput(as, 0, moved) ? 0 : 1;
    }
    case WM_MENU_CLOSED:
      if (bar != nullptr && bar->menuButton != nullptr && bar->menuButton->hwnd != nullptr)
        SendMessageW(bar->menuButton->hwnd, BBM_SETSTATE, 0, 1);
      return 0;
    case WM_DESTROY:
      if (bar != nullptr) {
        // Popups go first, since each PopupDestroyed still reads and writes this context.
        if (g_openBar == bar) CloseAbove(bar, nullptr);
        for (HWND& b : g_swingButtons) b = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (g_openBar == bar) g_openBar = nullptr;
        delete bar;
      }
      if (g_hwndMenuWrapper == hwnd) g_hwndMenuWrapper = nullptr;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK MenuPopupWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!TutorialFilterInput(message, wParam, lParam)) return 0;
  PopupContext* p = ContextOf(hwnd);
  if (p == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintPopup(hwnd, p);
      return 0;
    case WM_LBUTTONDOWN: {
      const int32_t i = EntryAt(hwnd, p, lParam);
      if (i >= 0) {
        Select(hwnd, p, i);
        Click();
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int32_t i = EntryAt(hwnd, p, lParam);
      // Chooses only when the release is on the selected entry; sliding off leaves the menu open.
      // Choose may free p, so nothing uses it afterwards.
      if (i >= 0 && i == p->selected) Choose(p);
      return 0;
    }
    case WM_KEYDOWN: {
      const int32_t n = Count(p->table);
      switch (wParam & 0xFF) {
        case VK_RETURN:
          Choose(p);
          return 0;
        // With nothing selected (-1) or the first entry, Up goes to the last. Up and Down shift
        // only the highlight, not the radio mark.
        case VK_UP:
          p->selected = p->selected <= 0 ? n - 1 : p->selected - 1;
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        case VK_DOWN:
          p->selected = p->selected + 1 >= n ? 0 : p->selected + 1;
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        // Left opens the selected entry's submenu and Right closes this popup; PopupDestroyed then
        // moves the focus to the popup beneath.
        case VK_LEFT:
          if (p->selected >= 0) {
            CloseAbove(p->bar, hwnd);
            OpenSub(hwnd, p, p->selected);
          }
          return 0;
        case VK_RIGHT:
          CloseAbove(p->bar, hwnd);
          DestroyWindow(hwnd);
          return 0;
        default:
          return 0;
      }
    }
    case WM_TIMER:
      // Only the first popup has this timer; it closes the whole menu once a window of class MNU
      // exists.
      if (wParam == TIMER_MENU_WATCH && FindWindowW(u"MNU", nullptr) != nullptr) MenuCloseAll();
      return 0;
    case WM_DESTROY:
      PopupDestroyed(hwnd, p);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}
