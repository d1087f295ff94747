// Top-level windows shared between the processes of one device root, so that a
// program can find its running instance by class and bring it to the front.
//
// In <root>/.windows each sharing process keeps three files named by its pid:
//   <pid>.lock  locked (flock) for the life of the process; a lock that can be
//               taken means the process is gone and its files are stale
//   <pid>.list  its top-level windows, one line each: handle (hex), class,
//               title, tab-separated, '%', tab and line ends escaped as %XX;
//               written whole and renamed
//   <pid>.req   a FIFO of 16-byte requests that a reader thread turns into
//               messages for the window's thread
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/internal.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// ShareWindows takes this process's lock, makes its FIFO, starts Reader on a detached thread and
// publishes the first list. After that PublishWindows rewrites the list whenever its text changes.
// FindSharedWindow looks through the lists of other live processes and returns a proxy handle,
// which stands for an index into Shared::proxies. The remaining Shared functions resolve such a
// handle, and SharedSetForeground sends a request down the owner's FIFO, where Reader posts it to
// the real window. The mutex in Shared guards that state and is not held together with
// g_windowMutex.
constexpr DWORD kRequestMagic = 0x57464F58;  // "XOFW"
constexpr DWORD kRequestForeground = 1;
constexpr size_t kMaxList = 1 << 20;
// Proxy n has the handle kProxyBase + 4 * n, so 0x40000008 is the proxy at index 2.
constexpr UINT_PTR kProxyBase = 0x40000000;

#pragma pack(push, 1)
// Written and read as raw bytes by different processes, so a change of layout breaks requests
// between programs built with and without it.
struct Request {
  DWORD magic;
  DWORD kind;
  uint64_t hwnd;
};
#pragma pack(pop)
static_assert(sizeof(Request) == 16, "a request is 16 bytes");

struct Shared {
  std::mutex mu;
  bool on = false;
  std::string dir;
  // Kept open on purpose: closing it would release the flock and make this process look dead to
  // the others.
  int lockFd = -1;
  // The text last written with success.
  std::string lastList;
  // Windows of other processes handed out by FindWindowW.
  struct Proxy {
    pid_t pid;
    uint64_t id;
    std::string dir;
  };
  // Grows only. A handle is an index into this vector, so removing an entry would make later
  // handles name other windows.
  std::vector<Proxy> proxies;
};

// Allocated once and not freed, so it still exists for CleanUp and for threads running while the
// process exits.
Shared& SH() {
  static Shared* s = new Shared;
  return *s;
}

std::string DirOf(const std::string& root) { return root + "/.windows"; }
std::string FileOf(const std::string& dir, pid_t pid, const char* ext) {
  return dir + "/" + std::to_string(pid) + ext;
}

