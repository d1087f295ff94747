// The game server under load: 1000 clients log in, sit in channels of 16 and
// chat. Each client keeps a small window of its own lines in flight and
// sends the next when the server's echo of its own line comes back. Reports
// messages delivered per second, send-to-delivery latency (p50, p99) and
// logins per second.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/server.h"

namespace {

// Groups of kRoom do not divide this evenly: 1000 clients make 62 rooms of 16 and a last room of
// 8, so every sum over rooms has to allow for a short last one.
constexpr int kClients = 1000;
constexpr int kRoom = 16;
constexpr int kMessagesPerClient = 100;  // saturation run
constexpr int kWindow = 1;              // own lines in flight per client there
constexpr int kPacedLines = 4000;       // lines per second offered: 64,000 deliveries
// Sets the length of the paced run: 10 s at 4000 lines per second over 1000 clients is 40 lines
// per client.
constexpr int kPacedSeconds = 10;
constexpr int kThreads = 4;

// The steady clock does not jump when the system time is set, so a time written into a line can be
// subtracted from a later reading in this process.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Client and server live in one process, so each connection uses two descriptors. A thousand
// clients need over 2000, which can exceed the soft limit; it is raised here to the hard limit.
void RaiseFileLimit() {
  rlimit r;
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
}

// Returns a connected, blocking socket that the caller must close, or -1 when the connection
// fails.
int ConnectTo(const std::string& address, uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  // Without this the kernel may hold back a small packet until earlier data is acknowledged, and
  // that wait would show up in the measured latency.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// A stream socket may take only part of the data, so the pointer and count move on by what was
// accepted until nothing is left.
bool SendAll(int fd, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the whole benchmark.
    ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
    if (r <= 0) return false;
    p += r;
    n -= (size_t)r;
  }
  return true;
}

// Reads whole frames from a stream.
struct FrameReader {
  // Bytes from pos to the end are unread. Frames before pos were already handed out and stay until
  // Compact drops them.
  std::vector<uint8_t> buffer;
  size_t pos = 0;
  // Appends what the socket has; false when it closed.
  bool Fill(int fd) {
    uint8_t chunk[16384];
    for (;;) {
      // The socket itself is blocking, so the flag makes this one call return at once when nothing
      // is left. The loop therefore empties the socket without stalling the thread.
      ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        buffer.insert(buffer.end(), chunk, chunk + n);
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
  // Hands out one complete frame and moves pos past it. False means that only part of a frame, or
  // nothing, is left, and more bytes must be received before calling again.
  bool Next(NetMessage* m) {
    if (buffer.size() - pos < NET_HEADER_SIZE) return Compact();
    // The payload length sits in header bytes 6 and 7, low byte first: 0x2C, 0x01 gives 44 + 256 =
    // 300.
    size_t length = buffer[pos + 6] | (buffer[pos + 7] << 8);
    if (buffer.size() - pos < NET_HEADER_SIZE + length) return Compact();
    NetMessageFromBytes(buffer.data() + pos, NET_HEADER_SIZE + length, m);
    pos += NET_HEADER_SIZE + length;
    return true;
  }
  // Runs only when no whole frame is left, so a batch of frames costs one erase instead of one per
  // frame. It returns false so that Next can pass the result straight on.
  bool Compact() {
    buffer.erase(buffer.begin(), buffer.begin() + (ptrdiff_t)pos);
    pos = 0;
    return false;
  }
};

// Blocking wait for one message of the given id (others are skipped).
bool WaitFor(int fd, FrameReader& r, WORD id, WORD* code) {
  for (;;) {
    NetMessage m;
    // Frames already buffered are checked before receiving, because one recv can bring several
    // answers; blocking first could wait for bytes that have already arrived. A null code accepts
    // the message on its id alone.
    while (r.Next(&m))
      if (m.id == id) return !code || NetReadResult(m, code);
    uint8_t chunk[4096];
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    r.buffer.insert(r.buffer.end(), chunk, chunk + n);
  }
}

struct Client {
  int fd = -1;
  std::string user;
  // Belongs to the client because a frame can be split between reads, and bytes left after one
  // step must still be there for the next.
  FrameReader reader;
  int sent = 0, inFlight = 0;
};

// The line carries its send time as 16 hex digits.
void SendLine(Client& c) {
  // Holds 16 digits, the six characters of the tail and a terminator, 23 units in all.
  char16_t text[24];
  int64_t t = NowNs();
  // Takes four bits at a time from the top: i = 0 shifts by 60 and i = 15 by 0, so a time ending
  // in 0x1A ends in the digits 1 and a.
  for (int i = 0; i < 16; ++i) text[i] = u"0123456789abcdef"[(t >> (60 - 4 * i)) & 15];
  std::memcpy(text + 16, u" fore!", 7 * sizeof(char16_t));
  NetPacket p;
  NetBuildChat(&p, c.user.c_str(), nullptr, text);
  SendAll(c.fd, &p, PacketSize(&p));
  c.sent++;
  c.inFlight++;
}

// Reverses SendLine and expects its exact form, 16 lower-case hex digits at the start of the text;
// 'a' becomes 97 - 97 + 10 = 10.
int64_t LineTime(const NetChat& chat) {
  int64_t t = 0;
  for (int i = 0; i < 16; ++i) {
    char16_t ch = chat.text[i];
    t = (t << 4) | (ch <= u'9' ? ch - u'0' : ch - u'a' + 10);
  }
  return t;
}

// A server on its own thread, with a fresh database, for one benchmark.
struct BenchServer {
  // On failure ok stays false and error holds the reason, so a caller must test ok before
  // connecting.
  explicit BenchServer(HashCost cost) {
    RaiseFileLimit();
    if (!mkdtemp(dir)) {
      error = "no temporary folder";
      return;
    }
    // The last part of the loopback address comes from the process id, between 200 and 249, which
    // makes a clash between simultaneous runs less likely: id 12345 gives 245.
    settings.listenAddress = "127.0.0." + std::to_string(200 + getpid() % 50);
    // Port 0 asks the system for a free port, so Connect gets the real numbers from the server,
    // not from these settings.
    settings.registrationPort = 0;
    settings.connectionPort = 0;
    settings.database = std::string(dir) + "/users.db";
    settings.logFile = "/dev/null";
    settings.hashCost = cost;
    settings.workers = 4;
    settings.maxClients = 5000;
    server = std::make_unique<GameServer>(settings);
    if (!server->Start(&error)) return;
    loop = std::thread([this] { server->Run(); });
    ok = true;
  }
  // Stop has to come before join, because the thread ends only when Run returns. The folder goes
  // last, once the server thread has finished.
  ~BenchServer() {
    if (ok) server->Stop();
    if (loop.joinable()) loop.join();
    std::system((std::string("rm -rf '") + dir + "'").c_str());
  }
  int Connect(bool registration) {
    return ConnectTo(settings.listenAddress,
                     registration ? server->RegistrationPort() : server->ConnectionPort());
  }
  char dir[32] = "/tmp/server-bench-XXXXXX";
  ServerSettings settings;
  std::unique_ptr<GameServer> server;
  std::thread loop;
  std::string error;
  bool ok = false;
};

// Every client sends its login at once; the seconds until the last answer.
double LoginAll(std::vector<Client>& clients, int* ok) {
  // The clock covers sending as well as waiting. Waiting in client order does not distort the
  // total, since answers that come early simply lie in their sockets until their turn.
  int64_t t0 = NowNs();
  for (auto& c : clients) {
    NetPacket p;
    NetBuildLogin(&p, c.user.c_str(), "pw");
    SendAll(c.fd, &p, PacketSize(&p));
  }
  *ok = 0;
  for (auto& c : clients) {
    WORD code = 1;
    if (WaitFor(c.fd, c.reader, CSM_LOGIN_RESULT, &code) && code == 0) ++*ok;
  }
  return (double)(NowNs() - t0) / 1e9;
}

struct ChatResult {
  int64_t delivered = 0, expected = 0;
  // The rate is in deliveries per second, the percentiles are in milliseconds.
  double rate = 0, p50 = 0, p99 = 0;
};

// Drives the chat with kThreads threads, each over its own clients and
// epoll. pacedRate > 0: lines are sent on a schedule of that many per second
// in all, lines per client in total; else every client keeps window lines in
// flight. Every line reaches each member of its room once.
ChatResult RunChat(std::vector<Client>& clients, int pacedRate, int linesPerClient, int window) {
  // Both runs use the same clients, so without this reset the second would start with the first
  // run's count and stop short of its own.
  for (auto& c : clients) c.sent = c.inFlight = 0;
  std::atomic<int64_t> delivered{0};
  int64_t expected = 0;
  for (size_t i = 0; i < clients.size(); ++i) {
    size_t room = i / kRoom;
    // For client 995 the room is 62 and the size min(16, 1000 - 992) = 8. With 40 lines each, the
    // sum comes to (992 * 16 + 8 * 8) * 40 = 637,440 deliveries.
    int64_t size = std::min<int64_t>(kRoom, (int64_t)clients.size() - (int64_t)room * kRoom);
    expected += size * linesPerClient;
  }
  // Each thread appends to its own list, so no lock is needed while timing; the lists are merged
  // after the join.
  std::vector<std::vector<uint32_t>> latencies(kThreads);
  int64_t c0 = NowNs();
  std::atomic<int64_t> lastDelivery{c0};
  std::vector<std::thread> drivers;
  for (int k = 0; k < kThreads; ++k)
    drivers.emplace_back([&, k] {
      int ep = epoll_create1(0);
      std::vector<Client*> mine;
      // Client i goes to thread i % kThreads. Only that thread touches its socket, reader and
      // counters during the run, which is why they need no locking.
      for (size_t i = (size_t)k; i < clients.size(); i += kThreads) mine.push_back(&clients[i]);
      for (Client* c : mine) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.ptr = c;
        epoll_ctl(ep, EPOLL_CTL_ADD, c->fd, &e);
        // Fills the window once; after that each echo of an own line releases the next. This start
        // does not look at linesPerClient, so window must not be larger.
        if (!pacedRate)
          for (int w = 0; w < window; ++w) SendLine(*c);
      }
      auto& lat = latencies[k];
      lat.reserve((size_t)(expected / kThreads + 1024));
      // A lost line would keep the count below expected for good, so the loop also gives up after
      // 120 seconds.
      int64_t start = NowNs(), deadline = start + 120'000'000'000LL;
      int64_t budget = (int64_t)mine.size() * linesPerClient, sentHere = 0;
      // At 4000 lines per second over 4 threads this is 0.000001 lines per nanosecond, so 5 ms
      // after the start 5 lines are due.
      double perNs = pacedRate / (double)kThreads / 1e9;
      size_t next = 0;
      epoll_event events[256];
      while (delivered.load(std::memory_order_relaxed) < expected && NowNs() < deadline) {
        if (pacedRate) {
          // What is due follows from the time since the start, not from the last send, so a thread
          // that falls behind catches up and the offered rate holds.
          int64_t due = std::min<int64_t>(budget, (int64_t)((double)(NowNs() - start) * perNs));
          for (; sentHere < due; ++sentHere) {
            SendLine(*mine[next]);
            next = (next + 1) % mine.size();
          }
        }
        // The 1 ms timeout brings the loop back to the schedule and the deadline even when nothing
        // arrives.
        int n = epoll_wait(ep, events, 256, 1);
        for (int e = 0; e < n; ++e) {
          Client* c = static_cast<Client*>(events[e].data.ptr);
          c->reader.Fill(c->fd);
          NetMessage m;
          int64_t got = 0;
          // Frames are taken until none is whole. Fill has already emptied the socket, so epoll
          // would not report again for frames left in the reader.
          while (c->reader.Next(&m)) {
            NetChat chat;
            if (m.id != CSM_CHANNEL_MESSAGE || !NetReadChat(m, &chat)) continue;
            int64_t now = NowNs();
            // Stored in microseconds to fit 32 bits: 2,500,000 ns becomes 2500, and anything too
            // long is capped.
            lat.push_back((uint32_t)std::min<int64_t>((now - LineTime(chat)) / 1000, UINT32_MAX));
            ++got;
            // A line reaches the whole room, but only its sender reacts to it, so one line leads
            // to one new line and the window keeps its size.
            if (!pacedRate && c->user == chat.sender && c->sent < linesPerClient) SendLine(*c);
          }
          if (got) {
            delivered.fetch_add(got, std::memory_order_relaxed);
            lastDelivery.store(NowNs(), std::memory_order_relaxed);
          }
        }
      }
      close(ep);
    });
  for (auto& t : drivers) t.join();
  ChatResult r;
  r.delivered = delivered.load();
  r.expected = expected;
  // Time is counted up to the last delivery, so waiting out the deadline for lost lines does not
  // lower the rate.
  r.rate = (double)r.delivered / ((double)(lastDelivery.load() - c0) / 1e9);
  std::vector<uint32_t> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  // Picks the sample at q * (n - 1), rounded down: of 1000 samples p99 is index 989. Division by
  // 1000 turns microseconds into milliseconds, and no samples give 0.
  auto pct = [&](double q) { return all.empty() ? 0.0 : all[(size_t)(q * (double)(all.size() - 1))] / 1000.0; };
  r.p50 = pct(0.50);
  r.p99 = pct(0.99);
  return r;
}

void BM_ServerThousandClients(benchmark::State& state) {
  BenchServer bench(HashCost::kMin);
  if (!bench.ok) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  std::vector<Client> clients(kClients);
  for (int i = 0; i < kClients; ++i) clients[i].user = "golfer" + std::to_string(i);

  // Registration over 8 connections, requests pipelined.
  {
    std::vector<std::thread> regs;
    for (int k = 0; k < 8; ++k)
      regs.emplace_back([&, k] {
        int fd = bench.Connect(true);
        FrameReader r;
        // Connection k registers clients k, k + 8, k + 16 and so on, 125 each. It sends them all
        // before reading as many answers, which saves a round trip per user.
        for (int i = k; i < kClients; i += 8) {
          std::u16string id(clients[i].user.begin(), clients[i].user.end());
          NetPacket p;
          NetBuildRegisterUser(&p, NetMakeRegUserForm(id.c_str(), u"pw", u"Bench", u"", u""));
          SendAll(fd, &p, PacketSize(&p));
        }
        for (int i = k; i < kClients; i += 8) WaitFor(fd, r, CSM_REGISTER_USER_RESULT, nullptr);
        close(fd);
      });
    for (auto& t : regs) t.join();
  }

  for (auto _ : state) {
    // Logins: every client connects, then all log in at once.
    for (auto& c : clients) c.fd = bench.Connect(false);
    int ok = 0;
    double loginSeconds = LoginAll(clients, &ok);
    if (ok != kClients) {
      state.SkipWithError("logins failed");
      break;
    }

    // Rooms of 16: the first of each creates it, the others join.
    int64_t expected = 0;
    // Each client waits for its answer before the next one sends, so a room exists before anyone
    // joins it: client 32 creates Room 2, then 33 to 47 join.
    for (int i = 0; i < kClients; ++i) {
      Client& c = clients[i];
      std::string name = "Room " + std::to_string(i / kRoom);
      std::u16string wname(name.begin(), name.end());
      NetPacket p;
      // Starts as a failure, so a connection that closes before answering is not taken for
      // success.
      WORD code = 1;
      if (i % kRoom == 0) {
        NetBuildChannelInfo(&p, CSM_CREATE_CHANNEL, NetMakeChannelInfo(wname.c_str(), "", CHANNEL_TYPE_CHAT, 0));
        SendAll(c.fd, &p, PacketSize(&p));
        WaitFor(c.fd, c.reader, CSM_CREATE_CHANNEL_RESULT, &code);
      } else {
        NetBuildJoinChannel(&p, CHANNEL_TYPE_CHAT, wname.c_str(), nullptr);
        SendAll(c.fd, &p, PacketSize(&p));
        WaitFor(c.fd, c.reader, CSM_JOIN_CHANNEL_RESULT, &code);
      }
      if (code != 0) {
        state.SkipWithError("channel set-up failed");
        break;
      }
    }
    for (int start = 0; start < kClients; start += kRoom) {
      int64_t size = std::min(kRoom, kClients - start);
      expected += size * size * kMessagesPerClient;
    }

    (void)expected;
    // Offered load: lines paced to kPacedLines per second in all.
    ChatResult paced = RunChat(clients, kPacedLines, kPacedSeconds * kPacedLines / kClients, 0);
    // Saturation: each client keeps kWindow lines in flight.
    ChatResult flat = RunChat(clients, 0, kMessagesPerClient, kWindow);
    state.counters["logins_per_s"] = kClients / loginSeconds;
    state.counters["paced_delivered_per_s"] = paced.rate;
    state.counters["paced_p50_ms"] = paced.p50;
    state.counters["paced_p99_ms"] = paced.p99;
    state.counters["paced_lost"] = (double)(paced.expected - paced.delivered);
    state.counters["max_delivered_per_s"] = flat.rate;
    state.counters["max_p99_ms"] = flat.p99;
    state.counters["max_lost"] = (double)(flat.expected - flat.delivered);
    for (auto& c : clients) {
      close(c.fd);
      c.fd = -1;
    }
  }
}

// Logins at the cost a real server runs (interactive), 64 at once.
void BM_ServerLoginsInteractiveCost(benchmark::State& state) {
  BenchServer bench(HashCost::kInteractive);
  if (!bench.ok) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  constexpr int kUsers = 64;
  {
    int fd = bench.Connect(true);
    FrameReader r;
    for (int i = 0; i < kUsers; ++i) {
      // The second letter changes every 26 users, which keeps names unique: 1 gives Ba and 27
      // gives Bb. The login loop below must build the same names.
      std::u16string id = u"slow" + std::u16string(1, (char16_t)(u'A' + i % 26)) + (char16_t)(u'a' + i / 26);
      NetPacket p;
      NetBuildRegisterUser(&p, NetMakeRegUserForm(id.c_str(), u"pw", u"Bench", u"", u""));
      SendAll(fd, &p, PacketSize(&p));
    }
    for (int i = 0; i < kUsers; ++i) WaitFor(fd, r, CSM_REGISTER_USER_RESULT, nullptr);
    close(fd);
  }
  for (auto _ : state) {
    std::vector<Client> clients(kUsers);
    for (int i = 0; i < kUsers; ++i) {
      clients[i].fd = bench.Connect(false);
      clients[i].user = std::string("slow") + (char)('A' + i % 26) + (char)('a' + i / 26);
    }
    int ok = 0;
    double loginSeconds = LoginAll(clients, &ok);
    // Divides the logins that succeeded, not kUsers, so failures lower the figure.
    state.counters["logins_per_s"] = ok / loginSeconds;
    for (auto& c : clients) close(c.fd);
  }
}

}  // namespace

// One iteration already contains the whole load. Wall time is used because the work happens on
// other threads, which the main thread's CPU time would miss.
BENCHMARK(BM_ServerThousandClients)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerLoginsInteractiveCost)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
