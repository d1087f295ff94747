// The in-game menu bar (status strip, swing-mode buttons, menu button), the cascading
// in-game menu it opens, and the turn banner.
#pragma once

#include <cstdint>

#include "platform/ui.h"

extern const WCHAR kMenuWrapperClass[];
extern const WCHAR kMenuControlClass[];

constexpr UINT WM_MENU_CLOSED = WM_USER + 102;  // 1126
constexpr UINT_PTR TIMER_MENU_WATCH = 999;
constexpr int32_t IDC_MENU_BUTTON = 209;
constexpr int32_t IDC_SWING_OPEN = 1000;
constexpr int32_t IDC_SWING_HOLD = 1001;
constexpr int32_t IDC_SWING_CLOSE = 1002;

// Menu command ids beside those of the main window.
constexpr UINT IDM_VIEW_MODE = 210;
constexpr UINT IDM_SCREEN_STYLE = 214;
constexpr UINT IDM_SWING_SPEED = 230;

// Entry flags.
constexpr uint32_t MENUF_RADIO = 0x1;
constexpr uint32_t MENUF_BITMAP = 0x2;
constexpr uint32_t MENUF_SUBTABLE = 0x4;
constexpr uint32_t MENUF_CHECKED = 0x10;
constexpr uint32_t MENUF_DISABLED = 0x20;

struct GameMenuEntry {
  LPCWSTR text;  // NULL ends the table
  uint16_t bitmap;  // bank 99 id, looked up when drawn (a bank reload keeps the ids)
  GameMenuEntry* sub;  // the end entry: the open popup's handle
  uint32_t command;
  uint32_t flags;
};
extern GameMenuEntry GameMenuTable[];

struct MenuBarContext;

// The bar on the screen edge of the orientation; its handle also in g_hwndMenuWrapper.
extern HWND g_hwndMenuWrapper;
HWND MenuBarCreate(HWND parent);
// Opens a popup of a table at (x, y); flags bit 0 upwards, bit 1 right-aligned. NULL when
// the bar's stack of 8 is full.
HWND MenuOpen(MenuBarContext* bar, GameMenuEntry* table, const RECT* position, int32_t x, int32_t y, uint32_t flags);
// Closes every open popup of the open bar.
void MenuCloseAll();
// Number of open popups.
int32_t MenuOpenCount();
// The entry of a command in the menu table and its sub-tables, or NULL.
GameMenuEntry* MenuFindEntry(uint32_t command);
void MenuCheckItem(int command, int on);
void MenuDisableItem(int command, int on);
// -1 reuses the last n.
void MenuBarShowSwingButton(int n);
// out (chars characters) = prefix + name + "'s Turn" (or "' Turn") + suffix; 0 for an empty name.
int32_t TurnFormatText(WCHAR* out, int32_t chars, LPCWSTR prefix, LPCWSTR name, LPCWSTR suffix);
// The bar's menu button (IDC_MENU_BUTTON) or swing-mode button (IDC_SWING_*) window, or NULL.
HWND MenuBarButton(int id);
// The turn banner of the menu bar; NULL clears the per-player shot types.
void TurnBegin(LPCWSTR name);
void TurnStoreShotType(int32_t shotType);
// The shot type stored for a player (-1 none).
int32_t TurnGetShotType(int32_t player);
LRESULT CALLBACK MenuBarWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MenuPopupWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The network client's dialog helper (net/netdialogs.h, whose other records clash with the
// round's) that hides the system menu bar and the input-panel button.
void HideMenuBarAndSipButton(HWND dialog);
