// The networked round: only the turn owner produces events; every handheld
// stores them in its log, acknowledges them and applies them one at a time
// when its round is ready.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/netplayutil.h"
#include "net/netsync.h"
#include "platform/ui.h"
#include "renderer/util.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/objy10.h"
#include "round/playscreen.h"
#include "net/roundlink.h"
#include "round/shot.h"
#include "shell/gamecommand.h"
#include "shell/scorecard.h"
#include "shell/shellcalls.h"

// It is 1 just while ApplyNewOwner waits for the other players to answer the sync check, and 0
// again as soon as that wait ends or the log is reset.
int g_netNewOwner = 0;

namespace {

CEventLog& g_log = NetEventLog();
// Blocks nested runs of NetApplyNextEvent: applying an event sends window messages and can wait
// for the network, and a poll arriving in that time must not fetch the same entry again.
int g_pollGuard = 0;

constexpr int kSlots = kScoreCardPlayers;

bool Finite(const float* f, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(f[i])) return false;
  return true;
}

bool ValidSlot(int32_t p) { return p >= 0 && p < kSlots; }


void PostMain(UINT message, WPARAM w, LPARAM l) {
  if (g_hwndMain) PostMessageW(g_hwndMain, message, w, l);
}

// Ends the networked round as on a lost connection.
void EndRoundLost(const char* text) {
  UtilErrorBox(text, "Critical");
  PostMain(NET_WM_GAME_COMMAND, GCMD_END_ROUND, 0);
}

// Called by the event log through its observer pointer. The file is opened, extended at its end
// and closed for every event. An event type without a text writes nothing, and a file that can't
// be opened is skipped without disturbing the round.
void SyncLogAppend(uint32_t type, uint32_t size, const void* data, uint32_t mask, uint32_t sequence) {
  char text[160];
  NetLogEventText(text, sizeof text, type, size, data, mask, sequence);
  if (!text[0]) return;
  WCHAR name[40];
  NetSyncLogName(name, netlink::CurrentPlayerName());
  HANDLE f = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  SetFilePointer(f, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(f, text, DWORD(std::strlen(text)), &written, nullptr);
  CloseHandle(f);
}

CNetClient& Client() { return g_netClient; }

// The first test matters when no owner is known: turnOwner is then -1, and a localPlayer of -1
// would otherwise match it.
bool IsOwner() { return Client().turnOwner >= 0 && Client().turnOwner == Client().localPlayer; }

}  // namespace

// ---------------------------------------------------------------------------
// Event checks and the sync log

bool NetEventValid(uint32_t type, uint32_t size, const void* data) {
  // The size must equal the fixed size of the type, and a size of 0 marks an unknown type. Both
  // the sending and the receiving path pass through here, so the code behind them can copy the
  // payload by its type without further length checks.
  const uint32_t want = NetEventDataSize(type);
  if (want == 0 || size != want || !data) return false;
  switch (type) {
    case NET_EVENT_ENVIRONMENT: {
      EnvironmentInfo e;
      std::memcpy(&e, data, sizeof e);
      return e.windDirection >= 0 && e.windDirection < ANGLE_STEPS && e.windSpeed >= 0 && e.windSpeed <= 9 &&
             e.slopeDirection >= 0 && e.slopeDirection < ANGLE_STEPS && e.slopeStrength >= 0 &&
             e.slopeStrength <= 8;
    }
    // The first byte is read as signed, so 0xFF becomes -1 and is refused like any other slot
    // outside 0 to kSlots - 1.
    case NET_EVENT_NEW_OWNER: return ValidSlot(int8_t(static_cast<const uint8_t*>(data)[0]));
    case NET_EVENT_SHOT: {
      NetShotInfo s;
      std::memcpy(&s, data, sizeof s);
      const float f[6] = {s.power, s.accuracy, s.aim.x, s.aim.y, s.aim.z, s.lieMultiplier};
      return Finite(f, 6) && s.club >= 0 && s.club < CLUB_COUNT;
    }
    case NET_EVENT_BALL_STOP: {
      NetBallStopInfo b;
      std::memcpy(&b, data, sizeof b);
      const float f[6] = {b.position.x, b.position.y, b.position.z, b.launchPoint.x, b.launchPoint.y, b.launchPoint.z};
      return Finite(f, 6) && b.lie >= LIE_NONE && b.lie <= LIE_OUT_OF_BOUNDS && ValidSlot(b.player);
    }
    case NET_EVENT_PENALTY: {
      NetPenaltyInfo p;
      std::memcpy(&p, data, sizeof p);
      return p.strokes >= 0 && p.strokes <= 9 && ValidSlot(p.player);
    }
    default: return false;
  }
}

