// Functions and globals of the shell and the network client that the round calls: declared
// here, defined above the round.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "renderer/math3d.h"
#include "round/playscreen.h"

// Menu screens and tutorial.
extern int32_t g_tutorialMode;
// The tutorial's blinking picture: its texture index and frame rectangle; 0 when it has none.
int32_t TutorialGetPicture(int32_t* texture, RECT* rect);
// The last menu screen's rectangle; the play window keeps its position.
extern RECT g_screenRect;

// Info panel: the local player's club and shot type, and the numbers it shows.
void InfoSetClub(int32_t club);
int32_t InfoGetClub(HWND hwnd);
void InfoSetShotType(int32_t type);
int32_t InfoGetShotType();
void InfoSetHoleNumbers(int32_t hole, int32_t par, int32_t length, int32_t distance, int32_t shot);
// The numbers the info panel keeps; the HUD shows the par and the hole length.
struct InfoNumbers {
  int32_t par;
  int32_t hole;
  int32_t distance;
  int32_t holeLength;
  int32_t shot;
};
extern InfoNumbers g_infoNumbers;

// The current course's pars (18 values; any output may be NULL).
void CourseGetInfo(LPWSTR shortOut, int shortSize, LPWSTR longOut, int longSize, int32_t* parsOut);
// The current course's record (new[] buffer, delete[] by the caller), or NULL.
BYTE* CourseReadChunk(DWORD id, DWORD* sizeOut);
// The in-round controls: the info panel and the menu bar.
void GameControlsCreate(HWND parent, HINSTANCE instance);
void GameControlsDestroy();

// Network aim update of the turn owner (sent with NetSendAim, net/netround.h).
struct NetAimInfo {
  Vec3 aim;
  int32_t club;
};
static_assert(sizeof(NetAimInfo) == 16);
