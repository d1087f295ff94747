// The lobby, the channel list and the channel name dialogs.
#include "net/lobby.h"

#include <cstring>
#include <string>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "net/netbanks.h"
#include "net/netclient.h"
#include "net/netdialogs.h"
#include "renderer/util.h"

// Runs the lobby window and the two dialogs it opens, one to pick a channel and one to name a new
// chat channel. Button presses turn into calls on g_netClient, and network traffic comes back as a
// window message carrying a count, which the dialog on display answers by taking that many packets
// and updating its list or chat pane. Joining or creating a chat channel keeps the lobby open,
// while entering a game or tour closes it and posts a command to the parent window. The room
// record in g_roomInfo outlives that hand-over and is freed here only on cancel. Both the lobby
// and the channel list register for network messages when they open and unregister in WM_DESTROY,
// so the list can sit on top of the lobby.
GameRoomInfo* g_roomInfo = nullptr;
DLGPROC g_netCreateGameProc = nullptr;

namespace {

// Stops at the first null or after max characters, so a field filled to its last byte needs no
// terminator. The BYTE cast prevents sign extension: 0xE9 becomes U+00E9, not U+FFE9.
std::u16string Widen(const char* s, size_t max) {
  std::u16string out;
  for (size_t i = 0; i < max && s[i]; ++i) out.push_back((BYTE)s[i]);
  return out;
}

// Rejects a null packet and one whose length exceeds NET_MAX_PAYLOAD before that length is used to
// size the read.
bool ReadMessage(const NetPacketHeader* message, NetMessage* out) {
  return message && message->length <= NET_MAX_PAYLOAD &&
         NetMessageFromBytes(message, NET_HEADER_SIZE + message->length, out);
}

// The index of the entry with exactly that text, -1 when none.
int FindExact(HWND list, const std::u16string& text) {
  // The texts are compared here because LB_FINDSTRINGEXACT ignores case, and "Bob" and "bob" must
  // stay different entries. A failed count of -1 skips the loop, and a failed length of -1 never
  // equals a text size.
  const int count = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    const int n = (int)SendMessageW(list, LB_GETTEXTLEN, i, 0);
    if (n != (int)text.size()) continue;
    // LB_GETTEXT also writes a terminating null, so the buffer holds one character more than the
    // text; the resize then drops it, as the comparison would otherwise differ in length.
    std::u16string item(n + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, i, (LPARAM)item.data());
    item.resize(n);
    if (item == text) return i;
  }
  return -1;
}

// Button layout of the lobby: id, position, normal and pressed image.
struct LobbyButton {
  int id, x, y, normal, pressed;
};
constexpr LobbyButton kLobbyButtons[] = {
    {IDC_LOBBY_JOIN_CHAT, 5, 225, 120, 121}, {IDC_LOBBY_CREATE_CHAT, 5, 248, 110, 111},
    {IDC_LOBBY_JOIN_GAME, 85, 225, 120, 121}, {IDC_LOBBY_CREATE_GAME, 85, 248, 110, 111},
    {IDC_LOBBY_TOUR, 158, 225, 120, 121},     {IDCANCEL, 158, 248, 130, 131},
};
// Must equal the number of rows in kLobbyButtons: it sizes the button array and bounds the loop
// that reads the table.
constexpr int kLobbyButtonCount = 6;

// Filled by LayoutLobbyDlg. The picture and the button images come from the bank, so these
// pointers are cleared together when the bank is unloaded.
struct LobbyState {
  CBitmapBank* bank = nullptr;
  CImageButton* buttons[kLobbyButtonCount] = {};
  CPlainBitmap* picture = nullptr;
};
LobbyState g_lobby;

struct SelectState {
  CImageButton* buttons[3] = {};
  CPlainBitmap* header = nullptr;
  // True only when the channel list loaded the bank itself. Closing a list opened over the lobby
  // must not unload the bank the lobby still draws from.
  bool ownBank = false;
};
SelectState g_select;

// Channel "Green" owned by "bob" gives "[Green] Creator : bob".
void SetLobbyTitle(HWND dialog) {
  std::u16string title = u"[" + std::u16string(g_netClient.channel.name) + u"] Creator : " +
                         Widen(g_netClient.channel.owner, NET_USERID_SIZE);
  SetDlgItemTextW(dialog, IDC_LOBBY_TITLE, title.c_str());
}

