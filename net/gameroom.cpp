// Game creation, the game room and the start of a networked round.
#include "net/gameroom.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/maskedbitmap.h"
#include "net/lobby.h"
#include "net/netbanks.h"
#include "net/netclient.h"
#include "net/netplayutil.h"
#include "net/netdialogs.h"
#include "net/netsync.h"
#include "net/roundlink.h"
#include "net/tour.h"
#include "renderer/util.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "shell/scorecard.h"

namespace {

// ---------------------------------------------------------------------------
// Text helpers



bool SameId(const char* a, const char* b) { return a[0] && std::strncmp(a, b, NET_USERID_SIZE) == 0; }

// Joins the data folder and the name with no separator between them, cutting the result to n - 1
// characters. A null part counts as empty.
void DataPath(WCHAR* out, size_t n, const WCHAR* name) {
  size_t k = 0;
  for (const WCHAR* p : {static_cast<const WCHAR*>(g_DataDir), name})
    for (; p && *p && k + 1 < n; ++p) out[k++] = *p;
  out[k] = 0;
}

// Creates the record on first use, so code that must not bring a room into being tests g_roomInfo
// first.
GameRoomInfo& Room() {
  if (!g_roomInfo) g_roomInfo = new GameRoomInfo();
  return *g_roomInfo;
}

int SlotCount() {
  // Clamped to 1..ROOM_MAX_SLOTS, so loops over the slots stay inside the record's arrays whatever
  // it holds.
  const DWORD n = Room().slotCount;
  return n < 1 ? 1 : n > ROOM_MAX_SLOTS ? int(ROOM_MAX_SLOTS) : int(n);
}

bool IsHost() { return g_roomInfo && SameId(g_roomInfo->host, g_netClient.ownId); }

// ---------------------------------------------------------------------------
// Course tables

struct CourseEntry {
  // Owned by g_courses. The entry has no destructor, so copies share the pointer and FreeCourses
  // is what deletes it.
  CPlainBitmap* logo = nullptr;
  WCHAR file[MAX_PATH] = {};
  WCHAR longName[64] = {};
  int par = 0;
  DWORD serial = 0;
};
std::vector<CourseEntry> g_courses;

void FreeCourses() {
  for (CourseEntry& c : g_courses) delete c.logo;
  g_courses.clear();
}

}  // namespace

// The lobby's create button opens the game creation dialog.
const bool kCreateGameRegistered = (g_netCreateGameProc = CreateGameDlgProc, true);

// ---------------------------------------------------------------------------
// Course files

int FillCourseList(HWND dialog, int fill) {
  // Ends the life of names and logos handed out earlier by the CourseList functions. A null dialog
  // therefore just empties the table.
  FreeCourses();
  if (!dialog) return 0;
  WCHAR pattern[MAX_PATH];
  DataPath(pattern, MAX_PATH, u"*.crs");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  HDC dc = GetDC(dialog);
  bool ok = true;
  do {
    CourseEntry c;
    std::memcpy(c.file, found.cFileName, sizeof c.file);
    c.file[MAX_PATH - 1] = 0;
    WCHAR path[MAX_PATH];
    DataPath(path, MAX_PATH, c.file);
    c.logo = new (std::nothrow) CPlainBitmap();
    DWORD bytes = 0;
    // One unreadable course fails the whole list: the loop stops and the entries gathered so far
    // are freed below.
    if (!c.logo || !CourseReadInfo(path, dc, c.logo, nullptr, c.longName, 64, &bytes, &c.par, &c.serial)) {
      delete c.logo;
      ok = false;
      break;
    }
    c.longName[63] = 0;
    // The logo now belongs to the table; the local entry must not delete it.
    g_courses.push_back(c);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  ReleaseDC(dialog, dc);
  if (!ok || g_courses.empty()) {
    FreeCourses();
    return 0;
  }
  // Without fill only the table is loaded and the dialog's controls are left alone.
  if (fill) {
    HWND combo = GetDlgItem(dialog, IDC_CREATE_COURSE);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const CourseEntry& c : g_courses) {
      char line[96], name[64];
      NetNarrowText(name, sizeof name, c.longName, size_t(-1));
      std::snprintf(line, sizeof line, "%s , par %i", name, c.par);
      WCHAR w[96];
      NetWidenText(w, 96, line, sizeof line);
      SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(w));
    }
    // The last value grows with the list: three courses give 247 + 60 = 307.
    MoveDlgItem(dialog, IDC_CREATE_COURSE, 8, 226, 232, 247 + 20 * int(g_courses.size()));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
  }
  return 1;
}