// Builds the log's file name. At most 15 characters of the player name are used, and others than
// ASCII letters, digits, '-', '_' and space turn into '_', which keeps path separators out: "A/B"
// gives "A_B_slog.txt". With the 9 characters of the suffix and the terminator, out needs room for
// 25.
void NetSyncLogName(WCHAR* out, const WCHAR* player) {
  static const char16_t kSuffix[] = u"_slog.txt";
  size_t n = 0;
  for (size_t i = 0; player && player[i] && n < 15; ++i) {
    const WCHAR c = player[i];
    const bool plain = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       c == u'-' || c == u'_' || c == u' ';
    out[n++] = plain ? c : u'_';
  }
  // Refused characters are replaced and not dropped, so n is 0 just for a null or empty name; the
  // file is then "net_slog.txt".
  if (n == 0) {
    static const char16_t kNone[] = u"net";
    n = 0;
    for (const char16_t* p = kNone; *p; ++p) out[n++] = *p;
  }
  for (const char16_t* p = kSuffix; *p; ++p) out[n++] = *p;
  out[n] = 0;
}

// Lines the text up at column 16, with tab stops of 8. "Shot" has 4 characters, 4 / 8 is 0, so two
// tabs follow; "Environment" has 11, 11 / 8 is 1, so one tab follows. Without a first column, four
// tabs indent the text further, as a detail line.
void NetLogWriteColumns(char* out, size_t n, const char* first, const char* text) {
  char tabs[5] = {};
  if (first) {
    int t = 2 - int(std::strlen(first)) / 8;
    if (t < 0) t = 1;
    for (int i = 0; i < t; ++i) tabs[i] = '\t';
  } else {
    std::memcpy(tabs, "\t\t\t\t", 4);
  }
  std::snprintf(out, n, "%s%s%s\r\n", first ? first : "", tabs, text);
}

// Leaves out empty for an unknown type, which SyncLogAppend takes as nothing to write. n must be
// at least 1, as the terminator is stored before anything else.
void NetLogEventText(char* out, size_t n, uint32_t type, uint32_t size, const void* data, uint32_t mask,
                     uint32_t sequence) {
  out[0] = 0;
  const char* name = nullptr;
  switch (type) {
    case NET_EVENT_ENVIRONMENT: name = "Environment"; break;
    case NET_EVENT_NEW_OWNER: name = "New Owner"; break;
    case NET_EVENT_SHOT: name = "Shot"; break;
    case NET_EVENT_BALL_STOP: name = "Ball Stop"; break;
    case NET_EVENT_PENALTY: name = "Penalty"; break;
    default: return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "Legend:%u Size:%u Status %u", sequence, size, mask);
  NetLogWriteColumns(out, n, name, text);
  if (type == NET_EVENT_NEW_OWNER && size >= 1 && data) {
    // The detail line goes behind the first one, over its terminator, and gets just the room that
    // is left.
    const size_t used = std::strlen(out);
    std::snprintf(text, sizeof text, "New Owner = %d", int(int8_t(static_cast<const uint8_t*>(data)[0])));
    NetLogWriteColumns(out + used, n - used, nullptr, text);
  }
}

// ---------------------------------------------------------------------------
// The log

int NetResetEventLog() {
  // The player count comes from the running game, else from the client's count; a value outside 1
  // to kSlots falls back to all slots.
  int players = Client().playersInGame > 0 ? Client().playersInGame : Client().playerCount;
  if (players <= 0 || players > kSlots) players = kSlots;
  g_log.observer = SyncLogAppend;
  if (!g_log.Create(uint32_t(players))) return 0;
  // Slot 0 starts as the owner, so NetClaimTurn has no effect until a drop sets the owner to -1.
  // With lastApplied at 0, the first sequence that NetApplyEvent accepts is 1. If Create fails,
  // none of these values is touched.
  Client().turnOwner = 0;
  Client().eventReady = 0;
  Client().lastApplied = 0;
  g_pollGuard = 0;
  g_netNewOwner = 0;
  return 1;
}

int NetLocalPlayerIndex() { return Client().localPlayer; }
void NetEmptyHook() {}

// ---------------------------------------------------------------------------
// The round's calls