// Call it only after g_netClient has joined or created the channel, since the title is read from
// there. The user list is emptied first because the answers to the query only add or remove single
// names, so users of the previous channel would remain.
void EnterChannel(HWND dialog) {
  SetLobbyTitle(dialog);
  SendDlgItemMessageW(dialog, IDC_LOBBY_USERS, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextW(dialog, IDC_LOBBY_CHAT, u"");
  NetQueryChannelUsers();
  SetFocus(GetDlgItem(dialog, IDC_LOBBY_INPUT));
}

// Runs the channel list for a type; 1 when a channel was joined.
int ChooseChannel(HWND dialog, BYTE type) {
  ChannelInfo info{};
  info.type = type;
  return DialogBoxParamW(NetInstance(), MAKEINTRESOURCEW(IDD_SELECT_CHANNEL), dialog, SelectChannelDlgProc,
                         (LPARAM)&info) == 1;
}

// The order matters. The forget command is sent, so the parent handles it while the lobby window
// still exists. The next command is posted, so it runs only after DestroyWindow has taken the
// lobby through WM_DESTROY, which unregisters it from network messages and releases its bitmaps.
void LeaveLobbyFor(HWND dialog, WPARAM command) {
  HWND parent = GetParent(dialog);
  SendMessageW(parent, NET_WM_GAME_COMMAND, NETCMD_FORGET_DIALOG, 0);
  PostMessageW(parent, NET_WM_GAME_COMMAND, command, 0);
  DestroyWindow(dialog);
}

}  // namespace

HWND NetOpenLobby() {
  if (!g_roomInfo) g_roomInfo = new (std::nothrow) GameRoomInfo();
  // The record is cleared on each opening, so nothing from an earlier game carries over. If the
  // allocation failed, the lobby still opens with a null record.
  if (g_roomInfo) std::memset(g_roomInfo, 0, sizeof *g_roomInfo);
  HWND lobby = CreateDialogParamW(NetInstance(), MAKEINTRESOURCEW(IDD_NET_LOBBY), NetMainWindow(), LobbyDlgProc,
                                  (LPARAM)g_roomInfo);
  if (lobby) ShowWindow(lobby, SW_SHOW);
  return lobby;
}

// Asks for up to count channels from index start on. The entries arrive later as messages; 1 means
// only that the request was sent. A request that cannot be built, a send of 0 bytes and
// SOCKET_ERROR all give 0.
int NetQueryChannelList(int type, int start, int count) {
  NetPacket p;
  if (!NetBuildQueryChannelList(&p, (WORD)type, (WORD)start, (WORD)count)) return 0;
  int sent = g_netClient.Send(&p, 1);
  return sent != 0 && sent != SOCKET_ERROR ? 1 : 0;
}

int NetQueryChannelUsers() {
  NetPacket p;
  NetBuildEmpty(&p, CSM_QUERY_CHANNEL_USER_LIST);
  int sent = g_netClient.Send(&p, 1);
  return sent != 0 && sent != SOCKET_ERROR ? 1 : 0;
}

// An unreadable message also gives 0, which the channel list takes as the end, so paging stops
// there.
WORD ChannelListNextIndex(const NetPacketHeader* message) {
  NetMessage m;
  WORD index = 0;
  if (!ReadMessage(message, &m) || !NetReadU16(m, CSM_NEXT_CHANNEL_INDEX, &index)) return 0;
  return index;
}

void UpdateUserList(HWND list, const NetPacketHeader* message) {
  NetMessage m;
  WORD sub = 0;
  char id[NET_USERID_SIZE];
  if (!ReadMessage(message, &m) || (m.id != CSM_CHANNEL_USER_LIST && m.id != CSM_CHANNEL_USER_CHANGED) ||
      !NetReadChannelUser(m, &sub, id))
    return;
  const std::u16string name = Widen(id, NET_USERID_SIZE);
  // Looking the name up first keeps it unique: adding a user already listed and removing one who
  // is absent both do nothing.
  const int at = FindExact(list, name);
  if (sub == NET_LIST_ADD && at < 0) SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)name.c_str());
  if (sub == NET_LIST_REMOVE && at >= 0) SendMessageW(list, LB_DELETESTRING, at, 0);
}

