/*
 * Runs two TCP ports on one epoll thread: registration and score upload on one, login, channels,
 * chat and tours on the other. Received bytes are cut into frames, handled by port, and the
 * replies gather per connection until the end of the round of events. Password and database work
 * goes to worker threads, and a connection waiting for such an answer is not read meanwhile.
 * Closing a connection only marks it; Reap erases it after the round, so pointers held in member
 * lists and event handlers stay valid until then. Stop only writes to an eventfd and may come from
 * another thread; the rest expects the loop's thread.
 */
#include "server/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// epoll tags of the fixed descriptors; connections use their own ids.
constexpr uint64_t kTagRegListener = 1;
constexpr uint64_t kTagConnListener = 2;
constexpr uint64_t kTagStop = 3;
constexpr uint64_t kTagWorkers = 4;
constexpr uint64_t kTagTimer = 5;

// A connection whose unsent output passes this is too slow to keep.
constexpr size_t kMaxOutput = 1u << 20;
// One event reads at most this much. Epoll is level-triggered here, so the remainder is reported
// again next round and one busy client cannot hold up the others.
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kMaxPendingJobs = 4096;

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The wire order is little-endian whatever the host uses, and byte access needs no alignment:
// bytes 34 12 give 0x1234.
WORD LoadU16(const uint8_t* p) { return (WORD)(p[0] | (p[1] << 8)); }
DWORD LoadU32(const uint8_t* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }

// A char[16] field as sent: terminated inside the field, 1 to 15 bytes.
bool FieldText(const uint8_t* field, size_t size, std::string* out) {
  // A field filled to its last byte has no terminator and is refused. A field starting with zero
  // succeeds with empty text, so callers that need content test for that themselves.
  const void* nul = std::memchr(field, 0, size);
  if (!nul) return false;
  out->assign(reinterpret_cast<const char*>(field), (size_t)(static_cast<const uint8_t*>(nul) - field));
  return true;
}

bool UserIdValid(const std::string& id) {
  if (id.empty() || id.size() >= NET_USERID_SIZE) return false;
  // Bytes from 0x80 up pass. Control bytes are refused; IDs are written to the log, where a
  // newline would split the entry.
  for (unsigned char ch : id)
    if (ch < 0x20 || ch == 0x7f) return false;
  return true;
}

bool WideTerminated(const uint8_t* field, size_t chars, std::u16string* out) {
  out->clear();
  for (size_t i = 0; i < chars; ++i) {
    char16_t ch = (char16_t)LoadU16(field + 2 * i);
    // Success needs a zero inside the field. On failure out holds the whole field's characters, so
    // the result must be checked before the text is used.
    if (ch == 0) return true;
    out->push_back(ch);
  }
  return false;
}

std::u16string WideName(const WCHAR* name, size_t chars) {
  std::u16string s;
  for (size_t i = 0; i < chars && name[i]; ++i) s.push_back(name[i]);
  return s;
}

// Printable form of a channel name for the log.
std::string LogName(const std::u16string& name) {
  std::string s;
  for (char16_t ch : name) s.push_back(ch >= 0x20 && ch < 0x7f ? (char)ch : '?');
  return s;
}

int ListenOn(uint32_t address, uint16_t port, std::string* error) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = "socket failed";
    return -1;
  }
  int one = 1;
  // Lets a restarted server bind again while connections of its previous run are still in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 512) != 0) {
    *error = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

// Asks the socket rather than the settings, because binding to port 0 makes the kernel choose one.
uint16_t BoundPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

}  // namespace

// Cuts one frame from the front of data without consuming it: four 16-bit words (id, sub-id,
// reserved, payload length), then the payload. The caller advances by header plus length once the
// result is kWhole.
FrameState ServerTakeFrame(const uint8_t* data, size_t n, bool registrationPort, NetMessage* message) {
  if (n < NET_HEADER_SIZE) return FrameState::kPartial;
  WORD id = LoadU16(data);
  WORD length = LoadU16(data + 6);
  size_t limit = registrationPort && id == CSM_UPDATE_OFFLINESCORE ? SERVER_MAX_UPLOAD : NET_MAX_PAYLOAD;
  // Tested before the payload has arrived, so an oversized length is rejected from the header
  // alone and is not buffered for.
  if (length > limit) return FrameState::kBad;
  if (n < NET_HEADER_SIZE + length) return FrameState::kPartial;
  message->id = id;
  message->subId = LoadU16(data + 2);
  message->reserved = LoadU16(data + 4);
  message->length = length;
  // Points into the caller's buffer, so the message is valid only while that buffer is neither
  // changed nor resized.
  message->payload = data + NET_HEADER_SIZE;
  return FrameState::kWhole;
}

GameServer::GameServer(ServerSettings settings) : settings_(std::move(settings)) {}

GameServer::~GameServer() {
  for (auto& [id, c] : conns_)
    if (c->fd >= 0) close(c->fd);
  // The workers' eventfd is absent from this list because AuthWorkers closes it itself. Start may
  // have failed half-way, which leaves the later descriptors at a negative value.
  for (int fd : {regListener_, connListener_, stopFd_, timerFd_, epoll_})
    if (fd >= 0) close(fd);
  if (log_) std::fclose(log_);
}

void GameServer::Log(const std::string& line) {
  char stamp[32];
  time_t now = time(nullptr);
  tm t;
  gmtime_r(&now, &t);
  strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &t);
  std::fprintf(log_ ? log_ : stderr, "%s %s\n", stamp, line.c_str());
  std::fflush(log_ ? log_ : stderr);
}

