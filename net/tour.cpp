// The tour lobby, the tour start commands and the ranking dialog.
#include "net/tour.h"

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
#include "renderer/util.h"
#include "round/playscreen.h"

// Addressee of NetSendToTourManager, filled by TourTakeStart. While it is empty, nothing is sent.
char g_tourManagerId[NET_USERID_SIZE] = {};

namespace {

// State of the one open lobby. Closing the dialog puts it back to these defaults, after which
// TourCurrentInfo gives null and TourCourseIndex gives -1.
struct TourLobbyState {
  TourInfo info{};
  // Set when TOURCMD_INFO arrives; the tour text is painted and info handed out only while it
  // holds.
  bool valid = false;
  bool entered = false;
  // Index into the local course list, or -1 when no local course has the tour's serial.
  int course = -1;
  CBitmapBank* bank = nullptr;
  // Both bitmaps are looked up in the bank and are not freed separately on close.
  CPlainBitmap* background = nullptr;
  CPlainBitmap* mark = nullptr;
  CImageButton* buttons[2] = {};
  HFONT bold = nullptr, normal = nullptr;
};
TourLobbyState g_tour;



// The lobby's query and entry go to the channel's owner, because the manager's id is taken only
// from a later start command.
void SendToChannelOwner(WORD subId, WORD length, const void* data) {
  g_netClient.SendCommand(g_netClient.channel.owner, subId, length, data);
}

// Works both ways: a window builds the lobby's resources, null releases them. If the bank fails to
// load, it returns with g_tour.bank null, which WM_INITDIALOG tests to give up.
void LayoutTourLobby(HWND dialog) {
  if (!dialog) {
    // The buttons go before the bank they were created from.
    for (CImageButton*& b : g_tour.buttons)
      if (b) DestroyWindow(b->hwnd), b = nullptr;
    if (g_tour.bold) DeleteObject(g_tour.bold);
    if (g_tour.normal) DeleteObject(g_tour.normal);
    if (g_tour.bank) BankUnload(BMC_TOURLOBY);
    FillCourseList(nullptr, 0);
    // Clearing the handles keeps a repeated teardown from freeing anything twice.
    g_tour = TourLobbyState();
    return;
  }
  SetWindowPos(dialog, nullptr, 0, 0, 240, 320, SWP_NOMOVE | SWP_NOZORDER);
  g_tour.bank = NetLoadBank(dialog, BMC_TOURLOBY);
  if (!g_tour.bank) return;
  LOGFONTW lf{};
  lf.lfHeight = 20;
  lf.lfWeight = 700;
  std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
  g_tour.bold = CreateFontIndirectW(&lf);
  lf.lfHeight = 14;
  lf.lfWeight = 400;
  g_tour.normal = CreateFontIndirectW(&lf);
  g_tour.background = g_tour.bank->FindBitmap(100, nullptr);
  g_tour.mark = g_tour.bank->FindBitmap(140, nullptr);
  RECT entry{3, 247, 0, 0}, leave{178, 247, 0, 0};
  g_tour.buttons[0] = BitmapButtonCreate(NetInstance(), dialog, &entry, IDC_TOUR_ENTRY, 53, nullptr, nullptr, nullptr,
                                         g_tour.bank, 130, 131, 0);
  g_tour.buttons[1] = BitmapButtonCreate(NetInstance(), dialog, &leave, IDCANCEL, 53, nullptr, nullptr, nullptr,
                                         g_tour.bank, 120, 121, 0);
  MoveDlgItem(dialog, IDC_TOUR_CHAT, 3, 41, 158, 165);
  MoveDlgItem(dialog, IDC_TOUR_USERS, 162, 41, 236, 186);
  MoveDlgItem(dialog, IDC_TOUR_INPUT, 3, 168, 236, 186);
  FillCourseList(dialog, 0);
}

// Text beyond 127 characters is cut, which leaves room for the terminator. The old font is
// selected back so that the lobby's font is not held by the device context when teardown deletes
// it.
void DrawLine(HDC dc, HFONT font, int l, int t, int r, int b, const char* text, UINT format) {
  WCHAR w[128];
  NetWidenText(w, 128, text, 127);
  HGDIOBJ old = SelectObject(dc, font);
  RECT rc{l, t, r, b};
  DrawTextW(dc, w, -1, &rc, format);
  SelectObject(dc, old);
}

void PaintTour(HWND dialog) {
  // BeginPaint and EndPaint run even with no tour to show, since without them the window stays
  // invalid and WM_PAINT keeps coming.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  if (g_tour.valid) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    char name[48], line[96];
    NetNarrowText(name, sizeof name, g_tour.info.name, 39);
    DrawLine(dc, g_tour.bold, 45, 0, 240, 20, name, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    char course[64];
    NetNarrowText(course, sizeof course, CourseListLongName(g_tour.course), 63);
    std::snprintf(line, sizeof line, "At %s", course);
    DrawLine(dc, g_tour.normal, 45, 20, 240, 40, line, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    std::snprintf(line, sizeof line, "Prize Money $%d", int(g_tour.info.prize));
    DrawLine(dc, g_tour.normal, 4, 193, 204, 207, line, DT_LEFT | DT_SINGLELINE);
    std::snprintf(line, sizeof line, "%d Rounding(s),Par %d", g_tour.info.roundings, g_tour.info.par);
    DrawLine(dc, g_tour.normal, 4, 209, 204, 223, line, DT_LEFT | DT_SINGLELINE);
    std::snprintf(line, sizeof line, "%d Holes Per Rounding", g_tour.info.holesPerRounding);
    DrawLine(dc, g_tour.normal, 4, 225, 204, 239, line, DT_LEFT | DT_SINGLELINE);
  }
  EndPaint(dialog, &ps);
}


// Handles a batch of n network messages. The callback returns false after it has closed or
// destroyed the dialog, and true in the other cases, including for messages it ignores.
void OnTourMessages(HWND dialog, WPARAM n) {
  CNetClient& c = g_netClient;
  NetForEachMessage(dialog, n, [&](NetMessage& msg, const NetPacketHeader* m) {
    switch (msg.id) {
      case CSM_CHANNEL_USER_LIST:
      case CSM_CHANNEL_USER_CHANGED: UpdateUserList(GetDlgItem(dialog, IDC_TOUR_USERS), m); break;
      case CSM_CHANNEL_MESSAGE: ShowChatMessage(GetDlgItem(dialog, IDC_TOUR_CHAT), m); break;
      case CSM_CHANNEL_BANINFO:
        MessageBoxW(dialog, u"Tour Channel Closed", u"Tour", MB_OK);
        // Posted, so that leaving the channel and returning to the lobby run through the dialog's
        // own cancel path, outside this callback.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        break;
      case CSM_CHANNEL_COMMAND:
      case CSM_PRIVATE_COMMAND:
      case CSM_EXCLUSIVE_CHANNEL_COMMAND: {
        NetCommand cmd;
        if (!NetReadCommand(msg, &cmd)) break;
        if (cmd.subId == TOURCMD_START_HOST || cmd.subId == TOURCMD_START_GUEST) {
          TourStartInfo start;
          std::memcpy(&start, cmd.data, sizeof start);
          const bool host = cmd.subId == TOURCMD_START_HOST;
          TourTakeStart(&start, host);
          // A guest has to move from the tour channel to the game's channel before the join screen
          // opens; the host goes straight to the host screen.
          if (!host) {
            WCHAR name[NET_CHANNEL_NAME_CHARS];
            std::memcpy(name, start.channel.name, sizeof name);
            // The name comes from the network, so its end is forced before it is used as a string.
            name[NET_CHANNEL_NAME_CHARS - 1] = 0;
            // Joining is tried only after leaving succeeded. If either fails, the break skips the
            // screen change.
            if (!c.LeaveChannel() || !c.JoinChannel(name, nullptr, CHANNEL_TYPE_TOUR_GAME)) break;
          }
          NetCloseScreen(dialog, host ? NETCMD_HOST_ROOM : NETCMD_JOIN_ROOM);
          return false;
        }
        if (cmd.subId == TOURCMD_ABORT) {
          UtilMessagef("Tour Abord [%d]", 0);
        } else if (cmd.subId == TOURCMD_INFO) {
          std::memcpy(&g_tour.info, cmd.data, sizeof g_tour.info);
          g_tour.info.name[39] = 0;
          g_tour.valid = true;
          // Reset first, so that a tour on an absent course does not keep the index of an earlier
          // one. The loop runs to the end, so the last match wins: serials 5, 9, 9 and a tour
          // serial of 9 give 2.
          g_tour.course = -1;
          for (int k = 0; k < CourseListCount(); ++k)
            if (CourseListSerial(k) == g_tour.info.courseSerial) g_tour.course = k;
          InvalidateRect(dialog, nullptr, TRUE);
          if (g_tour.course < 0) {
            MessageBoxW(dialog, u"Coursefile Lost", u"Tour Lobby", MB_ICONHAND);
            g_tour.valid = false;
            // WM_DESTROY is handled before this returns, so the notify window is already popped
            // and g_tour is back to its defaults.
            DestroyWindow(dialog);
            return false;
          }
        }
        break;
      }
      default: break;
    }
    return true;
  });
}

}  // namespace

// The pointer leads into the live lobby state: the next TOURCMD_INFO overwrites what it shows, and
// closing the lobby clears it.
const TourInfo* TourCurrentInfo() { return g_tour.valid ? &g_tour.info : nullptr; }
int TourCourseIndex() { return g_tour.course; }

// Returns 0 when no manager is known, otherwise the result of SendCommand.
int NetSendToTourManager(WORD subId, WORD length, const void* data) {
  if (!g_tourManagerId[0]) return 0;
  return g_netClient.SendCommand(g_tourManagerId, subId, length, data);
}

// Host and guest both store the manager and the tour's numbers; only the host goes on to fill
// g_roomInfo.
void TourTakeStart(const TourStartInfo* start, bool host) {
  NetCopyId(g_tourManagerId, sizeof g_tourManagerId, start->manager);
  g_NetRoundInfo.tourId2 = start->tourId2;
  g_NetRoundInfo.tourId1 = start->tourId1;
  g_NetRoundInfo.tourHoles = start->holes;
  if (!host) return;
  // The record is allocated once and reused, so it is zeroed each time to drop the fields of an
  // earlier room.
  if (!g_roomInfo) g_roomInfo = new GameRoomInfo();
  GameRoomInfo& r = *g_roomInfo;
  std::memset(&r, 0, sizeof r);
  NetCopyId(r.host, sizeof r.host, g_netClient.ownId);
  RoomCourseFileInfo(u"oxdefault.crs", r.courseFile, &r.courseSize);
  NetNarrowText(r.gameName, sizeof r.gameName, start->channel.name, NET_CHANNEL_NAME_CHARS - 1);
  // Clamped to 1 through ROOM_MAX_SLOTS: a count of 0 becomes 1, and one above the maximum becomes
  // the maximum.
  r.slotCount = start->slotCount < 1 ? 1 : start->slotCount > ROOM_MAX_SLOTS ? ROOM_MAX_SLOTS : start->slotCount;
  r.channelType = CHANNEL_TYPE_TOUR_GAME;
  r.version = GAME_ROOM_VERSION;
}

// The name is cut to 8 characters. With two numbers of at most 11 characters and two spaces, a
// line needs 32 characters and a terminator, which fits the 40 here and in the ranking dialog.
void TourRankLine(WCHAR* out, size_t n, const TourRankEntry* e) {
  char name[9], line[40];
  NetNarrowText(name, sizeof name, e->name, 8);
  std::snprintf(line, sizeof line, "%s %d %d", name, int(e->first), int(e->second));
  NetWidenText(out, n, line, sizeof line);
}

// Registers the dialog for network messages on opening and withdraws it in WM_DESTROY; the push
// and pop must stay paired, or later messages go to the wrong window.
INT_PTR CALLBACK TourLobbyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  CNetClient& c = g_netClient;
  if (message == NET_WM_NET_MESSAGES) {
    OnTourMessages(dialog, wParam);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: {
      LayoutTourLobby(dialog);
      // The dialog destroys itself here without artwork; NetOpenTourLobby notices through
      // IsWindow.
      if (!g_tour.bank) {
        DestroyWindow(dialog);
        return TRUE;
      }
      g_tour.valid = false;
      g_tour.entered = false;
      SendDlgItemMessageW(dialog, IDC_TOUR_INPUT, EM_LIMITTEXT, NET_CHAT_INPUT_MAX, 0);
      InitNetDialogFullScreen(dialog);
      ShowMenuBarAndSipButton(dialog, nullptr);
      // Registered before the two queries below, so that their answers are announced to this
      // dialog.
      c.PushNotifyWindow(dialog, NET_WM_NET_MESSAGES);
      NetQueryChannelUsers();
      const DWORD zero = 0;
      SendToChannelOwner(TOURCMD_QUERY_INFO, sizeof zero, &zero);
      return TRUE;
    }
    case WM_PAINT: PaintTour(dialog); return TRUE;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT all{0, 0, 240, 320};
      FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (g_tour.background) g_tour.background->Draw(dc, 0, 0);
      // The mark takes the place of the entry button, which is hidden at the same position once
      // the player has entered.
      if (g_tour.entered && g_tour.mark) g_tour.mark->Draw(dc, 3, 247);
      // A dialog procedure's TRUE only means handled. The message's own result goes through
      // DWLP_MSGRESULT, where 1 says the background is erased.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          NetPlaySound(NET_SND_OK);
          // One character more than the edit control's limit, for the terminator. Empty input is
          // cleared and not sent.
          WCHAR text[NET_CHAT_INPUT_MAX + 1] = {};
          GetDlgItemTextW(dialog, IDC_TOUR_INPUT, text, NET_CHAT_INPUT_MAX + 1);
          SetDlgItemTextW(dialog, IDC_TOUR_INPUT, u"");
          if (text[0]) c.SendChat(text);
          return TRUE;
        }
        case IDCANCEL:
          c.LeaveChannel();
          NetPlaySound(NET_SND_CANCEL);
          NetCloseScreen(dialog, NETCMD_LOBBY);
          return TRUE;
        // The whole wParam is passed because its high word holds the edit control's notification
        // code.
        case IDC_TOUR_INPUT: ToggleSipOnEditFocus(wParam); return TRUE;
        case IDC_TOUR_ENTRY: {
          // With the button hidden, the entry cannot be clicked again while this lobby is open.
          if (g_tour.buttons[0]) ShowWindow(g_tour.buttons[0]->hwnd, SW_HIDE);
          g_tour.entered = true;
          // The erase flag matters: the mark is drawn in WM_ERASEBKGND, not in WM_PAINT.
          InvalidateRect(dialog, nullptr, TRUE);
          const WORD zero = 0;
          SendToChannelOwner(TOURCMD_ENTRY, sizeof zero, &zero);
          return TRUE;
        }
      }
      return FALSE;
    case WM_DESTROY:
      c.PopNotifyWindow();
      LayoutTourLobby(nullptr);
      return FALSE;
    default: return FALSE;
  }
}

