/*
 * Drives a round from the window's side: start-up and shutdown, painting, timer ticks, posted game
 * events and changes of view. GameInit sets up the state that GameStart builds on, and GameEnd
 * stops the timers and releases buffers, fonts and textures. Timer ticks, paints and network data
 * hand much of the play on as WM_GAME_EVENT messages, which GameOnEvent passes to the round code.
 * RoundSetViewMode keeps the camera, render type, hidden terrain groups and stored view mode in
 * step with one another.
 */
#include "round/playscreen.h"

#include <cstring>
#include <new>

#include "library/bitmapmanager.h"
#include "library/recordpack.h"
#include "library/rotation.h"
#include "net/netround.h"
#include "renderer/framebuffer.h"
#include "renderer/geomquery.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "renderer/view.h"
#include "round/ball.h"
#include "round/computer.h"
#include "round/gametimer.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/shot.h"
#include "round/swing.h"
#include "round/upcalls.h"
#include "round/viewdraw.h"
#include "round/viewutil.h"
#include "shell/menubar.h"
#include "shell/settings.h"

HWND g_hwndMain = nullptr;
HINSTANCE g_hInstance = nullptr;
int32_t g_appMode = APPMODE_SCREENS;
int32_t g_modalAbort = 0;
int32_t g_soundMuted = 0;
NetRoundInfo g_NetRoundInfo;
int32_t g_turnBannerPending = 0;

namespace {

constexpr size_t kMemoryProbeBytes = 3000000;
constexpr uint32_t kInputPanelCheckMs = 1000;

uint8_t* g_tintWarm = nullptr;
uint8_t* g_tintCool = nullptr;
uint32_t g_lastPanelCheck = 0;
int32_t g_timerBusy = 0;
// Holds a received shot until the posted GE_EXECUTE_SHOT reads it, by which time the sender's
// payload may be gone. Another GE_NET_SHOT before then replaces it.
NetShotInfo g_netShot;

const int32_t kGreenHiddenLies[] = {LIE_WILD1, LIE_BRIDGE, LIE_WATER, LIE_FOREST, LIE_GR, LIE_FAIRWAY, LIE_ROUGH1};

// Relies on the play views lying next to each other in the order of the view constants.
bool PlayMode(int32_t m) { return m >= VIEW_NORMAL && m <= VIEW_FAR_ALT; }

bool ValidLie(int32_t lie) { return lie >= LIE_NONE && lie <= LIE_OUT_OF_BOUNDS; }

// The display mode of "Screen": a decimal text, or a DWORD value.
int32_t ScreenValue(const WCHAR* buffer) {
  if (buffer[0] >= u'0' && buffer[0] <= u'9') {
    int32_t v = 0;
    // Stopping after nine digits keeps v below 1000000000, inside int32_t. The text "12" gives 1,
    // then 1 * 10 + 2 = 12.
    for (int32_t i = 0; i < 9 && buffer[i] >= u'0' && buffer[i] <= u'9'; ++i) v = v * 10 + (buffer[i] - u'0');
    return v;
  }
  uint32_t v = 0;
  std::memcpy(&v, buffer, sizeof v);
  return int32_t(v);
}

void FreeTints() {
  delete[] g_tintWarm;
  delete[] g_tintCool;
  g_tintWarm = g_tintCool = nullptr;
}

}  // namespace

int32_t GameInit(HWND hwnd) {
  // Allocated and freed at once, only to find out before anything is set up whether this much
  // memory can be had.
  char* probe = new (std::nothrow) char[kMemoryProbeBytes];
  if (!probe) {
    MessageBoxW(hwnd, u"Memory Not Enough", u"Message", MB_OK);
    return 0;
  }
  delete[] probe;
  if (WCHAR* dir = SettingsGetInstallDir()) {
    UtilSetDataDir(dir);
    delete[] dir;
  }
  WCHAR log[REG_APP_VALUE_BYTES / 2] = {};
  if (RegReadString(log, REG_APP_VALUE_BYTES - 2, HKEY_LOCAL_MACHINE, kGameRegKey, u"Log") && log[0] == u'1' &&
      log[1] == 0) {
    g_TraceFlags[0] = 1;
    g_TraceFlags[1] = 1;
  }
  g_hwndMain = hwnd;
  RECT client = {0, 0, 0, 0};
  GetClientRect(hwnd, &client);
  ScreenInfoInit(&g_ScreenInfo);
  g_ScreenInfo.clientWidth = client.right;
  g_ScreenInfo.clientHeight = client.bottom;
  LightReset();
  RoundReset(&g_Round, 0);
  std::memset(&g_NetRoundInfo, 0, sizeof g_NetRoundInfo);
  return 1;
}