// Opens everything in order of dependence and returns false with a text at the first failure. What
// was opened by then stays in the members for the destructor to close.
bool GameServer::Start(std::string* error) {
  if (!settings_.logFile.empty()) {
    log_ = std::fopen(settings_.logFile.c_str(), "a");
    if (!log_) {
      *error = "cannot open log " + settings_.logFile;
      return false;
    }
  }
  in_addr a;
  if (inet_pton(AF_INET, settings_.listenAddress.c_str(), &a) != 1) {
    *error = "bad listen address";
    return false;
  }
  listenAddress_ = ntohl(a.s_addr);
  regListener_ = ListenOn(listenAddress_, settings_.registrationPort, error);
  if (regListener_ < 0) return false;
  connListener_ = ListenOn(listenAddress_, settings_.connectionPort, error);
  if (connListener_ < 0) return false;
  // Read back after binding; the connection port is also what clients are told in the server
  // information.
  registrationPort_ = BoundPort(regListener_);
  connectionPort_ = BoundPort(connListener_);
  // Has to precede the epoll registration below, since the workers' eventfd is created here.
  if (!workers_.Start(settings_, error)) return false;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (epoll_ < 0 || stopFd_ < 0 || timerFd_ < 0) {
    *error = "epoll set-up failed";
    return false;
  }
  // First expiry after one second, then one each second; this paces the idle check.
  itimerspec every{{1, 0}, {1, 0}};
  timerfd_settime(timerFd_, 0, &every, nullptr);
  auto add = [&](int fd, uint64_t tag) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = tag;
    return epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) == 0;
  };
  if (!add(regListener_, kTagRegListener) || !add(connListener_, kTagConnListener) || !add(stopFd_, kTagStop) ||
      !add(workers_.EventFd(), kTagWorkers) || !add(timerFd_, kTagTimer)) {
    *error = "epoll set-up failed";
    return false;
  }
  for (const TourSetting& setting : settings_.tours) {
    auto t = std::make_unique<Tour>();
    t->setting = setting;
    // Tour numbers start at 1, so that 0 in a client's record matches no tour. TourCommand turns
    // number n back into tours_[n - 1], which holds because tours_ only grows here, by one per
    // accepted tour.
    t->index = (uint32_t)tours_.size() + 1;
    std::u16string name(setting.name.begin(), setting.name.end());
    auto key = std::make_pair((BYTE)CHANNEL_TYPE_TOUR, name);
    // A second tour of the same name is skipped. Nothing has been stored for it yet, so its number
    // goes to the next one.
    if (channels_.count(key)) continue;
    auto ch = std::make_unique<Channel>();
    ch->info = NetMakeChannelInfo(name.c_str(), settings_.tourManager.c_str(), CHANNEL_TYPE_TOUR, 0);
    ch->name = name;
    ch->permanent = true;
    // Channel and tour point at each other without owning. The objects sit behind unique_ptr, so
    // growth of the containers does not move them.
    ch->tour = t.get();
    t->channel = ch.get();
    channelOrder_[CHANNEL_TYPE_TOUR].push_back(ch.get());
    channels_[key] = std::move(ch);
    tours_.push_back(std::move(t));
  }
  Log("listening on " + settings_.listenAddress + " registration port " + std::to_string(registrationPort_) +
      " connection port " + std::to_string(connectionPort_));
  return true;
}

void GameServer::Stop() {
  uint64_t one = 1;
  // The counter is not read back, so the descriptor stays readable and a stop requested before Run
  // begins still ends it.
  if (stopFd_ >= 0) (void)!write(stopFd_, &one, sizeof one);
}

void GameServer::Run() {
  while (RunOnce(-1)) {
  }
  Shutdown();
}

// Handles one batch of up to 256 events, then sends and cleans up through Reap. Returns false when
// the loop should end: after a stop request, or when epoll_wait fails for a reason other than an
// interrupting signal.
bool GameServer::RunOnce(int timeoutMs) {
  epoll_event events[256];
  int n = epoll_wait(epoll_, events, 256, timeoutMs);
  if (n < 0) return errno == EINTR;
  bool running = true;
  for (int i = 0; i < n; ++i) {
    uint64_t tag = events[i].data.u64;
    if (tag == kTagStop) {
      // The rest of the batch is still handled before the function returns.
      running = false;
    } else if (tag == kTagRegListener || tag == kTagConnListener) {
      Accept(tag == kTagRegListener ? regListener_ : connListener_, tag == kTagRegListener);
    } else if (tag == kTagWorkers) {
      OnAuthResults();
    } else if (tag == kTagTimer) {
      // The read clears the timer's readable state; without it epoll would report the timer again
      // at once. Several missed ticks collapse into one check.
      uint64_t ticks;
      (void)!read(timerFd_, &ticks, sizeof ticks);
      IdleCheck();
    } else {
      auto it = conns_.find(tag);
      // Looked up by id rather than by a stored pointer. An earlier event in this batch may have
      // killed the connection, for example through a failed send.
      if (it == conns_.end() || it->second->dead || it->second->failing) continue;
      Conn* c = it->second.get();
      // Epoll reports these two even when no events are asked for, so a connection waiting for a
      // worker can also end here.
      if (events[i].events & (EPOLLERR | EPOLLHUP)) {
        Kill(c, "connection lost");
        continue;
      }
      if (events[i].events & EPOLLOUT) OnWritable(c);
      if (!c->dead && (events[i].events & EPOLLIN)) OnReadable(c);
    }
  }
  Reap();
  return running;
}

// Logs out and closes the clients first and stops the workers afterwards. Results that arrive in
// between are not collected.
void GameServer::Shutdown() {
  for (auto& [id, c] : conns_)
    if (!c->dead) Kill(c.get(), "server stopping");
  Reap();
  workers_.Stop();
  Log("stopped");
}

void GameServer::Accept(int listener, bool registration) {
  for (;;) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // The limit counts both ports together, and also dead connections that Reap has not yet
    // erased. The surplus socket is accepted and closed, so it does not remain in the backlog and
    // wake the loop again.
    if ((int)conns_.size() >= settings_.maxClients) {
      close(fd);
      Log("refused a connection: client limit reached");
      continue;
    }
    int one = 1;
    // Replies are small and already gathered per round, so waiting to merge them in the kernel
    // would only add delay.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Adopt(fd, registration);
  }
}

bool GameServer::Adopt(int fd, bool registration) {
  {
    auto c = std::make_unique<Conn>();
    // Ids double as epoll tags and must stay clear of the fixed tags 1 to 5. They are not reused,
    // so a late worker result cannot reach a newer connection.
    c->id = nextId_++;
    c->fd = fd;
    c->registration = registration;
    c->lastActive = NowSeconds();
    sockaddr_in local{};
    socklen_t llen = sizeof local;
    // Kept for the server information reply: when listening on every interface, this is the
    // address the client actually reached.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen) == 0 && local.sin_family == AF_INET)
      c->localAddress = ntohl(local.sin_addr.s_addr);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = c->id;
    c->events = EPOLLIN;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) {
      close(fd);
      return false;
    }
    conns_[c->id] = std::move(c);
  }
  return true;
}

// Recomputes which events are wanted from busy and the unsent output, and calls the kernel only on
// a change. It has to run after either of them changes, which ProcessInput and OnWritable do at
// their end.
void GameServer::UpdateEvents(Conn* c) {
  if (c->dead) return;
  // With input waiting and EPOLLIN left on, a busy connection would wake the loop without pause.
  // The bytes stay in the kernel's buffer instead.
  uint32_t want = (c->busy ? 0u : (uint32_t)EPOLLIN) | (c->outPos < c->out.size() ? (uint32_t)EPOLLOUT : 0u);
  if (want == c->events) return;
  epoll_event e{};
  e.events = want;
  e.data.u64 = c->id;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, c->fd, &e);
  c->events = want;
}

void GameServer::OnReadable(Conn* c) {
  size_t old = c->in.size();
  // Grow first, receive straight into the new tail, then cut back to what came. With 10 bytes held
  // and 100 received, the size goes from 10 to 65546 to 110.
  c->in.resize(old + kReadChunk);
  ssize_t n = recv(c->fd, c->in.data() + old, kReadChunk, 0);
  if (n <= 0) {
    c->in.resize(old);
    // Neither of these is a lost connection; the next event tries again. A result of 0 means the
    // client has closed its side.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    Kill(c, n == 0 ? "closed by the client" : "receive failed");
    return;
  }
  c->in.resize(old + (size_t)n);
  c->lastActive = NowSeconds();
  ProcessInput(c);
}

