// A small game-like program on the platform's entry for the two-process
// test: it points its registry at the server, starts network play (the login
// dialog filled as a player would), opens the lobby, creates ("create") or
// joins ("join") the channel "Meet", says one line once both players are
// there, and writes the chat pane to "\chat.txt" once it holds two lines.
//   net_client_peer SERVER PORT USER PASSWORD create|join
// Ends with 0 when done, 2 when its own time bound ran out, 1 on a failure.
#include <string>
#include <vector>

#include "net/lobby.h"
#include "net/netclient.h"
#include "net/netdialogs.h"
#include "platform/base.h"
#include "platform/ui.h"
#include "renderer/util.h"

namespace {

constexpr UINT kScriptTimer = 900;
constexpr DWORD kBoundMs = 30000;
const WCHAR kKey[] = u"Software\\Apps\\Zentrik Ulmex";

std::u16string g_user, g_password;
bool g_creator = false;
HWND g_lobby = nullptr;
bool g_said = false;
DWORD g_start = 0;
int g_exit = 2;

HWND DialogWith(int id) {
  HWND focus = GetActiveWindow();
  for (HWND w : {focus, GetForegroundWindow()})
    if (w && GetDlgItem(w, id)) return w;
  return nullptr;
}

std::u16string Text(HWND w, int id) {
  HWND item = GetDlgItem(w, id);
  std::u16string t(GetWindowTextLengthW(item) + 1, u'\0');
  GetWindowTextW(item, t.data(), (int)t.size());
  t.resize(t.size() - 1);
  return t;
}

void WriteWhole(const std::u16string& text) {
  std::string utf8 = plat::Utf16ToUtf8(text);
  HANDLE f = CreateFileW(u"\\chat.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(f, utf8.data(), (DWORD)utf8.size(), &put, nullptr);
  CloseHandle(f);
  MoveFileW(u"\\chat.tmp", u"\\chat.txt");
}

// One step of the player's part, every 50 ms, inside whatever loop runs.
void Step() {
  if (GetTickCount() - g_start > kBoundMs) {
    PostQuitMessage(2);
    return;
  }
  if (HWND login = DialogWith(IDC_LOGIN_NEW)) {
    SetDlgItemTextW(login, IDC_LOGIN_USER, g_user.c_str());
    SetDlgItemTextW(login, IDC_LOGIN_PASSWORD, g_password.c_str());
    SendMessageW(login, WM_COMMAND, IDOK, 0);
    return;
  }
  if (HWND name = DialogWith(IDC_CHANNEL_NAME)) {
    SetDlgItemTextW(name, IDC_CHANNEL_NAME, u"Meet");
    SendMessageW(name, WM_COMMAND, IDOK, 0);
    return;
  }
  if (HWND select = DialogWith(IDC_CHANNEL_LIST)) {
    HWND list = GetDlgItem(select, IDC_CHANNEL_LIST);
    const LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"Meet");
    if (at >= 0) {
      SendMessageW(list, LB_SETCURSEL, at, 0);
      SendMessageW(select, WM_COMMAND, IDOK, 0);
    } else {
      SendMessageW(select, WM_COMMAND, IDC_CHANNEL_REFRESH, 0);
    }
    return;
  }
  if (!g_lobby || !IsWindow(g_lobby)) return;
  if (g_netClient.state != NET_STATE_IN_CHANNEL) {
    PostMessageW(g_lobby, WM_COMMAND, g_creator ? IDC_LOBBY_CREATE_CHAT : IDC_LOBBY_JOIN_CHAT, 0);
    return;
  }
  if (!g_said && SendDlgItemMessageW(g_lobby, IDC_LOBBY_USERS, LB_GETCOUNT, 0, 0) == 2) {
    SetDlgItemTextW(g_lobby, IDC_LOBBY_INPUT, (u"hello from " + g_user).c_str());
    SendMessageW(g_lobby, WM_COMMAND, IDOK, 0);
    g_said = true;
    return;
  }
  std::u16string pane = Text(g_lobby, IDC_LOBBY_CHAT);
  size_t lines = 0;
  for (size_t i = pane.find(u"\r\n"); i != std::u16string::npos; i = pane.find(u"\r\n", i + 2)) ++lines;
  if (g_said && lines >= 2) {
    // A little longer, so that a line delivered twice would show.
    static DWORD seen = 0;
    if (!seen) seen = GetTickCount();
    if (GetTickCount() - seen < 500) return;
    WriteWhole(pane);
    g_exit = 0;
    PostQuitMessage(0);
  }
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER && w == kScriptTimer) {
    Step();
    return 0;
  }
  if (m == WM_TIMER && w == NET_TIMER_POLL) {
    NetPollTimer();
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}


}  // namespace

int WinMain(HINSTANCE inst, HINSTANCE, LPWSTR commandLine, int) {
  std::u16string line(commandLine);
  std::vector<std::u16string> args;
  for (size_t i = 0; i < line.size();) {
    while (i < line.size() && line[i] == u' ') ++i;
    size_t j = line.find(u' ', i);
    if (j == std::u16string::npos) j = line.size();
    if (j > i) args.push_back(line.substr(i, j - i));
    i = j;
  }
  if (args.size() != 5) return 1;
  g_user = args[2];
  g_password = args[3];
  g_creator = args[4] == u"create";
  g_start = GetTickCount();
  HKEY key = nullptr;
  DWORD disposition = 0;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
  RegSetValueExW(key, u"Server", 0, REG_SZ, (const BYTE*)args[0].c_str(), (DWORD)((args[0].size() + 1) * 2));
  RegSetValueExW(key, u"PortNum", 0, REG_SZ, (const BYTE*)args[1].c_str(), (DWORD)((args[1].size() + 1) * 2));
  RegCloseKey(key);

  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = inst;
  wc.lpszClassName = u"Ulmex";
  if (!RegisterClassW(&wc)) return 1;
  HWND main = CreateWindowExW(0, u"Ulmex", u"Ulmex", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, inst, nullptr);
  if (!main) return 1;
  g_netGame.mainWindow = main;
  g_netGame.setTimer = [](HWND w, UINT id, UINT ms) { SetTimer(w, id, ms, nullptr); };
  g_netGame.killTimer = [](UINT id) { return (int)KillTimer(g_netGame.mainWindow, id); };
  ErrorHWND = main;
  SetTimer(main, kScriptTimer, 50, nullptr);
  if (!NetStart(main)) return 1;
  g_lobby = NetOpenLobby();
  if (!g_lobby) return 1;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    if (IsWindow(g_lobby) && IsDialogMessageW(g_lobby, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (IsWindow(g_lobby)) DestroyWindow(g_lobby);
  NetStop();
  return g_exit;
}