void NetSendEvent(int32_t type, int32_t size, const void* data) {
  // Calls from a handheld that doesn't own the turn are dropped silently, so the round can report
  // its events without asking whose turn it is.
  if (!IsOwner() || size < 0 || !NetEventValid(uint32_t(type), uint32_t(size), data)) return;
  // The event enters the owner's own log first, because the log hands out the sequence number the
  // packet must carry. The owner later applies it from there, as the others do.
  const uint32_t seq = g_log.Append(uint32_t(type), uint32_t(size), data, 0);
  if (seq == 0) {
    // An event with sequence 0 would be refused by every receiver that knows
    // the owner, and the round would wait for it for ever.
    EndRoundLost("Event Log Full.Disconnect");
    return;
  }
  uint8_t buf[sizeof(NetEventHead) + NET_EVENT_DATA_MAX];
  const NetEventHead head{uint32_t(size), seq, uint16_t(Client().localPlayer), uint16_t(type)};
  std::memcpy(buf, &head, sizeof head);
  std::memcpy(buf + sizeof head, data, size_t(size));
  Client().SendRequest(CSM_EXCLUSIVE_CHANNEL_COMMAND, GAMECMD_EVENT, Client().ownId, nullptr,
                       WORD(sizeof head + size_t(size)), buf);
}

// Takes over a turn that has no owner. Each handheld sets the owner from its own current player,
// and this must come before the send, since NetSendEvent refuses anyone but the owner. The event
// therefore leaves just the handheld whose local player is p.
void NetClaimTurn() {
  if (Client().turnOwner >= 0) return;
  const int32_t p = netlink::CurrentPlayer();
  if (!ValidSlot(p)) return;
  Client().turnOwner = p;
  const uint16_t owner = uint16_t(p);
  NetSendEvent(NET_EVENT_NEW_OWNER, int32_t(sizeof owner), &owner);
}

// Passing 1 does more than set a flag: each such call also allows one more event to be applied.
// Two calls let two events through, and passing 0 keeps the count as it is.
void NetSetEventReady(int32_t ready) {
  Client().eventReady = ready;
  if (ready == 1 && g_log.Exists()) ++g_log.pending;
}

void NetPoll() {
  if (Client().Pump(1) == -1) {
    EndRoundLost("Disconnected");
    return;
  }
  NetApplyNextEvent();
}

// Applies at most one event per call. A result of 0 leaves pending as it was, so the same entry is
// tried again on a later poll. A result of 1 uses up one pending event. Example: a remote new
// owner with pending 1 raises it to 2 inside ApplyNewOwner, the decrement brings it back to 1, and
// the owner's next event can follow. For a local new owner it falls to 0 and applying stops.
void NetApplyNextEvent() {
  CNetClient& c = Client();
  if (c.eventReady != 1 || !g_log.Exists() || g_log.pending == 0 || g_pollGuard) return;
  g_pollGuard = 1;
  uint8_t entry[NET_EVENT_ENTRY_MAX];
  if (g_log.Fetch(entry, c.localPlayer, c.lastApplied)) {
    const int r = NetApplyEvent(entry);
    if (r == 1) {
      g_log.DecrementPending();
      if (g_log.pending == 0) c.eventReady = 0;
    } else if (r == 3) {
      // A penalty uses up its pending event, but while the owner is still the current player
      // another is allowed at once: pending goes from 1 to 0 and back to 1.
      g_log.DecrementPending();
      if (c.turnOwner == netlink::CurrentPlayer())
        NetSetEventReady(1);
      else if (g_log.pending == 0)
        c.eventReady = 0;
    }
  }
  g_pollGuard = 0;
}