// Handles the complete frames in the input buffer in order. OnReadable calls it with new bytes,
// and OnAuthResults calls it to go on with frames that arrived behind a request sent to the
// workers.
void GameServer::ProcessInput(Conn* c) {
  size_t pos = 0;
  // A handler may set busy through Submit. Stopping there keeps replies in request order and lets
  // a login take effect before the frames after it are judged.
  while (!c->dead && !c->busy) {
    NetMessage m;
    FrameState state = ServerTakeFrame(c->in.data() + pos, c->in.size() - pos, c->registration, &m);
    if (state == FrameState::kPartial) break;
    if (state == FrameState::kBad) {
      Kill(c, "oversized frame");
      return;
    }
    pos += NET_HEADER_SIZE + m.length;
    bool keep = c->registration ? HandleRegistration(c, m) : HandleConnection(c, m);
    if (!keep) {
      Kill(c, "malformed or unknown message");
      return;
    }
  }
  // Removed once at the end and not per frame, because the payloads point into this buffer. A
  // partial frame moves to the front and waits for more bytes.
  if (!c->dead) c->in.erase(c->in.begin(), c->in.begin() + (ptrdiff_t)pos);
  UpdateEvents(c);
}

void GameServer::OnWritable(Conn* c) {
  while (c->outPos < c->out.size()) {
    // Without MSG_NOSIGNAL, writing to a connection the client has closed could raise SIGPIPE.
    ssize_t n = send(c->fd, c->out.data() + c->outPos, c->out.size() - c->outPos, MSG_NOSIGNAL);
    if (n < 0) {
      // The unsent rest makes UpdateEvents ask for EPOLLOUT, so sending goes on when the socket
      // has room.
      if (errno == EAGAIN || errno == EINTR) break;
      Fail(c, "send failed");
      return;
    }
    c->outPos += (size_t)n;
  }
  // The sent part stays in the buffer until everything is out, which avoids shifting the remainder
  // after each partial send.
  if (c->outPos == c->out.size()) {
    c->out.clear();
    c->outPos = 0;
  }
  UpdateEvents(c);
}

// Failures while sending only mark the connection: it is closed between
// events, so that no member list changes while it is being walked.
void GameServer::Fail(Conn* c, const char* reason) {
  if (c->dead || c->failing) return;
  c->failing = reason;
  failing_.push_back(c);
}

// Output is gathered per connection and written once per round of events,
// so a client that many lines reach in one round gets them in one send.
void GameServer::Send(Conn* c, const NetPacket& packet) {
  if (c->dead || c->failing) return;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(&packet);
  size_t n = PacketSize(&packet);
  // Counts only unsent bytes. With 1,048,000 waiting, a packet of 576 just fits the limit of
  // 1,048,576 and one of 577 fails the connection.
  if (c->out.size() - c->outPos + n > kMaxOutput) {
    Fail(c, "too slow to read its messages");
    return;
  }
  // A connection with older unsent output is either on the list already or waiting for EPOLLOUT,
  // so it needs no new entry. This keeps it in dirty_ at most once.
  if (!c->dirty && c->outPos == c->out.size()) {
    c->dirty = true;
    dirty_.push_back(c);
  }
  c->out.insert(c->out.end(), data, data + n);
}

void GameServer::FlushDirty() {
  std::vector<Conn*> batch;
  batch.swap(dirty_);
  for (Conn* c : batch) {
    c->dirty = false;
    if (!c->dead && !c->failing) OnWritable(c);
  }
}

void GameServer::SendResult(Conn* c, WORD id, WORD code) {
  // Result replies carry the code as their content; NetBuildResult fills the whole packet.
  NetPacket p;
  NetBuildResult(&p, id, code);
  Send(c, p);
}

// Closes a connection at once but keeps the object until Reap. A second call does nothing, so each
// connection enters doomed_ once. Output not yet sent is lost.
void GameServer::Kill(Conn* c, const char* reason) {
  if (c->dead) return;
  // Comes before the dead mark and the close, as Logout needs the user and channel to tell the
  // other members.
  if (c->loggedIn) Logout(c);
  c->dead = true;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, c->fd, nullptr);
  close(c->fd);
  c->fd = -1;
  if (!c->registration) Log("connection " + std::to_string(c->id) + " closed: " + reason);
  doomed_.push_back(c);
}

// Ends a round: sends gathered output, closes what failed, then erases the dead. Closing queues
// leave notices to other members, and sending those may fail further connections, so the first two
// steps repeat until a flush brings no new failure.
void GameServer::Reap() {
  for (;;) {
    FlushDirty();
    if (failing_.empty()) break;
    std::vector<Conn*> batch;
    batch.swap(failing_);
    for (Conn* c : batch) Kill(c, c->failing);
  }
  // Only now do dirty_ and failing_ hold no pointers to these objects. Erasing earlier would leave
  // dangling entries there and in the event handlers.
  for (Conn* c : doomed_) conns_.erase(c->id);
  doomed_.clear();
}

void GameServer::IdleCheck() {
  int64_t now = NowSeconds();
  for (auto& [id, c] : conns_) {
    // Logged-in users may stay silent without limit. A busy connection is waiting for the server,
    // so that time is not held against it.
    if (c->dead || c->busy || c->loggedIn) continue;
    // Kill does not erase from conns_, which is what allows it inside this loop. With a limit of
    // 60, silence of 60 seconds is kept and 61 is closed.
    if (now - c->lastActive > settings_.idleSeconds) Kill(c.get(), "idle");
  }
}

// Passes a job to the workers and pauses the connection's input until the answer is back, so a
// connection has at most one job under way.
void GameServer::Submit(Conn* c, AuthJob job) {
  if (workers_.Pending() >= kMaxPendingJobs) {
    // A flood of hashing requests is refused rather than queued without end.
    static const WORD reply[] = {CSM_REGISTER_USER_RESULT, CSM_CHECK_USERID_RESULT, CSM_CHECK_LOGIN_RESULT,
                                 CSM_LOGIN_RESULT, CSM_UPDATE_OFFLINESCORE_RESULT};
    // The table follows the order of AuthKind, which serves as its index: kUpload is 4 and picks
    // the upload result. A new kind needs its entry at the same place.
    SendResult(c, reply[(int)job.kind], CSM_ERR_SERVICE_UNAVAILABLE);
    return;
  }
  job.connection = c->id;
  c->busy = true;
  workers_.Submit(std::move(job));
}