// Entries are appended without a check for duplicates, so the list has to be emptied before the
// channels are queried again from the start.
void UpdateChannelList(HWND list, const NetPacketHeader* message) {
  NetMessage m;
  WORD sub = 0;
  ChannelInfo info;
  if (!ReadMessage(message, &m) || !NetReadChannelListEntry(m, &sub, &info)) return;
  std::u16string name(info.name);
  if (sub == NET_LIST_ADD) {
    if (info.flags & CHANNEL_FLAG_LOCKED) name += u" -(Locked)";
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)name.c_str());
  } else if (sub == NET_LIST_REMOVE) {
    const int at = FindExact(list, name);
    if (at >= 0) SendMessageW(list, LB_DELETESTRING, at, 0);
  }
}

void AppendChatLine(HWND edit, const WCHAR* text) {
  std::u16string line(text);
  line += u"\r\n";
  // An empty selection at the end of the text makes EM_REPLACESEL append instead of overwriting.
  const int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, end, end);
  SendMessageW(edit, EM_REPLACESEL, FALSE, (LPARAM)line.c_str());
  // The pane ends with a line break, so its last line is empty.
  int lines = (int)SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
  // EM_LINELENGTH takes a character index rather than a line number, hence the nested
  // EM_LINEINDEX.
  if (lines > 0 && SendMessageW(edit, EM_LINELENGTH, SendMessageW(edit, EM_LINEINDEX, lines - 1, 0), 0) == 0) --lines;
  if (lines > NET_CHAT_PANE_LINES) {
    const int second = (int)SendMessageW(edit, EM_LINEINDEX, 1, 0);
    SendMessageW(edit, EM_SETSEL, 0, second);
    SendMessageW(edit, EM_REPLACESEL, FALSE, (LPARAM)u"");
    // The deletion left the caret at the top. Scrolling by more lines than the pane keeps brings
    // the newest one back into view.
    SendMessageW(edit, EM_LINESCROLL, 0, 100);
  }
}

// Shows "bob : hello" for a text "hello" from bob. Returns 0 and leaves the pane alone when the
// packet holds no readable chat.
int ShowChatMessage(HWND edit, const NetPacketHeader* message) {
  NetMessage m;
  NetChat chat;
  if (!ReadMessage(message, &m) || !NetReadChat(m, &chat)) return 0;
  std::u16string line = Widen(chat.sender, NET_USERID_SIZE) + u" : " + chat.text;
  AppendChatLine(edit, line.c_str());
  return 1;
}

int NetSendChat(const WCHAR* text) { return g_netClient.SendChat(text); }

// Returns 1 only for a create or disjoin result that carries CSM_OK. Anything else shows an error
// box and gives 0; the text is the one for creating unless the message was a disjoin result.
int NetCheckChannelResult(const NetPacketHeader* message) {
  NetMessage m{};
  WORD code = 1;
  if (ReadMessage(message, &m) && (m.id == CSM_CREATE_CHANNEL_RESULT || m.id == CSM_DISJOIN_CHANNEL_RESULT) &&
      NetReadResult(m, &code) && code == CSM_OK)
    return 1;
  UtilErrorBox(m.id == CSM_DISJOIN_CHANNEL_RESULT ? "Can't Disjoin" : "Can't Create Channel", "");
  return 0;
}

// ---------------------------------------------------------------------------
// Lobby

