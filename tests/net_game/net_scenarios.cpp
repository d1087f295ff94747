// Networked play by the game program itself: each scenario logs in through the
// title's Network button and the login dialog, then meets the other players
// in the lobby, a game room or a tour lobby and plays on as a player would.
// Arguments: SERVER PORT USER PASSWORD, then the scenario's own.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/gameroom.h"
#include "net/lobby.h"
#include "net/netclient.h"
#include "net/netdialogs.h"
#include "net/tour.h"
#include "platform/base.h"
#include "round/gametimer.h"
#include "platform/testing.h"
#include "shell/mainwnd.h"
#include "shell/screens.h"
#include "tests/game/driver.h"

using gamedrive::Script;

namespace {

std::u16string Arg(const gamedrive::ScenarioArgs& a, size_t i) { return i < a.args.size() ? a.args[i] : u""; }
int Number(const gamedrive::ScenarioArgs& a, size_t i, int fallback) {
  return i < a.args.size() ? std::stoi(plat::Utf16ToUtf8(a.args[i])) : fallback;
}

// The visible window holding a visible control with that id.
HWND DialogWith(int id) {
  for (const plat::testing::WindowInfo& w : plat::testing::WindowTree())
    if (w.depth > 0 && w.id == id && w.visible && IsWindowVisible(GetParent(w.hwnd))) return GetParent(w.hwnd);
  return nullptr;
}

std::u16string Text(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  std::u16string t(GetWindowTextLengthW(item) + 1, u'\0');
  GetWindowTextW(item, t.data(), int(t.size()));
  t.resize(t.size() - 1);
  return t;
}

HWND Lobby() { return DialogWith(IDC_LOBBY_TITLE); }
HWND Room() { return DialogWith(IDC_ROOM_TITLE); }

// Title, Network, the login dialog filled in: the lobby opens.
Script LogIn(const gamedrive::ScenarioArgs& a) {
  const std::u16string server = Arg(a, 0), port = Arg(a, 1), user = Arg(a, 2), password = Arg(a, 3);
  Script s;
  s.WaitFor("the title", gamedrive::OnTitle)
      .Do("the server's place", [server, port] {
        gamedrive::SetRegistryString(u"Server", server);
        gamedrive::SetRegistryString(u"PortNum", port);
      })
      .Do("Network", [] { gamedrive::TapControl(IDB_TITLE_NETWORK); })
      .Until("log in",
             [user, password] {
               if (Lobby()) return true;
               HWND login = DialogWith(IDC_LOGIN_USER);
               if (!login || !IsWindowEnabled(login)) return false;
               SetDlgItemTextW(login, IDC_LOGIN_USER, user.c_str());
               SetDlgItemTextW(login, IDC_LOGIN_PASSWORD, password.c_str());
               PostMessageW(login, WM_COMMAND, IDOK, 0);
               return false;
             },
             30000);
  return s;
}

// In the open channel list: the channel whose entry holds name is chosen,
// else the list is asked again; true once chosen.
bool ChooseListed(const std::u16string& name) {
  HWND select = DialogWith(IDC_CHANNEL_LIST);
  if (!select) return false;
  HWND list = GetDlgItem(select, IDC_CHANNEL_LIST);
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR entry[64] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) >= 64) continue;
    SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(entry));
    if (std::u16string(entry).find(name) == std::u16string::npos) continue;
    SendMessageW(list, LB_SETCURSEL, WPARAM(i), 0);
    PostMessageW(select, WM_COMMAND, IDOK, 0);
    return true;
  }
  PostMessageW(select, WM_COMMAND, IDC_CHANNEL_REFRESH, 0);
  return false;
}

// Writes text whole to a device file.
void Note(const std::u16string& file, const std::string& text) { gamedrive::WriteDeviceFile(file, text); }