int CourseListCount() { return int(g_courses.size()); }
// An index outside the table gives null, as in the other lookups here. The pointer holds until the
// next FillCourseList.
const WCHAR* CourseListFile(int i) { return i >= 0 && i < CourseListCount() ? g_courses[size_t(i)].file : nullptr; }
const WCHAR* CourseListLongName(int i) {
  return i >= 0 && i < CourseListCount() ? g_courses[size_t(i)].longName : nullptr;
}
CPlainBitmap* CourseListLogo(int i) { return i >= 0 && i < CourseListCount() ? g_courses[size_t(i)].logo : nullptr; }
DWORD CourseListSerial(int i) { return i >= 0 && i < CourseListCount() ? g_courses[size_t(i)].serial : 0; }

int RoomCourseFileInfo(const WCHAR* fileName, char nameOut[40], DWORD* sizeOut) {
  if (!fileName || !fileName[0]) return 0;
  WCHAR path[MAX_PATH];
  DataPath(path, MAX_PATH, fileName);
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  const DWORD size = GetFileSize(f, nullptr);
  CloseHandle(f);
  // Both outputs are written only on success, so callers must test the result before using them.
  if (size == INVALID_FILE_SIZE) return 0;
  NetNarrowText(nameOut, 40, fileName, size_t(-1));
  *sizeOut = size;
  return 1;
}

int RoomCourseMatches(const char* name, DWORD size) {
  WCHAR wanted[41];
  // Cut to 39 characters, as many as the 40-byte name of RoomCourseFileInfo can hold.
  NetWidenText(wanted, 41, name, 39);
  WCHAR pattern[MAX_PATH];
  DataPath(pattern, MAX_PATH, u"*.crs");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int match = 0;
  do {
    bool same = true;
    // An exact comparison, case included, ending at the first difference or at the common NUL. The
    // name is only compared with the folder's listing and never used as a path.
    for (size_t i = 0;; ++i) {
      if (found.cFileName[i] != wanted[i]) same = false;
      if (!same || !wanted[i]) break;
    }
    // The high half must be 0, or a file 4 GB larger would match the 32-bit size.
    if (same && found.nFileSizeLow == size && found.nFileSizeHigh == 0) match = 1;
  } while (!match && FindNextFileW(find, &found));
  FindClose(find);
  return match;
}

// ---------------------------------------------------------------------------
// The room record

void RoomDefaultGameName(char out[36], const char* userId) {
  char id[NET_USERID_SIZE];
  NetCopyId(id, sizeof id, userId);
  const size_t n = std::strlen(id);
  // "boss" gives "boss' Game" and "ace" gives "ace's Game"; n guards the lookup of the last letter
  // in an empty ID.
  const bool s = n && (id[n - 1] == 's' || id[n - 1] == 'S');
  std::snprintf(out, 36, s ? "%s' Game" : "%s's Game", id);
}

// A negative result means the skill has no golfer of its own, and NetStartGame then draws one at
// random.
int RoomGolferOfSkill(int skill) {
  switch (skill) {
    case 0: return netlink::Random(4);
    case 1: return 3;
    case 2: return 1;
    case 3: return 0;
    case 4: return 2;
    default: return -1;
  }
}

