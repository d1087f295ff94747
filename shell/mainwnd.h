// The program's one top-level window: entry, window class and window, the message loop,
// and the window procedure that splits every message by the application mode.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "round/playscreen.h"

// Window messages of the game.
constexpr UINT WM_NET_MESSAGES = WM_USER + 13;    // 1037
constexpr UINT WM_SWING_RESULT = WM_USER + 103;   // 1127
constexpr UINT WM_CLUB_CHANGED = WM_USER + 104;   // 1128
constexpr UINT WM_GAME_COMMAND = WM_USER + 106;   // 1130

// Menu commands.
constexpr UINT IDM_SOUND_ON = 201;
constexpr UINT IDM_SOUND_OFF = 202;
constexpr UINT IDM_LOAD_GAME = 203;
constexpr UINT IDM_SAVE_GAME = 204;
constexpr UINT IDM_SOUND = 205;
constexpr UINT IDM_SHOW_SCORES = 206;
constexpr UINT IDM_ABOUT = 207;
constexpr UINT IDM_EXIT_GAME = 208;
constexpr UINT IDM_VIEW_NORMAL = 211;
constexpr UINT IDM_VIEW_TOP = 212;
constexpr UINT IDM_VIEW_FAR = 213;
constexpr UINT IDM_STYLE_UPRIGHT = 215;
constexpr UINT IDM_STYLE_WIDE = 216;
constexpr UINT IDM_CHAT = 217;
constexpr UINT IDM_VIEW_TARGET = 218;
constexpr UINT IDM_RESTART = 221;
constexpr UINT IDM_SWING_NORMAL = 231;
constexpr UINT IDM_SWING_SLOW = 232;

// Shell sounds (WAVE resources).
constexpr int32_t SND_CLICK = 144;
constexpr int32_t SND_REFUSE = 145;
constexpr int32_t SND_CLOSE = 142;

// g_hwndMain, g_hInstance, g_appMode, g_modalAbort and g_soundMuted live with the round.
extern HWND g_hwndMenuBar;
extern HWND g_hwndModeless;
extern HWND g_hwndScreen;
extern int32_t g_soundMutedSaved;
extern int32_t g_hiScoreOff;
extern int32_t g_slowSwing;

// The window class and title.
extern const WCHAR kMainWindowClass[];

// The program entry (the game program's own source), called by the platform's start-up.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
ATOM MainRegisterClass(HINSTANCE instance, LPCWSTR className);
int32_t MainCreateWindow(HINSTANCE instance, int showCommand);
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWndProcScreens(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWndProcModal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWndProcRound(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int32_t MainWndOnRoundInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int32_t MainWndOnRoundKey(HWND hwnd, WPARAM wParam);
int32_t MainWndOnMenuViewCommand(HWND hwnd, WPARAM wParam);
int32_t MainWndOnMenuCommand(HWND hwnd, WPARAM wParam);
int32_t MainWndOnGameEvent(HWND hwnd, WPARAM wParam, LPARAM lParam);
// Start-up after the single-instance test: class, window, "Sound", the first command.
// 0 when the class or the window cannot be made.
int32_t MainStartUp(HINSTANCE instance, HINSTANCE previous, int showCommand);
// The message loop; returns the wParam of WM_QUIT.
int32_t MainMessageLoop();
// Applies the registry value "Sound" (absent: sound stays on).
void MainReadSoundSetting();
