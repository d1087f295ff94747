// The three menu screens that lead to a local round: the title, the course select (the course
// files of the install folder by their logos) and the player setup (one to four named humans
// or computers, each with one of four golfers). Each ends by posting its button's code.
#pragma once

#include <cstdint>

#include "library/bitmapbutton.h"
#include "shell/appscreen.h"
#include "shell/scorecard.h"

// Button ids, which are also the exit codes the screens post.
enum ScreenButtonId : DWORD {
  IDB_PLAYER_HUMAN = 101,
  IDB_PLAYER_COMPUTER = 102,
  IDB_PLAYER_ADD = 103,
  IDB_PLAYER_REMOVE = 104,
  IDB_PLAYER_START = 105,
  IDB_PLAYER_BACK = 106,
  IDB_COURSE_PREVIOUS = 201,
  IDB_COURSE_NEXT = 202,
  IDB_COURSE_OK = 203,
  IDB_COURSE_BACK = 204,
  IDB_TITLE_START = 301,
  IDB_TITLE_NETWORK = 302,
  IDB_TITLE_EXIT = 303,
  IDB_TITLE_TUTORIAL = 304,
};

// The title screen; checks the data version first. 1, or 0 when its bank cannot be loaded.
int32_t TitleScreenOpen(HWND mainWindow);
// The course select over the install folder's "*.crs"; the chosen path goes into pathBuffer
// (260 characters). 0 without a course file or without the bank.
int32_t CourseSelectOpen(HWND mainWindow, WCHAR* pathBuffer);
int32_t PlayerSetupOpen(HWND mainWindow);

// Unless "VER" is 101: the registry records of the user and the saved games and score files of
// the install folder are deleted.
void TitleCheckDataVersion();

class CTitleScreen : public CAppScreen {
 public:
  explicit CTitleScreen(HINSTANCE instance);
  ~CTitleScreen() override;
  void OnInitDialog(HWND hwnd) override;
  void OnCommand(HWND hwnd, WPARAM wParam) override;
  void SetBitmaps(CBitmapBank* bank) override;

  HWND buttons[4] = {};  // Start, Network (or none), Exit, Tutorial
  CPlainBitmap* bitmaps[8] = {};  // 5001-5008
};

// Most course files the course select lists; further files are left out.
constexpr int32_t kCourseListMax = 200;

class CCourseSelectScreen : public CAppScreen {
 public:
  CCourseSelectScreen(HINSTANCE instance, WCHAR* pathBuffer);
  ~CCourseSelectScreen() override;
  void OnEraseBkgnd(HDC hdc) override;
  void OnInitDialog(HWND hwnd) override;
  void OnPaint(HWND hwnd, HDC hdc) override;
  void OnCommand(HWND hwnd, WPARAM wParam) override;
  void SetBitmaps(CBitmapBank* bank) override;

  HWND buttons[4] = {};
  int32_t count = 0;
  int32_t index = 0;
  WCHAR (*paths)[kCoursePathChars] = nullptr;
  CPlainBitmap* logo = nullptr;
  WCHAR* longName = nullptr;
  WCHAR* pathBuffer;
  RECT logoRect = {0, 0, 0, 0};
  CPlainBitmap* bitmaps[10] = {};  // 4000-4009
};
// Lists the course files of the folder (at most kCourseListMax): the count, 0 for none.
int32_t CourseSelectListCourses(CCourseSelectScreen* screen, LPCWSTR folder);
// Shows course index: 1, or 0 when its name or logo cannot be read (the logo area stays empty).
int32_t CourseSelectShowCourse(CCourseSelectScreen* screen, HWND hwnd, int32_t index);

struct PlayerSetupEntry {
  WCHAR name[16];  // at most 15 characters and a zero
  int32_t computer;
  int32_t golfer;  // 0-3
};
static_assert(sizeof(PlayerSetupEntry) == 40, "a player setup entry is 40 bytes");

// The edit boxes' control ids: IDC_PLAYER_NAME + player.
constexpr int IDC_PLAYER_NAME = 1100;

class CPlayerSetupScreen : public CAppScreen {
 public:
  explicit CPlayerSetupScreen(HINSTANCE instance);
  ~CPlayerSetupScreen() override;
  void OnInitDialog(HWND hwnd) override;
  void OnPaint(HWND hwnd, HDC hdc) override;
  void OnCommand(HWND hwnd, WPARAM wParam) override;
  void SetBitmaps(CBitmapBank* bank) override;

  CPlainBitmap* bitmaps[18] = {};  // by id 3000-3028, see the bitmap table
  int32_t count = 1;
  PlayerSetupEntry entries[4] = {};
  CSpriteStrip strips[4];  // tab backs, tab numbers, portraits, golfer slots
  HWND buttons[6] = {};    // 101-106
  int32_t current = 0;
  HWND edits[4] = {};
};
void PlayerSetupSelectPlayer(CPlayerSetupScreen* screen, HWND hwnd, int32_t index, int32_t redraw);
void PlayerSetupAddPlayer(CPlayerSetupScreen* screen, HWND hwnd);
void PlayerSetupRemovePlayer(CPlayerSetupScreen* screen, HWND hwnd);
// 1 when Start is shown.
int32_t PlayerSetupUpdateStart(CPlayerSetupScreen* screen, HWND hwnd);
void PlayerSetupOnTap(CPlayerSetupScreen* screen, HWND hwnd, int32_t x, int32_t y);
int32_t PlayerSetupPreFilter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// count squares of 8 x 8 with their bottom at y, the first at x + 5, 10 apart.
void PlayerSetupDrawBar(HDC hdc, int32_t x, int32_t y, int32_t count, COLORREF colour);



