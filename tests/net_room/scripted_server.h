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
  explicit ScriptedServer(Script script);
  ~ScriptedServer();
  uint16_t port() const;
  // Sends bytes on the connection (from the script or the test).
  void Send(const void* data, size_t n);
  // Closes the connection as a vanished server would.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
