// The program entry, the main window and its procedure, split by the application mode:
// menu screens, a round in play, or a nested modal loop.
#include "shell/mainwnd.h"

#include <memory>

#include "library/messagehook.h"
#include "library/registry.h"
#include "renderer/framebuffer.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/shot.h"
#include "round/swing.h"
#include "round/viewutil.h"
#include "shell/appround.h"
#include "shell/banks.h"
#include "shell/gamecommand.h"
#include "shell/infopanel.h"
#include "shell/menubar.h"
#include "shell/scoreboard.h"
#include "shell/settings.h"
#include "shell/shellcalls.h"
#include "shell/tutorial.h"

// Creates the top-level window and sends its messages down a path chosen by g_appMode. Activation
// and the tutorial filter come first; then the modal or the screens procedure takes the message,
// or, during a round, MainWndOnRoundInput sees it before MainWndProcRound. The round handlers
// return 1 for used and 0 for not used, and a 0 from both ends in DefWindowProcW. Menu picks
// arrive as WM_COMMAND and are tried as view commands before the rest. Start-up posts the first
// WM_GAME_COMMAND, so the title waits for the message loop.
const WCHAR kMainWindowClass[] = u"Ulmex";
HWND g_hwndMenuBar = nullptr;
HWND g_hwndModeless = nullptr;
HWND g_hwndScreen = nullptr;
// Holds the real mute setting while a view command forces g_soundMuted to 1.
int32_t g_soundMutedSaved = 0;
int32_t g_slowSwing = 0;

namespace {

constexpr DWORD kViewRestoreDelayMs = 1500;

bool CurrentPlayerIsComputer() {
  const int32_t p = RoundGetCurrentPlayer();
  if (p < 0 || p >= kRoundPlayers) return false;
  const int32_t type = g_Players[p].flags & PF_TYPE_MASK;
  return type == 1 || type == 3;
}

void WriteSound(const WCHAR* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
      return;
  }
  // The handle only proves that the key exists or could be made. RegWriteValue takes the root and
  // path again, so the handle is closed before the write.
  RegCloseKey(key);
  // One UTF-16 character, no terminator.
  RegWriteValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"Sound", REG_SZ, value, 2);
}

// Sets a view mode from the menu with the wait cursor shown.
void MenuViewMode(int32_t mode) {
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  RoundSetViewMode(&g_Round, mode, 1, 0, 0);
  SetCursor(old != nullptr ? old : nullptr);
}

void MenuWideStyle(int32_t wide) {
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  RoundSetWideStyle(&g_Round, wide, 1);
  SetCursor(old != nullptr ? old : nullptr);
}

// Turns the aim point about the ball, then points the view again and sets it with VIEW_RESTORE.
// aimPoint is both input and output of the transform, so Mat34TransformPoint must accept the same
// address twice.
void RotateAim(AngleIndex angle) {
  Mat34 m;
  Mat34RotateAxisAt(&m, &g_Ball.position, angle, 1);
  Mat34TransformPoint(&g_CourseView.aimPoint, &g_CourseView.aimPoint, &m);
  CourseViewAimAt(&g_CourseView, &g_Ball.position);
  RoundSetViewMode(&g_Round, VIEW_RESTORE, 1, 0, 0);
}

// Moves along the range 0 to CLUB_PUTTER without wrapping: club 0 with delta -1 gives -1 and
// changes nothing. The message is posted with lParam 0, which makes the WM_CLUB_CHANGED handler
// refresh the swing control and status strip as well as the aim.
void StepClub(int32_t delta) {
  if (!(g_Round.flags & RF_MAY_ACT)) return;
  const int32_t club = InfoGetClub(nullptr);
  const int32_t next = club + delta;
  if (next < 0 || next > CLUB_PUTTER) return;
  InfoSetClub(next);
  PostMessageW(g_hwndMain, WM_CLUB_CHANGED, next, 0);
  ViewRefresh();
}

}  // namespace

ATOM MainRegisterClass(HINSTANCE instance, LPCWSTR className) {
  WNDCLASSW wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
  wc.lpszClassName = className;
  return RegisterClassW(&wc);
}

