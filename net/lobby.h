// The lobby: chat pane, users of the channel, input line and the buttons to
// create or join chat channels, games and tours; the channel list and the
// channel name dialogs; the chat pane and user list handling the game room
// and the tour lobby share.
#pragma once

#include "net/protocol.h"
#include "platform/ui.h"

constexpr int IDC_LOBBY_TITLE = 1009;
constexpr int IDC_LOBBY_CHAT = 1043;
constexpr int IDC_LOBBY_USERS = 1014;
constexpr int IDC_LOBBY_INPUT = 1007;
constexpr int IDC_LOBBY_CREATE_CHAT = 1001;
constexpr int IDC_LOBBY_JOIN_CHAT = 1002;
constexpr int IDC_LOBBY_CREATE_GAME = 1003;
constexpr int IDC_LOBBY_JOIN_GAME = 1004;
constexpr int IDC_LOBBY_TOUR = 1005;
constexpr int IDC_CHANNEL_LIST = 1011;
constexpr int IDC_CHANNEL_REFRESH = 3;
constexpr int IDC_CHANNEL_NAME = 1008;
constexpr int NET_CHAT_PANE_LINES = 50;
constexpr int NET_CHAT_INPUT_MAX = 242;

extern GameRoomInfo* g_roomInfo;

// Creates the lobby modeless on the main window (g_roomInfo made when
// missing) and shows it.
HWND NetOpenLobby();
// The game creation dialog a game room adds; NULL: "create a game" does nothing.
extern DLGPROC g_netCreateGameProc;

INT_PTR CALLBACK LobbyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SelectChannelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CreateChannelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void LayoutLobbyDlg(HWND dialog);
void LayoutSelectChannelDlg(HWND dialog, int type);

int NetQueryChannelList(int type, int start, int count);
int NetQueryChannelUsers();
WORD ChannelListNextIndex(const NetPacketHeader* message);
void UpdateUserList(HWND list, const NetPacketHeader* message);
void UpdateChannelList(HWND list, const NetPacketHeader* message);
int ShowChatMessage(HWND edit, const NetPacketHeader* message);
int NetSendChat(const WCHAR* text);
void AppendChatLine(HWND edit, const WCHAR* text);
int NetCheckChannelResult(const NetPacketHeader* message);
