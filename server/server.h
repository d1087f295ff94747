// The game server: one event-driven process (epoll) serving the registration
// port (one-shot requests: service check, registration, user-ID and login
// checks, score upload) and the connection port (service check, server
// information, login, channels, chat and command relay, tours).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/protocol.h"
#include "server/authwork.h"
#include "server/settings.h"

// Largest payload a score upload may carry: the packet socket's 8200-byte
// buffer less the header.
constexpr size_t SERVER_MAX_UPLOAD = 8200 - NET_HEADER_SIZE;

// How a buffer of received bytes starts: a whole frame, a frame still
// incomplete, or a header that no valid frame has.
enum class FrameState { kWhole, kPartial, kBad };
// Checks the header at data against the port's limits (512 payload bytes; a
// score upload on the registration port up to SERVER_MAX_UPLOAD). kWhole
// fills message, its payload pointing into data.
FrameState ServerTakeFrame(const uint8_t* data, size_t n, bool registrationPort, NetMessage* message);

class GameServer {
 public:
  explicit GameServer(ServerSettings settings);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds both ports, opens the database and starts the workers.
  bool Start(std::string* error);
  // Serves until Stop; then closes every connection.
  void Run();
  // One round of events (timeoutMs as for epoll_wait); false once stopped.
  // Run is RunOnce until false, then Shutdown.
  bool RunOnce(int timeoutMs);
  void Shutdown();
  // Serves an already connected non-blocking stream socket as if accepted on
  // the registration or the connection port (on the loop's thread only).
  bool Adopt(int fd, bool registration);
  // Safe from any thread or a signal handler's thread.
  void Stop();

  uint16_t ConnectionPort() const { return connectionPort_; }
  uint16_t RegistrationPort() const { return registrationPort_; }

 private:
  struct Channel;
  struct Conn {
    uint64_t id = 0;
    int fd = -1;
    bool registration = false;
    bool busy = false;  // a worker job is pending; input waits
    bool dead = false;
    bool dirty = false;  // on the list of connections with output to write
    const char* failing = nullptr;  // set when a send failed; closed by Reap
    bool loggedIn = false;
    uint32_t events = 0;
    std::string user;
    Channel* channel = nullptr;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
    size_t outPos = 0;
    int64_t lastActive = 0;
    uint32_t localAddress = 0;  // host order, the address the client reached
  };
  struct Tour;
  struct Channel {
    ChannelInfo info{};
    std::u16string name;
    std::vector<Conn*> members;  // in join order
    std::set<std::string> banned;
    bool permanent = false;
    Tour* tour = nullptr;
  };
  struct TourGame {
    uint32_t number = 0;
    std::string host;
    std::vector<std::string> guests;
  };
  struct Tour {
    TourSetting setting;
    uint32_t index = 0;  // the tour's identifier on the wire
    Channel* channel = nullptr;
    std::vector<std::string> entrants;
    uint32_t games = 0;
    std::vector<TourGame> pending;  // started, waiting for the host's room
    std::map<std::string, std::map<uint32_t, std::vector<uint8_t>>> holes;  // user -> game -> hole block
  };

  void Log(const std::string& line);
  void Accept(int listener, bool registration);
  void OnReadable(Conn* c);
  void OnWritable(Conn* c);
  void ProcessInput(Conn* c);
  void UpdateEvents(Conn* c);
  void Send(Conn* c, const NetPacket& packet);
  void SendResult(Conn* c, WORD id, WORD code);
  void Kill(Conn* c, const char* reason);
  void Fail(Conn* c, const char* reason);
  // Writes gathered output, closes failed connections, frees closed ones.
  void Reap();
  void FlushDirty();
  void IdleCheck();
  void OnAuthResults();

  // Returns false when the frame is garbage and the connection must go.
  bool HandleRegistration(Conn* c, const NetMessage& m);
  void AnswerServiceCheck(Conn* c, const NetMessage& m);
  bool HandleConnection(Conn* c, const NetMessage& m);
  void HandleLogin(Conn* c, const NetMessage& m);
  void HandleUpload(Conn* c, const NetMessage& m);
  void HandleCreate(Conn* c, const NetMessage& m);
  void HandleJoin(Conn* c, const NetMessage& m);
  void HandleChannelList(Conn* c, const NetMessage& m);
  void HandleBan(Conn* c, const NetMessage& m);
  void HandleChat(Conn* c, const NetMessage& m);
  void HandleCommand(Conn* c, const NetMessage& m);
  void Submit(Conn* c, AuthJob job);

  void EnterChannel(Conn* c, Channel* ch);
  void LeaveChannel(Conn* c, bool banned);
  void Logout(Conn* c);
  Conn* Session(const std::string& user);

  void TourCommand(Conn* c, const NetCommand& command);
  void TourSend(const std::string& to, WORD subId, const void* data, size_t n);
  void TourStartGame(Tour* t);
  void TourRank(Conn* c, Tour* t, size_t count);

  ServerSettings settings_;
  AuthWorkers workers_;
  FILE* log_ = nullptr;
  int epoll_ = -1;
  int stopFd_ = -1;
  int timerFd_ = -1;
  int regListener_ = -1;
  int connListener_ = -1;
  uint16_t registrationPort_ = 0;
  uint16_t connectionPort_ = 0;
  uint32_t listenAddress_ = 0;  // host order
  uint64_t nextId_ = 16;
  std::unordered_map<uint64_t, std::unique_ptr<Conn>> conns_;
  std::unordered_map<std::string, Conn*> sessions_;
  std::map<std::pair<BYTE, std::u16string>, std::unique_ptr<Channel>> channels_;
  std::vector<Channel*> channelOrder_[5];  // by type, in creation order
  std::vector<std::unique_ptr<Tour>> tours_;
  std::vector<Conn*> doomed_;
  std::vector<Conn*> failing_;
  std::vector<Conn*> dirty_;
};