// Gives null both when creation fails and when the dialog destroyed itself during initialisation,
// so a handle that comes back belongs to a live window.
HWND NetOpenTourLobby() {
  HWND parent = NetMainWindow();
  HWND lobby = CreateDialogParamW(NetInstance(), MAKEINTRESOURCEW(IDD_TOUR_LOBBY), parent, TourLobbyDlgProc, 0);
  if (lobby && IsWindow(lobby)) ShowWindow(lobby, SW_SHOW);
  return lobby && IsWindow(lobby) ? lobby : nullptr;
}

// While the dialog is open it takes network messages off the queue itself. Those that are not rank
// records are dropped, not kept for the window beneath.
INT_PTR CALLBACK RankingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  CNetClient& c = g_netClient;
  if (message == NET_WM_NET_MESSAGES) {
    for (WPARAM i = 0; i < wParam; ++i) {
      NetMessage msg;
      NetCommand cmd;
      bool bad = false;
      if (!NetPopMessage(c, &msg, &bad)) break;
      // The exact length is required before the copy below, so a short record is never read past
      // its end.
      if (bad || !NetReadCommand(msg, &cmd) ||
          cmd.subId != TOURCMD_RANK || cmd.length != sizeof(TourRankEntry))
        continue;
      TourRankEntry e;
      std::memcpy(&e, cmd.data, sizeof e);
      WCHAR line[40];
      TourRankLine(line, 40, &e);
      SendDlgItemMessageW(dialog, IDC_RANKING_LIST, LB_ADDSTRING, 0, LPARAM(line));
    }
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: {
      // Registered before the query, so that the rank records reach this dialog. Each one arrives
      // as its own command and adds one list line.
      c.PushNotifyWindow(dialog, NET_WM_NET_MESSAGES);
      const NetTourRankQuery q{g_NetRoundInfo.tourId2, 40};
      NetSendToTourManager(TOURCMD_QUERY_RANK, sizeof q, &q);
      return TRUE;
    }
    case WM_COMMAND:
      // Only IDOK ends the dialog; other commands are reported as handled and have no effect.
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
      return TRUE;
    case WM_DESTROY: c.PopNotifyWindow(); return FALSE;
    default: return FALSE;
  }
}

// Blocks until the ranking dialog ends, and returns 1 after OK.
int NetShowRanking() {
  HWND parent = NetMainWindow();
  return int(DialogBoxParamW(NetInstance(), MAKEINTRESOURCEW(IDD_RANKING), parent, RankingDlgProc, 0));
}
