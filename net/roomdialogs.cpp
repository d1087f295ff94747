// The create-game dialog and the game room window.
#include <cstdio>
#include <cstring>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/maskedbitmap.h"
#include "net/gameroom.h"
#include "net/lobby.h"
#include "net/netbanks.h"
#include "net/netclient.h"
#include "net/netplayutil.h"
#include "net/netdialogs.h"
#include "net/tour.h"
#include "renderer/util.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "shell/scorecard.h"

namespace {



// Runs the two windows of a hosted game: the create dialog fills the shared g_roomInfo, and the
// room window opens that game as host or joins one as guest. IsHost picks the path by comparing
// the record's host with the own user ID, so g_roomInfo has to be filled or zeroed before the room
// window is created. From then on, network notifications reach OnRoomMessages, which updates the
// record and redraws the slots. Failures and departures are mostly posted as IDCANCEL, which
// leaves the channel and goes back to the lobby, while a successful start closes the room with
// NETCMD_START_ROUND.
struct Parts {
  CBitmapBank* bank = nullptr;
  CImageButton* buttons[3] = {};
  // Found inside the bank and never deleted separately, so it must not be used once the bank is
  // unloaded.
  CPlainBitmap* background = nullptr;
};
Parts g_createParts, g_roomParts;

// One button: control id, top left corner, and the bank's bitmap numbers for the released and
// pressed looks.
struct Place {
  int id, x, y, normal, pressed;
};

// Destroys the buttons before unloading the bank they were created with. The null checks and the
// final reset let it run after a failed MakeParts or a second time. The key must be the one given
// to MakeParts.
void FreeParts(Parts* p, DWORD key) {
  for (CImageButton*& b : p->buttons)
    if (b) DestroyWindow(b->hwnd), b = nullptr;
  if (p->bank) BankUnload(key);
  *p = Parts();
}

// n must not exceed the three entries of Parts::buttons. When the bank can't be loaded nothing has
// been created, and FreeParts then finds only null pointers.
bool MakeParts(HWND dialog, Parts* p, DWORD key, const Place* places, int n) {
  p->bank = NetLoadBank(dialog, key);
  if (!p->bank) return false;
  for (int i = 0; i < n; ++i) {
    RECT r{places[i].x, places[i].y, 0, 0};
    p->buttons[i] = BitmapButtonCreate(NetInstance(), dialog, &r, DWORD(places[i].id), 53, nullptr, nullptr, nullptr,
                                       p->bank, places[i].normal, places[i].pressed, 0);
  }
  return true;
}

constexpr Place kCreatePlaces[] = {{IDC_CREATE_OK, 107, 247, 110, 111}, {IDCANCEL, 173, 247, 130, 131}};
constexpr Place kRoomPlaces[] = {{IDOK, 9, 245, 110, 111}, {IDC_ROOM_START, 75, 245, 120, 121},
                                 {IDCANCEL, 172, 245, 130, 131}};
// The position in this list is the skill value stored in the low three bits of a slot's flags:
// picking SEMI PRO stores 2. Reordering the texts would change what the stored numbers mean.
const WCHAR* const kSkills[] = {u"RANDOM", u"AMATURE", u"SEMI PRO", u"PRO", u"TOP PRO"};


// An empty host name counts as not being the host. NetOpenGameRoom relies on this: it zeroes the
// record for a guest, which sends WM_INITDIALOG to GuestOpen.
bool IsHost() {
  return g_roomInfo && g_roomInfo->host[0] && std::strncmp(g_roomInfo->host, g_netClient.ownId, NET_USERID_SIZE) == 0;
}

// With nothing selected the combo box returns -1, which is turned into the first course so that
// callers get a usable index.
int SelectedCourse(HWND dialog) {
  const LRESULT i = SendDlgItemMessageW(dialog, IDC_CREATE_COURSE, CB_GETCURSEL, 0, 0);
  return i < 0 ? 0 : int(i);
}

void PaintLogo(HWND dialog, HDC dc) {
  if (CPlainBitmap* logo = CourseListLogo(SelectedCourse(dialog))) logo->Draw(dc, 121, 42);
}

// The host's channel named after the game.
int CreateRoomChannel(const GameRoomInfo& r) {
  ChannelInfo info{};
  NetWidenText(info.name, NET_CHANNEL_NAME_CHARS, r.gameName, sizeof r.gameName - 1);
  NetCopyId(info.owner, sizeof info.owner, g_netClient.ownId);
  // A record without a channel type becomes an ordinary game channel; a tour game keeps the type
  // already in its record.
  info.type = r.channelType ? BYTE(r.channelType) : BYTE(CHANNEL_TYPE_GAME);
  info.slotCount = BYTE(r.slotCount);
  info.maxUsers = CHANNEL_MAX_USERS;
  info.byte109 = CHANNEL_BYTE109;
  // The current channel has to be left before the new one is made; if leaving fails, no channel is
  // created.
  if (!g_netClient.LeaveChannel()) return 0;
  return g_netClient.CreateChannel(&info);
}

// A guest asks the channel owner for a slot; the reply's record is the room.
int RoomRequestJoin(GameRoomInfo* out) {
  CNetClient& c = g_netClient;
  if (!c.SendCommand(c.channel.owner, ROOMCMD_JOIN, 0, nullptr)) return 0;
  // The answer is awaited as a private command because ROOMCMD_JOIN is 350, above
  // NET_PRIVATE_REPLY_FIRST (299).
  const NetPacketHeader* m = c.WaitReply(CSM_PRIVATE_COMMAND, ROOMCMD_JOIN_REPLY, 1, 10000);
  NetMessage msg;
  NetCommand cmd;
  // The byte count is rebuilt from the header. A full reply has 34 bytes of private form and 264
  // of NetRoomReply, so the payload is 298 bytes and the message 306. The exact length test is
  // what permits the fixed-size copy below.
  if (!m || !NetMessageFromBytes(m, NET_HEADER_SIZE + size_t(m->length), &msg) || !NetReadCommand(msg, &cmd) ||
      cmd.subId != ROOMCMD_JOIN_REPLY || cmd.length != sizeof(NetRoomReply))
    return 0;
  NetRoomReply reply;
  std::memcpy(&reply, cmd.data, sizeof reply);
  // A reply of another kind or record size is treated like no reply at all, and out stays
  // untouched.
  if (reply.kind != ROOM_QUERY_KIND || reply.size != sizeof(GameRoomInfo)) return 0;
  *out = reply.room;
  return 1;
}

// Creates the channel first and touches the slots only if that worked. Every slot except 0 is
// emptied, and the host takes slot 0, which OnRoomMessages later leaves alone when users depart.
bool HostOpen(HWND room) {
  GameRoomInfo& r = *g_roomInfo;
  if (!CreateRoomChannel(r)) return false;
  for (int i = 1; i < int(ROOM_MAX_SLOTS); ++i) {
    r.slotFlags[i] = 0;
    r.slotBytes[i] = r.courseSize;
    std::memset(r.slotUser[i], 0, NET_USERID_SIZE);
  }
  r.slotFlags[0] = ROOM_SLOT_OCCUPIED;
  r.slotBytes[0] = r.courseSize;
  NetCopyId(r.slotUser[0], NET_USERID_SIZE, g_netClient.ownId);
  // Tests the type of the channel the client is now in, so it has to follow CreateRoomChannel.
  if (g_netClient.channel.type == CHANNEL_TYPE_TOUR_GAME) NetSendTourCommand8(TOURCMD_ROOM_CREATED);
  (void)room;
  return true;
}

// Asks for a slot, checks the returned record, and only then makes it the room's state. Each
// failure leaves the channel and returns false, after which WM_INITDIALOG closes the window to the
// lobby.
bool GuestOpen(HWND room) {
  CNetClient& c = g_netClient;
  GameRoomInfo record{};
  if (!RoomRequestJoin(&record)) {
    UtilMessageBoxA(room, "Join Canceled", "");
    // Tries to leave at most three times and stops at the first success.
    for (int i = 0; i < 3 && !c.LeaveChannelOfType(0); ++i) {
    }
    return false;
  }
  ShowWindow(GetDlgItem(room, IDC_ROOM_START), SW_HIDE);
  // A null result means the room is acceptable; otherwise the text is the reason shown to the
  // player.
  if (const char* refused = RoomGuestCheck(&record)) {
    c.LeaveChannel();
    UtilMessageBoxA(room, refused, "Alert");
    return false;
  }
  // The record has to be taken over before the own slot is looked up and written in g_roomInfo.
  RoomReceiveInfo(&record);
  const int own = OwnRoomSlot();
  if (own >= 0) g_roomInfo->slotBytes[own] = g_roomInfo->courseSize;
  if (c.channel.type == CHANNEL_TYPE_TOUR_GAME) NetSendTourCommand8(TOURCMD_JOINED);
  return true;
}

int RoomLoadCourse() {
  WCHAR file[41], path[MAX_PATH];
  NetWidenText(file, 41, g_roomInfo->courseFile, 39);
  size_t k = 0;
  // Joins folder and file name without adding a separator, so g_DataDir must already end with one.
  // The k + 1 bound keeps a place for the terminator, and a longer path is cut.
  for (const WCHAR* p : {static_cast<const WCHAR*>(g_DataDir), static_cast<const WCHAR*>(file)})
    for (; *p && k + 1 < MAX_PATH; ++p) path[k++] = *p;
  path[k] = 0;
  return CourseLoad(path);
}

// The host's start sequence: load the course, check every occupied slot for a complete course
// file, wait for the players, then switch screens. An incomplete file leaves the room open for
// another try; a failed load or wait closes it.
void OnStart(HWND room) {
  if (!RoomLoadCourse()) {
    // Posted rather than called, so this function returns before the room starts to close.
    PostMessageW(room, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  const GameRoomInfo& r = *g_roomInfo;
  // The bound by ROOM_MAX_SLOTS protects the arrays if slotCount is larger. An occupied slot with
  // 3000 of 5000 bytes stops the start, while an empty slot is skipped whatever its byte count.
  for (int i = 0; i < int(r.slotCount) && i < int(ROOM_MAX_SLOTS); ++i)
    if ((r.slotFlags[i] & ROOM_SLOT_OCCUPIED) && r.slotBytes[i] < r.courseSize) {
      UtilMessageBoxA(room, "Mapdata not ready", "Warning");
      return;
    }
  if (!RoomWaitAllReady(10000)) {
    UtilMessageBoxA(room, "Can't Start Net Game", "Critial Error");
    PostMessageW(room, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // Read before the screen closes, so the test after NetCloseScreen doesn't need the room record.
  const bool tour = r.channelType == CHANNEL_TYPE_TOUR_GAME;
  NetCloseScreen(room, NETCMD_START_ROUND);
  if (tour) NetSendTourCommand8(TOURCMD_GAME_STARTED);
}

void OnRoomMessages(HWND room, WPARAM n) {
  CNetClient& c = g_netClient;
  NetForEachMessage(room, n, [&](NetMessage& msg, const NetPacketHeader* m) {
    switch (msg.id) {
      case CSM_CHANNEL_USER_LIST:
      case CSM_CHANNEL_USER_CHANGED: {
        WORD sub = 0;
        char user[NET_USERID_SIZE];
        // Only departures are handled here; a list entry with the add sub-id is ignored.
        if (msg.subId != NET_LIST_REMOVE || !NetReadChannelUser(msg, &sub, user) || !g_roomInfo) break;
        // A room can't go on without its host, so the guest is sent back to the lobby and any
        // course download is closed.
        if (std::strncmp(user, g_roomInfo->host, NET_USERID_SIZE) == 0) {
          UtilMessageBoxA(room, "Game Host Lost", "Information");
          PostMessageW(room, WM_COMMAND, IDCANCEL, 0);
          c.CloseDownload();
          break;
        }
        const int slot = RoomSlotOf(user);
        if (slot >= 1) {
          std::memset(g_roomInfo->slotUser[slot], 0, NET_USERID_SIZE);
          // Clears occupied and ready but keeps the skill bits: 0xC2 becomes 0x02.
          g_roomInfo->slotFlags[slot] &= WORD(~(ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY));
          RoomRefreshSlots(room);
          // The departed guest no longer needs the course file, so the upload for that slot ends.
          c.CloseUpload(slot);
        }
        break;
      }
      case CSM_CHANNEL_BANINFO:
        if (c.LeaveChannel()) {
          MessageBoxW(room, u"You are banned from game", u"Ban", MB_OK);
          PostMessageW(room, WM_COMMAND, IDCANCEL, 0);
        }
        break;
      case CSM_CHANNEL_MESSAGE: ShowChatMessage(GetDlgItem(room, IDC_ROOM_CHAT), m); break;
      case CSM_CHANNEL_COMMAND:
      case CSM_EXCLUSIVE_CHANNEL_COMMAND: {
        NetCommand cmd;
        if (!NetReadCommand(msg, &cmd) || !g_roomInfo) break;
        if (cmd.subId == ROOMCMD_START && !IsHost()) {
          // Ready is answered before the course is loaded, so loading time doesn't delay the
          // answer.
          c.SendCommand(g_roomInfo->host, ROOMCMD_READY, 0, nullptr);
          const bool tour = g_roomInfo->channelType == CHANNEL_TYPE_TOUR_GAME;
          if (RoomLoadCourse()) {
            NetCloseScreen(room, NETCMD_START_ROUND);
            if (tour) NetSendTourCommand8(TOURCMD_GAME_STARTED);
          } else {
            PostMessageW(room, WM_COMMAND, IDCANCEL, 0);
          }
        } else if (cmd.subId == ROOMCMD_CHANGED && !IsHost()) {
          NetRoomReply reply;
          // The change notice is only a signal; the guest fetches the whole record from the host.
          // If the query fails, the old record stays and is redrawn.
          if (c.QueryUserRecord(c.ownId, g_roomInfo->host, ROOM_QUERY_KIND, WORD(sizeof(GameRoomInfo)), &reply.room))
            RoomReceiveInfo(&reply.room);
          RoomRefreshSlots(room);
        } else if (cmd.subId == ROOMCMD_INFO) {
          GameRoomInfo record;
          std::memcpy(&record, cmd.data, sizeof record);
          RoomReceiveInfo(&record);
          RoomRefreshSlots(room);
        }
        break;
      }
      case CSM_PRIVATE_COMMAND: RoomHandleCommand(room, m); break;
      default: break;
    }
    return true;
  });
}

}  // namespace

INT_PTR CALLBACK CreateGameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowPos(dialog, nullptr, 0, 0, 240, 320, SWP_NOMOVE | SWP_NOZORDER);
      MoveDlgItem(dialog, IDC_CREATE_NAME, 8, 57, 110, 75);
      MoveDlgItem(dialog, 1018, 8, 99, 110, 117);
      MoveDlgItem(dialog, IDC_CREATE_KIND, 8, 140, 109, 181);
      MoveDlgItem(dialog, IDC_CREATE_PLAYERS, 8, 183, 109, 284);
      // Ending the dialog here still leads to WM_DESTROY, which releases whatever was loaded.
      if (!MakeParts(dialog, &g_createParts, BMC_LOBBY, kCreatePlaces, 2) || !FillCourseList(dialog, 1)) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      g_createParts.background = g_createParts.bank->FindBitmap(160, nullptr);
      SendDlgItemMessageW(dialog, IDC_CREATE_KIND, CB_ADDSTRING, 0, LPARAM(u"Match Play"));
      SendDlgItemMessageW(dialog, IDC_CREATE_KIND, CB_SETCURSEL, 0, 0);
      for (const WCHAR* n : {u"1", u"2", u"3", u"4"})
        SendDlgItemMessageW(dialog, IDC_CREATE_PLAYERS, CB_ADDSTRING, 0, LPARAM(n));
      // Index 3 is the entry "4", so four players is the default.
      SendDlgItemMessageW(dialog, IDC_CREATE_PLAYERS, CB_SETCURSEL, 3, 0);
      char name[36];
      RoomDefaultGameName(name, g_netClient.ownId);
      WCHAR w[36];
      NetWidenText(w, 36, name, 35);
      SetDlgItemTextW(dialog, IDC_CREATE_NAME, w);
      SetFocus(GetDlgItem(dialog, IDC_CREATE_NAME));
      InitNetDialogFullScreen(dialog);
      ShowMenuBarAndSipButton(dialog, nullptr);
      // FALSE tells the dialog manager to keep the focus set above on the name field.
      return FALSE;
    }
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT all{0, 0, 240, 320};
      FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (g_createParts.background) g_createParts.background->Draw(dc, 0, 0);
      // A dialog procedure hands back a message's result through DWLP_MSGRESULT; 1 says the
      // background is already erased.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      PaintLogo(dialog, dc);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CREATE_COURSE:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            // The area starts at the corner where PaintLogo draws. Erasing it first removes the
            // previous course's logo.
            RECT r{121, 42, 229, 181};
            InvalidateRect(dialog, &r, TRUE);
          }
          return TRUE;
        case IDC_CREATE_OK: {
          // The dialog writes straight into the shared record, so g_roomInfo must exist before it
          // opens. A rejected entry keeps the dialog open with the fields written so far.
          GameRoomInfo& r = *g_roomInfo;
          WCHAR w[64];
          GetDlgItemTextW(dialog, IDC_CREATE_NAME, w, 36);
          NetNarrowText(r.gameName, sizeof r.gameName, w, size_t(-1));
          r.channelType = CHANNEL_TYPE_GAME;
          if (!r.gameName[0]) {
            UtilMessageBoxA(dialog, "Enter Game Name", "");
            return TRUE;
          }
          // This is what makes IsHost true when the room window opens.
          NetCopyId(r.host, sizeof r.host, g_netClient.ownId);
          const int course = SelectedCourse(dialog);
          NetNarrowText(r.courseName, sizeof r.courseName, CourseListLongName(course), size_t(-1));
          if (!RoomCourseFileInfo(CourseListFile(course), r.courseFile, &r.courseSize)) {
            UtilMessageBoxA(dialog, "Course File Has Error", "Error");
            return TRUE;
          }
          r.version = GAME_ROOM_VERSION;
          const LRESULT players = SendDlgItemMessageW(dialog, IDC_CREATE_PLAYERS, CB_GETCURSEL, 0, 0);
          // The list starts at one player, so index 3 gives 4 slots; no selection gives 2.
          r.slotCount = players < 0 ? 2 : DWORD(players + 1);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      FreeParts(&g_createParts, BMC_LOBBY);
      FillCourseList(nullptr, 0);
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK GameRoomDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  CNetClient& c = g_netClient;
  if (message == NET_WM_NET_MESSAGES) {
    OnRoomMessages(dialog, wParam);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowPos(dialog, nullptr, 0, 0, 240, 320, SWP_NOMOVE | SWP_NOZORDER);
      MoveDlgItem(dialog, IDC_ROOM_TITLE, 3, 3, 237, 21);
      static const int kTops[4] = {27, 51, 75, 100};
      for (int i = 0; i < 4; ++i) {
        MoveDlgItem(dialog, IDC_ROOM_NAME0 + i, 13, kTops[i], 138, kTops[i] + 20);
        // A combo box's height includes its dropped list, hence 100 pixels against 20 for the
        // name: row 1 spans 51 to 151.
        MoveDlgItem(dialog, IDC_ROOM_SKILL0 + i, 145, kTops[i], 228, kTops[i] + 100);
        HWND combo = GetDlgItem(dialog, IDC_ROOM_SKILL0 + i);
        // The row number is stored in the control and read back as the slot index when the skill
        // changes.
        SetWindowLongPtrW(combo, GWLP_USERDATA, i);
        SetWindowLongPtrW(GetDlgItem(dialog, IDC_ROOM_NAME0 + i), GWLP_USERDATA, i);
        for (const WCHAR* s : kSkills) SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(s));
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        ShowWindow(combo, i == 0 ? SW_SHOW : SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_ROOM_NAME0 + i), i == 0 ? SW_SHOW : SW_HIDE);
      }
      MoveDlgItem(dialog, IDC_ROOM_CHAT, 3, 124, 174, 207);
      MoveDlgItem(dialog, IDC_ROOM_COURSE, 178, 124, 237, 207);
      MoveDlgItem(dialog, IDC_ROOM_INPUT, 3, 214, 237, 232);
      SendDlgItemMessageW(dialog, IDC_ROOM_INPUT, EM_LIMITTEXT, NET_CHAT_INPUT_MAX, 0);
      if (!MakeParts(dialog, &g_roomParts, BMC_GLOBBY, kRoomPlaces, 3)) {
        NetCloseScreen(dialog, NETCMD_LOBBY);
        return TRUE;
      }
      // Registered before HostOpen or GuestOpen runs, since both talk to the server and messages
      // may arrive from then on.
      c.PushNotifyWindow(dialog, NET_WM_NET_MESSAGES);
      if (!g_roomInfo || !(IsHost() ? HostOpen(dialog) : GuestOpen(dialog))) {
        NetCloseScreen(dialog, NETCMD_LOBBY);
        return TRUE;
      }
      RoomRefreshSlots(dialog);
      WCHAR w[64];
      NetWidenText(w, 64, g_roomInfo->gameName, sizeof g_roomInfo->gameName - 1);
      SetDlgItemTextW(dialog, IDC_ROOM_TITLE, w);
      NetWidenText(w, 64, g_roomInfo->courseName, sizeof g_roomInfo->courseName - 1);
      SetDlgItemTextW(dialog, IDC_ROOM_COURSE, w);
      InitNetDialogFullScreen(dialog);
      ShowMenuBarAndSipButton(dialog, nullptr);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT all{0, 0, 240, 320};
      FillRect(reinterpret_cast<HDC>(wParam), &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == TIMER_FILE_TRANSFER && g_roomInfo) {
        const int r = c.ReceiveCourseBlock();
        const int own = OwnRoomSlot();
        if ((r == 3 || r == 5) && own >= 0) {
          // Download progress goes into the same field that is compared with courseSize when
          // readiness is checked.
          g_roomInfo->slotBytes[own] = c.transfer.received;
          RoomRefreshSlots(dialog);
        }
      }
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= IDC_ROOM_SKILL0 && id < IDC_ROOM_SKILL0 + 4) {
        if (HIWORD(wParam) != CBN_SELCHANGE || !g_roomInfo) return TRUE;
        const int slot = int(GetWindowLongPtrW(GetDlgItem(dialog, id), GWLP_USERDATA));
        const LRESULT skill = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
        // Rejects the -1 of an empty selection, which would otherwise set every flag bit. Values 0
        // to 4 fit the three-bit skill mask.
        if (slot < 0 || slot >= int(ROOM_MAX_SLOTS) || skill < 0 || skill > 4) return TRUE;
        // Replaces the skill and keeps the other flags: 0xC1 with skill 3 becomes 0xC3.
        g_roomInfo->slotFlags[slot] = WORD((g_roomInfo->slotFlags[slot] & ~ROOM_SLOT_SKILL_MASK) | skill);
        RoomBroadcastChange();
        return TRUE;
      }
      // Starts at the second name because slot 0 belongs to the host, who can't ban himself.
      if (id >= IDC_ROOM_NAME0 + 1 && id < IDC_ROOM_NAME0 + 4) {
        const int slot = id - IDC_ROOM_NAME0;
        if (HIWORD(wParam) != 0 || !IsHost() || !(g_roomInfo->slotFlags[slot] & ROOM_SLOT_OCCUPIED)) return TRUE;
        if (MessageBoxW(dialog, u"Ban This Player?", u"Ban Player", MB_YESNO | MB_ICONQUESTION) == IDYES) {
          char user[NET_USERID_SIZE];
          NetCopyId(user, sizeof user, g_roomInfo->slotUser[slot]);
          c.SendRequest(CSM_CHANNEL_BAN_USER, 0, c.ownId, user, 0, nullptr);
        }
        return TRUE;
      }
      switch (id) {
        case IDC_ROOM_INPUT: ToggleSipOnEditFocus(wParam); return TRUE;
        case IDOK: {
          WCHAR text[NET_CHAT_INPUT_MAX + 1] = {};
          GetDlgItemTextW(dialog, IDC_ROOM_INPUT, text, NET_CHAT_INPUT_MAX + 1);
          SetDlgItemTextW(dialog, IDC_ROOM_INPUT, u"");
          if (text[0]) c.SendChat(text);
          return TRUE;
        }
        // The common way out, used by the button and by the IDCANCEL messages posted after a lost
        // host, a ban or a failed start.
        case IDCANCEL:
          c.LeaveChannel();
          NetCloseScreen(dialog, NETCMD_LOBBY);
          return TRUE;
        case IDC_ROOM_START:
          // The button is hidden for guests, and this check also keeps a guest from starting the
          // game.
          if (IsHost()) OnStart(dialog);
          return TRUE;
      }
      return FALSE;
    }
    // Runs whichever way the window ends, so neither the download nor an upload outlives the room.
    case WM_DESTROY:
      c.blockBusy = 0;
      c.PopNotifyWindow();
      c.CloseDownload();
      for (int i = 0; i < NET_UPLOAD_SLOTS; ++i) c.CloseUpload(i);
      FreeParts(&g_roomParts, BMC_GLOBBY);
      return FALSE;
    default: return FALSE;
  }
}

// A guest starts from a zeroed record, while a host keeps the one filled in by the create dialog.
// The record stays allocated after the room closes and is reused next time.
HWND NetOpenGameRoom(int guest) {
  if (guest || !g_roomInfo) {
    if (!g_roomInfo) g_roomInfo = new GameRoomInfo();
    if (guest) std::memset(g_roomInfo, 0, sizeof *g_roomInfo);
  }
  HWND parent = NetMainWindow();
  HWND room = CreateDialogParamW(NetInstance(), MAKEINTRESOURCEW(IDD_GAME_ROOM), parent, GameRoomDlgProc, 0);
  // WM_INITDIALOG runs inside the creation call and may already have closed the window on failure,
  // so the handle is tested before it is shown or returned.
  if (room && IsWindow(room)) ShowWindow(room, SW_SHOW);
  return room && IsWindow(room) ? room : nullptr;
}
