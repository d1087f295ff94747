// Launches: ShellExecute, WinExec and WinHelp, recorded in the launch log and
// opened for real only when the setting asks for it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/base/internal.h"
#include "platform/desktop/internal.h"

// Handles launch requests by writing them to a log first and then checking their target.
// ShellExecuteA, WinExec and WinHelpA call Record before anything can fail, so refused launches
// show up too. File targets are turned into host paths with DesktopPathToHost, and Spawn runs only
// if OpenForReal says so; otherwise the caller gets the success result without a process. One
// mutex guards both the override and the log file.
extern char** environ;

namespace {

std::mutex g_mu;
// 0 and 1 are set by SetLaunchOpen and win over the environment variable.
int g_open = -1;  // -1: the setting

bool OpenForReal() {
  std::lock_guard lock(g_mu);
  if (g_open >= 0) return g_open == 1;
  const char* env = std::getenv("OX_LAUNCH_OPEN");
  return env && std::strcmp(env, "1") == 0;
}

// One line per launch; tabs and line breaks inside a field become blanks.
void Record(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) {
    // The separator depends on the line being non-empty, so the first field must hold text, as the
    // call names passed here do. Later empty fields keep their tab, which keeps the columns in
    // place.
    if (!line.empty()) line += '\t';
    for (char c : f) line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  }
  line += '\n';
  // The path is worked out before g_mu is taken. LaunchRecords and ClearLaunchLog do it under
  // g_mu, so the order there is g_mu first, then the desktop root's mutex; taking them the other
  // way round could deadlock.
  std::string path = plat::LaunchLogPath();
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) plat::detail::MakeDirs(path.substr(0, slash));
  std::lock_guard lock(g_mu);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  // A log that cannot be opened does not stop the launch.
  if (fd < 0) return;
  // The whole line goes out in one append, so it is not built up in pieces between other writers'
  // lines.
  ssize_t n = ::write(fd, line.data(), line.size());
  (void)n;
  ::close(fd);
}

// Starts a host program with its arguments (no shell); true when it started.
bool Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow from args, which must stay unchanged until posix_spawnp returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // A name without a slash, such as "xdg-open", is looked up in PATH; a host path with a slash is
  // used as it is.
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The child is reaped by a thread of its own; nothing waits for it.
  std::thread([pid] {
    int st;
    ::waitpid(pid, &st, 0);
  }).detach();
  return true;
}

bool IsUrl(const std::string& s) {
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  for (const char* p : {"http://", "https://", "mailto:", "ftp://"})
    if (s.rfind(p, 0) == 0) return true;
  return false;
}

// A command line's program and the rest: a quoted first word or up to the first blank.
void SplitCommand(const std::string& cmd, std::string* prog, std::string* rest) {
  size_t i = 0;
  while (i < cmd.size() && cmd[i] == ' ') ++i;
  if (i < cmd.size() && cmd[i] == '"') {
    // "C:\My App\a.exe" in quotes followed by -x gives the program with its blank and the rest
    // "-x". Without a closing quote everything after the opening one is the program.
    size_t end = cmd.find('"', i + 1);
    *prog = cmd.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    *rest = end == std::string::npos ? "" : cmd.substr(end + 1);
  } else {
    size_t end = cmd.find(' ', i);
    *prog = cmd.substr(i, end == std::string::npos ? std::string::npos : end - i);
    *rest = end == std::string::npos ? "" : cmd.substr(end + 1);
  }
  while (!rest->empty() && rest->front() == ' ') rest->erase(rest->begin());
}

// Splits arguments at blanks, keeping quoted runs together.
std::vector<std::string> SplitArgs(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  // any tells an empty quoted argument from no argument: a "b c" "" gives three entries, the last
  // one empty, while repeated blanks add none.
  bool quoted = false, any = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

}  // namespace

namespace plat {

std::string LaunchLogPath() {
  if (const char* env = std::getenv("OX_LAUNCH_LOG"); env && *env) return env;
  return DesktopRoot() + "/launch.log";
}

std::vector<std::string> LaunchRecords() {
  std::lock_guard lock(g_mu);
  std::vector<std::string> out;
  std::ifstream in(LaunchLogPath());
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void ClearLaunchLog() {
  std::lock_guard lock(g_mu);
  ::unlink(LaunchLogPath().c_str());
}

void SetLaunchOpen(bool open) {
  std::lock_guard lock(g_mu);
  g_open = open ? 1 : 0;
}

}  // namespace plat

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, int show) {
  (void)hwnd;
  (void)dir;
  (void)show;
  std::string f = file ? file : "";
  Record({"ShellExecute", verb ? verb : "open", f, params ? params : ""});
  std::string target = f;
  if (!IsUrl(f)) {
    std::string host;
    struct stat st;
    // URLs skip this check; anything else must exist under the desktop root, even when nothing
    // will be opened.
    if (f.empty() || !plat::DesktopPathToHost(f.c_str(), &host) || ::stat(host.c_str(), &st) != 0)
      return (HINSTANCE)(ULONG_PTR)ERROR_FILE_NOT_FOUND;
    target = host;
  }
  if (OpenForReal() && !Spawn({"xdg-open", target})) return (HINSTANCE)(ULONG_PTR)ERROR_FILE_NOT_FOUND;
  // By the Windows convention a value above 32 means success, and smaller ones are error codes.
  return (HINSTANCE)(ULONG_PTR)42;
}

UINT WinExec(LPCSTR cmdLine, UINT show) {
  (void)show;
  std::string cmd = cmdLine ? cmdLine : "";
  Record({"WinExec", cmd});
  std::string prog, rest;
  SplitCommand(cmd, &prog, &rest);
  if (prog.empty()) return ERROR_FILE_NOT_FOUND;
  std::string host;
  if (!plat::DesktopPathToHost(prog.c_str(), &host)) return ERROR_PATH_NOT_FOUND;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    size_t slash = host.rfind('/');
    struct stat ds;
    // Tells a missing file from a missing directory: for /r/c/x/a.exe the answer is "file not
    // found" if /r/c/x exists, else "path not found".
    bool dirThere = slash != std::string::npos && ::stat(host.substr(0, slash).c_str(), &ds) == 0;
    return dirThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR)) return 11;  // not a program
  if (OpenForReal()) {
    // The checked host path becomes argv[0], so the program started is the one tested above.
    std::vector<std::string> args{host};
    for (auto& a : SplitArgs(rest)) args.push_back(a);
    if (!Spawn(args)) return 11;
  }
  return 33;
}

BOOL WinHelpA(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  (void)hwnd;
  std::string f = helpFile ? helpFile : "";
  Record({"WinHelp", f, std::to_string(command), std::to_string(data)});
  // HELP_QUIT needs no file, and with opening off the call succeeds without looking for one.
  if (command == HELP_QUIT || !OpenForReal()) return TRUE;
  std::string host;
  struct stat st;
  if (!plat::DesktopPathToHost(f.c_str(), &host) || ::stat(host.c_str(), &st) != 0) return FALSE;
  return Spawn({"xdg-open", host}) ? TRUE : FALSE;
}
