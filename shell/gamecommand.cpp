#include "shell/gamecommand.h"

#include "net/netround.h"
#include "net/netscreens.h"
#include "renderer/util.h"
#include "library/bitmapbutton.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/shot.h"
#include "round/swing.h"
#include "round/viewutil.h"
#include "shell/appround.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/menubar.h"
#include "shell/scorecard.h"
#include "shell/screens.h"
#include "shell/tutorial.h"

namespace {

constexpr int kPathBufferChars = 260;

WCHAR* PathBuffer(HWND hwnd) { return reinterpret_cast<WCHAR*>(GetWindowLongPtrW(hwnd, GWL_USERDATA)); }

// The buffer the dispatcher made last, kept here too so that one left in a window that is gone
// is freed with the next.
WCHAR* g_pathBuffer = nullptr;

void FreePathBuffer(HWND hwnd) {
  WCHAR* buffer = PathBuffer(hwnd);
  if (buffer == g_pathBuffer) g_pathBuffer = nullptr;
  delete[] buffer;
  SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
}

// Loads the course in the path buffer (which is freed) and starts the round on it.
void StartRound(HWND hwnd) {
  g_appMode = APPMODE_ROUND;
  WCHAR* path = PathBuffer(hwnd);
  int loaded = 0;
  if (path) {
    path[kPathBufferChars - 1] = 0;  // the screens write at most 259 characters
    loaded = CourseLoad(path);
  }
  FreePathBuffer(hwnd);
  RoundReadHoleCount();
  if (!loaded) {
    PostQuitMessage(0);
    return;
  }
  RoundSetupPlayers();
  if (!GameStart()) PostQuitMessage(0);
}

// The default course with its one player "Test" (players of an earlier round are cleared);
// the hole count stays as the round has it.
void QuickStart() {
  g_appMode = APPMODE_ROUND;
  WCHAR path[kPathBufferChars];
  StrFormatW(path, u"%soxdefault.crs", g_DataDir);  // the data folder is at most 99 characters
  if (!CourseLoad(path)) {
    PostQuitMessage(0);
    return;
  }
  ScoreCardClearPlayers();
  ScoreCardSetPlayer(0, u"Test", PLAYER_LOCAL, 0);
  RoundSetupPlayers();
  if (!GameStart()) PostQuitMessage(0);
}

// A fresh, empty path buffer for the next course selection (an old one is freed).
void NewPathBuffer(HWND hwnd) {
  FreePathBuffer(hwnd);
  delete[] g_pathBuffer;
  WCHAR* buffer = g_pathBuffer = new WCHAR[kPathBufferChars]();
  SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(buffer));
}

void EndRound(HWND hwnd) {
  SwingControlCloseIdle();
  AppEndRound(nullptr);
  g_appMode = APPMODE_SCREENS;
  if (RoundIsNetworkGame()) NetStop();
  GameEnd();
  PostMessageW(hwnd, WM_GAME_COMMAND, GCMD_TITLE, 0);
}

// Network play: the game room, the networked round's start, the lobby and the tour lobby.
LRESULT NetworkCommand(HWND hwnd, int code) {
  switch (code) {
    case GCMD_NET_HOST_ROOM:
      g_hwndModeless = NetOpenGameRoom(0);
      return 1;
    case GCMD_NET_JOIN_ROOM:
      g_hwndModeless = NetOpenGameRoom(1);
      return 1;
    case GCMD_NET_START_ROUND:
      if (!NetStartGame()) {
        PostMessageW(hwnd, WM_GAME_COMMAND, GCMD_TITLE_KEEP, 0);
        return 1;
      }
      g_appMode = APPMODE_ROUND;
      RoundReadHoleCount();
      if (!GameStart()) PostQuitMessage(0);
      return 1;
    case GCMD_NETWORK:
    case GCMD_NET_LOBBY:
      g_hwndModeless = NetOpenLobby();
      return 1;
    case GCMD_NET_STOP:
      NetStop();
      return 1;
    case GCMD_NET_TOUR:
      g_hwndModeless = NetOpenTourLobby();
      return 1;
    default:
      return 0;
  }
}

// The tutorial's end: back to the title before step 3, else the round ends first.
void TutorialEnd(HWND hwnd, LPARAM step) {
  PostMessageW(hwnd, WM_GAME_COMMAND, int32_t(step) < 3 ? GCMD_TITLE_KEEP : GCMD_END_ROUND, 0);
  g_tutorialActive = 0;
}