// Turns worker results into replies and sets the connections going again. Sessions are changed
// here on the loop's thread, so they need no lock.
void GameServer::OnAuthResults() {
  for (AuthResult& r : workers_.Take()) {
    auto it = conns_.find(r.connection);
    // The client may have gone while the worker was busy. A registration or upload has then still
    // been carried out; just the reply is dropped.
    if (it == conns_.end() || it->second->dead) continue;
    Conn* c = it->second.get();
    c->busy = false;
    c->lastActive = NowSeconds();
    switch (r.kind) {
      case AuthKind::kRegister:
        Log("register " + r.id + ": result " + std::to_string(r.code));
        SendResult(c, CSM_REGISTER_USER_RESULT, (WORD)r.code);
        break;
      case AuthKind::kCheckUserId:
        SendResult(c, CSM_CHECK_USERID_RESULT, (WORD)r.code);
        break;
      case AuthKind::kCheckLogin:
        Log("login check " + r.id + ": result " + std::to_string(r.code));
        SendResult(c, CSM_CHECK_LOGIN_RESULT, (WORD)r.code);
        break;
      case AuthKind::kUpload:
        Log("score upload " + r.id + ": result " + std::to_string(r.code));
        SendResult(c, CSM_UPDATE_OFFLINESCORE_RESULT, (WORD)r.code);
        break;
      case AuthKind::kLogin: {
        int code = r.code;
        // HandleLogin tested this before the job was queued, but two connections may have sent the
        // same login at once. The first result to arrive takes the session and the other is
        // refused here.
        if (code == 0 && (c->loggedIn || sessions_.count(r.id))) code = CSM_ERR_ALREADY_LOGGED_IN;
        if (code == 0) {
          c->loggedIn = true;
          c->user = r.id;
          sessions_[r.id] = c;
        }
        Log("login " + r.id + " on connection " + std::to_string(c->id) + ": result " + std::to_string(code));
        SendResult(c, CSM_LOGIN_RESULT, (WORD)code);
        break;
      }
    }
    // Runs after the reply has been queued, so answers to the frames held back follow it. It also
    // turns EPOLLIN on again unless the next frame starts another job.
    ProcessInput(c);
  }
}

// ---------------------------------------------------------------------------
// Registration port

// Both ports answer the service check: 0, or 12 for a wrong service header.
void GameServer::AnswerServiceCheck(Conn* c, const NetMessage& m) {
  NetServiceHeader h;
  bool ok = NetReadCheckService(m, &h) && NetServiceHeaderIsValid(h);
  SendResult(c, CSM_CHECK_SERVICE_RESULT, ok ? CSM_OK : CSM_ERR_SERVICE_VERSION);
}

// Handles one frame on the registration port. False makes the caller close the connection and is
// kept for ids without a known reply; a bad form gets an error code and the connection stays open.
bool GameServer::HandleRegistration(Conn* c, const NetMessage& m) {
  switch (m.id) {
    case CSM_CHECK_SERVICE:
      AnswerServiceCheck(c, m);
      return true;
    case CSM_REGISTER_USER: {
      REGUSERFORM form;
      // The form is read here for its validity and letter; the texts are taken from the raw
      // payload below, where their terminators can be checked.
      if (!NetReadRegisterUser(m, &form) || form.letter != 'N') {
        SendResult(c, CSM_REGISTER_USER_RESULT, CSM_ERR_REGUSERFORM);
        return true;
      }
      AuthJob job;
      job.kind = AuthKind::kRegister;
      std::u16string name, comment;
      const uint8_t* p = m.payload;
      // Fields are checked in payload order, so the first bad one decides the code: ID at 8,
      // password at 24, name at 40, e-mail at 88, comment at 216.
      if (!FieldText(p + 8, NET_USERID_SIZE, &job.id) || !UserIdValid(job.id)) {
        SendResult(c, CSM_REGISTER_USER_RESULT, CSM_ERR_INVALID_USERID);
        return true;
      }
      // The tour manager has no connection and commands to it are caught by name, so a client with
      // this ID would not receive them.
      if (job.id == settings_.tourManager) {  // the server's own user
        SendResult(c, CSM_REGISTER_USER_RESULT, CSM_ERR_GENERAL);
        return true;
      }
      if (!FieldText(p + 24, NET_USERID_SIZE, &job.password) || job.password.empty()) {
        SendResult(c, CSM_REGISTER_USER_RESULT, CSM_ERR_INVALID_PASSWORD);
        return true;
      }
      // Sizes of wide fields count characters: 24 of them from 40 take 48 bytes and end at 88,
      // where the e-mail starts.
      if (!WideTerminated(p + 40, 24, &job.name) || !FieldText(p + 88, 128, &job.email) ||
          !WideTerminated(p + 216, 128, &job.comment)) {
        SendResult(c, CSM_REGISTER_USER_RESULT, CSM_ERR_REGUSERFORM);
        return true;
      }
      Submit(c, std::move(job));
      return true;
    }
    case CSM_CHECK_USERID: {
      AuthJob job;
      job.kind = AuthKind::kCheckUserId;
      if (m.length != NET_USERID_SIZE || !FieldText(m.payload, NET_USERID_SIZE, &job.id) || !UserIdValid(job.id)) {
        SendResult(c, CSM_CHECK_USERID_RESULT, CSM_ERR_INVALID_USERID);
        return true;
      }
      Submit(c, std::move(job));
      return true;
    }
    case CSM_CHECK_LOGIN: {
      AuthJob job;
      job.kind = AuthKind::kCheckLogin;
      if (m.length != sizeof(NetCredentials)) {
        SendResult(c, CSM_CHECK_LOGIN_RESULT, CSM_ERR_INVALID_ARGUMENT);
        return true;
      }
      // A malformed ID cannot exist in the database, so it gets the same answer as an unknown one.
      // An empty password passes here and is left to the hash check.
      if (!FieldText(m.payload, NET_USERID_SIZE, &job.id) || !UserIdValid(job.id) ||
          !FieldText(m.payload + 16, NET_USERID_SIZE, &job.password)) {
        SendResult(c, CSM_CHECK_LOGIN_RESULT, CSM_ERR_NOT_REGISTERED);
        return true;
      }
      Submit(c, std::move(job));
      return true;
    }
    case CSM_UPDATE_OFFLINESCORE:
      HandleUpload(c, m);
      return true;
    default: {
      WORD reply = NetResultIdOf(m.id);
      if (reply == 0) return false;
      SendResult(c, reply, CSM_ERR_SERVICE_NOT_SUPPORTED);
      return true;
    }
  }
}

