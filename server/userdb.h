// The server's user store: one SQLite file of users, their password hashes,
// best rounds and statistics. Every statement binds its values; nothing from
// the wire is pasted into SQL. One UserDb per thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct CourseBest {
  uint16_t serial;
  uint16_t strokes;
  uint32_t time;
};

class UserDb {
 public:
  UserDb() = default;
  ~UserDb();
  UserDb(const UserDb&) = delete;
  UserDb& operator=(const UserDb&) = delete;

  // Opens (creating when missing) the file and its tables.
  bool Open(const std::string& path, std::string* error);
  // 0 added, 21 the ID is taken, 60 the database failed.
  int AddUser(const std::string& id, const std::string& hash, const std::u16string& name, const std::string& email,
              const std::u16string& comment);
  // 0 with the stored hash, 33 no such user, 60 the database failed.
  int PasswordHash(const std::string& id, std::string* hash);
  // Stores the statistics and keeps the fewer strokes per course: 0 stored,
  // 1 stored and a best changed, 60 the database failed.
  int StoreScores(const std::string& id, const std::vector<uint8_t>& stats, const std::vector<CourseBest>& bests);
  // 0 with the best strokes of a course (false when none), 60 on failure.
  int BestStrokes(const std::string& id, uint16_t serial, uint16_t* strokes, bool* found);

 private:
  bool Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  sqlite3* db_ = nullptr;
};
