// The networked round's synchronisation, beyond the calls the round makes
// (net/netround.h): the event log, event checks, the handling of received
// game commands, the drop of players and the wait dialog.
#pragma once

#include <cstdint>

#include "net/eventlog.h"
#include "net/netclient.h"
#include "net/netround.h"

constexpr int IDD_NET_WAIT = 171;
constexpr int IDC_NET_WAIT_TEXT = 1002;
constexpr int IDC_NET_WAIT_DISCONNECT = 1032;
constexpr int IDC_NET_WAIT_CHAT = 1033;
constexpr UINT NET_TIMER_RESEND = 112;

// A new log for the players in the game; slot 0 owns the first turn.
int NetResetEventLog();
int NetLocalPlayerIndex();
void NetEmptyHook();

// True when the data of an event has its type's size and every index and
// angle in it is in range.
bool NetEventValid(uint32_t type, uint32_t size, const void* data);

void NetHandleGameCommand(CNetConnection* connection, const NetPacketHeader* message);
// 0 not applied, 1 applied, 3 a penalty applied.
int NetApplyEvent(const uint8_t* entry);
// The apply step of a poll tick, without pumping the connection.
void NetApplyNextEvent();
int NetSendGameCommand(WORD subId, WORD length, const void* data, WORD replySubId, const WCHAR* text, DWORD flags);
void NetFormatWaitText(WCHAR* out, size_t n, const WCHAR* text);
int NetWaitForReply(WORD replySubId, const WCHAR* text);
void NetRequestResend(int force);

void NetDropPlayer(const WCHAR* name);
void NetDropPlayerByMessage(const char* userId);
void NetDropAllRemotePlayers();
int NetFindPlayerByName(const WCHAR* name);
int NetPlayerOfSender(const char* userId);
int NetNoRemoteMembersLeft();

// The sync log's file name for a player name (NULL: no current player);
// never holds a folder separator. out holds at least 40 units.
void NetSyncLogName(WCHAR* out, const WCHAR* player);
// One sync-log line pair for the event, as written to the file.
void NetLogEventText(char* out, size_t n, uint32_t type, uint32_t size, const void* data, uint32_t mask,
                     uint32_t sequence);
void NetLogWriteColumns(char* out, size_t n, const char* first, const char* text);

// 1 while the local player is becoming the owner (its synchronisation wait).
extern int g_netNewOwner;
