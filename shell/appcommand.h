// The game command dispatcher: every change of screen and every start or end of a round goes
// through WM_GAME_COMMAND to the main window.
#pragma once

#include "platform/ui.h"

constexpr UINT WM_GAME_COMMAND = WM_USER + 106;  // 1130
constexpr UINT WM_SWING_RESULT = WM_USER + 103;  // 1127
constexpr UINT WM_CLUB_CHANGED = WM_USER + 104;  // 1128

enum GameCommand : int {
  GCMD_TITLE = 1,
  GCMD_NET_STOP = 2,
  GCMD_FORGET_DIALOG = 3,
  GCMD_QUICK_START = 4,
  GCMD_END_ROUND = 6,
  GCMD_START_ROUND = 105,
  GCMD_BACK_TO_COURSES = 106,
  GCMD_PLAYER_SETUP = 203,
  GCMD_TITLE_AGAIN = 204,
  GCMD_COURSE_SELECT = 301,
  GCMD_NETWORK = 302,
  GCMD_EXIT = 303,
  GCMD_TUTORIAL = 304,
  GCMD_NET_HOST_ROOM = 1001,
  GCMD_NET_JOIN_ROOM = 1002,
  GCMD_NET_START_ROUND = 1004,
  GCMD_NET_LOBBY = 1005,
  GCMD_TITLE_KEEP = 1006,
  GCMD_NET_TOUR = 1007,
  GCMD_TUTORIAL_END = 3000,
  GCMD_TUT_START_ROUND = 3001,
};

// The course path buffer kept in the main window's user data.
constexpr int kCoursePathBufferChars = 260;

// Handles the codes it knows (the round codes 4, 6 and 105 here); others are ignored.
// Returns 1 when the code was handled.
int MainWndOnAppCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
// The path buffer of the main window (NULL when none); a new one replaces (and frees) it.
WCHAR* AppCommandPathBuffer(HWND hwnd);
WCHAR* AppCommandNewPathBuffer(HWND hwnd);
void AppCommandFreePathBuffer(HWND hwnd);
