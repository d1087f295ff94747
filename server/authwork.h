// Password hashing and database work, done on worker threads so that the
// event loop never waits for a slow hash or a busy database. Results come
// back through a queue; an eventfd wakes the loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/settings.h"
#include "server/userdb.h"

enum class AuthKind { kRegister, kCheckUserId, kCheckLogin, kLogin, kUpload };

struct AuthJob {
  uint64_t connection = 0;
  AuthKind kind = AuthKind::kCheckUserId;
  std::string id;
  std::string password;  // wiped once the job is done
  std::u16string name, comment;
  std::string email;
  std::vector<uint8_t> stats;
  std::vector<CourseBest> bests;
};

struct AuthResult {
  uint64_t connection;
  AuthKind kind;
  std::string id;
  int code;  // the result code for the client
};

class AuthWorkers {
 public:
  ~AuthWorkers();
  bool Start(const ServerSettings& settings, std::string* error);
  void Stop();
  void Submit(AuthJob job);
  // Jobs queued and not yet taken by a worker.
  size_t Pending();
  int EventFd() const { return eventFd_; }
  // Results ready so far (clears the eventfd).
  std::vector<AuthResult> Take();

 private:
  void Run();
  int Handle(UserDb& db, AuthJob& job);

  std::string database_;
  unsigned long long opsLimit_ = 0;
  size_t memLimit_ = 0;
  int eventFd_ = -1;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<AuthJob> jobs_;
  std::vector<AuthResult> results_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