int32_t MainCreateWindow(HINSTANCE instance, int showCommand) {
  // Must be set before CreateWindowExW, which sends WM_CREATE before it returns; that handler
  // passes g_hInstance to AppRegisterBitmapBanks.
  g_hInstance = instance;
  HWND hwnd = CreateWindowExW(0, kMainWindowClass, kMainWindowClass, WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                              nullptr, nullptr, instance, nullptr);
  // Also null when WM_CREATE returned -1, that is when GameInit or the bitmap banks failed.
  if (hwnd == nullptr) return 0;
  SetWindowTextW(hwnd, kMainWindowClass);
  SHMENUBARINFO mb = {};
  mb.cbSize = sizeof(mb);
  mb.hwndParent = hwnd;
  mb.dwFlags = SHCMBF_EMPTYBAR | SHCMBF_HIDDEN;
  mb.hInstRes = instance;
  g_hwndMenuBar = ShellCreateMenuBar(&mb) ? mb.hwndMB : nullptr;
  ShowWindow(hwnd, showCommand);
  UpdateWindow(hwnd);
  // Set last, so messages handled during creation, ShowWindow and UpdateWindow must work from
  // their hwnd argument, not from g_hwndMain.
  g_hwndMain = hwnd;
  return 1;
}

void MainReadSoundSetting() {
  DWORD size = 0, type = 0;
  std::unique_ptr<BYTE[]> value(RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"Sound", &type, &size));
  if (!value) return;
  MenuCheckItem(IDM_SOUND_ON, 0);
  MenuCheckItem(IDM_SOUND_OFF, 0);
  // Only a first character 0 mutes; a value shorter than one character, or other text, counts as
  // on. The size test comes first so that the read stays inside the buffer.
  const bool off = size >= 2 && reinterpret_cast<const WCHAR*>(value.get())[0] == u'0';
  g_soundMuted = g_soundMutedSaved = off ? 1 : 0;
  MenuCheckItem(off ? IDM_SOUND_OFF : IDM_SOUND_ON, 1);
}

int32_t MainStartUp(HINSTANCE instance, HINSTANCE previous, int showCommand) {
  if (previous == nullptr && MainRegisterClass(instance, kMainWindowClass) == 0) return 0;
  if (!MainCreateWindow(instance, showCommand)) return 0;
  ErrorHWND = g_hwndMain;
  MainReadSoundSetting();
  PostMessageW(g_hwndMain, WM_GAME_COMMAND, GCMD_TITLE, 0);
  return 1;
}

