/*
 * Keeps users and their best rounds in SQLite and turns each database outcome into a small result
 * number for the caller. Open makes the connection and the tables and has to succeed before the
 * other methods can do their work. Those methods get a statement from Prepare, wrap it in
 * Statement so that it is finalized on return, bind, step and translate the result code.
 * StoreScores also calls BestStrokes inside its own transaction, which works because both use the
 * connection in db_.
 */
#include "server/userdb.h"

#include <sqlite3.h>

#include <ctime>

namespace {

// Finalizes a statement on every way out.
struct Statement {
  sqlite3_stmt* s;
  explicit Statement(sqlite3_stmt* statement) : s(statement) {}
  ~Statement() { sqlite3_finalize(s); }
};

}  // namespace

UserDb::~UserDb() { sqlite3_close(db_); }

bool UserDb::Open(const std::string& path, std::string* error) {
  // SQLite usually hands back a handle even when opening fails, which is why the message can be
  // read from db_ and the destructor still has something to close.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    *error = db_ ? sqlite3_errmsg(db_) : "cannot open database";
    return false;
  }
  // A lock held by another connection is waited for, up to 5000 ms, before a statement gives up as
  // busy.
  sqlite3_busy_timeout(db_, 5000);
  if (!Exec("PRAGMA journal_mode=WAL") ||
      !Exec("CREATE TABLE IF NOT EXISTS users(id TEXT PRIMARY KEY, hash TEXT NOT NULL, name BLOB, email TEXT,"
            " comment BLOB, created INTEGER, stats BLOB)") ||
      !Exec("CREATE TABLE IF NOT EXISTS bests(id TEXT NOT NULL, serial INTEGER NOT NULL, strokes INTEGER NOT NULL,"
            " time INTEGER NOT NULL, PRIMARY KEY(id, serial))")) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool UserDb::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

sqlite3_stmt* UserDb::Prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  // Null covers both a database that is not open and SQL that does not compile; the callers answer
  // 60 to either.
  if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) return nullptr;
  return s;
}

int UserDb::AddUser(const std::string& id, const std::string& hash, const std::u16string& name,
                    const std::string& email, const std::u16string& comment) {
  Statement st(Prepare("INSERT INTO users(id, hash, name, email, comment, created) VALUES(?, ?, ?, ?, ?, ?)"));
  if (!st.s) return 60;
  sqlite3_bind_text(st.s, 1, id.data(), (int)id.size(), SQLITE_TRANSIENT);
  sqlite3_bind_text(st.s, 2, hash.data(), (int)hash.size(), SQLITE_TRANSIENT);
  sqlite3_bind_blob(st.s, 3, name.data(), (int)(name.size() * 2), SQLITE_TRANSIENT);
  sqlite3_bind_blob(st.s, 4, email.data(), (int)email.size(), SQLITE_TRANSIENT);
  sqlite3_bind_blob(st.s, 5, comment.data(), (int)(comment.size() * 2), SQLITE_TRANSIENT);
  sqlite3_bind_int64(st.s, 6, (sqlite3_int64)time(nullptr));
  int rc = sqlite3_step(st.s);
  if (rc == SQLITE_DONE) return 0;
  // The low byte is the primary result code: a primary key clash can come as the extended code
  // 1555, and 1555 & 0xff is 19, SQLITE_CONSTRAINT.
  return (rc & 0xff) == SQLITE_CONSTRAINT ? 21 : 60;
}

int UserDb::PasswordHash(const std::string& id, std::string* hash) {
  Statement st(Prepare("SELECT hash FROM users WHERE id = ?"));
  if (!st.s) return 60;
  sqlite3_bind_text(st.s, 1, id.data(), (int)id.size(), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st.s);
  if (rc == SQLITE_DONE) return 33;
  if (rc != SQLITE_ROW) return 60;
  const unsigned char* text = sqlite3_column_text(st.s, 0);
  hash->assign(text ? reinterpret_cast<const char*>(text) : "", (size_t)sqlite3_column_bytes(st.s, 0));
  return 0;
}

int UserDb::BestStrokes(const std::string& id, uint16_t serial, uint16_t* strokes, bool* found) {
  Statement st(Prepare("SELECT strokes FROM bests WHERE id = ? AND serial = ?"));
  if (!st.s) return 60;
  sqlite3_bind_text(st.s, 1, id.data(), (int)id.size(), SQLITE_TRANSIENT);
  sqlite3_bind_int(st.s, 2, serial);
  int rc = sqlite3_step(st.s);
  *found = rc == SQLITE_ROW;
  if (*found) *strokes = (uint16_t)sqlite3_column_int(st.s, 0);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? 0 : 60;
}

int UserDb::StoreScores(const std::string& id, const std::vector<uint8_t>& stats,
                        const std::vector<CourseBest>& bests) {
  // Taking the write lock at once keeps other writers out between reading an old best and
  // replacing it.
  if (!Exec("BEGIN IMMEDIATE")) return 60;
  bool changed = false;
  bool ok = true;
  {
    Statement st(Prepare("UPDATE users SET stats = ? WHERE id = ?"));
    ok = st.s != nullptr;
    if (ok) {
      sqlite3_bind_blob(st.s, 1, stats.data(), (int)stats.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st.s, 2, id.data(), (int)id.size(), SQLITE_TRANSIENT);
      ok = sqlite3_step(st.s) == SQLITE_DONE;
    }
  }
  for (const CourseBest& b : bests) {
    if (!ok) break;
    uint16_t old = 0;
    bool found = false;
    ok = BestStrokes(id, b.serial, &old, &found) == 0;
    // An equal score keeps the older row: with 70 stored, a new 70 is skipped and a 68 replaces
    // it. A failed read also continues, and the check at the top of the loop then stops.
    if (!ok || (found && old <= b.strokes)) continue;
    Statement st(Prepare("INSERT OR REPLACE INTO bests(id, serial, strokes, time) VALUES(?, ?, ?, ?)"));
    ok = st.s != nullptr;
    if (!ok) break;
    sqlite3_bind_text(st.s, 1, id.data(), (int)id.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int(st.s, 2, b.serial);
    sqlite3_bind_int(st.s, 3, b.strokes);
    sqlite3_bind_int64(st.s, 4, b.time);
    ok = sqlite3_step(st.s) == SQLITE_DONE;
    changed = true;
  }
  if (!ok) {
    Exec("ROLLBACK");
    return 60;
  }
  return Exec("COMMIT") ? (changed ? 1 : 0) : 60;
}
