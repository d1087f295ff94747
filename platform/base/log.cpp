// Run-time log, switched on by OX_LOG: "1" (or any value that is not a path)
// writes to stderr, a value containing '/' or ending in ".log"/".txt" appends
// to that file, "0" or empty leaves it off.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/internal.h"

namespace {

struct LogState {
  std::mutex mu;
  bool configured = false;
  bool on = false;
  FILE* out = nullptr;
};

LogState& L() {
  static LogState* s = new LogState;
  return *s;
}

void ConfigureLocked(LogState& s, const char* value) {
  if (s.out && s.out != stderr) std::fclose(s.out);
  s.out = nullptr;
  s.configured = true;
  s.on = value && *value && std::strcmp(value, "0") != 0;
  if (!s.on) return;
  std::string v = value;
  bool isPath = v.find('/') != std::string::npos || (v.size() > 4 && (v.ends_with(".log") || v.ends_with(".txt")));
  if (isPath) s.out = std::fopen(value, "a");
  if (!s.out) s.out = stderr;
}

}  // namespace

namespace plat {

void LogConfigure(const char* value) {
  LogState& s = L();
  std::lock_guard lock(s.mu);
  ConfigureLocked(s, value);
}

bool LogEnabled() {
  LogState& s = L();
  std::lock_guard lock(s.mu);
  if (!s.configured) ConfigureLocked(s, std::getenv("OX_LOG"));
  return s.on;
}

void Log(const char* area, const char* fmt, ...) {
  if (!LogEnabled()) return;
  char msg[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  size_t n = std::strlen(msg);
  while (n && msg[n - 1] == '\n') msg[--n] = 0;
  DWORD ms = clock::Now();
  LogState& s = L();
  std::lock_guard lock(s.mu);
  if (!s.out) return;
  std::fprintf(s.out, "[%u.%03u] %s: %s\n", ms / 1000, ms % 1000, area ? area : "-", msg);
  std::fflush(s.out);
}

}  // namespace plat