// The round from its start to its end: the first HOLES holes, local turns
// played by taps, or by the computer on a substitute slot; the card written.
// The message boxes seen go to "\boxes.txt" as they come. With `mark`, once
// the round is on its second hole (a stroke played there) "\hole2.txt" says
// so, for a test that ends this process then.
void PlayRound(Script& s, const gamedrive::ScenarioArgs& a, int holes, bool substitute, bool mark = false) {
  s.WaitFor("the round", gamedrive::InRound, 60000).Then(gamedrive::LimitHoles(holes));
  s.Do("note the start", [] { Note(u"\\started.txt", "started"); });
  a.options->cardFile = u"\\card.txt";
  auto seen = std::make_shared<size_t>(0);
  auto marked = std::make_shared<bool>(false);
  auto look = [seen, marked, mark] {
    if (mark && !*marked && gamedrive::CurrentHole() == 2 && gamedrive::HoleStrokesPlayed() > 0) {
      *marked = true;
      Note(u"\\hole2.txt", "hole 2");
    }
    const std::vector<std::string> boxes = gamedrive::MessageBoxTexts();
    if (boxes.size() == *seen) return;
    *seen = boxes.size();
    std::string text;
    for (const std::string& b : boxes) text += b + "\n";
    Note(u"\\boxes.txt", text);
  };
  if (!substitute) {
    s.Do("a player in a hurry", [] { gamedrive::Hurry(true); });  // own flights and popups tapped short
    s.Then(gamedrive::PlayHumanTurnsToEnd(15 * 60 * 1000, look));
    return;
  }
  s.WaitForEnd("the round's end", 15 * 60 * 1000, [look] {
    gamedrive::ContinueRound();  // the congratulations at the end wait for a tap
    look();
  });
}

// The options after the scenario's fixed arguments.
bool Option(const gamedrive::ScenarioArgs& a, size_t from, const std::u16string& name) {
  for (size_t i = from; i < a.args.size(); ++i)
    if (a.args[i] == name) return true;
  return false;
}

// The computer plays this handheld's own slot: skill 5 chosen for it.
void ChooseSubstitute() {
  const int own = OwnRoomSlot();
  if (own < 0) return gamedrive::Fail("no slot of this handheld in the room");
  g_roomInfo->slotFlags[own] = WORD((g_roomInfo->slotFlags[own] & ~7) | ROOM_SKILL_SUBSTITUTE);
  RoomBroadcastChange();
}

// From the lobby, a game for PLAYERS created by the create-game dialog.
Script CreateGame(int players) {
  Script s;
  s.Do("create a game", [] { PostMessageW(Lobby(), WM_COMMAND, IDC_LOBBY_CREATE_GAME, 0); })
      .WaitFor("the create-game dialog", [] { return DialogWith(IDC_CREATE_NAME) != nullptr; })
      .Do("players and create", [players] {
        HWND d = DialogWith(IDC_CREATE_NAME);
        SendDlgItemMessageW(d, IDC_CREATE_PLAYERS, CB_SETCURSEL, WPARAM(players - 1), 0);
        PostMessageW(d, WM_COMMAND, IDC_CREATE_OK, 0);
      });
  return s;
}

// From the lobby into the host's game room: the join is asked for once (again
// only when the lobby came back) and the channel list refreshed until the
// game shows. The room may come and go between two looks when the host starts
// at once, so the round counts too.
Script JoinGame(const std::u16string& game) {
  auto asked = std::make_shared<bool>(false);
  Script s;
  s.Until("join the game",
          [game, asked] {
            if (Room() || gamedrive::InRound()) return true;
            if (DialogWith(IDC_CHANNEL_LIST)) return ChooseListed(game), false;
            HWND lobby = Lobby();
            if (!lobby) *asked = false;
            else if (!*asked) {
              *asked = true;
              PostMessageW(lobby, WM_COMMAND, IDC_LOBBY_JOIN_GAME, 0);
            }
            return false;
          },
          120000)
      .WaitFor("a slot in the room", [] { return gamedrive::InRound() || (g_roomInfo && OwnRoomSlot() > 0); }, 15000);
  return s;
}

// The room's course file name.
std::u16string RoomCourse() {
  std::u16string name;
  for (size_t i = 0; g_roomInfo && i < NET_FILE_NAME_MAX && g_roomInfo->courseFile[i]; ++i)
    name += WCHAR(g_roomInfo->courseFile[i]);
  return name;
}

}  // namespace

// The host of a networked round: a game for PLAYERS created in the lobby,
// started once every other player holds a slot with the course and
// SUBSTITUTES guests have chosen the computer for theirs; HOLES holes; with
// "substitute" the computer plays the host's slot too.
//   host SERVER PORT USER PASSWORD PLAYERS HOLES SUBSTITUTES [substitute]
GAME_SCENARIO(host) {
  const int players = Number(args, 4, 2), holes = Number(args, 5, 3), substitutes = Number(args, 6, 0);
  const bool substitute = Option(args, 7, u"substitute");
  script.Then(LogIn(args))
      .Then(CreateGame(players))
      .WaitFor("the room", [] { return Room() != nullptr; }, 15000)
      .WaitFor("every player in the room",
               [players, substitutes] {
                 if (!g_roomInfo) return false;
                 int in = 0, subs = 0;
                 for (int i = 0; i < players; ++i) {
                   in += (g_roomInfo->slotFlags[i] & ROOM_SLOT_OCCUPIED) && g_roomInfo->slotBytes[i] >= g_roomInfo->courseSize;
                   subs += i > 0 && (g_roomInfo->slotFlags[i] & 7) == ROOM_SKILL_SUBSTITUTE;
                 }
                 return in == players && subs == substitutes;
               },
               120000)
      .Do("screenshot", [] { gamedrive::Screenshot("net_game_room.png"); });
  if (substitute) script.Do("the computer plays this slot", ChooseSubstitute);
  script.Do("start", [] { PostMessageW(Room(), WM_COMMAND, IDC_ROOM_START, 0); });
  PlayRound(script, args, holes, substitute);
}

