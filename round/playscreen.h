// The play screen's entry points from the main window: set-up at window creation, round start
// and end, paint, timers, the round's own event message and its handlers, the view modes and
// the switch between the upright and the turned ("Wide") style.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "round/courseview.h"

struct RoundState;

// The round's event message: wParam the code, lParam a payload pointer or 0.
constexpr UINT WM_GAME_EVENT = WM_USER + 10;  // 1034

enum GameEvent : int32_t {
  GE_COMPUTER_TURN = 100,
  GE_BEGIN_TURN = 101,
  GE_NET_BALL_STOP = 102,  // NetBallStopInfo
  GE_NET_SHOT = 103,       // NetShotInfo
  GE_EXECUTE_SHOT = 104,   // NetShotInfo
  GE_BALL_AT_REST = 106,
  GE_NEXT_TURN = 107,
  GE_FLIGHT_STEP = 108,
  GE_AFTER_SHOT = 109,
  GE_PENALTY = 110,  // NetPenaltyInfo
};

// Main window globals the round works with. They live with the round so that the round
// reaches them without calling up; the main window sets them.
enum AppMode : int32_t {
  APPMODE_SCREENS = 1,
  APPMODE_ROUND = 2,
  APPMODE_MODAL = 3,
};
extern HWND g_hwndMain;
extern HINSTANCE g_hInstance;
extern int32_t g_appMode;     // AppMode, APPMODE_SCREENS at start
extern int32_t g_modalAbort;  // the main window was closed while a nested loop ran
extern int32_t g_soundMuted;  // effective mute of all game sounds

// The network round record (20 bytes), zeroed when the play screen is set up.
struct NetRoundInfo {
  uint8_t substitute;  // the computer plays the local player's turns; no scoreboard between holes
  uint8_t tourHoles;
  uint8_t turnTimerStage;
  uint8_t unused;
  uint32_t tourId1;
  uint32_t tourId2;
  uint32_t turnTimerStart;
  uint32_t restoreViewAt;
};
static_assert(sizeof(NetRoundInfo) == 20);
extern NetRoundInfo g_NetRoundInfo;

// The turn banner: set at turn set-up; the next paint shows it and posts GE_BEGIN_TURN.
extern int32_t g_turnBannerPending;

int32_t GameInit(HWND hwnd);
int32_t GameStart();
void GameEnd();
void GamePaint();
int32_t GameOnTimer(HWND hwnd, UINT id);
// The handlers of WM_GAME_EVENT: 1 for the codes 100-104 and 106-110, else 0.
int32_t GameOnEvent(WPARAM code, LPARAM payload);

void RoundSetViewMode(RoundState* round, int32_t mode, int32_t fullRedraw, int32_t invalidateOnly,
                      int32_t force);
void RoundSetWideStyle(RoundState* round, int32_t wide, int32_t reapply);
// Moves a window to the lower right of the main window, 5 pixels inside.
void ViewPlaceDialog(HWND hwnd);
// Casts a pick ray from a screen pixel into the hole model; 1 on a hit (the view refreshes).
int32_t ViewPickGround(int32_t x, int32_t y, Vec3* out);

// The network turn timer's limits.
constexpr uint32_t kTurnFirstWarningMs = 30000;
constexpr uint32_t kTurnStageMs = 10000;
// The turn timer on one tick (network game, local turn).
void GameTurnTimerTick(uint32_t now);