namespace {

// Returns 0 while the event can't be applied yet. lastApplied stays unchanged then, so the entry
// is offered again.
int ApplyNewOwner(int8_t p, uint32_t sequence) {
  CNetClient& c = Client();
  if (!netlink::TurnOpen()) return 0;
  // The round hasn't reached this player yet. The event is kept for a later try.
  if (p != netlink::CurrentPlayer()) {
    c.eventReady = 1;
    netlink::PeekNextPlayer();
    return 0;
  }
  const bool local = p == c.localPlayer;
  // The owner is already recorded, so no sync check is needed.
  if (p == c.turnOwner) {
    c.lastApplied = sequence;
    if (g_NetRoundInfo.substitute && local) PostMain(WM_GAME_EVENT, GE_COMPUTER_TURN, 0);
    if (local)
      netlink::SetLocalTurn();
    else
      NetSetEventReady(1);
    return 1;
  }
  if (!local) {
    c.turnOwner = p;
    c.lastApplied = sequence;
    NetSetEventReady(1);
    return 1;
  }
  // The local player takes over from another owner. The others answer the check once their logs
  // are empty, and if the wait fails they are dropped and the round goes on. turnOwner changes
  // after the wait, so NetSendEvent still refuses local events during it.
  c.lastApplied = sequence;
  g_netNewOwner = 1;
  if (!NetSendGameCommand(GAMECMD_SYNC_CHECK, 0, nullptr, GAMECMD_DONE, u"Wait...", 0)) {
    UtilMessagef("Can't Make New Player.Disconnect");
    NetDropAllRemotePlayers();
  }
  g_netNewOwner = 0;
  c.turnOwner = c.localPlayer;
  netlink::SetLocalTurn();
  if (g_NetRoundInfo.substitute) PostMain(WM_GAME_EVENT, GE_COMPUTER_TURN, 0);
  return 1;
}

}  // namespace

// Returns 0 when nothing was applied, 1 for an applied event and 3 for an applied penalty, which
// NetApplyNextEvent counts differently. An entry at or below lastApplied is a repeat and is
// refused, as is one whose stored size doesn't fit its type.
int NetApplyEvent(const uint8_t* entry) {
  CNetClient& c = Client();
  NetEventEntryHead head;
  std::memcpy(&head, entry, sizeof head);
  if (head.sequence <= c.lastApplied) return 0;
  const uint32_t size = NetEventDataSize(head.type);
  if (size == 0 || NetEventEntrySize(size) != head.entrySize) return 0;
  const uint8_t* data = entry + sizeof head;
  // Cleared while the event runs, so a nested NetApplyNextEvent or an unforced NetRequestResend
  // does nothing. It is set again at the end, and the caller clears it when no event is pending.
  c.eventReady = 0;
  int r = 0;
  switch (head.type) {
    case NET_EVENT_ENVIRONMENT: {
      if (netlink::ApplyEnvironment(data)) {
        c.lastApplied = head.sequence;
        r = 1;
      }
      break;
    }
    // A shot waits until the turn is open; a ball stop or a penalty is applied regardless.
    case NET_EVENT_SHOT:
    case NET_EVENT_BALL_STOP:
    case NET_EVENT_PENALTY: {
      if (head.type == NET_EVENT_SHOT && !netlink::TurnOpen()) break;
      // The round reads the payload as its own record: an aligned copy.
      alignas(8) uint8_t copy[NET_EVENT_DATA_MAX];
      std::memcpy(copy, data, size);
      c.lastApplied = head.sequence;
      const WPARAM code = head.type == NET_EVENT_SHOT ? GE_NET_SHOT : head.type == NET_EVENT_BALL_STOP ? GE_NET_BALL_STOP
                                                                                                      : GE_PENALTY;
      // Must be sent and not posted: the payload is a copy on this stack frame and is gone once
      // the function returns.
      SendMessageW(g_hwndMain, WM_GAME_EVENT, code, LPARAM(copy));
      r = head.type == NET_EVENT_PENALTY ? 3 : 1;
      break;
    }
    case NET_EVENT_NEW_OWNER: r = ApplyNewOwner(int8_t(data[0]), head.sequence); break;
    default: break;
  }
  c.eventReady = 1;
  return r;
}

// An aim bypasses the event log: it has no sequence number and is neither acknowledged nor sent
// again.
void NetSendAim(NetAimInfo* aim) {
  if (!aim || !netlink::IsNetworkGame()) return;
  Client().SendCommand(nullptr, GAMECMD_AIM, WORD(sizeof(NetAimInfo)), aim);
}

// ---------------------------------------------------------------------------
// Received messages

