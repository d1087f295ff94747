// Game creation and the game room: the host keeps the room record and sends
// every change; guests ask for a slot, are checked for version and course,
// and every handheld starts the same networked round.
#pragma once

#include "net/protocol.h"
#include "platform/ui.h"
#include "round/gametimer.h"

constexpr int IDD_GAME_ROOM = 135;
constexpr DWORD BMC_GLOBBY = 109;
constexpr int IDC_ROOM_TITLE = 1029;
constexpr int IDC_ROOM_NAME0 = 1025;  // 1025-1028
constexpr int IDC_ROOM_SKILL0 = 1021;  // 1021-1024
constexpr int IDC_ROOM_CHAT = 1043;
constexpr int IDC_ROOM_COURSE = 1020;
constexpr int IDC_ROOM_INPUT = 1007;
constexpr int IDC_ROOM_START = 3;
constexpr int IDC_CREATE_NAME = 1019;
constexpr int IDC_CREATE_KIND = 1012;
constexpr int IDC_CREATE_PLAYERS = 1011;
constexpr int IDC_CREATE_COURSE = 1007;
constexpr int IDC_CREATE_OK = 1003;
constexpr int ROOM_SKILL_SUBSTITUTE = 5;

INT_PTR CALLBACK CreateGameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GameRoomDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND NetOpenGameRoom(int guest);
int NetStartGame();

// "%s' Game" for a user ID ending in s or S, else "%s's Game" (8-bit, 35 at most).
void RoomDefaultGameName(char out[36], const char* userId);
// The golfer table entry for a slot skill: 0 a random one, 1-4 fixed; -1 for 5-7.
int RoomGolferOfSkill(int skill);
// The 8-bit name (39 characters at most) and size of a course file of the data folder.
int RoomCourseFileInfo(const WCHAR* fileName, char nameOut[40], DWORD* sizeOut);
// A course file of the data folder with the record's name and size.
int RoomCourseMatches(const char* name, DWORD size);
int RoomSlotOf(const char* userId);
int OwnRoomSlot();
// A received record taken as the room record (slot count brought into 1-4).
int RoomReceiveInfo(const GameRoomInfo* record);
// Checks a guest's room record: 0 when it may play, else the box's text shown.
const char* RoomGuestCheck(const GameRoomInfo* record);
// The host's and the guest's private room commands.
void RoomHandleCommand(HWND room, const NetPacketHeader* message);
void RoomRefreshSlots(HWND room);
int RoomWaitAllReady(DWORD timeoutMs);
int NetFreeScoreCardSlot();
int NetSendTourCommand8(WORD subId);
int RoomSendInfo(const char* userId, WORD subId);
void RoomBroadcastChange();
// Course tables of the data folder (logos, names, pars, serials); NULL dialog frees them.
int FillCourseList(HWND dialog, int fill);
int CourseListCount();
const WCHAR* CourseListFile(int i);
const WCHAR* CourseListLongName(int i);
DWORD CourseListSerial(int i);
class CPlainBitmap;
CPlainBitmap* CourseListLogo(int i);
// The slot's text in the room: "Open", "Computer", the user ID or "(%d)%s" while downloading.
void RoomSlotText(WCHAR* out, size_t n, int slot);