// A guest of a networked round: the host's game chosen from the channel list;
// with "substitute" its slot is played by the computer; with "mark" a device
// file tells when the second hole is under way.
//   guest SERVER PORT USER PASSWORD HOST HOLES [substitute] [mark]
GAME_SCENARIO(guest) {
  const std::u16string game = Arg(args, 4) + u"'s Game";
  const int holes = Number(args, 5, 3);
  const bool substitute = Option(args, 6, u"substitute"), mark = Option(args, 6, u"mark");
  script.Then(LogIn(args)).Then(JoinGame(game));
  if (substitute) script.Do("the computer plays this slot", ChooseSubstitute);
  PlayRound(script, args, holes, substitute, mark);
}

// Back from the lobby to the title, and out (the input panel is still up
// over the title's buttons: Exit by its command).
Script LeaveToTheEnd() {
  Script s;
  s.Until("back to the title",
          [] {
            if (gamedrive::OnTitle()) return true;
            if (HWND room = Room()) PostMessageW(room, WM_COMMAND, IDCANCEL, 0);
            else if (HWND lobby = Lobby()) PostMessageW(lobby, WM_COMMAND, IDCANCEL, 0);
            return false;
          },
          30000)
      .Do("exit", [] { PostMessageW(g_hwndScreen, WM_COMMAND, IDB_TITLE_EXIT, 0); })
      .WaitForEnd("the program's end", 10000);
  return s;
}

// The host of a room that serves its course file: it waits for a guest and
// then for that guest to leave again, and ends.
//   serve SERVER PORT USER PASSWORD
GAME_SCENARIO(serve) {
  script.Then(LogIn(args))
      .Then(CreateGame(2))
      .WaitFor("a guest", [] { return g_roomInfo && (g_roomInfo->slotFlags[1] & ROOM_SLOT_OCCUPIED); }, 120000)
      .WaitFor("the guest gone", [] { return g_roomInfo && !(g_roomInfo->slotFlags[1] & ROOM_SLOT_OCCUPIED); }, 640000)
      .Then(LeaveToTheEnd());
}

// A guest that fetches the room's course file from the host into the
// folder "\Fetched" (nothing in the game starts a transfer: this scenario
// does), then leaves. A block of 400 bytes takes one reply wait.
//   fetch SERVER PORT USER PASSWORD HOST
GAME_SCENARIO(fetch) {
  const std::u16string game = Arg(args, 4) + u"'s Game";
  script.Then(LogIn(args))
      .Then(JoinGame(game))
      .Do("ask for the course file", [] {
        CreateDirectoryW(u"\\Fetched", nullptr);
        const int opened = g_netClient.RequestCourseFile(RoomCourse().c_str(), u"\\Fetched\\");
        if (opened != 1) return gamedrive::Fail("the host did not open the file: " + std::to_string(opened));
        SetTimer(Room(), TIMER_FILE_TRANSFER, 50, nullptr);
      })
      .WaitFor("the whole file",
               [] { return g_roomInfo && gamedrive::DeviceFile(u"\\Fetched\\" + RoomCourse()).size() == g_roomInfo->courseSize; },
               600000)
      .Then(LeaveToTheEnd());
}

