/*
 * Runs password hashing and user database work on worker threads. A job passes from Submit through
 * a shared deque to one worker, and its result code waits in a shared vector until Take collects
 * it, with an eventfd as the signal. One mutex guards both queues and the stop flag. Start has to
 * succeed before jobs are submitted.
 */
#include "server/authwork.h"

#include <sodium.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "net/protocol.h"

AuthWorkers::~AuthWorkers() { Stop(); }

bool AuthWorkers::Start(const ServerSettings& settings, std::string* error) {
  if (sodium_init() < 0) {
    *error = "libsodium failed to start";
    return false;
  }
  switch (settings.hashCost) {
    case HashCost::kMin:
      opsLimit_ = crypto_pwhash_OPSLIMIT_MIN;
      memLimit_ = crypto_pwhash_MEMLIMIT_MIN;
      break;
    case HashCost::kInteractive:
      opsLimit_ = crypto_pwhash_OPSLIMIT_INTERACTIVE;
      memLimit_ = crypto_pwhash_MEMLIMIT_INTERACTIVE;
      break;
    case HashCost::kModerate:
      opsLimit_ = crypto_pwhash_OPSLIMIT_MODERATE;
      memLimit_ = crypto_pwhash_MEMLIMIT_MODERATE;
      break;
  }
  database_ = settings.database;
  {
    UserDb probe;  // creates the tables once, reports an unusable file now
    if (!probe.Open(database_, error)) return false;
  }
  eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (eventFd_ < 0) {
    *error = "eventfd failed";
    return false;
  }
  // The threads come last, because they read database_ and the hash limits without the lock.
  for (int i = 0; i < settings.workers; ++i) threads_.emplace_back([this] { Run(); });
  return true;
}

void AuthWorkers::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Join before closing the eventfd, since a worker finishing its current job still writes to it.
  // Jobs left in the queue are dropped.
  for (auto& t : threads_) t.join();
  threads_.clear();
  if (eventFd_ >= 0) close(eventFd_);
  eventFd_ = -1;
}

void AuthWorkers::Submit(AuthJob job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

size_t AuthWorkers::Pending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

std::vector<AuthResult> AuthWorkers::Take() {
  uint64_t n;
  // The first read resets the counter and the next fails with EAGAIN. Clearing before the swap
  // matters: a result added in between costs at most an empty wake-up, while the other order could
  // lose its signal.
  while (read(eventFd_, &n, sizeof n) > 0) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<AuthResult> out;
  out.swap(results_);
  return out;
}

void AuthWorkers::Run() {
  // Each thread has its own database connection. If opening fails, the thread still answers its
  // jobs, with CSM_ERR_DB.
  UserDb db;
  std::string error;
  bool open = db.Open(database_, &error);
  for (;;) {
    AuthJob job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    int code = open ? Handle(db, job) : CSM_ERR_DB;
    sodium_memzero(job.password.data(), job.password.size());
    {
      std::lock_guard<std::mutex> lock(mutex_);
      results_.push_back({job.connection, job.kind, job.id, code});
    }
    uint64_t one = 1;
    (void)!write(eventFd_, &one, sizeof one);
  }
}

int AuthWorkers::Handle(UserDb& db, AuthJob& job) {
  switch (job.kind) {
    case AuthKind::kRegister: {
      std::string dummy;
      // Looking up first spares a hash for a taken ID. Another worker may add the same ID
      // meanwhile, which AddUser's result covers.
      int found = db.PasswordHash(job.id, &dummy);
      if (found == 0) return CSM_ERR_GENERAL;  // the ID is taken: the text both clients show
      if (found != CSM_ERR_NOT_REGISTERED) return CSM_ERR_DB;
      char hash[crypto_pwhash_STRBYTES];
      if (crypto_pwhash_str(hash, job.password.data(), job.password.size(), opsLimit_, memLimit_) != 0)
        return CSM_ERR_DB;
      int rc = db.AddUser(job.id, hash, job.name, job.email, job.comment);
      sodium_memzero(hash, sizeof hash);
      if (rc == CSM_ERR_ALREADY_REGISTERED) return CSM_ERR_GENERAL;
      return rc;
    }
    case AuthKind::kCheckUserId: {
      std::string hash;
      int rc = db.PasswordHash(job.id, &hash);
      return rc == 0 ? CSM_ERR_ALREADY_REGISTERED : rc;
    }
    case AuthKind::kCheckLogin:
    case AuthKind::kLogin:
    case AuthKind::kUpload: {
      std::string hash;
      int rc = db.PasswordHash(job.id, &hash);
      bool upload = job.kind == AuthKind::kUpload;
      // Uploads report an unknown ID as 2 and a wrong password as 3; logins get the CSM_ERR codes.
      if (rc == CSM_ERR_NOT_REGISTERED) return upload ? 2 : CSM_ERR_NOT_REGISTERED;
      if (rc != 0) return CSM_ERR_DB;
      if (crypto_pwhash_str_verify(hash.c_str(), job.password.data(), job.password.size()) != 0)
        return upload ? 3 : CSM_ERR_WRONG_PASSWORD;
      return upload ? db.StoreScores(job.id, job.stats, job.bests) : 0;
    }
  }
  return CSM_ERR_GENERAL;
}