void NetHandleGameCommand(CNetConnection*, const NetPacketHeader* message) {
  CNetClient& c = Client();
  NetMessage m;
  NetCommand cmd;
  if (!message || !NetMessageFromBytes(message, NET_HEADER_SIZE + size_t(message->length), &m) ||
      !NetReadCommand(m, &cmd))
    return;
  switch (cmd.subId) {
    case GAMECMD_AIM: {
      // The owner's own aim leads, so an aim from others is ignored.
      if (IsOwner()) return;
      NetAimInfo aim;
      std::memcpy(&aim, cmd.data, sizeof aim);
      if (Finite(aim.aim, 3) && aim.club >= 0 && aim.club < CLUB_COUNT) netlink::ApplyAim(cmd.data);
      return;
    }
    case GAMECMD_SYNC_CHECK: {
      uint8_t scratch[NET_EVENT_ENTRY_MAX];
      g_log.Fetch(scratch, c.localPlayer, c.lastApplied);
      // No answer goes out while the log still holds entries, which keeps the asking player
      // waiting.
      if (g_log.count == 0) c.ReplyToSender(message, GAMECMD_DONE);
      return;
    }
    case GAMECMD_EVENT: {
      NetEventHead head;
      std::memcpy(&head, cmd.data, sizeof head);
      const uint8_t* data = cmd.data + sizeof head;
      if (!ValidSlot(head.player) || !NetEventValid(head.type, head.size, data)) return;
      // With a known owner, just that owner's next event in sequence is accepted. With no owner,
      // after a drop, both tests are skipped so that the event of a player claiming the turn can
      // get in.
      if (c.turnOwner >= 0 && (head.player != c.turnOwner || !g_log.IsNextSequence(head.sequence))) return;
      const uint32_t stored = g_log.AppendReceived(head, data, c.localPlayer);
      // An event the log didn't take is not acknowledged.
      if (stored == 0) return;
      // The sequence travels as two 16-bit halves, 0x00010002 as 1 and 2, and the acknowledgement
      // case below joins them again.
      const NetEventAck ack{uint16_t(c.localPlayer), uint16_t(stored >> 16), uint16_t(stored & 0xFFFF)};
      c.SendCommand(cmd.sender, GAMECMD_EVENT_ACK, WORD(sizeof ack), &ack);
      return;
    }
    case GAMECMD_RESEND: {
      NetResendRequest req;
      std::memcpy(&req, cmd.data, sizeof req);
      uint8_t entry[NET_EVENT_ENTRY_MAX];
      // The answer comes from this handheld's own log and carries the whole entry with its head,
      // not just the payload.
      if (!g_log.Fetch(entry, req.player, req.lastSequence)) return;
      NetEventEntryHead head;
      std::memcpy(&head, entry, sizeof head);
      if (head.entrySize <= sizeof entry) c.SendCommand(cmd.sender, GAMECMD_RESEND_REPLY, WORD(head.entrySize), entry);
      return;
    }
    case GAMECMD_DONE: {
      const int p = NetPlayerOfSender(cmd.sender);
      if (p >= 0) c.MemberFlags(MEMBER_OP_SET, p, MEMBER_DONE);
      return;
    }
    case GAMECMD_EVENT_ACK: {
      NetEventAck ack;
      std::memcpy(&ack, cmd.data, sizeof ack);
      g_log.NextFor(nullptr, ack.player, (uint32_t(ack.sequenceHigh) << 16) | ack.sequenceLow);
      return;
    }
    default: return;
  }
}