// A tour entrant: the tour channel NAME chosen in the lobby, the tour lobby's
// Entry, then the tour game the manager starts, as its host or as a guest,
// played by taps, or with "substitute" by the computer; the round plays the
// tour's holes.
//   tour SERVER PORT USER PASSWORD NAME [substitute]
GAME_SCENARIO(tour) {
  const std::u16string name = Arg(args, 4);
  const bool substitute = Option(args, 5, u"substitute");
  auto asked = std::make_shared<bool>(false);
  struct Game {
    bool chosen = false, started = false;
  };
  auto game = std::make_shared<Game>();
  script.Then(LogIn(args))
      .Until("into the tour lobby",
             [name, asked] {
               if (TourCurrentInfo()) return true;
               if (DialogWith(IDC_CHANNEL_LIST)) return ChooseListed(name), false;
               HWND lobby = Lobby();
               if (lobby && !*asked) {
                 *asked = true;
                 PostMessageW(lobby, WM_COMMAND, IDC_LOBBY_TOUR, 0);
               }
               return false;
             },
             60000)
      .Do("screenshot", [] { gamedrive::Screenshot("net_game_tour_lobby.png"); })
      .Do("entry", [] {
        for (const plat::testing::WindowInfo& w : plat::testing::WindowTree())
          if (w.id == IDC_TOUR_USERS && !GetDlgItem(GetParent(w.hwnd), IDC_LOBBY_TITLE))
            PostMessageW(GetParent(w.hwnd), WM_COMMAND, IDC_TOUR_ENTRY, 0);
      })
      .Until("the tour game",
             [game, substitute] {
               if (gamedrive::InRound()) return true;
               HWND room = Room();
               if (!room || !g_roomInfo) return false;
               if (substitute && !game->chosen && OwnRoomSlot() >= 0) {
                 game->chosen = true;
                 ChooseSubstitute();
               }
               const bool host = std::strncmp(g_roomInfo->host, g_netClient.ownId, NET_USERID_SIZE) == 0;
               if (!host || game->started) return false;
               int in = 0, subs = 0;
               for (DWORD i = 0; i < g_roomInfo->slotCount && i < ROOM_MAX_SLOTS; ++i) {
                 in += (g_roomInfo->slotFlags[i] & ROOM_SLOT_OCCUPIED) && g_roomInfo->slotBytes[i] >= g_roomInfo->courseSize;
                 subs += (g_roomInfo->slotFlags[i] & 7) == ROOM_SKILL_SUBSTITUTE;
               }
               if (in == int(g_roomInfo->slotCount) && (!substitute || subs == in)) {
                 game->started = true;
                 PostMessageW(room, WM_COMMAND, IDC_ROOM_START, 0);
               }
               return false;
             },
             180000);
  PlayRound(script, args, 18, substitute);
}

// Two players meet in the chat channel "Meet" (the creator makes it), each
// says one line once both are there (the joiner first), and once the pane holds
// two lines it is written to "\chat.txt"; then back to the title and out.
//   chat SERVER PORT USER PASSWORD create|join
GAME_SCENARIO(chat) {
  const bool creator = Arg(args, 4) == u"create";
  const std::u16string user = Arg(args, 2);
  struct State {
    bool said = false;
    DWORD seen = 0;
  };
  auto st = std::make_shared<State>();
  script.Then(LogIn(args))
      .Until("into the channel",
             [creator] {
               if (g_netClient.state == NET_STATE_IN_CHANNEL && !DialogWith(IDC_CHANNEL_NAME) &&
                   !DialogWith(IDC_CHANNEL_LIST))
                 return true;
               if (HWND name = DialogWith(IDC_CHANNEL_NAME)) {
                 SetDlgItemTextW(name, IDC_CHANNEL_NAME, u"Meet");
                 PostMessageW(name, WM_COMMAND, IDOK, 0);
               } else if (DialogWith(IDC_CHANNEL_LIST)) {
                 ChooseListed(u"Meet");
               } else if (HWND lobby = Lobby()) {
                 PostMessageW(lobby, WM_COMMAND, creator ? IDC_LOBBY_CREATE_CHAT : IDC_LOBBY_JOIN_CHAT, 0);
               }
               return false;
             },
             60000)
      .Until("talk",
             [creator, user, st] {
               HWND lobby = Lobby();
               if (!lobby) return false;
               const std::u16string pane = Text(lobby, IDC_LOBBY_CHAT);
               const bool both = SendDlgItemMessageW(lobby, IDC_LOBBY_USERS, LB_GETCOUNT, 0, 0) == 2;
               const bool heard = pane.find(u" : hello from ") != std::u16string::npos;
               if (!st->said && both && (!creator || heard)) {
                 SetDlgItemTextW(lobby, IDC_LOBBY_INPUT, (u"hello from " + user).c_str());
                 SendMessageW(lobby, WM_COMMAND, IDOK, 0);
                 st->said = true;
                 return false;
               }
               size_t lines = 0;
               for (size_t i = pane.find(u"\r\n"); i != std::u16string::npos; i = pane.find(u"\r\n", i + 2)) ++lines;
               if (!st->said || lines < 2) return false;
               if (!st->seen) st->seen = GetTickCount();
               if (GetTickCount() - st->seen < 500) return false;  // a line delivered twice would show
               Note(u"\\chat.txt", plat::Utf16ToUtf8(pane));
               return true;
             },
             60000)
      .Then(LeaveToTheEnd());
}