int32_t GameStart() {
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  WCHAR path[kDataDirMax + 32];
  StrFormatW(path, u"%stex8s.pkb", g_DataDir);
  DWORD size = 0;
  BYTE* pack = PackReadRecord(path, PackId("FILE"), &size);
  const int32_t textures = pack ? TxiLoadPacked(pack, size, 1) : 0;
  delete[] pack;
  if (!textures) {
    SetCursor(nullptr);
    UtilErrorBox("Can't Load Textures", "Error");
    return 0;
  }
  MarkerColoursInit();
  // Frees the tables of an earlier start before their pointers are overwritten.
  FreeTints();
  g_tintWarm = MakeTintTable(1.0f, 0.5f, 0.5f);
  g_tintCool = MakeTintTable(0.6f, 0.6f, 1.3f);
  WCHAR screen[REG_APP_VALUE_BYTES / 2];
  // Without "Screen" the play screen does not start (the reader has asked the program to quit).
  if (!RegReadAppValue(screen, "Screen")) {
    SetCursor(nullptr);
    return 0;
  }
  ScreenSetDisplayMode(ScreenValue(screen));
  // Each old buffer gives way to a zeroed one. When memory runs out the entry is left null and the
  // start goes on.
  for (uint8_t*& b : g_CourseView.saveUnder) {
    delete[] b;
    b = new (std::nothrow) uint8_t[SAVE_UNDER_BYTES]();
  }
  SetCursor(nullptr);
  // Comes before the hole, because terrain groups look up their textures in the loaded table while
  // the hole is read and get -1 for one that is not there.
  RoundLoadCourseTextures(&g_Round);
  if (!RoundLoadHole(&g_Round)) return 0;
  RoundStartTurn(&g_Round);
  InvalidateRect(g_hwndMain, nullptr, FALSE);
  return 1;
}

void GameEnd() {
  // Timers stop first, so that no later tick works on buffers and textures that have been
  // released.
  GameTimerKillAll();
  g_FrameBuffer.Release();
  g_RenderContext.FreeBuffers();
  CourseViewRelease(&g_CourseView);
  ScreenDeleteFonts(&g_ScreenInfo);
  TxiFreeAll();
  FreeTints();
  g_turnBannerPending = 0;
  g_flightRunning = 0;
}

void GamePaint() {
  if (g_displayChanging || g_displayReleased || !g_CourseView.active || !g_hwndMain) return;
  HDC dc = GetDC(g_hwndMain);
  // The scene is drawn anew only on request. Other paints reuse the front buffer: it is copied to
  // the back one, the message lines go on that copy, and the copy is blitted to the window.
  if (g_CourseView.redraw) {
    CourseViewRedraw(&g_CourseView, dc, &g_FrameBuffer, g_Round.viewMode);
    g_CourseView.redraw = 0;
  }
  g_FrameBuffer.CopyFrontToBack();
  if (!(g_Round.flags & RF_AFTER_SHOT)) CourseViewDrawOverlay(&g_CourseView, dc, g_Round.viewMode);
  if (g_FrameBuffer.backDc) MessageLinesDraw(g_FrameBuffer.backDc);
  g_FrameBuffer.BlitBack(dc, 0, 0);
  if (g_Round.flags & RF_SWING_GAUGE) SwingControlPaint();
  ReleaseDC(g_hwndMain, dc);
  if (g_turnBannerPending && g_Round.playerCount >= 1) {
    // Cleared before the popup opens, because the popup runs its own message loop and a paint from
    // inside it would otherwise open a second one.
    g_turnBannerPending = 0;
    LPCWSTR name = RoundGetCurrentPlayerName();
    WCHAR text[kPopupTextChars];
    // Built by hand: the name is bounded by the score card.
    int32_t n = 0;
    text[n++] = u'[';
    // The name stops at n = 91; the 8 characters of "]'s Turn" bring that to 99, and the zero
    // takes the last of the 100 places.
    for (int32_t i = 0; name && name[i] && n < kPopupTextChars - 9; ++i) text[n++] = name[i];
    for (const char16_t* s = u"]'s Turn"; *s; ++s) text[n++] = *s;
    text[n] = 0;
    PopupShowMarked(text, 2000);
    PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_BEGIN_TURN, 0);
    TurnBegin(name);
  }
}