// '%' is escaped too, which keeps decoding unambiguous: a tab becomes %09 and "50%" becomes
// "50%25".
std::string Escape(const std::u16string& s) {
  std::string in = plat::Utf16ToUtf8(s), out;
  for (char c : in) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", (unsigned char)c);
      out += b;
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
        std::isxdigit((unsigned char)s[i + 2])) {
      out += char(std::strtoul(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return plat::Utf8ToUtf16(out);
}

// Readers see the old list or the new one, not a half-written one, because rename replaces the
// file in one step. The temporary name ends in .tmp, so FindSharedWindow passes over it.
bool WriteWhole(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t put = 0;
  bool ok = true;
  while (ok && put < text.size()) {
    ssize_t n = ::write(fd, text.data() + put, text.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else put += size_t(n);
  }
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

bool ReadSmall(const std::string& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out->append(buf, size_t(n));
    if (out->size() > kMaxList) {
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// True while the process that owns these files holds its lock.
bool OwnerAlive(const std::string& dir, pid_t pid) {
  int fd = ::open(FileOf(dir, pid, ".lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // Only a refusal because someone else holds the lock counts as alive. If the lock is obtained
  // here, the close gives it up again.
  bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return alive;
}

void RemoveStale(const std::string& dir, pid_t pid) {
  // The list goes first because FindSharedWindow discovers processes by that file.
  for (const char* ext : {".list", ".req", ".lock"}) ::unlink(FileOf(dir, pid, ext).c_str());
}

// Runs until a read fails. Its open read end is also what lets the non-blocking open in
// SharedSetForeground succeed.
void Reader(std::string fifo) {
  int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // read-write: never sees an end of file
  if (fd < 0) return;
  Request r;
  for (;;) {
    ssize_t n = ::read(fd, &r, sizeof r);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    // Writers put whole records (below the pipe's atomic size); anything else is dropped.
    if (n != (ssize_t)sizeof r || r.magic != kRequestMagic) continue;
    if (r.kind == kRequestForeground) PostMessageW((HWND)(UINT_PTR)r.hwnd, kForegroundRequest, 0, 0);
  }
  ::close(fd);
}

void CleanUp() {
  Shared& s = SH();
  std::lock_guard lock(s.mu);
  if (!s.on) return;
  RemoveStale(s.dir, ::getpid());
}

struct Entry {
  uint64_t id;
  std::u16string cls;
  std::u16string title;
};

// Accepts lines with exactly two tabs and a nonzero hex handle, and skips the others. "5b", "Edit"
// and "Notes" joined by tabs give id 0x5b, class Edit and title Notes.
std::vector<Entry> ParseList(const std::string& text) {
  std::vector<Entry> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line without its end is not trusted
    std::string line = text.substr(at, end - at);
    at = end + 1;
    size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos || line.find('\t', t2 + 1) != std::string::npos) continue;
    const std::string hex = line.substr(0, t1);
    char* stop = nullptr;
    uint64_t id = std::strtoull(hex.c_str(), &stop, 16);
    if (t1 == 0 || !stop || *stop || id == 0) continue;
    out.push_back({id, Unescape(line.substr(t1 + 1, t2 - t1 - 1)), Unescape(line.substr(t2 + 1))});
  }
  return out;
}

bool FoldEq(const std::u16string& a, const WCHAR* b) { return _wcsicmp(a.c_str(), b) == 0; }

// The caller must hold s.mu for as long as it uses the result, since a push_back into proxies may
// move the entries.
const Shared::Proxy* ProxyOf(Shared& s, HWND h) {
  UINT_PTR v = (UINT_PTR)h;
  if (v < kProxyBase || (v - kProxyBase) % 4) return nullptr;
  size_t i = (v - kProxyBase) / 4;
  return i < s.proxies.size() ? &s.proxies[i] : nullptr;
}

}  // namespace

void ShareWindows() {
  Shared& s = SH();
  {
    std::lock_guard lock(s.mu);
    if (s.on) return;
    s.dir = DirOf(plat::DeviceRoot());
    plat::detail::MakeDirs(s.dir);
    const pid_t pid = ::getpid();
    s.lockFd = ::open(FileOf(s.dir, pid, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (s.lockFd < 0 || ::flock(s.lockFd, LOCK_EX | LOCK_NB) != 0) {
      plat::Log("windows", "%s: cannot lock: %s", s.dir.c_str(), std::strerror(errno));
      if (s.lockFd >= 0) ::close(s.lockFd);
      s.lockFd = -1;
      return;
    }
    // A FIFO left by an earlier process with the same pid would make mkfifo fail, so it is removed
    // first. The lock is already ours at this point.
    const std::string fifo = FileOf(s.dir, pid, ".req");
    ::unlink(fifo.c_str());
    if (::mkfifo(fifo.c_str(), 0666) != 0) {
      plat::Log("windows", "%s: cannot make: %s", fifo.c_str(), std::strerror(errno));
      return;
    }
    std::thread(Reader, fifo).detach();
    // Set only once lock, FIFO and reader are in place; until then PublishWindows does nothing.
    s.on = true;
    std::atexit(CleanUp);
  }
  // Called after the block has released s.mu, because PublishWindows locks the same non-recursive
  // mutex.
  PublishWindows();
}

void PublishWindows() {
  Shared& s = SH();
  {
    std::lock_guard lock(s.mu);
    if (!s.on) return;
  }
  std::string text;
  {
    std::lock_guard wl(g_windowMutex);
    for (Window* w : Desktop()->children) {
      if (w->destroying || !w->cls || w->cls->system) continue;
      char id[32];
      std::snprintf(id, sizeof id, "%llx", (unsigned long long)w->id);
      text += std::string(id) + "\t" + Escape(w->cls->name) + "\t" + Escape(w->text) + "\n";
    }
  }
  std::lock_guard lock(s.mu);
  // lastList changes only after a successful write, so a failed one is tried again at the next
  // call. It starts empty, so no file appears before there is a window to list.
  if (text == s.lastList) return;
  if (WriteWhole(FileOf(s.dir, ::getpid(), ".list"), text)) s.lastList = text;
}

// A null class or title matches anything, and comparison ignores case. The first match wins, in
// directory order.
HWND FindSharedWindow(LPCWSTR cls, LPCWSTR title) {
  if (cls && IS_INTRESOURCE(cls)) return nullptr;  // atoms belong to one process
  const std::string dir = DirOf(plat::DeviceRoot());
  DIR* d = ::opendir(dir.c_str());
  if (!d) return nullptr;
  // Pids are collected before any file is touched, because RemoveStale unlinks entries of the
  // directory being read.
  std::vector<pid_t> pids;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n.size() < 6 || n.compare(n.size() - 5, 5, ".list") != 0) continue;
    char* stop = nullptr;
    long pid = std::strtol(n.c_str(), &stop, 10);
    // The number must reach exactly to the dot: "12.list" counts, "12x.list" does not.
    if (pid > 0 && stop == n.c_str() + n.size() - 5 && pid != ::getpid()) pids.push_back(pid_t(pid));
  }
  ::closedir(d);
  for (pid_t pid : pids) {
    if (!OwnerAlive(dir, pid)) {
      RemoveStale(dir, pid);
      continue;
    }
    std::string text;
    if (!ReadSmall(FileOf(dir, pid, ".list"), &text)) continue;
    for (const Entry& e : ParseList(text)) {
      if (cls && !FoldEq(e.cls, cls)) continue;
      if (title && !FoldEq(e.title, title)) continue;
      Shared& s = SH();
      std::lock_guard lock(s.mu);
      // A window found before gets its earlier handle back, so callers can compare handles.
      for (size_t i = 0; i < s.proxies.size(); ++i) {
        if (s.proxies[i].pid == pid && s.proxies[i].id == e.id && s.proxies[i].dir == dir)
          return (HWND)(kProxyBase + 4 * i);
      }
      s.proxies.push_back({pid, e.id, dir});
      return (HWND)(kProxyBase + 4 * (s.proxies.size() - 1));
    }
  }
  return nullptr;
}

bool IsSharedHandle(HWND h) {
  Shared& s = SH();
  std::lock_guard lock(s.mu);
  return ProxyOf(s, h) != nullptr;
}

// TRUE means the request went into the owner's pipe, not that the window is in front yet.
BOOL SharedSetForeground(HWND h) {
  Shared& s = SH();
  std::string fifo;
  Request r{kRequestMagic, kRequestForeground, 0};
  {
    std::lock_guard lock(s.mu);
    const Shared::Proxy* p = ProxyOf(s, h);
    if (!p) return FALSE;
    if (!OwnerAlive(p->dir, p->pid)) return FALSE;
    fifo = FileOf(p->dir, p->pid, ".req");
    r.hwnd = p->id;
  }
  int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FALSE;  // no reader: the process no longer listens
  struct stat st;
  // An ordinary file under this name would accept the write although nobody reads it.
  bool ok = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
  ssize_t n = -1;
  while (ok && (n = ::write(fd, &r, sizeof r)) < 0 && errno == EINTR) {
  }
  ::close(fd);
  return ok && n == (ssize_t)sizeof r;
}

// Asks the owner's lock and not its list, so the answer is about the process.
BOOL SharedIsWindow(HWND h) {
  Shared& s = SH();
  std::lock_guard lock(s.mu);
  const Shared::Proxy* p = ProxyOf(s, h);
  return p && OwnerAlive(p->dir, p->pid);
}

DWORD SharedProcessId(HWND h) {
  Shared& s = SH();
  std::lock_guard lock(s.mu);
  const Shared::Proxy* p = ProxyOf(s, h);
  return p ? DWORD(p->pid) : 0;
}

}  // namespace plat::ui
