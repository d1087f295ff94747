// A scripted stand-in for the game server on a loopback port: its one
// connection is read message by message on a thread of its own, each whole
// message handed to the script, which may answer; the test may send too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ScriptedServer {
 public:
  // One whole message (header and payload) as it arrived.
  using Script = std::function<void(const std::vector<uint8_t>& message, ScriptedServer& server)>;
  // idle, when given, runs on the server's thread whenever nothing has come
  // (a test on the driven clock sleeps there for a driven millisecond, so
  // that time moves only while the server has nothing to do); attach and
  // detach run at the thread's start and end.
  struct Hooks {
    std::function<void()> attach, idle, detach;
  };
  explicit ScriptedServer(Script script, Hooks hooks = {});
  ~ScriptedServer();
  uint16_t port() const;
  // Waits (real time) until the connection is accepted and attach has run.
  bool WaitConnected(int ms);
  // Sends bytes on the connection (from the script or the test).
  void Send(const void* data, size_t n);
  // Closes the connection as a vanished server would.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The game's client, g_netClient, connected to the server (polling for replies) as the logged-in
// user `id`, in a channel of that type; false when the connection was not made.
bool ConnectGameClient(ScriptedServer& server, const char* id, uint8_t channelType);
