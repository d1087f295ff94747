// The synchronisation wait of a new turn owner against a scripted server on
// the driven clock: the check resent on its growing interval until the
// countdown runs out, a wait that ends as soon as the members it awaits
// have answered or left the channel, and a wait that gets its reply after a
// drop's channel leave waited inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "net/netsync.h"
#include "platform/base/clock.h"
#include "round/playscreen.h"
#include "shell/scorecard.h"
#include "shell/shellcalls.h"
#include "tests/net_client/client_fixture.h"
#include "tests/net_room/scripted_server.h"
#include "tests/net_round/roundaccess.h"

namespace {

using namespace plat::testing;

// The game's main window in a networked round: received messages go to the
// round's handling, the poll timer pumps the connection.
LRESULT CALLBACK GameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == NET_WM_NET_MESSAGES) return NetProcessMessages(w, l);
  if (m == WM_TIMER && w == NET_TIMER_POLL) {
    NetPollTimer();
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// Samples the driven time, the checks the server has and the wait dialog's
// state every 250 ms, inside the modal loops too.
struct Sampler {
  struct Sample {
    DWORD time;
    int checks;
    bool open;
    std::u16string text;
  };
  std::vector<Sample> samples;
  std::function<void()> step;
  bool running = false;
  void Begin(std::atomic<int>* checks) {
    running = true;
    step = [this, checks] {
      if (!running) return;
      Sample s{Now(), checks->load(), g_netClient.waitDialogOpen != 0, {}};
      for (const WindowInfo& w : WindowTree())
        if (w.id == IDC_NET_WAIT_TEXT) s.text = w.text;
      samples.push_back(s);
      After(250, step);
    };
    After(250, step);
  }
};

const char16_t* const kNames[3] = {u"ann", u"bob", u"carol"};

class Wait : public NetFixture {
 protected:
  Wait() { driven_ = true; }
  void SetUp() override {
    NetFixture::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = GameProc;
    wc.lpszClassName = u"WaitGame";
    RegisterClassW(&wc);
    game_ = CreateWindowExW(0, u"WaitGame", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(game_, nullptr);
    g_hwndMain = game_;
  }
  void TearDown() override {
    StopServer();
    DestroyWindow(game_);
    g_hwndMain = nullptr;
    NetFixture::TearDown();
  }
  // ann's handheld (slot 0) in a round of that many players, connected to
  // a server running the script for each game command it gets.
  void Start(int players, std::function<void(const NetCommand&)> script) {
    server_ = std::make_unique<ScriptedServer>([this, script](const std::vector<uint8_t>& bytes, ScriptedServer&) {
      NetMessage m;
      NetCommand cmd;
      if (!NetMessageFromBytes(bytes.data(), bytes.size(), &m)) return;
      if (m.id == CSM_DISJOIN_CHANNEL) {
        disjoins_++;
        NetPacket p;
        NetBuildResult(&p, CSM_DISJOIN_CHANNEL_RESULT, CSM_OK);
        Send(p);
        if (disjoined_) disjoined_();
        return;
      }
      if (!NetReadCommand(m, &cmd)) return;
      if (cmd.subId == GAMECMD_SYNC_CHECK) checks_++;
      if (script) script(cmd);
    }, ScriptedServer::Hooks{[] { plat::clock::AttachThread(); }, [this] { Idle(); }, [this] { Detach(); }});
    ASSERT_TRUE(ConnectGameClient(*server_, "ann", CHANNEL_TYPE_GAME));
    CNetClient& c = g_netClient;
    ASSERT_EQ(c.AllocMembers(4), 1);
    ScoreCardClearPlayers();
    for (int i = 0; i < players; ++i) {
      ScoreCardSetPlayer(i, kNames[i], i == 0 ? PLAYER_LOCAL : PLAYER_REMOTE, 0);
      c.members[i] = MEMBER_ACTIVE;
    }
    c.localPlayer = 0;
    c.playersInGame = players;
    roundaccess::Reset(players);
    roundaccess::SetNetworkGame(true);
    ASSERT_EQ(NetResetEventLog(), 1);
    c.PushNotifyWindow(game_, NET_WM_NET_MESSAGES);
    SetTimer(game_, NET_TIMER_POLL, NET_POLL_PERIOD, nullptr);
  }
  void Send(const NetPacket& p) { server_->Send(&p, NET_HEADER_SIZE + p.header.length); }
  // The server's thread holds the driven clock while it works and lets it
  // move a millisecond at a time while it has nothing to do.
  void Idle() {
    if (stopping_) Detach();
    if (detached_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else Sleep(1);
  }
  void Detach() {
    if (detached_.exchange(true)) return;
    plat::clock::DetachThread();
  }
  // Waits on the driven clock for the server's thread to let it go, then ends it.
  void StopServer() {
    if (!server_) return;
    stopping_ = true;
    while (!detached_) Sleep(1);
    server_.reset();
    stopping_ = false;
    detached_ = false;
  }
  // Waits (real time, briefly) for the server to have counted n checks.
  bool ChecksReach(int n, int ms) {
    return WaitFor([&] { return checks_ >= n; }, ms);
  }
  void LeaveDuringTheWait(int players);
  int RunCheck() {
    return NetSendGameCommand(GAMECMD_SYNC_CHECK, 0, nullptr, GAMECMD_DONE, u"Wait...", 0);
  }
  HWND game_ = nullptr;
  Sampler sampler_;
  std::function<void()> leave_;
  std::function<void()> disjoined_;  // on the server's thread, after the disjoin's answer
  DWORD left_ = 0;
  std::unique_ptr<ScriptedServer> server_;
  std::atomic<int> checks_{0}, disjoins_{0};
  std::atomic<bool> stopping_{false}, detached_{false};
};

}  // namespace

TEST_F(Wait, TheCheckIsResentOnAGrowingIntervalUntilTheCountdownEnds) {
  Start(2, nullptr);  // bob never answers
  g_netClient.waitCountdown = 16;
  Sampler& sampler = sampler_;
  sampler.Begin(&checks_);
  EXPECT_EQ(RunCheck(), 0);
  sampler.running = false;
  // The ticks (seconds after the wait opened) at which the server got a check.
  std::vector<int> ticks;
  DWORD opened = 0;
  int last = -1;
  for (const Sampler::Sample& s : sampler.samples) {
    if (!s.open) {
      if (!opened) last = s.checks;
      continue;
    }
    if (!opened) opened = s.time;
    if (last >= 0 && s.checks > last) ticks.push_back(int((s.time - opened + 500) / 1000));
    last = s.checks;
  }
  ASSERT_NE(opened, 0u);
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 11, 15}));
  const bool counted = std::any_of(sampler.samples.begin(), sampler.samples.end(),
                                   [](const Sampler::Sample& s) { return s.text == u"Wait... [10]\nbob"; });
  EXPECT_TRUE(counted) << "the countdown and the silent member's name";
  // The countdown ran out: the silent member is dropped.
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_NET_COMPUTER);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"[bob] Dropped"});
}