// Upload record: user ID, password, u32 count of what follows (64 + 8n), the
// 64-byte statistics, n best-round entries.
void GameServer::HandleUpload(Conn* c, const NetMessage& m) {
  AuthJob job;
  job.kind = AuthKind::kUpload;
  const uint8_t* p = m.payload;
  size_t n = m.length;
  // The smallest record is 36 + 64 = 100 bytes. With two best rounds n is 116, the count must be
  // 80, and 16 divides by 8. The size test comes first, since it covers the read at offset 32 and
  // keeps the subtractions from wrapping.
  bool ok = n >= 100 && LoadU32(p + 32) == n - 36 && (n - 100) % 8 == 0;
  // Code 2 is also what the worker returns for an ID that is not registered.
  if (ok && (!FieldText(p, NET_USERID_SIZE, &job.id) || !UserIdValid(job.id))) {
    SendResult(c, CSM_UPDATE_OFFLINESCORE_RESULT, 2);
    return;
  }
  ok = ok && FieldText(p + 16, NET_USERID_SIZE, &job.password);
  if (!ok) {
    SendResult(c, CSM_UPDATE_OFFLINESCORE_RESULT, CSM_ERR_REGUSERFORM);
    return;
  }
  job.stats.assign(p + 36, p + 100);
  for (size_t off = 100; off + 8 <= n; off += 8) {
    CourseBest b{LoadU16(p + off), LoadU16(p + off + 2), LoadU32(p + off + 4)};
    // Entries outside 1 to 699 strokes are left out without an error, and the rest of the upload
    // is still stored.
    if (b.strokes >= 1 && b.strokes <= 699) job.bests.push_back(b);
  }
  Submit(c, std::move(job));
}

// ---------------------------------------------------------------------------
// Connection port

bool GameServer::HandleConnection(Conn* c, const NetMessage& m) {
  switch (m.id) {
    case CSM_CHECK_SERVICE:
      AnswerServiceCheck(c, m);
      return true;
    case CSM_QUERY_SERVERINFO: {
      WORD type = 0;
      if (!NetReadU16(m, CSM_QUERY_SERVERINFO, &type)) {
        SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_INVALID_ARGUMENT);
        return true;
      }
      if (type != CS_SVRT_MAINSVR && type != CS_SVRT_CONNSVR) {
        SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_SERVICE_NOT_SUPPORTED);
        return true;
      }
      SendResult(c, CSM_MESSAGE_RESULT, CSM_OK);
      NetPacket p;
      // A listen address of 0 means every interface and is of no use to a client, so the address
      // it connected to is sent instead.
      ServerInfo info{listenAddress_ ? listenAddress_ : c->localAddress, connectionPort_, 0};
      NetBuildServerInfo(&p, info);
      Send(c, p);
      return true;
    }
    case CSM_LOGIN:
      HandleLogin(c, m);
      return true;
    case CSM_KEEP_ALIVE:
      // Needs no work, because OnReadable has already renewed lastActive.
      return true;
    default:
      break;
  }
  // Gives the result id that belongs to a request, so the shared error answers below reach the
  // client under the id it waits for.
  WORD reply = NetResultIdOf(m.id);
  if (reply == 0) return false;
  if (!c->loggedIn) {
    SendResult(c, reply, CSM_ERR_NOT_LOGGED_IN);
    return true;
  }
  switch (m.id) {
    case CSM_LOGOUT:
      Logout(c);
      SendResult(c, CSM_LOGOUT_RESULT, CSM_OK);
      return true;
    case CSM_CREATE_CHANNEL:
      HandleCreate(c, m);
      return true;
    case CSM_JOIN_CHANNEL:
      HandleJoin(c, m);
      return true;
    case CSM_DISJOIN_CHANNEL:
      if (m.length != 0) {
        SendResult(c, reply, CSM_ERR_INVALID_ARGUMENT);
      } else if (!c->channel) {
        SendResult(c, reply, CSM_ERR_ALREADY_DONE);
      } else {
        LeaveChannel(c, false);
        SendResult(c, reply, CSM_OK);
      }
      return true;
    case CSM_SET_CHANNEL_LOCK:
    case CSM_SET_CHANNEL_MAXUSER: {
      WORD value = 0;
      if (!NetReadU16(m, m.id, &value)) {
        SendResult(c, reply, CSM_ERR_INVALID_ARGUMENT);
      } else if (!c->channel) {
        // The tests run from form to place to right: a bad value, then no channel, then not the
        // owner. Lock and size requests share them.
        SendResult(c, reply, CSM_ERR_CHANNEL_NOT_FOUND);
      } else if (c->user != c->channel->info.owner) {
        SendResult(c, reply, CSM_ERR_NO_AUTHORITY);
      } else if (m.id == CSM_SET_CHANNEL_LOCK) {
        if (value) c->channel->info.flags |= CHANNEL_FLAG_LOCKED;
        else c->channel->info.flags &= (BYTE)~CHANNEL_FLAG_LOCKED;
        Log(std::string(value ? "lock " : "unlock ") + LogName(c->channel->name) + " by " + c->user);
        SendResult(c, reply, CSM_OK);
      } else if (value < 1 || value > CHANNEL_MAX_USERS || value < c->channel->members.size()) {
        // The new size may equal the present number of members but not fall below it: with 3
        // inside, 3 is accepted and 2 refused. Nobody is put out by a change.
        SendResult(c, reply, CSM_ERR_INVALID_ARGUMENT);
      } else {
        c->channel->info.maxUsers = (BYTE)value;
        SendResult(c, reply, CSM_OK);
      }
      return true;
    }
    case CSM_QUERY_CHANNELINFO:
      if (m.length != 0 || !c->channel) {
        // A length error goes before a missing channel when both apply.
        SendResult(c, CSM_MESSAGE_RESULT, m.length ? CSM_ERR_INVALID_ARGUMENT : CSM_ERR_CHANNEL_NOT_FOUND);
      } else {
        NetPacket p;
        NetBuildChannelInfo(&p, CSM_CHANNELINFO, c->channel->info);
        Send(c, p);
      }
      return true;
    case CSM_QUERY_CHANNEL_LIST:
      HandleChannelList(c, m);
      return true;
    case CSM_QUERY_CHANNEL_USER_LIST:
      if (m.length != 0 || !c->channel) {
        SendResult(c, CSM_MESSAGE_RESULT, m.length ? CSM_ERR_INVALID_ARGUMENT : CSM_ERR_CHANNEL_NOT_FOUND);
      } else {
        // The asker is a member too and so appears in its own list.
        for (Conn* member : c->channel->members) {
          NetPacket p;
          NetBuildChannelUser(&p, CSM_CHANNEL_USER_LIST, NET_LIST_ADD, member->user.c_str());
          Send(c, p);
        }
      }
      return true;
    case CSM_CHANNEL_BAN_USER:
      HandleBan(c, m);
      return true;
    case CSM_CHANNEL_MESSAGE:
    case CSM_PRIVATE_MESSAGE:
      HandleChat(c, m);
      return true;
    case CSM_CHANNEL_COMMAND:
    case CSM_PRIVATE_COMMAND:
    case CSM_EXCLUSIVE_CHANNEL_COMMAND:
      HandleCommand(c, m);
      return true;
    case CSM_REGISTER_USER:
    case CSM_CHECK_USERID:
    case CSM_UPDATE_OFFLINESCORE:
    case CSM_CHECK_LOGIN:
      // Known requests that belong to the registration port: refused with a code, while the
      // connection stays open.
      SendResult(c, reply, CSM_ERR_SERVICE_NOT_SUPPORTED);
      return true;
    default:
      SendResult(c, reply, CSM_ERR_NOT_IMPLEMENTED);
      return true;
  }
}