// Stage 0 waits kTurnFirstWarningMs, stages 1 and 2 kTurnStageMs each. Running out leads first to
// a warning, then to a penalty of 2 strokes, and last to a shot played for the player, after which
// the stage is 0 again. Each step restarts the clock, so one call advances one stage at most,
// however late it comes.
void GameTurnTimerTick(uint32_t now) {
  NetRoundInfo& n = g_NetRoundInfo;
  // Unsigned subtraction gives the right span even when the tick count has wrapped since the
  // start.
  const uint32_t elapsed = now - n.turnTimerStart;
  if (n.turnTimerStage == 0 && elapsed > kTurnFirstWarningMs) {
    NetSendChat(u"You have 10 seconds,Hurry!2");
    n.turnTimerStage = 1;
    n.turnTimerStart = now;
  } else if (n.turnTimerStage == 1 && elapsed > kTurnStageMs) {
    NetSendChat(u"-2 penalty score,-2");
    NetSendChat(u"You have 10 seconds2");
    NetSendChat(u"Hurry!2");
    n.turnTimerStage = 2;
    n.turnTimerStart = now;
    NetPenaltyInfo penalty = {2, RoundGetCurrentPlayer()};
    NetSendEvent(NET_EVENT_PENALTY, int32_t(sizeof penalty), &penalty);
    NetSetEventReady(1);
  } else if (n.turnTimerStage == 2 && elapsed > kTurnStageMs) {
    NetSendChat(u"Swing!2");
    n.turnTimerStage = 0;
    n.turnTimerStart = now;
    // A draw of 50 gives an accuracy of about 1.67; the same draw for power gives 0.5.
    const float accuracy = float(RandomInt(100)) * 0.033333335f;
    const float power = float(RandomInt(100)) * 0.01f;
    RoundShotFromSwing(power, accuracy, InfoGetClub(nullptr));
  }
}

int32_t GameOnTimer(HWND hwnd, UINT id) {
  if (g_displayChanging) return 1;
  // Handled ahead of the busy test, so lines keep expiring while another tick is still being
  // worked on.
  if (id == TIMER_MESSAGE_LINES) {
    if (MessageLinesExpire(GetTickCount())) ViewRefresh();
    // The timer ends itself with the last line; MessageLinesAdd starts it again.
    if (!MessageLinesInUse()) GameTimerKill(TIMER_MESSAGE_LINES);
    return 1;
  }
  // Work below may pump messages and so deliver another tick. That one is dropped here instead of
  // running inside the first, which means each path past this point must reach the reset at the
  // end.
  if (g_timerBusy) return 0;
  g_timerBusy = 1;
  if (id == TIMER_PLAY && !(g_Round.flags & RF_REMOTE_TURN)) {
    HDC dc = GetDC(hwnd);
    if (g_Round.flags & RF_SWING_GAUGE) {
      if (g_tutorialMode) CourseViewBlinkTutorialPicture(&g_CourseView, dc);
    } else if (g_CourseView.active) {
      CourseViewAnimate(&g_CourseView, dc, g_Round.viewMode);
    }
    ReleaseDC(hwnd, dc);
    const uint32_t now = GetTickCount();
    // Zero means nothing is due. The signed difference keeps the comparison right across a wrap of
    // the tick count.
    if (g_NetRoundInfo.restoreViewAt && int32_t(now - g_NetRoundInfo.restoreViewAt) >= 0) {
      g_NetRoundInfo.restoreViewAt = 0;
      RoundSetViewMode(&g_Round, VIEW_RESTORE, 1, 0, 0);
    }
    if (RoundIsNetworkGame()) GameTurnTimerTick(now);
    // Looks at the input panel about once a second at most, and hides its button unless the panel
    // is known to be open.
    if (now - g_lastPanelCheck > kInputPanelCheckMs) {
      SIPINFO sip = {};
      sip.cbSize = sizeof sip;
      if (!ShellInputPanelInfo(SPI_GETSIPINFO, sizeof sip, &sip, 0) || !(sip.fdwFlags & SIPF_ON))
        ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
      g_lastPanelCheck = now;
    }
  } else if (id == TIMER_NET_POLL) {
    NetPoll();
  } else if (id == TIMER_FLIGHT) {
    // Posted, so the flight step runs from the message loop after this tick has finished and
    // g_timerBusy is clear again.
    if (g_flightRunning) PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_FLIGHT_STEP, 0);
  }
  g_timerBusy = 0;
  return 1;
}