// Returns -1 for no room, an empty ID or an unknown one. It looks at the names only, not at the
// occupied flag.
int RoomSlotOf(const char* userId) {
  if (!g_roomInfo || !userId || !userId[0]) return -1;
  for (int i = 0; i < SlotCount(); ++i)
    if (std::strncmp(Room().slotUser[i], userId, NET_USERID_SIZE) == 0) return i;
  return -1;
}

int OwnRoomSlot() { return RoomSlotOf(g_netClient.ownId); }

int RoomReceiveInfo(const GameRoomInfo* record) {
  if (!record) return 0;
  // Repaired in a copy before it replaces the room: each text gets a final NUL and the slot count
  // is brought into range, because later code reads them as strings and loop bounds.
  GameRoomInfo r = *record;
  r.gameName[sizeof r.gameName - 1] = 0;
  r.host[NET_USERID_SIZE - 1] = 0;
  r.courseFile[sizeof r.courseFile - 1] = 0;
  r.courseName[sizeof r.courseName - 1] = 0;
  for (auto& u : r.slotUser) u[NET_USERID_SIZE - 1] = 0;
  if (r.slotCount < 1) r.slotCount = 1;
  if (r.slotCount > ROOM_MAX_SLOTS) r.slotCount = ROOM_MAX_SLOTS;
  Room() = r;
  return 1;
}

// Null means the guest's files fit the room; otherwise the text is the reason. The version is
// compared before the course fields are used.
const char* RoomGuestCheck(const GameRoomInfo* record) {
  if (record->version != GAME_ROOM_VERSION) return "Version not matched";
  if (!RoomCourseMatches(record->courseFile, record->courseSize)) return "Course file not matched";
  return nullptr;
}

int RoomSendInfo(const char* userId, WORD subId) {
  NetRoomReply reply{ROOM_QUERY_KIND, WORD(sizeof(GameRoomInfo)), Room()};
  return g_netClient.SendCommand(userId, subId, WORD(sizeof reply), &reply);
}

void RoomBroadcastChange() {
  // Changes flow through the host. It sends the whole record to everyone, while a guest sends the
  // host its two bytes of flags, which come back to all in the host's next record.
  if (IsHost()) {
    g_netClient.SendCommand(nullptr, ROOMCMD_INFO, WORD(sizeof(GameRoomInfo)), &Room());
    return;
  }
  const int own = OwnRoomSlot();
  if (own < 0) return;
  const WORD flags = Room().slotFlags[own];
  g_netClient.SendCommand(g_roomInfo->host, ROOMCMD_SLOT_FLAGS, 2, &flags);
}

void RoomSlotText(WCHAR* out, size_t n, int slot) {
  const GameRoomInfo& r = Room();
  const WORD f = r.slotFlags[slot];
  char text[48];
  if (f & ROOM_SLOT_OCCUPIED) {
    char id[NET_USERID_SIZE];
    NetCopyId(id, sizeof id, r.slotUser[slot]);
    // Until the player has the whole course file, the percentage stands before the ID: 50000 of
    // 200000 bytes shows "(25)" and the ID. The product is taken in 64 bits because bytes * 100
    // passes 32 bits at about 43 million.
    if (r.courseSize > 0 && r.slotBytes[slot] < r.courseSize)
      std::snprintf(text, sizeof text, "(%d)%s", int(uint64_t(r.slotBytes[slot]) * 100 / r.courseSize), id);
    else
      std::snprintf(text, sizeof text, "%s", id);
  } else {
    std::snprintf(text, sizeof text, "%s", (f & ROOM_SLOT_COMPUTER) ? "Computer" : "Open");
  }
  NetWidenText(out, n, text, sizeof text);
}