void GameServer::HandleLogin(Conn* c, const NetMessage& m) {
  if (m.length != sizeof(NetLoginRequest)) {
    SendResult(c, CSM_LOGIN_RESULT, CSM_ERR_INVALID_ARGUMENT);
    return;
  }
  NetServiceHeader h;
  // Copied rather than cast, as the payload may not be aligned. The header follows the 16-byte ID
  // and the 16-byte password.
  std::memcpy(&h, m.payload + 32, sizeof h);
  if (!NetServiceHeaderIsValid(h)) {
    SendResult(c, CSM_LOGIN_RESULT, CSM_ERR_SERVICE_VERSION);
    return;
  }
  if (c->loggedIn) {
    SendResult(c, CSM_LOGIN_RESULT, CSM_ERR_ALREADY_LOGGED_IN);
    return;
  }
  AuthJob job;
  job.kind = AuthKind::kLogin;
  if (!FieldText(m.payload, NET_USERID_SIZE, &job.id) || !UserIdValid(job.id) ||
      !FieldText(m.payload + 16, NET_USERID_SIZE, &job.password)) {
    SendResult(c, CSM_LOGIN_RESULT, CSM_ERR_NOT_REGISTERED);
    return;
  }
  // Saves a hash when the user is plainly online. It does not reserve the ID, so OnAuthResults
  // tests again.
  if (sessions_.count(job.id)) {
    SendResult(c, CSM_LOGIN_RESULT, CSM_ERR_ALREADY_LOGGED_IN);
    Log("login " + job.id + " on connection " + std::to_string(c->id) + ": already logged in");
    return;
  }
  Submit(c, std::move(job));
}

// Finds the live connection of a user, or null. A result is good for the current round, since the
// connection may be erased at its end.
GameServer::Conn* GameServer::Session(const std::string& user) {
  auto it = sessions_.find(user);
  return it == sessions_.end() || it->second->dead ? nullptr : it->second;
}

// Undoes a login: channel, tour entries, then session. The user name is needed by each step and is
// cleared last. The connection itself stays open and may log in again.
void GameServer::Logout(Conn* c) {
  LeaveChannel(c, false);
  for (auto& t : tours_) {
    auto& e = t->entrants;
    e.erase(std::remove(e.begin(), e.end(), c->user), e.end());
  }
  auto it = sessions_.find(c->user);
  // The entry is removed only if it belongs to this connection, so another connection's session
  // under the same name would survive.
  if (it != sessions_.end() && it->second == c) sessions_.erase(it);
  Log("logout " + c->user + " from connection " + std::to_string(c->id));
  c->loggedIn = false;
  c->user.clear();
}

void GameServer::EnterChannel(Conn* c, Channel* ch) {
  NetPacket p;
  NetBuildChannelUser(&p, CSM_CHANNEL_USER_CHANGED, NET_LIST_ADD, c->user.c_str());
  // Members are told before the newcomer is added, so it gets no notice about itself. It must
  // already have left its former channel, or it would stay in two member lists.
  for (Conn* member : ch->members) Send(member, p);
  ch->members.push_back(c);
  c->channel = ch;
  Log("join " + LogName(ch->name) + " (type " + std::to_string(ch->info.type) + ") by " + c->user);
}

// Takes a connection out of its channel, tells those who remain, and closes the channel or passes
// on its ownership. Does nothing without a channel, so callers need not test. A pointer to the old
// channel may be invalid afterwards.
void GameServer::LeaveChannel(Conn* c, bool banned) {
  Channel* ch = c->channel;
  if (!ch) return;
  c->channel = nullptr;
  auto& m = ch->members;
  // Removal comes before the notices, so the leaver gets none.
  m.erase(std::remove(m.begin(), m.end(), c), m.end());
  Log(std::string(banned ? "banned from " : "leave ") + LogName(ch->name) + " by " + c->user);
  NetPacket p;
  NetBuildChannelUser(&p, CSM_CHANNEL_USER_CHANGED, NET_LIST_REMOVE, c->user.c_str());
  for (Conn* member : m) Send(member, p);
  if (m.empty() && !ch->permanent) {
    auto& order = channelOrder_[ch->info.type];
    order.erase(std::remove(order.begin(), order.end(), ch), order.end());
    Log("channel " + LogName(ch->name) + " closed");
    // This destroys the channel and is therefore the last use of ch. Its entry in the listing
    // order had to go first, as that holds a bare pointer.
    channels_.erase(std::make_pair(ch->info.type, ch->name));
  } else if (!ch->permanent && c->user == ch->info.owner && !m.empty()) {
    // Members stand in order of joining, so the one who has been inside longest takes over.
    // Permanent channels keep their owner.
    NetCopyId(ch->info.owner, NET_USERID_SIZE, m.front()->user.c_str());
  }
}

void GameServer::HandleCreate(Conn* c, const NetMessage& m) {
  ChannelInfo info;
  // Tour channels come from the settings alone, created in Start.
  if (!NetReadChannelInfo(m, CSM_CREATE_CHANNEL, &info) || info.name[0] == 0 || info.type == CHANNEL_TYPE_TOUR) {
    SendResult(c, CSM_CREATE_CHANNEL_RESULT, CSM_ERR_INVALID_ARGUMENT);
    return;
  }
  std::u16string name = WideName(info.name, NET_CHANNEL_NAME_CHARS);
  auto key = std::make_pair(info.type, name);
  if (channels_.count(key)) {
    SendResult(c, CSM_CREATE_CHANNEL_RESULT, CSM_ERR_CHANNEL_EXISTS);
    return;
  }
  // Placed after the checks, so a refused request leaves the user where they were. Asking for the
  // name of one's own present channel is refused too, as it still exists at that point.
  LeaveChannel(c, false);
  auto ch = std::make_unique<Channel>();
  ch->info = info;
  NetCopyId(ch->info.owner, NET_USERID_SIZE, c->user.c_str());  // the owner is who asked
  ch->info.flags = 0;
  // The client's flags, owner and size are not taken as given: the channel starts unlocked, and a
  // size of 0 or above the limit becomes the limit.
  if (ch->info.maxUsers == 0 || ch->info.maxUsers > CHANNEL_MAX_USERS) ch->info.maxUsers = CHANNEL_MAX_USERS;
  ch->name = name;
  Channel* raw = ch.get();
  channelOrder_[info.type].push_back(raw);
  channels_[key] = std::move(ch);
  Log("channel " + LogName(name) + " (type " + std::to_string(info.type) + ") created by " + c->user);
  EnterChannel(c, raw);
  SendResult(c, CSM_CREATE_CHANNEL_RESULT, CSM_OK);
}

