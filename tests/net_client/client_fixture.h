// Shared pieces of the network client tests: a scripted raw peer on a
// loopback port, a device root with the game's registry key and network
// banks, a main window, and our own game server.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "library/registry.h"
#include "net/exchange.h"
#include "net/netclient.h"
#include "platform/testing.h"
#include "renderer/util.h"
#include "shell/settings.h"
#include "tests/net_client/raw_peer.h"
#include "tests/server/server_runner.h"

// The visible top-level window holding a control with that id.
inline HWND DialogWith(int id) {
  for (const plat::testing::WindowInfo& w : plat::testing::WindowTree())
    if (w.depth > 0 && w.id == id && w.visible) return GetParent(w.hwnd);
  return nullptr;
}

// A tap on a point of a window's client area.
inline void TapAt(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  plat::testing::Tap(p.x, p.y);
}

inline std::u16string TextOf(HWND dialog, int id) {
  std::u16string text(GetWindowTextLengthW(GetDlgItem(dialog, id)) + 1, u'\0');
  GetDlgItemTextW(dialog, id, text.data(), (int)text.size());
  text.resize(text.size() - 1);
  return text;
}

// Saves the screen as NAME.png in the tests' folder.
inline void Shot(const std::string& name) {
  plat::testing::RunUntilIdle();
  std::string path = plat::testing::TempDir() + "/" + name + ".png";
  EXPECT_TRUE(plat::testing::SavePng(path));
  std::printf("screenshot %s\n", path.c_str());
}

// Polls cond until it holds or a wall-time bound passes.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline const WCHAR kTestGameKey[] = u"Software\\Apps\\Zentrik Ulmex";

// A device root with the game's key, the network banks in the data folder and
// a main window; the server is started by the tests that need it.
class NetFixture : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTestGameKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
    for (const char* f : {"lobby.bmc", "newuser.bmc"}) {
      std::ifstream in(std::string(OX_NETBANK_DIR) + "/" + f, std::ios::binary);
      Put(std::string("Darudir/") + f, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    UtilSetDataDir(u"\\Darudir\\");
    if (driven_) plat::testing::Begin();
    else plat::testing::BeginOnRealClock();
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = u"NetTestMain";
    RegisterClassW(&wc);
    main_ = CreateWindowExW(0, u"NetTestMain", u"Ulmex", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(main_, nullptr);
    g_netGame = NetGameLinks();
    g_netGame.mainWindow = main_;
    g_netGame.setTimer = [](HWND w, UINT id, UINT ms) { SetTimer(w, id, ms, nullptr); };
    g_netGame.killTimer = [](UINT id) { return (int)KillTimer(g_netGame.mainWindow, id); };
    ErrorHWND = main_;
    commands().clear();
    script().clear();
    SetTimer(main_, kScriptTimer, 20, nullptr);
  }
  void TearDown() override {
    NetStop();
    g_netClient.Init();
    if (IsWindow(main_)) DestroyWindow(main_);
    plat::testing::RunUntilIdle();
    DeviceRoot::TearDown();
  }

  void SetServer(const std::string& host, int port) {
    std::u16string w(host.begin(), host.end());
    ASSERT_EQ(RegWriteValue(HKEY_LOCAL_MACHINE, kTestGameKey, u"Server", REG_SZ, w.c_str(),
                            (DWORD)((w.size() + 1) * 2)),
              1);
    std::string p = std::to_string(port);
    std::u16string wp(p.begin(), p.end());
    ASSERT_EQ(RegWriteValue(HKEY_LOCAL_MACHINE, kTestGameKey, u"PortNum", REG_SZ, wp.c_str(),
                            (DWORD)((wp.size() + 1) * 2)),
              1);
  }

  // Registers a user on the server's registration port (sockets started around it).
  static bool Register(const char* id, const char* password) {
    std::u16string wid(id, id + std::strlen(id)), wpw(password, password + std::strlen(password));
    WSADATA wsa;
    WSAStartup(0x0101, &wsa);
    RegistrationTexts texts{wid.c_str(), wpw.c_str(), u"Test Golfer", u"", u""};
    int ok = NetSubmitRegistration(texts);
    WSACleanup();
    return ok == 1;
  }

  // Connection server, service check, main server, then the login.
  static bool ConnectAndLogin(CNetSession* s, const std::string& address, WORD port, const char* id,
                              const char* password) {
    s->Init();
    s->waitMode = NET_WAIT_POLL;
    ServerInfo info{};
    if (!s->ConnectDotted(address.c_str(), port) || !s->CheckService() || !s->QueryServerInfo(&info)) return false;
    s->Disconnect();
    return s->ConnectServerInfo(&info) && s->Login(id, password);
  }

  // Actions run by the main window's timer once their real time has come, so
  // that they run inside the dialogs' own message loops too.
  static constexpr UINT kScriptTimer = 900;
  struct Scripted {
    std::chrono::steady_clock::time_point due;
    std::function<void()> action;
  };
  static std::vector<Scripted>& script() {
    static std::vector<Scripted> list;
    return list;
  }
  static void Later(int ms, std::function<void()> action) {
    script().push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), std::move(action)});
  }
  static void RunScript() {
    auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < script().size(); ++i) {
      if (script()[i].due > now) continue;
      auto action = std::move(script()[i].action);
      script().erase(script().begin() + (ptrdiff_t)i);
      action();  // may run a nested loop that runs more of the script
      return;
    }
  }

  // Game commands the lobby sent or posted to the main window.
  static std::vector<WPARAM>& commands() {
    static std::vector<WPARAM> list;
    return list;
  }
  static LRESULT CALLBACK MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER && w == kScriptTimer) {
      RunScript();
      return 0;
    }
    if (m == WM_TIMER && w == NET_TIMER_POLL) {
      NetPollTimer();
      return 0;
    }
    if (m == NET_WM_GAME_COMMAND) {
      commands().push_back(w);
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  }

  // Texts of the message boxes seen so far.
  static std::vector<std::u16string> BoxTexts() {
    std::vector<std::u16string> out;
    for (const auto& b : plat::testing::MessageBoxes()) out.push_back(b.text);
    return out;
  }

  bool driven_ = false;
  HWND main_ = nullptr;
};