void RoomRefreshSlots(HWND room) {
  if (!room || !g_roomInfo) return;
  const int own = OwnRoomSlot();
  // Runs over all the dialog's rows, not just those in use, so that surplus ones are hidden after
  // the slot count drops.
  for (int i = 0; i < int(ROOM_MAX_SLOTS); ++i) {
    HWND name = GetDlgItem(room, IDC_ROOM_NAME0 + i), combo = GetDlgItem(room, IDC_ROOM_SKILL0 + i);
    const bool shown = i < SlotCount();
    ShowWindow(name, shown ? SW_SHOW : SW_HIDE);
    const WORD f = Room().slotFlags[i];
    const bool occupied = shown && (f & ROOM_SLOT_OCCUPIED);
    ShowWindow(combo, occupied ? SW_SHOW : SW_HIDE);
    if (!shown) continue;
    WCHAR text[48];
    RoomSlotText(text, 48, i);
    SetWindowTextW(name, text);
    if (occupied) {
      const int skill = f & ROOM_SLOT_SKILL_MASK;
      // A skill beyond the list shows the first entry.
      SendMessageW(combo, CB_SETCURSEL, WPARAM(skill < 5 ? skill : 0), 0);
      // Only the player's own skill can be changed; the rest are for display.
      EnableWindow(combo, i == own);
    }
  }
}

int NetSendTourCommand8(WORD subId) {
  const NetTourIds ids{g_NetRoundInfo.tourId2, g_NetRoundInfo.tourId1};
  return NetSendToTourManager(subId, WORD(sizeof ids), &ids);
}

void RoomHandleCommand(HWND room, const NetPacketHeader* message) {
  NetMessage m;
  // Nothing is done unless a room exists and the packet decodes as a command. Most cases then test
  // for the host, since the host's record is the one that counts.
  NetCommand c;
  if (!g_roomInfo || !message || !NetMessageFromBytes(message, NET_HEADER_SIZE + size_t(message->length), &m) ||
      !NetReadCommand(m, &c))
    return;
  GameRoomInfo& r = Room();
  const bool host = IsHost();
  switch (c.subId) {
    case ROOMCMD_QUERY: {
      if (!host) return;
      NetRoomQuery q;
      std::memcpy(&q, c.data, sizeof q);
      if (q.kind == ROOM_QUERY_KIND) RoomSendInfo(c.sender, ROOMCMD_QUERY_REPLY);
      return;
    }
    case ROOMCMD_FILE_OPEN: {
      const int slot = RoomSlotOf(c.sender);
      // Course data goes only to users who already hold a slot.
      if (!host || slot < 0) return;
      WCHAR served[41];
      // The name comes from the host's own record, not from the request.
      NetWidenText(served, 41, r.courseFile, 39);
      g_netClient.OpenCourseUpload(g_DataDir, message, slot, served);
      return;
    }
    case ROOMCMD_FILE_READ: {
      const int slot = RoomSlotOf(c.sender);
      if (!host || slot < 0) return;
      NetFileTicket t;
      std::memcpy(&t, c.data, sizeof t);
      const int n = g_netClient.SendCourseBlock(message);
      if (n > 0) {
        // Counts what the guest reported having plus the block just sent; RoomSlotText turns it
        // into the percentage.
        r.slotBytes[slot] = t.received + DWORD(n);
        RoomRefreshSlots(room);
      }
      return;
    }
    case ROOMCMD_FILE_END:
      if (host) return;
      // The transfer timer stops before the download closes, so it cannot fire on a finished
      // transfer.
      GameTimerKill(TIMER_FILE_TRANSFER);
      g_netClient.CloseDownload(TRUE);
      return;
    case ROOMCMD_JOIN: {
      if (!host) return;
      // Reads the raw field, because SlotCount never returns less than 1.
      if (r.slotCount == 0) {
        UtilMessageBoxA(room, "Max User is 0", "");
        return;
      }
      if (RoomSlotOf(c.sender) >= 0) {  // asked again: the same slot
        RoomSendInfo(c.sender, ROOMCMD_JOIN_REPLY);
        return;
      }
      for (int i = 0; i < SlotCount(); ++i) {
        if (r.slotFlags[i] & (ROOM_SLOT_OCCUPIED | ROOM_SLOT_COMPUTER)) continue;
        // Keeps the slot's skill but clears ready, so the newcomer has to report it afresh.
        r.slotFlags[i] = WORD((r.slotFlags[i] & ROOM_SLOT_SKILL_MASK) | ROOM_SLOT_OCCUPIED);
        NetCopyId(r.slotUser[i], NET_USERID_SIZE, c.sender);
        // The joiner gets the full record first; then the others are told, without data, that
        // something changed.
        RoomSendInfo(c.sender, ROOMCMD_JOIN_REPLY);
        RoomRefreshSlots(g_netClient.GetNotifyWindow());
        g_netClient.SendCommand(nullptr, ROOMCMD_CHANGED, 0, nullptr);
        return;
      }
      // No free slot: an empty reply is the refusal.
      g_netClient.SendCommand(c.sender, ROOMCMD_JOIN_REPLY, 0, nullptr);
      return;
    }
    case ROOMCMD_READY:
      if (!host) return;
      for (int i = 0; i < SlotCount(); ++i)
        if (SameId(r.slotUser[i], c.sender)) r.slotFlags[i] |= ROOM_SLOT_READY;
      return;
    case ROOMCMD_SLOT_FLAGS: {
      // A guest chooses only its own slot's skill (a substitute at most) and
      // whether the computer plays it; ready and occupied stay the host's.
      const int slot = RoomSlotOf(c.sender);
      // Besides unknown senders (-1), slot 0 is turned away, and so is data that is not exactly
      // one WORD.
      if (!host || slot <= 0 || c.length != 2) return;
      WORD v;
      std::memcpy(&v, c.data, 2);
      const int skill = v & ROOM_SLOT_SKILL_MASK;
      if (skill > ROOM_SKILL_SUBSTITUTE) return;
      // Ready and occupied come from the host's record, skill and computer from the guest; any
      // other bit sent is dropped.
      const WORD kept = r.slotFlags[slot] & (ROOM_SLOT_READY | ROOM_SLOT_OCCUPIED);
      r.slotFlags[slot] = WORD(kept | skill | (v & ROOM_SLOT_COMPUTER));
      RoomRefreshSlots(room);
      // Sends the merged record to all, so that the guests' copies agree with the host's.
      RoomBroadcastChange();
      return;
    }
    default: return;
  }
}

