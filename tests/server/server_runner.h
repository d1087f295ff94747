// A game server running on its own thread for tests: it binds the fixed
// registration port on a loopback address 127.0.0.N of its own (N picked from
// the process id, moving on while the address is taken), so that test
// processes running side by side do not collide.
#pragma once

#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "server/server.h"
#include "tests/common/device_root.h"

class ServerRunner {
 public:
  explicit ServerRunner(std::function<void(ServerSettings*)> tweak = {}) {
    dir_ = NewTestDir("server");
    for (int attempt = 0; attempt < 60 && !server_; ++attempt) {
      ServerSettings s;
      int n = 2 + (int)((getpid() * 7 + attempt * 13) % 250);
      address_ = "127.0.0." + std::to_string(n);
      s.listenAddress = address_;
      s.connectionPort = 0;  // any free port
      s.database = dir_ + "/users.db";
      s.logFile = dir_ + "/server.log";
      s.hashCost = HashCost::kMin;
      if (tweak) tweak(&s);
      auto server = std::make_unique<GameServer>(s);
      std::string error;
      if (server->Start(&error)) server_ = std::move(server);
      else error_ = error;
    }
    if (server_) thread_ = std::thread([this] { server_->Run(); });
  }
  ~ServerRunner() {
    Stop();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void Stop() {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return server_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::string& address() const { return address_; }
  uint16_t port() const { return server_->ConnectionPort(); }
  std::string LogText() const {
    std::ifstream in(dir_ + "/server.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string dir_, address_, error_;
  std::unique_ptr<GameServer> server_;
  std::thread thread_;
};