void LayoutLobbyDlg(HWND dialog) {
  // A null dialog means teardown. The buttons go before the bank because they were created with
  // its images, and the reset state leaves a second call nothing to release.
  if (!dialog) {
    for (CImageButton*& b : g_lobby.buttons)
      if (b) DestroyWindow(b->hwnd), b = nullptr;
    if (g_lobby.bank) BankUnload(BMC_LOBBY);
    g_lobby = LobbyState();
    return;
  }
  SetWindowPos(dialog, nullptr, 0, 0, 240, 320, SWP_NOMOVE | SWP_NOZORDER);
  MoveDlgItem(dialog, IDC_LOBBY_TITLE, 3, 3, 237, 21);
  MoveDlgItem(dialog, IDC_LOBBY_CHAT, 3, 27, 158, 163);
  MoveDlgItem(dialog, IDC_LOBBY_USERS, 162, 26, 237, 163);
  MoveDlgItem(dialog, IDC_LOBBY_INPUT, 3, 168, 237, 186);
  g_lobby.bank = NetLoadBank(dialog, BMC_LOBBY);
  // Without the bank the lobby has neither picture nor image buttons, but the text controls above
  // are already in place.
  if (!g_lobby.bank) return;
  g_lobby.picture = g_lobby.bank->FindBitmap(100, nullptr);
  for (int i = 0; i < kLobbyButtonCount; ++i) {
    const LobbyButton& b = kLobbyButtons[i];
    RECT r{b.x, b.y, 0, 0};
    g_lobby.buttons[i] = BitmapButtonCreate(NetInstance(), dialog, &r, (DWORD)b.id, 53, nullptr, nullptr, nullptr,
                                            g_lobby.bank, b.normal, b.pressed, 0);
  }
}

