// What the network client takes from the game around it: the main window,
// the program's resources, the shell's menu bar, its sounds and its timer
// table, and the game commands the network dialogs post. The game sets
// g_netGame at start-up; a member left empty is skipped.
#pragma once

#include "platform/ui.h"

struct NetGameLinks {
  HWND mainWindow = nullptr;
  HINSTANCE instance = nullptr;  // NULL: the module "ostrilan2"
  HWND menuBar = nullptr;
  void (*playSound)(int id) = nullptr;
  void (*setTimer)(HWND window, UINT id, UINT periodMs) = nullptr;
  int (*killTimer)(UINT id) = nullptr;
};
extern NetGameLinks g_netGame;

// The program instance the network dialogs and banks come from.
HINSTANCE NetInstance();
// The window the network screens belong to and post their commands to: the
// linked one, else the game's main window.
HWND NetMainWindow();
// The poll timer of that window: the linked timer calls, else the game's timers.
void NetSetPollTimer(HWND window);
void NetKillPollTimer();
void NetPlaySound(int id);

// Window messages and codes shared with the game's dispatcher.
constexpr UINT NET_WM_NET_MESSAGES = WM_USER + 13;  // 1037: wParam count, lParam connection
constexpr UINT NET_WM_GAME_COMMAND = WM_USER + 106;  // 1130
constexpr UINT NET_TIMER_POLL = 111;
constexpr UINT NET_POLL_PERIOD = 40;
constexpr int NET_SND_OK = 144;
constexpr int NET_SND_CANCEL = 142;

// Game commands the network dialogs send or post to the main window.
constexpr WPARAM NETCMD_NET_STOP = 2;
constexpr WPARAM NETCMD_FORGET_DIALOG = 3;
constexpr WPARAM NETCMD_NETWORK = 302;
constexpr WPARAM NETCMD_HOST_ROOM = 1001;
constexpr WPARAM NETCMD_JOIN_ROOM = 1002;
constexpr WPARAM NETCMD_START_ROUND = 1004;
constexpr WPARAM NETCMD_LOBBY = 1005;
constexpr WPARAM NETCMD_TITLE_KEEP = 1006;
constexpr WPARAM NETCMD_TOUR = 1007;

// Dialog resources of the network dialogs.
constexpr int IDD_NET_LOBBY = 104;
constexpr int IDD_CREATE_CHANNEL = 106;
constexpr int IDD_SELECT_CHANNEL = 107;
constexpr int IDD_CONFIRM_PASSWORD = 128;
constexpr int IDD_LOGIN = 137;
constexpr int IDD_REGISTER_USER = 156;
constexpr int IDD_CREATE_GAME = 134;

// Bitmap banks of the network dialogs.
constexpr DWORD BMC_LOBBY = 108;
constexpr DWORD BMC_NEWUSER = 110;