int32_t MainMessageLoop() {
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 on failure; the test for > 0 ends the loop on both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (g_hwndModeless != nullptr && IsDialogMessageW(g_hwndModeless, &msg)) continue;
    // Hooks run before dispatch and their result is not used, so they can watch a message but not
    // stop it here. The open menu's outside-tap hook depends on this call.
    DispatchMessageHooks(&msg);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int32_t>(msg.wParam);
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Tested before the mode split, so it holds in menus, rounds and modal loops alike. With
  // g_hwndScreen set the activation is passed on to it; otherwise only WA_ACTIVE hides the input
  // panel button.
  if (message == WM_ACTIVATE && lParam == 0) {
    if (g_hwndScreen != nullptr)
      PostMessageW(g_hwndScreen, WM_ACTIVATE, wParam, 0);
    else if (LOWORD(wParam) == WA_ACTIVE)
      ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
    return 1;
  }
  if (!TutorialFilterInput(message, wParam, lParam)) return 0;
  if (g_appMode == APPMODE_MODAL) return MainWndProcModal(hwnd, message, wParam, lParam);
  if (g_appMode != APPMODE_ROUND) return MainWndProcScreens(hwnd, message, wParam, lParam);
  // During a remote turn the whole input step is skipped: keys are then eaten by MainWndProcRound
  // and taps fall to DefWindowProcW.
  if (!(g_Round.flags & RF_REMOTE_TURN) && MainWndOnRoundInput(hwnd, message, wParam, lParam)) return 1;
  if (MainWndProcRound(hwnd, message, wParam, lParam)) return 1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT MainWndProcScreens(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (!GameInit(hwnd) || !AppRegisterBitmapBanks(hwnd, g_hInstance)) return -1;
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    case WM_TIMER:
      GameOnTimer(hwnd, static_cast<UINT>(wParam));
      return 0;
    case WM_GAME_COMMAND:
      MainWndOnAppCommand(hwnd, wParam, lParam);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Closing does not quit here; it raises g_modalAbort. Timers and WM_GAME_COMMAND go to
// DefWindowProcW in this mode and so have no effect.
LRESULT MainWndProcModal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    g_modalAbort = 1;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int32_t MainWndOnRoundInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (CurrentPlayerIsComputer()) return 1;
      return MainWndOnRoundKey(hwnd, wParam);
    case WM_COMMAND:
      return MainWndOnMenuViewCommand(hwnd, wParam);
    case WM_LBUTTONDOWN: {
      // Comes before the RF_MAY_ACT test, since a tap may cut the flight short even when the
      // player may not act.
      if (RoundIsFlightRunning()) {
        RoundRequestFlightSkip();
        return 1;
      }
      if (!(g_Round.flags & RF_MAY_ACT)) return 1;
      // The tap is divided by the zoom; a zoom of 0 or less counts as 1, which avoids a division
      // by zero. With zoom 2, a tap at x 101 becomes 50.
      const float zoom = g_FrameBuffer.zoom > 0.0f ? g_FrameBuffer.zoom : 1.0f;
      const int32_t x = static_cast<int32_t>(LOWORD(lParam) * (1.0f / zoom));
      const int32_t y = static_cast<int32_t>(HIWORD(lParam) * (1.0f / zoom));
      if (g_Round.viewMode == VIEW_TOP)
        CourseViewTapTopMap(&g_CourseView, x, y);
      else if (g_Round.flags & RF_SWING_GAUGE)
        SwingControlOnTap(g_hwndMain);
      else
        CourseViewTap(&g_CourseView, x, y);
      g_NetRoundInfo.restoreViewAt = GetTickCount() + kViewRestoreDelayMs;
      return 1;
    }
    // Both parameters are addresses of floats, so the sender must keep them alive until this runs;
    // a null one drops the shot.
    case WM_SWING_RESULT: {
      const float* power = reinterpret_cast<const float*>(wParam);
      const float* accuracy = reinterpret_cast<const float*>(lParam);
      if (power == nullptr || accuracy == nullptr) return 1;
      RoundShotFromSwing(*power, *accuracy, InfoGetClub(nullptr));
      return 1;
    }
    case WM_CLUB_CHANGED: {
      const int32_t club = static_cast<int32_t>(wParam);
      if (club < 0 || club > CLUB_PUTTER) return 1;
      CourseViewSetAim(&g_CourseView, &g_Ball.position, club, 1);
      if (lParam == 0) {
        SwingControlOnClubChange();
        ViewRefresh();
        if (g_hwndStatusStrip != nullptr) InvalidateRect(g_hwndStatusStrip, nullptr, FALSE);
      }
      return 1;
    }
    default:
      return 0;
  }
}

int32_t MainWndOnRoundKey(HWND hwnd, WPARAM wParam) {
  (void)hwnd;
  const int32_t p = RoundGetCurrentPlayer();
  const int32_t type = p >= 0 && p < kRoundPlayers ? (g_Players[p].flags & PF_TYPE_MASK) : 0;
  // Types 0 and 2 use the keyboard, and an index outside the table counts as type 0.
  if (type != 0 && type != 2) return 0;
  switch (wParam & 0xFF) {
    case VK_ESCAPE:
      // Escape switches between the target view and the player's own view; it counts as used even
      // when the player may not act.
      if (g_Round.flags & RF_MAY_ACT)
        RoundSetViewMode(&g_Round, g_Round.viewMode != VIEW_TARGET ? VIEW_TARGET : RoundGetPlayerViewMode(), 1, 0, 0);
      return 1;
    case VK_LEFT:
      RotateAim(8);
      return 1;
    case VK_RIGHT:
      RotateAim(1432);
      return 1;
    case VK_UP:
      StepClub(-1);
      return 1;
    case VK_DOWN:
      StepClub(1);
      return 1;
    default:
      return 0;
  }
}