void GameServer::HandleJoin(Conn* c, const NetMessage& m) {
  NetJoinChannelRequest r;
  if (!NetReadJoinChannel(m, &r)) {
    SendResult(c, CSM_JOIN_CHANNEL_RESULT, CSM_ERR_INVALID_ARGUMENT);
    return;
  }
  auto it = channels_.find(std::make_pair((BYTE)r.type, WideName(r.name, NET_CHANNEL_NAME_CHARS)));
  if (it == channels_.end()) {
    SendResult(c, CSM_JOIN_CHANNEL_RESULT, CSM_ERR_CHANNEL_NOT_FOUND);
    return;
  }
  Channel* ch = it->second.get();
  WORD code = CSM_OK;
  // The first match decides the code, so a banned user hears of the ban even if the channel is
  // also locked or full.
  if (c->channel == ch) code = CSM_ERR_ALREADY_DONE;
  else if (ch->banned.count(c->user)) code = CSM_ERR_NO_AUTHORITY;
  else if (ch->info.flags & CHANNEL_FLAG_LOCKED) code = CSM_ERR_CHANNEL_LOCKED;
  else if (ch->members.size() >= ch->info.maxUsers) code = CSM_ERR_CHANNEL_FULL;
  if (code == CSM_OK) {
    // The target differs from the present channel here, so closing an emptied old channel cannot
    // destroy it.
    LeaveChannel(c, false);
    EnterChannel(c, ch);
  }
  SendResult(c, CSM_JOIN_CHANNEL_RESULT, code);
}

void GameServer::HandleChannelList(Conn* c, const NetMessage& m) {
  NetChannelListQuery q;
  if (!NetReadQueryChannelList(m, &q) || q.type < CHANNEL_TYPE_CHAT || q.type > CHANNEL_TYPE_TOUR_GAME) {
    SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_INVALID_ARGUMENT);
    return;
  }
  const auto& order = channelOrder_[q.type];
  // No count means 10, and a request is cut to 32 entries so that one query cannot fill the output
  // buffer.
  size_t count = std::min<size_t>(q.count ? q.count : 10, 32);
  size_t i = q.start;
  for (; i < order.size() && i < (size_t)q.start + count; ++i) {
    NetPacket p;
    NetBuildChannelListEntry(&p, NET_LIST_ADD, order[i]->info);
    Send(c, p);
  }
  NetPacket p;
  // Tells the client where to go on, with 0 for the end. For 35 channels, start 20 and count 10,
  // entries 20 to 29 are sent, then 30; the next query sends 30 to 34, then 0. A start past the
  // end gives just the 0.
  NetBuildU16(&p, CSM_NEXT_CHANNEL_INDEX, i < order.size() ? (WORD)i : 0);
  Send(c, p);
}

void GameServer::HandleBan(Conn* c, const NetMessage& m) {
  char id[NET_USERID_SIZE];
  if (!NetReadUserId(m, CSM_CHANNEL_BAN_USER, id)) {
    SendResult(c, CSM_CHANNEL_BAN_USER_RESULT, CSM_ERR_INVALID_ARGUMENT);
    return;
  }
  Channel* ch = c->channel;
  if (!ch) {
    SendResult(c, CSM_CHANNEL_BAN_USER_RESULT, CSM_ERR_CHANNEL_NOT_FOUND);
    return;
  }
  if (c->user != ch->info.owner) {
    SendResult(c, CSM_CHANNEL_BAN_USER_RESULT, CSM_ERR_NO_AUTHORITY);
    return;
  }
  Conn* target = Session(id);
  // One code covers a user who is offline, in another channel, or the owner personally.
  if (!target || target->channel != ch || target == c) {
    SendResult(c, CSM_CHANNEL_BAN_USER_RESULT, CSM_ERR_USER_NOT_FOUND);
    return;
  }
  // The ban is kept by user name in the channel, so it outlasts a new login and ends when the
  // channel closes.
  ch->banned.insert(target->user);
  NetPacket p;
  NetBuildEmpty(&p, CSM_CHANNEL_BANINFO);
  // Sent before the removal, so the target has the reason first. The owner is still inside, so
  // LeaveChannel does not close the channel here.
  Send(target, p);
  LeaveChannel(target, true);
  SendResult(c, CSM_CHANNEL_BAN_USER_RESULT, CSM_OK);
}

void GameServer::HandleChat(Conn* c, const NetMessage& m) {
  NetChat chat;
  if (!NetReadChat(m, &chat)) {
    SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_INVALID_ARGUMENT);
    return;
  }
  NetPacket p;
  if (m.id == CSM_PRIVATE_MESSAGE) {
    Conn* target = Session(chat.target);
    if (!target) {
      SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_USER_NOT_FOUND);
      return;
    }
    NetBuildChat(&p, c->user.c_str(), target->user.c_str(), chat.text);
    // A private line is answered only on failure, and the sender gets no copy.
    Send(target, p);
    return;
  }
  if (!c->channel) {
    SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_CHANNEL_NOT_FOUND);
    return;
  }
  NetBuildChat(&p, c->user.c_str(), nullptr, chat.text);
  // The sender is among the members and gets its own line back. Send only marks a failed member,
  // so the list stays unchanged during the walk.
  for (Conn* member : c->channel->members) Send(member, p);
}

void GameServer::HandleCommand(Conn* c, const NetMessage& m) {
  NetCommand command;
  if (!NetReadCommand(m, &command)) {
    SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_INVALID_ARGUMENT);
    return;
  }
  NetPacket p;
  if (command.hasTarget) {
    // Tested before the session lookup, which would find nobody: the manager exists just as a name
    // within the server.
    if (command.target == settings_.tourManager) {
      TourCommand(c, command);
      return;
    }
    Conn* target = Session(command.target);
    if (!target) {
      SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_USER_NOT_FOUND);
      return;
    }
    NetBuildCommand(&p, command.id, command.subId, c->user.c_str(), target->user.c_str(), command.data,
                    command.length);
    Send(target, p);
    return;
  }
  if (!c->channel) {
    SendResult(c, CSM_MESSAGE_RESULT, CSM_ERR_CHANNEL_NOT_FOUND);
    return;
  }
  NetBuildCommand(&p, command.id, command.subId, c->user.c_str(), nullptr, command.data, command.length);
  for (Conn* member : c->channel->members)
    if (member != c) Send(member, p);
}

// ---------------------------------------------------------------------------
// Tour manager: owns the tour channels, answers the tour's description and
// ranking, gathers entrants and starts tour games of the configured size.

void GameServer::TourSend(const std::string& to, WORD subId, const void* data, size_t n) {
  Conn* target = Session(to);
  if (!target) return;
  NetPacket p;
  if (NetBuildCommand(&p, CSM_PRIVATE_COMMAND, subId, settings_.tourManager.c_str(), to.c_str(), data, n))
    Send(target, p);
}