// Returns 1 for each code it knows, even when the payload is refused, and 0 for others. Payloads
// arrive as raw pointers, so the poster must keep the data alive until the message is handled.
int32_t GameOnEvent(WPARAM code, LPARAM payload) {
  switch (int32_t(code & 0xFFFF)) {
    case GE_COMPUTER_TURN:
      ComputerPlayTurn(1);
      return 1;
    case GE_BEGIN_TURN:
      RoundBeginTurn(&g_Round);
      return 1;
    case GE_NET_BALL_STOP: {
      const NetBallStopInfo* stop = reinterpret_cast<const NetBallStopInfo*>(payload);
      // Values from another device are checked before they index anything.
      if (!stop || stop->player < 0 || stop->player >= kRoundPlayers || !ValidLie(stop->lie)) return 1;
      g_Players[stop->player].ball = stop->position;
      g_Ball.position = stop->position;
      g_Ball.launchPoint = stop->launchPoint;
      g_Ball.lie = stop->lie;
      PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_AFTER_SHOT, 0);
      return 1;
    }
    case GE_NET_SHOT:
      if (!payload) return 1;
      std::memcpy(&g_netShot, reinterpret_cast<const void*>(payload), sizeof g_netShot);
      PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_EXECUTE_SHOT, reinterpret_cast<LPARAM>(&g_netShot));
      return 1;
    case GE_EXECUTE_SHOT: {
      const NetShotInfo* shot = reinterpret_cast<const NetShotInfo*>(payload);
      if (!shot || shot->club < 0 || shot->club >= CLUB_COUNT) return 1;
      // The payload may be g_netShot, which a later GE_NET_SHOT overwrites, so the calls below
      // work from a local copy.
      const NetShotInfo s = *shot;
      RoundAimAtPoint(&s.aim);
      const Vec3& a = g_CourseView.aimPoint;
      // Aiming may settle on a slightly different point; the exact one from the shot is put back
      // so that it is played from the values sent.
      if (a.x != s.aim.x || a.y != s.aim.y || a.z != s.aim.z) g_CourseView.aimPoint = s.aim;
      RoundExecuteShot(s.power, s.accuracy, s.club, s.lieMultiplier);
      return 1;
    }
    case GE_BALL_AT_REST:
      RoundBallAtRest(&g_Round);
      return 1;
    case GE_NEXT_TURN:
      RoundNextTurn(&g_Round);
      return 1;
    case GE_FLIGHT_STEP:
      RoundFlightStep(&g_Round.flight);
      return 1;
    case GE_AFTER_SHOT:
      RoundAfterShot(&g_Round);
      return 1;
    case GE_PENALTY: {
      const NetPenaltyInfo* p = reinterpret_cast<const NetPenaltyInfo*>(payload);
      if (!p || p->player < 0 || p->player >= kRoundPlayers || p->strokes < 0 || p->strokes > 100) return 1;
      g_Players[p->player].holeStrokes = int16_t(g_Players[p->player].holeStrokes + p->strokes);
      return 1;
    }
    default:
      return 0;
  }
}

