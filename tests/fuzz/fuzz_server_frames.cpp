// The game server's frame handling over arbitrary bytes: each input is sent
// on a fresh connection (the first byte picks the registration or the
// connection port; on the connection port the client is logged in and in a
// channel with a second member first), and the server must neither crash nor
// stop answering.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "server/server.h"

namespace {

GameServer* g_server = nullptr;
int g_peer = -1;  // the second member's end, drained after each input

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Runs the loop until a message arrives on fd (or the rounds run out); the
// bytes read are dropped.
bool Await(int fd, int rounds = 5000) {
  for (int i = 0; i < rounds; ++i) {
    g_server->RunOnce(i < 2 ? 0 : 1);
    uint8_t buffer[4096];
    if (read(fd, buffer, sizeof buffer) > 0) return true;
  }
  return false;
}

void Drain(int fd) {
  uint8_t buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

int Connect(bool registration) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
  SetNonBlocking(sv[0]);
  SetNonBlocking(sv[1]);
  if (!g_server->Adopt(sv[0], registration)) std::abort();
  return sv[1];
}

void SendPacket(int fd, const NetPacket& p) {
  if (write(fd, &p, PacketSize(&p)) != (ssize_t)PacketSize(&p)) std::abort();
}

void Login(int fd, const char* id) {
  NetPacket p;
  NetBuildLogin(&p, id, "pw");
  SendPacket(fd, p);
  Await(fd);
}

void Setup() {
  char dir[] = "/tmp/fuzz-server-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  ServerSettings s;
  s.registrationPort = 0;
  s.connectionPort = 0;
  s.database = std::string(dir) + "/users.db";
  s.logFile = "/dev/null";
  s.hashCost = HashCost::kMin;
  s.workers = 1;
  TourSetting t;
  TourFromText("Fuzz Tour|1|1|72|1|18|2", &t);
  s.tours.push_back(t);
  g_server = new GameServer(s);
  std::string error;
  if (!g_server->Start(&error)) std::abort();
  for (const char* id : {"fuzzer", "peer"}) {
    int r = Connect(true);
    std::u16string wid(id, id + std::strlen(id));
    NetPacket p;
    NetBuildRegisterUser(&p, NetMakeRegUserForm(wid.c_str(), u"pw", u"F", u"", u""));
    SendPacket(r, p);
    Await(r);
    close(r);
  }
  g_peer = Connect(false);
  Login(g_peer, "peer");
  NetPacket p;
  NetBuildChannelInfo(&p, CSM_CREATE_CHANNEL, NetMakeChannelInfo(u"F", "peer", CHANNEL_TYPE_CHAT, 0));
  SendPacket(g_peer, p);
  Await(g_peer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_server) Setup();
  if (size == 0) return 0;
  bool registration = data[0] & 1;
  int fd = Connect(registration);
  if (!registration) {
    Login(fd, "fuzzer");
    NetPacket p;
    NetBuildJoinChannel(&p, CHANNEL_TYPE_CHAT, u"F", nullptr);
    SendPacket(fd, p);
    Await(fd);
  }
  size_t off = 1;
  while (off < size) {
    ssize_t n = write(fd, data + off, size - off);
    if (n <= 0) break;
    off += (size_t)n;
    g_server->RunOnce(0);
    Drain(fd);
  }
  for (int i = 0; i < 4; ++i) {
    g_server->RunOnce(0);
    Drain(fd);
    Drain(g_peer);
  }
  close(fd);
  // The server still answers: a service check on a new connection.
  int probe = Connect(true);
  NetPacket p;
  NetBuildCheckService(&p);
  SendPacket(probe, p);
  if (!Await(probe)) std::abort();
  close(probe);
  for (int i = 0; i < 5; ++i) g_server->RunOnce(0);
  Drain(g_peer);
  return 0;
}