// bob leaves the channel during the wait; carol, when she plays, answers
// every check. With bob the last one awaited, no answer comes after his leave.
void Wait::LeaveDuringTheWait(int players) {
  Start(players, [this, players](const NetCommand& cmd) {
    if (cmd.subId != GAMECMD_SYNC_CHECK || players < 3) return;
    NetPacket p;
    NetBuildCommand(&p, CSM_PRIVATE_COMMAND, GAMECMD_DONE, "carol", "ann", nullptr, 0);
    Send(p);
  });
  g_netClient.waitCountdown = 10000;
  leave_ = [this] {
    if (!g_netClient.waitDialogOpen) {
      After(100, leave_);
      return;
    }
    NetPacket p;
    NetBuildChannelUser(&p, CSM_CHANNEL_USER_CHANGED, NET_LIST_REMOVE, "bob");
    Send(p);
    left_ = Now();
  };
  After(100, leave_);
  // A bound on the wait: a disconnect after a minute of driven time.
  After(60000, [] {
    if (HWND d = DialogWith(IDC_NET_WAIT_TEXT)) PostMessageW(d, WM_COMMAND, IDC_NET_WAIT_DISCONNECT, 0);
  });
  EXPECT_EQ(RunCheck(), 1);
  ASSERT_NE(left_, 0u);
  EXPECT_LT(Now() - left_, 3000u) << "the wait ended with the drop, not with its countdown";
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_NET_COMPUTER);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"[bob] Dropped"});
}

TEST_F(Wait, AMemberLeavingTheChannelEndsTheWaitOnceTheOthersAnswered) {
  LeaveDuringTheWait(3);
  EXPECT_TRUE(roundaccess::NetworkGame());
  EXPECT_EQ(disjoins_.load(), 0);
}

TEST_F(Wait, TheLastRemoteLeavingEndsTheWaitAndTheRoundTurnsLocal) {
  LeaveDuringTheWait(2);
  EXPECT_FALSE(roundaccess::NetworkGame());
  EXPECT_EQ(disjoins_.load(), 1) << "the handheld leaves the channel";
}

TEST_F(Wait, AReplyAwaitedWhileTheLastRemoteLeavesStillEndsItsWait) {
  // ann asks bob for his room record; bob's leave comes first, and the drop's
  // channel leave waits for its own answer inside ann's wait. The record
  // follows that answer.
  Start(2, [this](const NetCommand& cmd) {
    if (cmd.subId != ROOMCMD_QUERY) return;
    NetPacket p;
    NetBuildChannelUser(&p, CSM_CHANNEL_USER_CHANGED, NET_LIST_REMOVE, "bob");
    Send(p);
  });
  disjoined_ = [this] {
    NetRoomReply reply{ROOM_QUERY_KIND, WORD(sizeof(GameRoomInfo)), GameRoomInfo{}};
    std::strcpy(reply.room.gameName, "bob's Game");
    NetPacket p;
    NetBuildCommand(&p, CSM_PRIVATE_COMMAND, ROOMCMD_QUERY_REPLY, "bob", "ann", &reply, sizeof reply);
    Send(p);
  };
  GameRoomInfo room{};
  EXPECT_EQ(g_netClient.QueryUserRecord("ann", "bob", ROOM_QUERY_KIND, sizeof room, &room), 1)
      << "the leave's answer is not the record";
  EXPECT_STREQ(room.gameName, "bob's Game");
  EXPECT_EQ(disjoins_.load(), 1);
  EXPECT_FALSE(roundaccess::NetworkGame());
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"[bob] Dropped"});
}