int32_t MainWndOnMenuViewCommand(HWND hwnd, WPARAM wParam) {
  (void)hwnd;
  const UINT id = LOWORD(wParam);
  // The range also holds ids that are not view commands: 208 (IDM_EXIT_GAME) passes it, reaches
  // default, and the 0 returned sends it on to MainWndOnMenuCommand. The sound ids 201 and 202 are
  // turned away before the mute state is touched.
  if (id < 203 || id > 218) return 0;
  const int32_t previous = g_soundMuted;
  g_soundMutedSaved = g_soundMuted;
  // Silences sound while dialogs and view changes run. Every case leaves the switch by break, so
  // the restore at the end is reached; a return inside a case would leave the sound muted.
  g_soundMuted = 1;
  int32_t handled = 1;
  switch (id) {
    case IDM_LOAD_GAME:
      LoadSaveDialogRun(g_hInstance, g_hwndMain, SaveStateHook, 0);
      break;
    case IDM_SAVE_GAME:
      if (LoadSaveDialogRun(g_hInstance, g_hwndMain, SaveStateHook, 1)) UtilErrorBox("Game Saved", "Info");
      break;
    case IDM_SHOW_SCORES:
      ScoreboardShow(g_hInstance, g_hwndMain, 24);
      break;
    case IDM_ABOUT:
      AboutBoxShow(g_hInstance, g_hwndMain);
      break;
    case IDM_VIEW_NORMAL:
      MenuViewMode(VIEW_NORMAL);
      break;
    case IDM_VIEW_TOP:
      SwingControlClose();
      MenuViewMode(VIEW_TOP);
      break;
    case IDM_VIEW_FAR:
      MenuViewMode(VIEW_FAR);
      break;
    case IDM_STYLE_UPRIGHT:
      MenuWideStyle(0);
      break;
    case IDM_STYLE_WIDE:
      MenuWideStyle(1);
      break;
    case IDM_VIEW_TARGET:
      SwingControlClose();
      MenuViewMode(VIEW_TARGET);
      break;
    default:
      handled = 0;
      break;
  }
  g_soundMuted = previous;
  return handled;
}

// After a tap in the popup menu the radio marks have already moved, so the cases only apply the
// choice, and the slow swing case must put the marks back when the player refuses.
int32_t MainWndOnMenuCommand(HWND hwnd, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case IDM_SOUND_ON:
      g_soundMuted = 0;
      WriteSound(u"1");
      return 1;
    case IDM_SOUND_OFF:
      g_soundMuted = 1;
      WriteSound(u"0");
      return 1;
    case IDM_EXIT_GAME:
      if (MessageBoxW(hwnd, u"Are you sure ?", u"Exit Game", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        AppFinishGame(nullptr);
        PostQuitMessage(0);
      }
      return 1;
    case IDM_CHAT:
      ChatInputShow(g_hInstance, hwnd);
      return 1;
    case IDM_RESTART:
      if (MessageBoxW(hwnd, u"Are you sure ?", u"Restart", MB_YESNO | MB_ICONQUESTION) == IDYES)
        PostMessageW(g_hwndMain, WM_GAME_COMMAND, GCMD_END_ROUND, 0);
      return 1;
    case IDM_SWING_NORMAL:
      g_slowSwing = 0;
      return 1;
    case IDM_SWING_SLOW:
      // With hi-scores already off there is nothing left to lose, so no question is asked. Going
      // back to normal speed does not clear g_hiScoreOff here.
      if (g_hiScoreOff) {
        g_slowSwing = 1;
        return 1;
      }
      if (MessageBoxW(hwnd, u"Changing swingbar speed disables recording your hi-score. Are you sure?", u"Too Hard?",
                      MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        MenuCheckItem(IDM_SWING_NORMAL, 1);
        MenuCheckItem(IDM_SWING_SLOW, 0);
        return 1;
      }
      g_slowSwing = 1;
      MessageBoxW(hwnd, u"To enable hi-score recording feature, you must restart Ulmex", u"Ulmex",
                  MB_OK | MB_ICONINFORMATION);
      g_hiScoreOff = 1;
      return 1;
    default:
      return 0;
  }
}

int32_t MainWndOnGameEvent(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  (void)hwnd;
  const int32_t code = LOWORD(wParam);
  if (code < GE_COMPUTER_TURN || code > GE_PENALTY || code == 105) return 0;
  return GameOnEvent(static_cast<WPARAM>(code), lParam);
}

LRESULT MainWndProcRound(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      return 1;
    // GamePaint is not given ps; BeginPaint and EndPaint mark the area as painted, without which
    // WM_PAINT would keep coming.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      GamePaint();
      EndPaint(hwnd, &ps);
      return 1;
    }
    case WM_CLOSE:
      PostQuitMessage(0);
      return 1;
    case WM_ERASEBKGND:
    case WM_KEYDOWN:
      return 1;
    case WM_COMMAND:
      return MainWndOnMenuCommand(hwnd, wParam);
    case WM_TIMER:
      return GameOnTimer(hwnd, static_cast<UINT>(wParam));
    case WM_GAME_EVENT:
      return MainWndOnGameEvent(hwnd, wParam, lParam);
    case WM_NET_MESSAGES:
      return NetProcessMessages(wParam, lParam);
    case WM_GAME_COMMAND:
      MainWndOnAppCommand(hwnd, wParam, lParam);
      return 1;
    default:
      return 0;
  }
}