INT_PTR CALLBACK LobbyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      g_roomInfo = reinterpret_cast<GameRoomInfo*>(lParam);
      g_netClient.PushNotifyWindow(dialog, NET_WM_NET_MESSAGES);
      InitNetDialogFullScreen(dialog);
      ShowMenuBarAndSipButton(dialog, nullptr);
      LayoutLobbyDlg(dialog);
      SendDlgItemMessageW(dialog, IDC_LOBBY_INPUT, EM_LIMITTEXT, NET_CHAT_INPUT_MAX, 0);
      return TRUE;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT top{0, 0, 240, 188}, bottom{0, 227, 240, 320};
      HBRUSH blue = CreateSolidBrush(RGB(60, 62, 144));
      FillRect(dc, &top, blue);
      DeleteObject(blue);
      FillRect(dc, &bottom, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (g_lobby.picture) g_lobby.picture->Draw(dc, 0, 188);
      // A dialog procedure passes its result through DWLP_MSGRESULT; 1 tells the system that the
      // background is already erased.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Caught ahead of the switch because every notification of the input line, whatever its
      // code, goes to the input panel toggle.
      if (id == IDC_LOBBY_INPUT) {
        ToggleSipOnEditFocus(wParam);
        return TRUE;
      }
      switch (id) {
        case IDOK: {
          NetPlaySound(NET_SND_OK);
          // One character more than the EM_LIMITTEXT set at start, for the terminating null.
          WCHAR text[NET_CHAT_INPUT_MAX + 1];
          text[0] = 0;
          GetDlgItemTextW(dialog, IDC_LOBBY_INPUT, text, NET_CHAT_INPUT_MAX + 1);
          SetDlgItemTextW(dialog, IDC_LOBBY_INPUT, u"");
          if (text[0]) g_netClient.SendChat(text);  // nothing goes out outside a channel
          return TRUE;
        }
        case IDC_LOBBY_CREATE_CHAT: {
          NetPlaySound(NET_SND_OK);
          // Everything but the name is set here; the dialog fills in only that.
          ChannelInfo info{};
          NetCopyId(info.owner, sizeof info.owner, g_netClient.ownId);
          info.type = CHANNEL_TYPE_CHAT;
          info.maxUsers = CHANNEL_MAX_USERS;
          info.byte109 = CHANNEL_BYTE109;
          if (DialogBoxParamW(NetInstance(), MAKEINTRESOURCEW(IDD_CREATE_CHANNEL), dialog, CreateChannelDlgProc,
                              (LPARAM)&info) != 1)
            return TRUE;
          // The current channel is left before the new one is created, and if leaving fails no
          // creation is tried.
          if (!g_netClient.LeaveChannel() || !g_netClient.CreateChannel(&info)) return TRUE;
          EnterChannel(dialog);
          return TRUE;
        }
        case IDC_LOBBY_JOIN_CHAT:
          NetPlaySound(NET_SND_OK);
          if (ChooseChannel(dialog, CHANNEL_TYPE_CHAT)) EnterChannel(dialog);
          return TRUE;
        case IDC_LOBBY_CREATE_GAME:
          NetPlaySound(NET_SND_OK);
          // The dialog works on the shared room record, so what it stores there is still available
          // after the lobby has closed.
          if (g_netCreateGameProc && DialogBoxParamW(NetInstance(), MAKEINTRESOURCEW(IDD_CREATE_GAME), dialog,
                                                     g_netCreateGameProc, (LPARAM)g_roomInfo) == 1)
            LeaveLobbyFor(dialog, NETCMD_HOST_ROOM);
          return TRUE;
        case IDC_LOBBY_JOIN_GAME:
          NetPlaySound(NET_SND_OK);
          if (ChooseChannel(dialog, CHANNEL_TYPE_GAME)) LeaveLobbyFor(dialog, NETCMD_JOIN_ROOM);
          return TRUE;
        case IDC_LOBBY_TOUR:
          NetPlaySound(NET_SND_OK);
          if (ChooseChannel(dialog, CHANNEL_TYPE_TOUR)) LeaveLobbyFor(dialog, NETCMD_TOUR);
          return TRUE;
        case IDCANCEL: {
          NetPlaySound(NET_SND_CANCEL);
          // This is the one way out that frees the record, as no room follows. Forgetting the
          // dialog and stopping the network are sent and so finish first; the title command is
          // posted and runs once the lobby is gone.
          delete g_roomInfo;
          g_roomInfo = nullptr;
          HWND parent = GetParent(dialog);
          SendMessageW(parent, NET_WM_GAME_COMMAND, NETCMD_FORGET_DIALOG, 0);
          SendMessageW(parent, NET_WM_GAME_COMMAND, NETCMD_NET_STOP, 0);
          PostMessageW(parent, NET_WM_GAME_COMMAND, NETCMD_TITLE_KEEP, 0);
          DestroyWindow(dialog);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_DESTROY:
      g_netClient.PopNotifyWindow();
      LayoutLobbyDlg(nullptr);
      return FALSE;
    default:
      if (message == NET_WM_NET_MESSAGES) {
        // wParam is the number of packets announced; a null packet ends the loop early. Packets of
        // other kinds are taken from the queue and dropped.
        for (WPARAM i = 0; i < wParam; ++i) {
          const NetPacketHeader* m = g_netClient.GetMessage(TRUE);
          if (!m) break;
          if (m->id == CSM_CHANNEL_USER_LIST || m->id == CSM_CHANNEL_USER_CHANGED)
            UpdateUserList(GetDlgItem(dialog, IDC_LOBBY_USERS), m);
          else if (m->id == CSM_CHANNEL_MESSAGE)
            ShowChatMessage(GetDlgItem(dialog, IDC_LOBBY_CHAT), m);
        }
        return TRUE;
      }
      return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Channel list

void LayoutSelectChannelDlg(HWND dialog, int type) {
  if (!dialog) {
    for (CImageButton*& b : g_select.buttons)
      if (b) DestroyWindow(b->hwnd), b = nullptr;
    if (g_select.ownBank) BankUnload(BMC_LOBBY);
    g_select = SelectState();
    return;
  }
  // The lobby normally holds the bank; the list loads it itself when alone.
  CBitmapBank* bank = g_lobby.bank;
  if (!bank) {
    bank = NetLoadBank(dialog, BMC_LOBBY);
    g_select.ownBank = bank != nullptr;
  }
  // Tours and tour games share header 170; any type not named here gets the chat header 150.
  const int headerId = type == CHANNEL_TYPE_GAME ? 180
                       : (type == CHANNEL_TYPE_TOUR || type == CHANNEL_TYPE_TOUR_GAME) ? 170
                                                                                        : 150;
  g_select.header = bank ? bank->FindBitmap((WORD)headerId, nullptr) : nullptr;
  const int h = g_select.header ? g_select.header->height : 0;
  HWND list = GetDlgItem(dialog, IDC_CHANNEL_LIST);
  // The list gives up the height of the header, so its lower edge stays at 245, just above the
  // buttons at 248. A header 40 high puts the top at 43 with a height of 202.
  SetWindowPos(list, nullptr, 3, h + 3, 234, 242 - h, SWP_NOZORDER);
  if (bank) {
    const LobbyButton buttons[3] = {{IDOK, 5, 248, 120, 121}, {IDC_CHANNEL_REFRESH, 85, 248, 140, 141},
                                    {IDCANCEL, 158, 248, 130, 131}};
    for (int i = 0; i < 3; ++i) {
      RECT r{buttons[i].x, buttons[i].y, 0, 0};
      g_select.buttons[i] = BitmapButtonCreate(NetInstance(), dialog, &r, (DWORD)buttons[i].id, 53, nullptr, nullptr,
                                               nullptr, bank, buttons[i].normal, buttons[i].pressed, 0);
    }
  }
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR CALLBACK SelectChannelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, and messages can arrive before that, so the
  // handlers below test it.
  ChannelInfo* info = reinterpret_cast<ChannelInfo*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG:
      info = reinterpret_cast<ChannelInfo*>(lParam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      g_netClient.PushNotifyWindow(dialog, NET_WM_NET_MESSAGES);
      LayoutSelectChannelDlg(dialog, info->type);
      if (NetQueryChannelList(info->type, 0, 10)) {
        InitNetDialogFullScreen(dialog);
        ShowMenuBarAndSipButton(dialog, nullptr);
      }
      return TRUE;
    case WM_ERASEBKGND: {
      if (NetMainWindow()) RedrawWindow(NetMainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (g_select.header) g_select.header->Draw(dc, 0, 0);
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!info) return FALSE;
      HWND list = GetDlgItem(dialog, IDC_CHANNEL_LIST);
      switch (LOWORD(wParam)) {
        case IDOK: {
          const int at = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
          if (at < 0) {
            UtilErrorBox("Please select channel you want to join", "Join Chat Channel");
            return TRUE;
          }
          const int n = (int)SendMessageW(list, LB_GETTEXTLEN, at, 0);
          // The text must be shorter than the buffer to leave room for the null LB_GETTEXT writes;
          // a longer one is ignored.
          if (n < 0 || n >= (int)NET_CHANNEL_NAME_CHARS + 16) return TRUE;
          WCHAR name[NET_CHANNEL_NAME_CHARS + 16] = {};
          SendMessageW(list, LB_GETTEXT, at, (LPARAM)name);
          // Picking the channel one is already in closes with 0, so the caller treats it like a
          // cancel and the lobby keeps its chat and user list.
          if (g_netClient.state == NET_STATE_IN_CHANNEL && std::u16string(name) == std::u16string(g_netClient.channel.name)) {
            EndDialog(dialog, 0);
            return TRUE;
          }
          // The old channel is left before the new one is joined. If either step fails, the list
          // stays open for another choice.
          if (!g_netClient.LeaveChannel() || !g_netClient.JoinChannel(name, nullptr, info->type)) return TRUE;
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDC_CHANNEL_REFRESH:
          SendMessageW(list, LB_RESETCONTENT, 0, 0);
          NetQueryChannelList(info->type, 0, 10);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      g_netClient.PopNotifyWindow();
      LayoutSelectChannelDlg(nullptr, 0);
      return FALSE;
    default:
      if (message == NET_WM_NET_MESSAGES && info) {
        HWND list = GetDlgItem(dialog, IDC_CHANNEL_LIST);
        for (WPARAM i = 0; i < wParam; ++i) {
          const NetPacketHeader* m = g_netClient.GetMessage(TRUE);
          if (!m) break;
          if (m->id == CSM_CHANNEL_LIST) {
            UpdateChannelList(list, m);
          } else if (m->id == CSM_NEXT_CHANNEL_INDEX) {
            // The list is fetched in pages of ten: an index of 10 asks for the next entries from
            // 10 on, and 0 means there are no more.
            const WORD next = ChannelListNextIndex(m);
            if (next != 0 && !NetQueryChannelList(info->type, next, 10))
              MessageBoxW(dialog, u"Can't Query Channel Info", u"Select Channel", MB_ICONHAND);
          }
        }
        return TRUE;
      }
      return FALSE;
  }
}

// Works on the caller's ChannelInfo, passed through lParam, and writes only its name. Cancel ends
// with 0 and leaves the record untouched.
INT_PTR CALLBACK CreateChannelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    CenterWindowOnScreen(dialog, 0, 0);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    ChannelInfo* info = reinterpret_cast<ChannelInfo*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    // Room for 34 characters and the null; NetCopyText then gets the size of the record's own
    // field as its limit.
    WCHAR name[35] = {};
    GetDlgItemTextW(dialog, IDC_CHANNEL_NAME, name, 35);
    if (info) NetCopyText(info->name, NET_CHANNEL_NAME_CHARS, name);
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}