void RoundSetViewMode(RoundState* round, int32_t mode, int32_t fullRedraw, int32_t invalidateOnly, int32_t force) {
  // Asking for the mode already shown does nothing, while VIEW_RESTORE applies it again, camera
  // and redraw included.
  const int32_t current = round->viewMode;
  if (mode == VIEW_RESTORE)
    mode = current;
  else if (mode == current)
    return;
  if (mode < VIEW_NONE || mode > VIEW_TARGET) return;
  Model* model = g_CourseView.holeModel;
  const int32_t hiddenCount = int32_t(sizeof kGreenHiddenLies / sizeof kGreenHiddenLies[0]);
  if (mode == VIEW_GREEN) {
    // Only on entry: applying the green view again must not replace savedCamera with the green
    // camera itself.
    if (current != VIEW_GREEN) {
      if (model) ModelShowGroups(model, kGreenHiddenLies, hiddenCount, 0, 1);
      round->savedCamera = g_RenderContext.camera;
    }
    CourseViewPlaceCamera(&g_CourseView, mode, &g_Ball);
  } else if (current == VIEW_GREEN) {
    // A flight does not take the player out of the green view.
    if (mode == VIEW_FLIGHT) return;
    if (model) ModelShowGroups(model, kGreenHiddenLies, hiddenCount, 0, 0);
    // Leaving the green brings back the camera from before it, and force places it afresh for the
    // new mode.
    g_RenderContext.camera = round->savedCamera;
    if (force) CourseViewPlaceCamera(&g_CourseView, mode, &g_Ball);
  } else {
    CourseViewPlaceCamera(&g_CourseView, mode, &g_Ball);
  }
  g_RenderContext.SetRenderType(mode == VIEW_TOP ? RENDER_TEXTURED : mode == VIEW_GREEN ? RENDER_TEXTURED_NOZ
                                                                                        : RENDER_TEXTURED_Z_FAST);
  if (PlayMode(mode)) {
    if (!PlayMode(current)) MenuBarShowSwingButton(0);
  } else {
    MenuBarShowSwingButton(1);
  }
  round->viewMode = mode;
  // Only play views are remembered for the player; the others are passing states.
  if (PlayMode(mode))
    if (PlayerState* p = RoundGetCurrentPlayerState()) p->viewMode = mode;
  if (fullRedraw) ViewRequestRedraw();
  if (!g_hwndMain) return;
  InvalidateRect(g_hwndMain, nullptr, FALSE);
  // UpdateWindow paints before returning. With invalidateOnly the paint waits for the message
  // loop.
  if (!invalidateOnly) UpdateWindow(g_hwndMain);
}

void RoundSetWideStyle(RoundState* round, int32_t wide, int32_t reapply) {
  wide = wide ? 1 : 0;
  if (g_ScreenInfo.wide == wide) return;
  g_RenderContext.SetRenderType(wide ? RENDER_LANDSCAPE : RENDER_PORTRAIT);
  // The swing control and the buttons are taken down before the bitmaps are reloaded for the new
  // layout, and the buttons are created again from the new set.
  SwingControlClose();
  GameControlsDestroy();
  HDC dc = GetDC(g_hwndMain);
  BankReloadAll(g_hInstance, dc, wide ? 5 : 0);
  ReleaseDC(g_hwndMain, dc);
  g_screenOrientation = wide ? 5 : 0;
  GameControlsCreate(g_hwndMain, g_hInstance);
  g_ScreenInfo.wide = wide;
  ScreenSetDisplayMode(DISPLAY_RELAYOUT);
  if (reapply) RoundSetViewMode(round, VIEW_RESTORE, 1, 0, 0);
}

void ViewPlaceDialog(HWND hwnd) {
  RECT main = {0, 0, 0, 0}, r = {0, 0, 0, 0};
  GetWindowRect(g_hwndMain, &main);
  GetWindowRect(hwnd, &r);
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (g_ScreenInfo.wide)
    SetWindowPos(hwnd, nullptr, main.bottom - h - 5, main.right - w - 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  else
    SetWindowPos(hwnd, nullptr, main.right - w - 5, main.bottom - h - 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Casts a ray from the camera's eye through the pixel and returns the point where it meets the
// hole model. On a miss it returns 0 and leaves out untouched.
int32_t ViewPickGround(int32_t x, int32_t y, Vec3* out) {
  Model* model = g_CourseView.holeModel;
  if (!model) return 0;
  const Camera& cam = g_RenderContext.camera;
  // Falls back to 1 so that the divisions below never divide by zero.
  const float scale = g_ProjectionInfo.projectionScale != 0.0f ? g_ProjectionInfo.projectionScale : 1.0f;
  Vec3 dir;
  // With the centre at 120 and a scale of 240, x = 180 leans the ray 60 / 240 = 0.25 along the
  // camera's x axis. The y term is reversed because rows count downwards, and the view looks along
  // the negative z axis.
  Vec3ScaleTo(&dir, &cam.xAxis, (float(x) - g_ProjectionInfo.centreX) / scale);
  Vec3 up;
  Vec3ScaleTo(&up, &cam.yAxis, (g_ProjectionInfo.centreY - float(y)) / scale);
  Vec3AddTo(&dir, &up);
  Vec3 back = cam.zAxis;
  Vec3Scale(&back, -1.0f);
  Vec3AddTo(&dir, &back);
  Vec3Normalize(&dir);
  FaceHit hit = {-1, -1, {0, 0, 0}};
  if (!GeoRayCast(model, &cam.eye, &dir, &hit)) return 0;
  *out = hit.point;
  ViewRefresh();
  return 1;
}