// Handles up to count queued messages. A message of another connection leaves the queue alone, and
// a malformed one is skipped without ending the loop. The result is 1 in every case.
LRESULT NetProcessMessages(WPARAM count, LPARAM connection) {
  CNetClient& c = Client();
  if (connection != LPARAM(static_cast<CNetConnection*>(&c))) return 1;
  for (WPARAM i = 0; i < count; ++i) {
    const NetPacketHeader* message = c.GetMessage(TRUE);
    if (!message) break;
    NetMessage m;
    if (!NetMessageFromBytes(message, NET_HEADER_SIZE + size_t(message->length), &m)) continue;
    switch (m.id) {
      case CSM_CHANNEL_USER_LIST:
      case CSM_CHANNEL_USER_CHANGED: {
        WORD sub = 0;
        char user[NET_USERID_SIZE];
        if (m.subId == NET_LIST_REMOVE && NetReadChannelUser(m, &sub, user)) NetDropPlayerByMessage(user);
        break;
      }
      case CSM_CHANNEL_MESSAGE: MessageLinesAddNetChat(m.payload, m.length); break;
      case CSM_CHANNEL_COMMAND:
      case CSM_PRIVATE_COMMAND:
      case CSM_EXCLUSIVE_CHANNEL_COMMAND: NetHandleGameCommand(&c, message); break;
      default: break;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Players

int NetFindPlayerByName(const WCHAR* name) {
  // The match is exact, including case, and both names must end within kPlayerNameChars. Of two
  // slots with the same name the lower one is found; no match gives -1.
  if (!name || !name[0]) return -1;
  for (int i = 0; i < kSlots; ++i) {
    LPCWSTR n = ScoreCardPlayerName(i);
    if (!n || !n[0]) continue;
    int k = 0;
    while (k < kPlayerNameChars && n[k] && n[k] == name[k]) ++k;
    if (k < kPlayerNameChars && n[k] == 0 && name[k] == 0) return i;
  }
  return -1;
}

int NetPlayerOfSender(const char* userId) {
  WCHAR name[NET_USERID_SIZE];
  NetWidenText(name, NET_USERID_SIZE, userId, size_t(-1));
  return NetFindPlayerByName(name);
}

int NetNoRemoteMembersLeft() {
  CNetClient& c = Client();
  for (int i = 0; i < c.memberCount; ++i)
    if (i != c.localPlayer && c.MemberFlags(MEMBER_OP_TEST, i, MEMBER_ACTIVE)) return 0;
  return 1;
}

// Turns a dropped member's slot into a computer player, so the round can go on. A name that isn't
// on the score card, or a member no longer active, is ignored, so a second report of the same drop
// has no effect.
void NetDropPlayer(const WCHAR* name) {
  CNetClient& c = Client();
  const int slot = NetFindPlayerByName(name);
  if (slot < 0 || !c.MemberFlags(MEMBER_OP_TEST, slot, MEMBER_ACTIVE)) return;
  WCHAR text[48];
  char narrow[kPlayerNameChars];
  NetNarrowText(narrow, sizeof narrow, name, size_t(-1));
  char line[48];
  std::snprintf(line, sizeof line, "[%s] Dropped", narrow);
  NetWidenText(text, 48, line, size_t(-1));
  MessageBoxW(nullptr, text, u"Info", MB_OK);
  ScoreCardSetPlayerType(slot, PLAYER_NET_COMPUTER);
  netlink::SetPlayerType(slot);
  netlink::SetPlayerSlotUsed(slot, 0);
  // Must come before the check below, which would otherwise still count this player as a remote
  // member.
  c.MemberFlags(MEMBER_OP_CLEAR, slot, MEMBER_ACTIVE);
  if (NetNoRemoteMembersLeft()) {
    c.LeaveChannel();
    netlink::ClearNetworkGame();
  }
  // Having no owner lets NetClaimTurn take the turn over and lets receivers accept an event from a
  // new owner.
  if (c.turnOwner == slot) {
    c.turnOwner = -1;
    if (netlink::TurnOpen()) PostMain(WM_GAME_EVENT, GE_NEXT_TURN, 0);
  }
  g_log.RemovePlayer(slot);
  // A dropped player can't answer any more, so the slot is marked as having done so.
  c.MemberFlags(MEMBER_OP_SET, slot, MEMBER_DONE);
}

void NetDropPlayerByMessage(const char* userId) {
  WCHAR name[NET_USERID_SIZE];
  NetWidenText(name, NET_USERID_SIZE, userId, size_t(-1));
  NetDropPlayer(name);
}

// Slots that already became computer players are visited too, but NetDropPlayer passes over them
// because their active flag is clear.
void NetDropAllRemotePlayers() {
  for (int i = 0; i < kSlots; ++i) {
    const int type = ScoreCardPlayerType(i);
    if (type != PLAYER_REMOTE && type != PLAYER_NET_COMPUTER) continue;
    LPCWSTR n = ScoreCardPlayerName(i);
    if (!n) continue;
    // The name is copied first, since NetDropPlayer changes the score card while it still uses the
    // text.
    WCHAR name[kPlayerNameChars];
    std::memcpy(name, n, sizeof name);
    name[kPlayerNameChars - 1] = 0;
    NetDropPlayer(name);
  }
}

// Asks the turn owner for what follows lastApplied. The owner has nobody to ask, and without a
// known owner there is no one to address. Unless force is set, the request goes out just while
// eventReady is set.
void NetRequestResend(int force) {
  CNetClient& c = Client();
  if (IsOwner() || !ValidSlot(c.turnOwner) || !(force || c.eventReady)) return;
  LPCWSTR owner = ScoreCardPlayerName(c.turnOwner);
  if (!owner) return;
  char to[NET_USERID_SIZE];
  NetNarrowText(to, sizeof to, owner, size_t(-1));
  uint8_t req[sizeof(NetResendRequest)];
  const NetResendRequest r{uint16_t(c.localPlayer), c.lastApplied};
  std::memcpy(req, &r, sizeof req);
  c.SendCommand(to, GAMECMD_RESEND, WORD(sizeof req), req);
}
