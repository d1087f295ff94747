// Tours: the tour lobby, the ranking dialog and the commands to the tour
// manager, the server-side user that runs the tour.
#pragma once

#include "net/protocol.h"
#include "platform/ui.h"

constexpr int IDD_TOUR_LOBBY = 151;
constexpr int IDD_RANKING = 154;
constexpr DWORD BMC_TOURLOBY = 111;
constexpr int IDC_TOUR_CHAT = 1043;
constexpr int IDC_TOUR_USERS = 1014;
constexpr int IDC_TOUR_INPUT = 1007;
constexpr int IDC_TOUR_ENTRY = 1039;
constexpr int IDC_RANKING_LIST = 1041;

extern char g_tourManagerId[NET_USERID_SIZE];

HWND NetOpenTourLobby();
INT_PTR CALLBACK TourLobbyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RankingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int NetShowRanking();
int NetSendToTourManager(WORD subId, WORD length, const void* data);
// The tour lobby's current tour (valid after TOURCMD_INFO) and its local course.
const TourInfo* TourCurrentInfo();
int TourCourseIndex();
// Takes a tour start (TOURCMD_START_HOST or _GUEST): manager, identifiers,
// hole count; for a host the room record of the tour game.
void TourTakeStart(const TourStartInfo* start, bool host);
// One ranking line "%s %d %d" of a record.
void TourRankLine(WCHAR* out, size_t n, const TourRankEntry* entry);