// Acts on a command addressed to the tour manager. Unknown sub-ids, bad records and requests from
// outside a tour channel get no answer. Entry and information refer to the channel the sender is
// in; the other records name their tour by number.
void GameServer::TourCommand(Conn* c, const NetCommand& command) {
  auto byId = [&](uint32_t index) -> Tour* {
    return index >= 1 && index <= tours_.size() ? tours_[index - 1].get() : nullptr;
  };
  Tour* here = c->channel ? c->channel->tour : nullptr;
  switch (command.subId) {
    case TOURCMD_QUERY_INFO:
      if (here) {
        TourInfo info{};
        std::u16string name(here->setting.name.begin(), here->setting.name.end());
        NetCopyText(info.name, 40, name.c_str());
        info.courseSerial = here->setting.courseSerial;
        info.prize = here->setting.prize;
        info.par = here->setting.par;
        info.roundings = here->setting.roundings;
        info.holesPerRounding = here->setting.holes;
        TourSend(c->user, TOURCMD_INFO, &info, sizeof info);
      }
      break;
    case TOURCMD_ENTRY:
      // A user can wait in a tour just once, so repeated entries do not fill a game.
      if (here && std::find(here->entrants.begin(), here->entrants.end(), c->user) == here->entrants.end()) {
        here->entrants.push_back(c->user);
        Log("tour entry " + here->setting.name + " by " + c->user);
        if (here->entrants.size() >= here->setting.players) TourStartGame(here);
      }
      break;
    case TOURCMD_ROOM_CREATED: {
      NetTourIds ids;
      if (!NetReadCommandRecord(command, TOURCMD_ROOM_CREATED, &ids)) break;
      Tour* t = byId(ids.tourId2);
      if (!t) break;
      for (auto it = t->pending.begin(); it != t->pending.end(); ++it) {
        // Both game number and sender must match, so only the host of that game can release its
        // guests.
        if (it->number != ids.tourId1 || it->host != c->user) continue;
        TourStartInfo start{};
        NetCopyId(start.manager, NET_USERID_SIZE, settings_.tourManager.c_str());
        // Taken from the channel the host is in now rather than from its message, so the guests
        // are sent to a room that exists on the server.
        start.channel = c->channel ? c->channel->info : ChannelInfo{};
        start.tourId2 = t->index;
        start.tourId1 = it->number;
        start.slotCount = t->setting.players;
        start.holes = t->setting.holes;
        for (const std::string& guest : it->guests) TourSend(guest, TOURCMD_START_GUEST, &start, sizeof start);
        // Erasing ends the use of the iterator, and the break leaves the loop at once. A repeated
        // report finds no entry and does nothing.
        t->pending.erase(it);
        break;
      }
      break;
    }
    case TOURCMD_JOINED:
    case TOURCMD_GAME_STARTED:
      Log("tour command " + std::to_string(command.subId) + " from " + c->user);
      break;
    case STAT_HOLE:
    case STAT_LAST_HOLE: {
      NetStatHole stat;
      if (!NetReadCommandRecord(command, command.subId, &stat)) break;
      Tour* t = byId(stat.tourId2);
      // The block replaces the earlier one for the same user and game, so repeated reports do not
      // add up in the ranking.
      if (t) t->holes[c->user][stat.tourId1].assign(stat.hole, stat.hole + sizeof stat.hole);
      break;
    }
    case TOURCMD_QUERY_RANK: {
      NetTourRankQuery q;
      if (!NetReadCommandRecord(command, TOURCMD_QUERY_RANK, &q)) break;
      if (Tour* t = byId(q.tourId2)) TourRank(c, t, q.count);
      break;
    }
    default:
      break;
  }
}

// Forms one game from the entrants waiting longest and tells its host to open a room. The guests
// are told later, once the host reports the room, as they need its channel. It relies on at least
// as many entrants as players, and on at least one player.
void GameServer::TourStartGame(Tour* t) {
  TourGame game;
  game.number = ++t->games;
  game.host = t->entrants.front();
  game.guests.assign(t->entrants.begin() + 1, t->entrants.begin() + t->setting.players);
  // With 3 players and A, B, C waiting, A hosts, B and C are guests, and the waiting list is empty
  // again.
  t->entrants.erase(t->entrants.begin(), t->entrants.begin() + t->setting.players);
  // Keeps the name to at most 28 + 2 + 5 = 35 characters. Game 100001 shows as "#1", while
  // game.number itself stays whole for matching.
  std::string name = t->setting.name.substr(0, 28) + " #" + std::to_string(game.number % 100000);
  std::u16string wide(name.begin(), name.end());
  TourStartInfo start{};
  NetCopyId(start.manager, NET_USERID_SIZE, settings_.tourManager.c_str());
  start.channel = NetMakeChannelInfo(wide.c_str(), game.host.c_str(), CHANNEL_TYPE_TOUR_GAME, t->setting.players);
  start.tourId2 = t->index;
  start.tourId1 = game.number;
  start.slotCount = t->setting.players;
  start.holes = t->setting.holes;
  Log("tour game " + name + " hosted by " + game.host);
  TourSend(game.host, TOURCMD_START_HOST, &start, sizeof start);
  // A game for one player has no guests to release, so nothing needs to be remembered.
  if (!game.guests.empty()) t->pending.push_back(std::move(game));
}

// Adds up each user's reported holes over all games of the tour and sends the best count rows to
// the asker, one command per row, best first.
void GameServer::TourRank(Conn* c, Tour* t, size_t count) {
  struct Row {
    std::string user;
    int strokes = 0, par = 0, holes = 0;
  };
  std::vector<Row> rows;
  for (const auto& [user, games] : t->holes) {
    Row r{user};
    for (const auto& [number, block] : games)
      for (size_t h = 0; h < 18; ++h) {
        uint8_t b = block[12 + h];
        // A zero byte is a hole without a score. It adds nothing to strokes or par, so unfinished
        // rounds compare by the holes played.
        if (!b) continue;
        r.strokes += b & 0x0f;
        // The low four bits are the strokes and the top two the par above 3: 0x45 is 5 strokes on
        // a par 4, one over.
        r.par += 3 + (b >> 6);
        ++r.holes;
      }
    rows.push_back(r);
  }
  // Ordered by strokes against par, lowest first: 70 on par 72 comes before 36 on par 36. Users
  // who are level keep the order in which they were gathered.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.strokes - a.par < b.strokes - b.par;
  });
  for (size_t i = 0; i < rows.size() && i < count; ++i) {
    TourRankEntry e{};
    std::u16string name(rows[i].user.begin(), rows[i].user.end());
    NetCopyText(e.name, 8, name.c_str());
    e.first = (WORD)rows[i].strokes;
    e.second = (BYTE)std::min(rows[i].holes, 255);
    TourSend(c->user, TOURCMD_RANK, &e, sizeof e);
  }
}