// The ball 7 yards short of the cup, ready to putt.
void TutorialPlaceBall() {
  Vec3 cup;
  if (!CourseViewGetPinPoint(&g_CourseView, &cup)) return;
  cup.z += 7.0f;
  BallSetPosition(&g_Ball, &cup);
  CourseViewPrepareShot(&g_CourseView, &g_Ball);
  RoundSetViewMode(&g_Round, g_Round.viewMode == VIEW_NORMAL ? VIEW_RESTORE : VIEW_NORMAL, 1, 0, 0);
  g_Round.flags |= RF_LOCAL_TURN;
}

void TutorialShot(float power) {
  SwingControlCloseIdle();
  MenuBarShowSwingButton(0);
  RoundShotFromSwing(power, 0.0f, InfoGetClub(nullptr));
}

bool IsTutorialRoundCommand(int code) {
  return (code >= GCMD_TUT_SWING_1 && code <= GCMD_TUT_SWING_3) || (code >= GCMD_TUT_SWING_RUN && code <= GCMD_TUT_LESSON);
}

// The tutorial script's commands on the round; they act only while a round with a hole runs.
LRESULT TutorialRoundCommand(int code) {
  if (!IsTutorialRoundCommand(code)) return 0;
  if (g_appMode != APPMODE_ROUND || g_CourseView.holeModel == nullptr) return 1;
  switch (code) {
    case GCMD_TUT_SWING_1:
    case GCMD_TUT_SWING_2:
    case GCMD_TUT_SWING_3:
      if (g_hwndMenuWrapper) PostMessageW(g_hwndMenuWrapper, WM_COMMAND, IDC_SWING_OPEN + (code - GCMD_TUT_SWING_1), 0);
      return 1;
    case GCMD_TUT_SWING_RUN:
      SwingTutorialCommand(0);
      return 1;
    case GCMD_TUT_GAUGE_A:
      SwingTutorialCommand(2);
      return 1;
    case GCMD_TUT_GAUGE_B:
      SwingTutorialCommand(1);
      return 1;
    case GCMD_TUT_LESSON:
      SwingTutorialCommand(3);
      return 1;
    case GCMD_TUT_SHOT_FULL:
      TutorialShot(1.0f);
      return 1;
    case GCMD_TUT_SHOT_SOFT:
      TutorialShot(0.4f);
      return 1;
    case GCMD_TUT_PLACE_BALL:
      TutorialPlaceBall();
      return 1;
    case GCMD_TUT_REFRESH:
      ViewRefresh();
      return 1;
    default:
      return 1;
  }
}

}  // namespace

LRESULT MainWndOnAppCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case GCMD_TUTORIAL:
      TutorialStart();
      return 1;
    case GCMD_TUTORIAL_END:
      TutorialEnd(hwnd, lParam);
      return 1;
    case GCMD_FORGET_DIALOG:
      g_hwndModeless = nullptr;
      return 1;
    case GCMD_QUICK_START:
    case GCMD_TUT_START_ROUND:
      QuickStart();
      return 1;
    case GCMD_START_ROUND:
      StartRound(hwnd);
      return 1;
    case GCMD_END_ROUND:
      EndRound(hwnd);
      return 1;
    case GCMD_TITLE:
      NewPathBuffer(hwnd);
      TitleScreenOpen(hwnd);
      return 1;
    case GCMD_TITLE_AGAIN:
    case GCMD_TITLE_KEEP:
      TitleScreenOpen(hwnd);
      return 1;
    case GCMD_COURSE_SELECT:
    case GCMD_BACK_TO_COURSES:
      if (PathBuffer(hwnd) == nullptr) NewPathBuffer(hwnd);
      CourseSelectOpen(hwnd, PathBuffer(hwnd));
      return 1;
    case GCMD_PLAYER_SETUP:
      PlayerSetupOpen(hwnd);
      return 1;
    case GCMD_EXIT:
      FreePathBuffer(hwnd);
      PostQuitMessage(0);
      return 1;
    default:
      if (TutorialRoundCommand(LOWORD(wParam))) return 1;
      return NetworkCommand(hwnd, LOWORD(wParam));
  }
}