int RoomWaitAllReady(DWORD timeoutMs) {
  CNetClient& c = g_netClient;
  if (!c.SetChannelLock(1)) {
    UtilErrorBox("Can't Lock Channel", "Alert");
    return 0;
  }
  // A guest starts from its own copy of the room: one still waiting for the
  // record of the last join would leave that player out of its round. The
  // channel keeps the order, so this record reaches every guest first.
  RoomBroadcastChange();
  const DWORD start = GetTickCount();
  for (;;) {
    // Sent again on each pass until everyone is ready, so a guest that missed one gets another.
    c.SendCommand(nullptr, ROOMCMD_START, 0, nullptr);
    const int n = c.Pump(FALSE);
    if (n == -1) {
      UtilErrorBox("Network Error", "Critical");
      return 0;
    }
    // SendMessageW returns only after the window has handled the queue, so ready flags set by
    // RoomHandleCommand are visible to the scan below.
    if (n > 0 || c.queued > 0) SendMessageW(c.GetNotifyWindow(), NET_WM_NET_MESSAGES, WPARAM(c.queued), LPARAM(&c));
    bool all = true;
    // Slot 0 is not waited for, nor are slots without a user.
    for (int i = 1; i < SlotCount(); ++i) {
      const WORD f = Room().slotFlags[i];
      if ((f & ROOM_SLOT_OCCUPIED) && !(f & ROOM_SLOT_READY)) all = false;
    }
    if (all) return 1;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. Being tested after the scan, even a zero timeout allows one pass.
    if (GetTickCount() - start > timeoutMs) return 0;
    Sleep(40);
  }
}

