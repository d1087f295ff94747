// The info panel of the play window: club category, minus and plus, shot type and the
// collapse and expand buttons; owner of the local player's current club and shot type.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "round/upcalls.h"

constexpr UINT WM_INFO_EXPAND = WM_USER + 100;        // 1124
constexpr UINT WM_INFO_COLLAPSE = WM_USER + 101;      // 1125
constexpr UINT WM_SHOT_TYPE_CHANGED = WM_USER + 105;  // 1129

constexpr int32_t IDC_CLUB_CATEGORY = 1024;
constexpr int32_t IDC_SHOT_TYPE = 1025;
constexpr int32_t IDC_CLUB_MINUS = 1026;
constexpr int32_t IDC_CLUB_PLUS = 1027;
constexpr int32_t IDC_INFO_COLLAPSE = 1028;
constexpr int32_t IDC_INFO_EXPAND = 1029;

enum ClubCategory : int32_t {
  CLUBCAT_WOODS = 0,
  CLUBCAT_IRONS = 1,
  CLUBCAT_PUTTER = 2,
  CLUBCAT_WEDGES = 3,
};

extern const WCHAR kInfoWrapperClass[];
extern const WCHAR kInfoControlClass[];
extern HWND g_hwndInfoWrapper;
// The carry drawn on the category button, by club.
extern const int32_t g_infoClubCarry[18];


void GameControlsCreate(HWND parent, HINSTANCE instance);
void GameControlsDestroy();
HWND InfoWrapperCreate(HWND parent);
void InfoSetClub(int32_t club);
// The current club; with a window, posts WM_CLUB_CHANGED (club, 0) to its parent.
int32_t InfoGetClub(HWND hwnd);
void InfoSetShotType(int32_t type);
int32_t InfoGetShotType();
void InfoSetHoleNumbers(int32_t hole, int32_t par, int32_t length, int32_t distance, int32_t shot);
LRESULT CALLBACK InfoWrapperWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK InfoControlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
