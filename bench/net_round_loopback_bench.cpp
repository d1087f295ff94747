// A networked two-player round over our own game server on loopback, both
// handhelds in this process: the owner numbers and sends every event of an
// 18-hole round (per hole the environment, per stroke the new owner, the shot
// and the ball stop), the receiving handheld checks, stores and acknowledges
// each one through the round's own message handling and applies it from its
// log, and the owner's log empties once every event is acknowledged and
// applied. Reports the round's wall time and events per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "net/netsync.h"
#include "platform/base.h"
#include "round/courseview.h"
#include "round/shot.h"
#include "server/server.h"
#include "shell/scorecard.h"
#include "shell/shellcalls.h"

namespace {

constexpr int kHoles = 18, kStrokes = 5;

struct Server {
  Server() {
    if (!mkdtemp(dir)) return;
    settings.listenAddress = "127.0.0." + std::to_string(100 + getpid() % 50);
    settings.registrationPort = 0;
    settings.connectionPort = 0;
    settings.database = std::string(dir) + "/users.db";
    settings.logFile = "/dev/null";
    settings.hashCost = HashCost::kMin;
    server = std::make_unique<GameServer>(settings);
    std::string error;
    if (!server->Start(&error)) return;
    loop = std::thread([this] { server->Run(); });
    ok = true;
  }
  ~Server() {
    if (ok) server->Stop();
    if (loop.joinable()) loop.join();
    std::system((std::string("rm -rf '") + dir + "'").c_str());
  }
  char dir[32] = "/tmp/net-round-bench-XXXXXX";
  ServerSettings settings;
  std::unique_ptr<GameServer> server;
  std::thread loop;
  bool ok = false;
};

// Registers the user over the registration port, then logs it in.
bool Join(CNetSession* s, Server& srv, const char* id, bool create) {
  std::u16string wid(id, id + std::strlen(id));
  s->Init();
  s->waitMode = NET_WAIT_POLL;
  const std::string& address = srv.settings.listenAddress;
  if (!s->ConnectDotted(address.c_str(), srv.server->RegistrationPort())) return false;
  NetPacket p;
  NetBuildRegisterUser(&p, NetMakeRegUserForm(wid.c_str(), u"pw", u"Bench", u"", u""));
  s->Send(&p, 1);
  if (!s->WaitReply(CSM_REGISTER_USER_RESULT, 0, WAITF_NO_BOX, 5000)) return false;
  s->Disconnect();
  ServerInfo info{};
  if (!s->ConnectDotted(address.c_str(), srv.server->ConnectionPort()) || !s->CheckService() ||
      !s->QueryServerInfo(&info))
    return false;
  s->Disconnect();
  if (!s->ConnectServerInfo(&info) || !s->Login(id, "pw")) return false;
  if (!create) return s->JoinChannel(u"Match", nullptr, CHANNEL_TYPE_GAME) == 1;
  ChannelInfo c{};
  std::memcpy(c.name, u"Match", sizeof(u"Match"));
  std::strcpy(c.owner, id);
  c.type = CHANNEL_TYPE_GAME;
  c.slotCount = 2;
  c.maxUsers = CHANNEL_MAX_USERS;
  c.byte109 = CHANNEL_BYTE109;
  return s->CreateChannel(&c) == 1;
}

// The owner's handheld: its own log, the events it sends and the
// acknowledgements it takes.
struct Owner {
  CNetSession session;
  CEventLog log;
  uint32_t applied = 0;
  void Send(uint32_t type, const void* data, uint32_t size) {
    const uint32_t seq = log.Append(type, size, static_cast<const uint8_t*>(data), 0);
    uint8_t buf[sizeof(NetEventHead) + NET_EVENT_DATA_MAX];
    const NetEventHead head{size, seq, 0, uint16_t(type)};
    std::memcpy(buf, &head, sizeof head);
    std::memcpy(buf + sizeof head, data, size);
    session.SendRequest(CSM_EXCLUSIVE_CHANNEL_COMMAND, GAMECMD_EVENT, "ann", nullptr, WORD(sizeof head + size), buf);
    uint8_t entry[NET_EVENT_ENTRY_MAX];
    if (log.Fetch(entry, 0, applied)) applied = seq;  // applied at once from its own log
  }
  void TakeAcks() {
    session.Pump(FALSE);
    while (const NetPacketHeader* h = session.GetMessage(TRUE)) {
      NetMessage m;
      NetCommand cmd;
      NetEventAck ack;
      if (NetMessageFromBytes(h, NET_HEADER_SIZE + h->length, &m) && NetReadCommand(m, &cmd) &&
          NetReadCommandRecord(cmd, GAMECMD_EVENT_ACK, &ack))
        log.NextFor(nullptr, ack.player, (uint32_t(ack.sequenceHigh) << 16) | ack.sequenceLow);
    }
    log.Fetch(nullptr, 0, applied);
  }
};

// The receiving handheld: the game's own handling of received messages, and
// an apply of each stored event from its log.
void Receive() {
  CNetClient& c = g_netClient;
  c.Pump(FALSE);
  if (c.queued > 0) NetProcessMessages(WPARAM(c.queued), LPARAM(static_cast<CNetConnection*>(&c)));
  uint8_t entry[NET_EVENT_ENTRY_MAX];
  while (NetEventLog().Fetch(entry, 1, c.lastApplied)) {
    NetEventEntryHead head;
    std::memcpy(&head, entry, sizeof head);
    c.lastApplied = head.sequence;
  }
}

void BM_NetworkedRoundOverLoopback(benchmark::State& state) {
  char root[32] = "/tmp/net-round-root-XXXXXX";
  if (!mkdtemp(root)) return state.SkipWithError("no device root");
  plat::SetDeviceRoot(root);
  Server srv;
  auto owner = std::make_unique<Owner>();
  if (!srv.ok || !Join(&owner->session, srv, "ann", true) || !Join(&g_netClient, srv, "bob", false))
    return state.SkipWithError("server or logins failed");
  int64_t events = 0;
  for (auto _ : state) {
    CNetClient& c = g_netClient;
    c.AllocMembers(4);
    ScoreCardClearPlayers();
    ScoreCardSetPlayer(0, u"ann", PLAYER_REMOTE, 0);
    ScoreCardSetPlayer(1, u"bob", PLAYER_LOCAL, 1);
    c.members[0] = c.members[1] = MEMBER_ACTIVE;
    c.localPlayer = 1;
    c.playersInGame = 2;
    NetResetEventLog();
    c.turnOwner = 0;
    c.lastApplied = 0;
    owner->log.Create(2);
    owner->applied = 0;
    for (int hole = 0; hole < kHoles; ++hole) {
      const EnvironmentInfo env{hole * 70, hole % 10, 300, hole % 9};
      owner->Send(NET_EVENT_ENVIRONMENT, &env, sizeof env);
      ++events;
      for (int stroke = 0; stroke < kStrokes; ++stroke) {
        const uint16_t next = uint16_t(stroke % 2);
        const NetShotInfo shot{0.8f, 0.1f, {1, 0, 2}, stroke % 14, 1.0f};
        const NetBallStopInfo stop{{1, 0, 2}, 1, {0, 0, 0}, next};
        owner->Send(NET_EVENT_NEW_OWNER, &next, sizeof next);
        owner->Send(NET_EVENT_SHOT, &shot, sizeof shot);
        owner->Send(NET_EVENT_BALL_STOP, &stop, sizeof stop);
        events += 3;
        // The turn passes: every event so far acknowledged and applied.
        while (owner->log.count > 0) {
          Receive();
          owner->TakeAcks();
        }
      }
    }
  }
  state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
  state.counters["events/round"] = double(kHoles * (1 + 3 * kStrokes));
  owner->session.Disconnect();
  NetStop();
  g_netClient.Init();
  std::system((std::string("rm -rf '") + root + "'").c_str());
}
BENCHMARK(BM_NetworkedRoundOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