int NetFreeScoreCardSlot() {
  // A card without a name is free.
  for (int i = 0; i < kScoreCardPlayers; ++i)
    if (!ScoreCardPlayerName(i)) return i;
  return -1;
}

// Turns the room into a score card and uses it up: once a room is found, g_roomInfo is deleted on
// success and failure alike.
int NetStartGame() {
  CNetClient& c = g_netClient;
  if (!g_roomInfo) return 0;
  c.PushNotifyWindow(g_hwndMain, NET_WM_NET_MESSAGES);
  ScoreCardClearPlayers();
  c.playersInGame = 0;
  g_NetRoundInfo.substitute = 0;
  const GameRoomInfo r = Room();
  int added = 0;
  for (int slot = 0; slot < int(ROOM_MAX_SLOTS) && slot < SlotCount(); ++slot) {
    const WORD f = r.slotFlags[slot];
    if (!(f & (ROOM_SLOT_OCCUPIED | ROOM_SLOT_COMPUTER))) continue;
    // The first free card is taken in slot order, which closes gaps: with slots 0 and 2 in use on
    // cleared cards, the players get cards 0 and 1.
    const int card = NetFreeScoreCardSlot();
    if (card < 0) {
      delete g_roomInfo;
      g_roomInfo = nullptr;
      return 0;
    }
    const int skill = f & ROOM_SLOT_SKILL_MASK;
    int golfer = RoomGolferOfSkill(skill);
    const bool own = SameId(r.slotUser[slot], c.ownId);
    // A substitute plays with a golfer chosen at random; the computer plays
    // the turns on the handheld that owns the slot.
    if (golfer < 0) golfer = netlink::Random(4);
    if (skill == ROOM_SKILL_SUBSTITUTE && own) g_NetRoundInfo.substitute = 1;
    WCHAR name[NET_USERID_SIZE];
    int type;
    if (f & ROOM_SLOT_COMPUTER) {
      // Copies the NUL too, as sizeof of the literal includes it.
      std::memcpy(name, u"Computer", sizeof(u"Computer"));
      type = PLAYER_NET_COMPUTER;
      if (own) c.localPlayer = card;
    } else {
      NetWidenText(name, NET_USERID_SIZE, r.slotUser[slot], NET_USERID_SIZE - 1);
      // The same slot is local on its owner's machine and remote on the others.
      type = own ? PLAYER_LOCAL : PLAYER_REMOTE;
      if (own) c.localPlayer = card;
    }
    ScoreCardSetPlayer(card, name, type, golfer);
    c.MemberFlags(MEMBER_OP_SET, card, MEMBER_ACTIVE);
    ++c.playersInGame;
    ++added;
  }
  c.turnOwner = 0;
  if (r.channelType == CHANNEL_TYPE_TOUR_GAME) netlink::SetTourGame();
  netlink::SetupPlayers();
  // With no players the round fails here and the event log is left untouched.
  const int ok = added > 0 && NetResetEventLog();
  delete g_roomInfo;
  g_roomInfo = nullptr;
  return ok;
}

// Null means the queue is empty. A message that cannot be decoded is still returned, with *bad
// set, so the caller can tell the two apart and go on to the next.
const NetPacketHeader* NetPopMessage(CNetConnection& connection, NetMessage* out, bool* bad) {
  const NetPacketHeader* m = connection.GetMessage(TRUE);
  *bad = m && !NetMessageFromBytes(m, NET_HEADER_SIZE + size_t(m->length), out);
  return m;
}

void NetCloseScreen(HWND screen, WPARAM command) {
  HWND parent = GetParent(screen);
  // Sent, not posted, so the parent has handled it before the window is destroyed. The command
  // itself is posted and runs once this call is over and the screen is gone.
  SendMessageW(parent, NET_WM_GAME_COMMAND, NETCMD_FORGET_DIALOG, 0);
  PostMessageW(parent, NET_WM_GAME_COMMAND, command, 0);
  DestroyWindow(screen);
}
