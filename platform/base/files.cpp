// Files over the device root: a host folder that stands for the handheld's whole
// file store. Device paths use '\' (or '/') between elements; each element
// matches an existing host entry without regard to case. Paths that would leave
// the root (".." elements, a leading '/', "\\server", drive letters) are refused.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/internal.h"

using plat::detail::KernelObject;

namespace {

// Carries out Win32-style file calls on a host folder that plays the device's file store. A device
// path first goes through SplitDevicePath, which refuses forms that could leave the root, and then
// through Resolve, which walks the host folders matching names without case and reports how far it
// got. The calls turn that result, or errno, into a last-error code. Open files and searches live
// in shared objects behind handles, and a file's descriptor closes when its last reference goes.
// The root is shared by the process under a mutex, but a thread can override it through
// ScopedFileRoot.
struct FileObj : KernelObject {
  explicit FileObj(int f) : KernelObject(Kind::File), fd(f) {}
  ~FileObj() override {
    if (fd >= 0) ::close(fd);
  }
  int fd;
  // The access the caller asked for. It is kept apart from the descriptor's own mode, which
  // CreateFileW sometimes has to widen.
  bool canRead = false;
  bool canWrite = false;
};

// A search holds a finished list, taken when it began, so files created or deleted during the
// search do not disturb it. `next` is the index FindNextFileW hands out next.
struct FindObj : KernelObject {
  FindObj() : KernelObject(Kind::Find) {}
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// `mu` guards both the root and the options. It is not recursive, so code holding it must not call
// DeviceRoot, SetDeviceRoot or StartupOption.
struct RootState {
  std::mutex mu;
  std::string root;  // empty until first asked
  std::map<std::string, std::string> options;
};

// Allocated once and not freed, so file calls made during static destruction still find it.
RootState& R() {
  static RootState* s = new RootState;
  return *s;
}

std::string DefaultRoot() {
  if (const char* env = std::getenv("OX_DEVICE_ROOT"); env && *env) return env;
  return plat::detail::DataHome() + "/ostrilan2/device";
}

// `missingDir` decides what ENOENT means: for a call that creates an entry, such as mkdir, it is
// the parent that is missing, so the path error fits better than the file error. Codes without a
// case become ERROR_ACCESS_DENIED.
DWORD ErrnoToError(int e, bool missingDir = false) {
  switch (e) {
    case ENOENT: return missingDir ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Separators are not tested because SplitDevicePath has already cut the path at them. The
// wildcards pass only where the caller allows a pattern.
bool BadNameChar(WCHAR c, bool allowWild) {
  if (c < 0x20) return true;
  switch (c) {
    case '<': case '>': case ':': case '"': case '|': return true;
    case '*': case '?': return !allowWild;
    default: return false;
  }
}

// Ok means the whole path exists, MissingLast that just the final element is absent and could be
// created, MissingDir that an earlier element is absent or is no folder, and Refused that the path
// is not a valid device path.
enum class Resolved { Ok, MissingLast, MissingDir, Refused };

// Splits a device path into its elements; false when it is refused.
bool SplitDevicePath(const WCHAR* path, bool wildLast, std::vector<std::u16string>* elems) {
  if (!path) return false;
  std::u16string p(path);
  // The limit counts the terminator, as Win32 does, so the longest accepted path is MAX_PATH - 1
  // characters.
  if (p.size() >= MAX_PATH) return false;
  if (!p.empty() && p[0] == '/') return false;  // a host path
  if (p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/')) return false;  // \\server
  std::u16string cur;
  std::vector<std::u16string> out;
  // Ends the current element. Empty and "." elements vanish, so "\Darudir\\.\x.crs" gives
  // "Darudir" and "x.crs", while "" and "\" give no elements, which means the root itself. ".." is
  // refused even where it would stay inside the root.
  auto flush = [&]() {
    if (cur.empty() || cur == u".") {
      cur.clear();
      return true;
    }
    if (cur == u"..") return false;
    out.push_back(cur);
    cur.clear();
    return true;
  };
  for (WCHAR c : p) {
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
    } else {
      cur.push_back(c);
    }
  }
  if (!flush()) return false;
  // Wildcards are accepted in the last element alone, and there only for a search.
  for (size_t i = 0; i < out.size(); ++i)
    for (WCHAR c : out[i])
      if (BadNameChar(c, wildLast && i + 1 == out.size())) return false;
  *elems = std::move(out);
  // The output is written on success alone; a refused path leaves the caller's vector as it was.
  return true;
}

// The host entry in `dir` whose name matches `elem` without regard to case:
// the exact name first, else the first match in name order.
bool FindEntry(const std::string& dir, const std::u16string& elem, std::string* name) {
  std::string exact = plat::Utf16ToUtf8(elem);
  struct stat st;
  // lstat rather than stat, so a symbolic link counts as an entry even when its target is gone.
  if (::lstat((dir + "/" + exact).c_str(), &st) == 0) {
    *name = exact;
    return true;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  std::u16string want = plat::detail::Fold(elem);
  std::string best;
  bool found = false;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // Keeping the smallest name makes the choice independent of readdir's order. With "x.crs" and
    // "X.crs" on the host, "X.CRS" picks "X.crs", as 'X' sorts before 'x'.
    if (plat::detail::Fold(plat::Utf8ToUtf16(n)) == want && (!found || n < best)) {
      best = n;
      found = true;
    }
  }
  ::closedir(d);
  if (found) *name = best;
  return found;
}

// Builds the host path element by element, using the host's spelling while entries are found.
// After the first missing element it stops searching and appends the rest as given: if "Darudir"
// exists but has no "save", "\darudir\save\a.dat" becomes <root>/Darudir/save/a.dat with
// MissingDir. With `wildLast` the final element goes to `last` instead, and `host` is the folder
// to search.
Resolved Resolve(const WCHAR* path, std::string* host, bool wildLast = false, std::u16string* last = nullptr) {
  std::vector<std::u16string> elems;
  if (!SplitDevicePath(path, wildLast, &elems)) return Resolved::Refused;
  std::string cur = plat::detail::FileRoot();
  // Creating the root costs several mkdir calls, so a thread repeats it only when its root differs
  // from the one it used last.
  thread_local std::string made;  // the root this thread last made sure of
  if (made != cur) {
    plat::detail::MakeDirs(cur);
    made = cur;
  }
  Resolved result = Resolved::Ok;
  for (size_t i = 0; i < elems.size(); ++i) {
    bool isLast = i + 1 == elems.size();
    if (isLast && wildLast) {
      if (last) *last = elems[i];
      break;
    }
    std::string name;
    if (result == Resolved::Ok && FindEntry(cur, elems[i], &name)) {
      cur += "/" + name;
      if (!isLast) {
        struct stat st;
        // A plain file in the middle of a path counts as a missing folder, so nothing below it is
        // looked up.
        if (::stat(cur.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) result = Resolved::MissingDir;
      }
    } else {
      cur += "/" + plat::Utf16ToUtf8(elems[i]);
      if (result == Resolved::Ok) result = isLast ? Resolved::MissingLast : Resolved::MissingDir;
    }
  }
  *host = cur;
  return result;
}

// Resolves for an operation; sets the error and returns false for a refused path.
bool ResolveFor(const WCHAR* path, std::string* host, Resolved* how) {
  // A null path gets its own error code here; Resolve would report it as merely refused.
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *how = Resolve(path, host);
  if (*how == Resolved::Refused) {
    plat::Log("files", "refused path %s", plat::Utf16ToUtf8(path).c_str());
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

// FILETIME counts 100 ns steps from 1601, so the Unix time is scaled and shifted by the steps up
// to 1970. One second and 500 ns add 10,000,000 + 5 steps. The 64-bit sum is then split into two
// halves.
void ToFileTime(const timespec& ts, FILETIME* ft) {
  uint64_t t = 116444736000000000ull + uint64_t(ts.tv_sec) * 10000000ull + uint64_t(ts.tv_nsec) / 100;
  ft->dwLowDateTime = DWORD(t);
  ft->dwHighDateTime = DWORD(t >> 32);
}

// Read-only reflects the owner's write bit, not whether this process could write. Folders report
// the directory flag alone.
DWORD AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD a = FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

// The returned reference keeps the descriptor open during an operation, even if another thread
// closes the handle meanwhile.
std::shared_ptr<FileObj> FileOf(HANDLE h) {
  auto f = plat::detail::LookupAs<FileObj>(h, KernelObject::Kind::File);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// The file of a read or write; null (with the error set) for a bad handle, bad
// arguments or a file not opened for that way.
std::shared_ptr<FileObj> FileForIo(HANDLE h, const void* buf, DWORD size, LPOVERLAPPED ov, bool write) {
  auto f = FileOf(h);
  if (!f) return nullptr;
  // Overlapped requests are not supported and fail as a bad parameter. A null buffer is accepted
  // when the size is zero.
  if (ov || (size && !buf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(write ? f->canWrite : f->canRead)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return f;
}

// The error for a path that did not resolve to an existing entry.
DWORD MissingError(Resolved how) { return how == Resolved::MissingDir ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND; }

// Resolves a path that must name an existing entry.
bool ResolveExisting(const WCHAR* path, std::string* host) {
  // Both kinds of missing path end here with their own error, so callers go on with an entry that
  // was found.
  Resolved how;
  if (!ResolveFor(path, host, &how)) return false;
  if (how != Resolved::Ok) {
    SetLastError(MissingError(how));
    return false;
  }
  return true;
}

// Matches without recursion by remembering the latest '*'. On a mismatch the pattern returns to
// just after that star, which then takes in one more character. For "*.crs" against "a.b.crs", the
// '.' first matches after "a", fails at 'b', and the star grows until it covers "a.b". Case is the
// caller's matter: both strings must be folded beforehand.
bool WildMatch(const char16_t* p, const char16_t* s) {
  const char16_t* star = nullptr;
  const char16_t* resume = nullptr;
  while (*s) {
    if (*p == '?' || (*p && *p == *s)) {
      ++p;
      ++s;
    } else if (*p == '*') {
      star = p++;
      resume = s;
    } else if (star) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return !*p;
}

}  // namespace

namespace {
// Set by ScopedFileRoot for the calling thread, so other threads keep using the device root.
thread_local std::string t_fileRoot;  // empty: the device root
}

namespace plat {

// A relative XDG_DATA_HOME is ignored, as the XDG rules ask. Without a usable HOME either, the
// data goes under /tmp.
std::string detail::DataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
  return "/tmp";
}

// Puts the thread's former root aside and restores it in the destructor. Scopes can nest, but must
// end in reverse order and on the thread that made them. An empty folder name selects the device
// root again.
detail::ScopedFileRoot::ScopedFileRoot(std::string hostDir) : saved_(std::move(t_fileRoot)) {
  while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.pop_back();
  t_fileRoot = std::move(hostDir);
}

detail::ScopedFileRoot::~ScopedFileRoot() { t_fileRoot = std::move(saved_); }

std::string detail::FileRoot() { return t_fileRoot.empty() ? DeviceRoot() : t_fileRoot; }

// Makes each prefix in turn: "/a/b" gives mkdir of "/a", then "/a/b". Starting at 1 skips the
// leading slash. Results are ignored, since most prefixes usually exist already; a real failure
// shows up in the file call that follows.
void detail::MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0777);
  }
}

std::string DeviceRoot() {
  RootState& s = R();
  std::lock_guard lock(s.mu);
  // Worked out at first use and then kept, so a later change of OX_DEVICE_ROOT has no effect until
  // SetDeviceRoot("") clears it.
  if (s.root.empty()) s.root = DefaultRoot();
  return s.root;
}

void SetDeviceRoot(const std::string& hostDir) {
  RootState& s = R();
  std::lock_guard lock(s.mu);
  s.root = hostDir;
  while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
}

// A missing entry still gives true and a path; just refused paths give false. Like other uses of
// Resolve, this may create the root folder.
bool DevicePathToHost(const WCHAR* devicePath, std::string* hostPath) {
  std::string host;
  if (Resolve(devicePath, &host) == Resolved::Refused) return false;
  if (hostPath) *hostPath = host;
  return true;
}

std::string StartupOption(const char* name) {
  RootState& s = R();
  std::lock_guard lock(s.mu);
  auto it = s.options.find(name);
  return it == s.options.end() ? std::string() : it->second;
}

void PlatInitFromArgs(int* argc, char** argv) {
  if (!argc || !argv) return;
  static const char* const kOptions[] = {"device-root", "backend", "scale"};
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    bool taken = false;
    for (const char* opt : kOptions) {
      std::string prefix = std::string("--") + opt + "=";
      if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
        std::string value = argv[i] + prefix.size();
        if (std::strcmp(opt, "device-root") == 0) {
          // Must come before the lock below, because SetDeviceRoot takes the same mutex.
          SetDeviceRoot(value);
        } else {
          std::string env = std::string("OX_") + (std::strcmp(opt, "backend") == 0 ? "BACKEND" : "SCALE");
          ::setenv(env.c_str(), value.c_str(), 1);
        }
        RootState& s = R();
        std::lock_guard lock(s.mu);
        s.options[opt] = value;
        taken = true;
        break;
      }
    }
    // `out` is never ahead of `i`, so no argument is overwritten before it has been looked at.
    if (!taken) argv[out++] = argv[i];
  }
  argv[out] = nullptr;
  *argc = out;
}

}  // namespace plat

// Resolves the path, maps the disposition to open(2) flags and wraps the descriptor in a handle.
// An existing file is opened under its host spelling, whatever case the caller used. Failure
// returns INVALID_HANDLE_VALUE, not null.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD creation,
                   DWORD flags, HANDLE templ) {
  (void)share;
  (void)sa;
  (void)flags;
  (void)templ;
  std::string host;
  Resolved how;
  if (!ResolveFor(name, &host, &how)) return INVALID_HANDLE_VALUE;
  if (how == Resolved::MissingDir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool rd = (access & GENERIC_READ) != 0, wr = (access & GENERIC_WRITE) != 0;
  int oflags = O_CLOEXEC | (rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY);
  bool exists = how == Resolved::Ok;
  switch (creation) {
    case CREATE_NEW:
      if (exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      // O_EXCL lets the kernel settle the matter if something creates the file after the lookup
      // above.
      oflags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    // A missing file needs no test here: open fails with ENOENT, which becomes
    // ERROR_FILE_NOT_FOUND.
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!wr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      oflags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // POSIX leaves O_TRUNC on a read-only descriptor undefined, so the mode is widened. `canWrite`
  // stays false, so WriteFile still refuses the handle.
  if ((oflags & O_TRUNC) && !wr) oflags = (oflags & ~O_ACCMODE) | O_RDWR;
  struct stat st;
  // On the host a folder can be opened for reading, so it has to be turned away explicitly.
  if (exists && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd = ::open(host.c_str(), oflags, 0666);
  if (fd < 0) {
    SetLastError(ErrnoToError(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto f = std::make_shared<FileObj>(fd);
  f->canRead = rd;
  f->canWrite = wr;
  HANDLE h = plat::detail::AddHandle(f);
  SetLastError(exists && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return h;
}

// Repeats the host read until the request is filled or the file ends. Reaching the end is a
// success with a smaller count, so a caller sees end of file as TRUE with 0 bytes read. After an
// error the count still tells how much arrived.
BOOL ReadFile(HANDLE h, LPVOID buf, DWORD toRead, LPDWORD read, LPOVERLAPPED ov) {
  if (read) *read = 0;
  auto f = FileForIo(h, buf, toRead, ov, false);
  if (!f) return FALSE;
  DWORD done = 0;
  while (done < toRead) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buf) + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(ERROR_READ_FAULT);
      if (read) *read = done;
      return FALSE;
    }
    if (n == 0) break;
    done += DWORD(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD toWrite, LPDWORD written, LPOVERLAPPED ov) {
  if (written) *written = 0;
  auto f = FileForIo(h, buf, toWrite, ov, true);
  if (!f) return FALSE;
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = ::write(f->fd, static_cast<const char*>(buf) + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of zero counts as a fault as well, since retrying it could loop for ever. errno is
    // consulted for negative results only, where it is meaningful.
    if (n <= 0) {
      SetLastError(n < 0 && (errno == ENOSPC || errno == EDQUOT) ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      if (written) *written = done;
      return FALSE;
    }
    done += DWORD(n);
  }
  if (written) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method) {
  auto f = FileOf(h);
  if (!f) return INVALID_SET_FILE_POINTER;
  // With a high part the two halves form one signed 64-bit distance: high 1 and low 0 is
  // 4294967296, high -1 and low -1 is -1. Without it the low part alone is signed.
  int64_t d = distanceHigh ? int64_t((uint64_t(uint32_t(*distanceHigh)) << 32) | uint32_t(distance)) : int64_t(distance);
  int64_t base;
  if (method == FILE_BEGIN) {
    base = 0;
  } else if (method == FILE_CURRENT) {
    base = ::lseek(f->fd, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st;
    base = ::fstat(f->fd, &st) == 0 ? int64_t(st.st_size) : -1;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t pos = base + d;
  if (pos < 0 || (d > 0 && pos < base)) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the result must fit in 32 bits and differ from 0xFFFFFFFF, which is the
  // failure value.
  if (!distanceHigh && pos > int64_t(0xFFFFFFFEu)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(f->fd, pos, SEEK_SET) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = LONG(uint64_t(pos) >> 32);
  // With a high part, a low half of 0xFFFFFFFF can be a real position, and a cleared error is how
  // the caller tells it from failure.
  SetLastError(NO_ERROR);
  return DWORD(pos);
}

DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh) {
  auto f = FileOf(h);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  // A file of 5368709120 bytes gives 1 here and 1073741824 as the result.
  if (sizeHigh) *sizeHigh = DWORD(uint64_t(st.st_size) >> 32);
  SetLastError(NO_ERROR);
  return DWORD(st.st_size);
}

// Cuts or extends the file to the current position, so callers move there with SetFilePointer
// first.
BOOL SetEndOfFile(HANDLE h) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (!f->canWrite || pos < 0 || ::ftruncate(f->fd, pos) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (f->canWrite) ::fsync(f->fd);
  return TRUE;
}

BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // struct stat carries no creation time, so the last modification stands in for it.
  if (creation) ToFileTime(st.st_mtim, creation);
  if (access) ToFileTime(st.st_atim, access);
  if (write) ToFileTime(st.st_mtim, write);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR name) {
  std::string host;
  if (!ResolveExisting(name, &host)) return FALSE;
  struct stat st;
  // lstat keeps a link to a folder deletable: the link itself is removed, not its target.
  if (::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(host.c_str()) != 0) {
    SetLastError(ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
  std::string src, dst;
  Resolved hs, hd;
  if (!ResolveFor(from, &src, &hs) || !ResolveFor(to, &dst, &hd)) return FALSE;
  if (hs != Resolved::Ok) {
    SetLastError(MissingError(hs));
    return FALSE;
  }
  if (hd == Resolved::MissingDir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // A name that differs only in case is the same entry: a rename in place.
  if (hd == Resolved::Ok && src != dst) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // Here source and target are the same host entry. Resolve returned the existing spelling, so the
  // last element is replaced by the caller's: moving "\a.txt" to "\A.TXT" renames a.txt to A.TXT
  // instead of to itself.
  if (hd == Resolved::Ok) {
    size_t slash = dst.rfind('/');
    std::u16string want(to);
    size_t cut = want.find_last_of(u"\\/");
    dst = dst.substr(0, slash + 1) + plat::Utf16ToUtf8(cut == std::u16string::npos ? want : want.substr(cut + 1));
  }
  if (::rename(src.c_str(), dst.c_str()) != 0) {
    SetLastError(ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  HANDLE in = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return FALSE;
  HANDLE out = CreateFileW(to, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    // Saved because closing the other handle may change the last error; the end of the function
    // does the same.
    DWORD e = GetLastError();
    CloseHandle(in);
    SetLastError(e);
    return FALSE;
  }
  std::vector<char> buf(65536);
  BOOL ok = TRUE;
  for (;;) {
    DWORD n = 0, w = 0;
    if (!ReadFile(in, buf.data(), DWORD(buf.size()), &n, nullptr)) {
      ok = FALSE;
      break;
    }
    if (n == 0) break;
    if (!WriteFile(out, buf.data(), n, &w, nullptr)) {
      ok = FALSE;
      break;
    }
  }
  DWORD e = GetLastError();
  CloseHandle(in);
  CloseHandle(out);
  if (!ok) SetLastError(e);
  return ok;
}

BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES sa) {
  (void)sa;
  std::string host;
  Resolved how;
  if (!ResolveFor(name, &host, &how)) return FALSE;
  if (how == Resolved::Ok) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (how == Resolved::MissingDir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (::mkdir(host.c_str(), 0777) != 0) {
    // ErrnoToError would give ERROR_FILE_EXISTS for EEXIST, but folders report
    // ERROR_ALREADY_EXISTS, as in the check above.
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrnoToError(errno, true));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR name) {
  std::string host;
  if (!ResolveExisting(name, &host)) return FALSE;
  const std::string root = plat::detail::FileRoot();
  // "" and "\" resolve to the root, which must not be removed. For other folders rmdir succeeds
  // only when they are empty.
  if (host == root || ::rmdir(host.c_str()) != 0) {
    SetLastError(host == root ? ERROR_ACCESS_DENIED : ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR name) {
  std::string host;
  Resolved how;
  if (!ResolveFor(name, &host, &how)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (how != Resolved::Ok || ::stat(host.c_str(), &st) != 0) {
    // An entry that was found but fails stat, such as a link without a target, is reported as file
    // not found.
    SetLastError(MissingError(how));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st);
}

// Reads the whole folder at once, keeps the matches sorted in a FindObj and returns the first. A
// search without matches fails and makes no handle.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string dir;
  std::u16string last;
  Resolved how = Resolve(pattern, &dir, true, &last);
  if (how == Resolved::Refused) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  if (how != Resolved::Ok || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  size_t plen = wcslen(pattern);
  // A trailing separator would otherwise be lost: "\Darudir\" splits into "Darudir" alone and
  // would look like a search for that name in the root.
  if (last.empty() || (plen && (pattern[plen - 1] == '\\' || pattern[plen - 1] == '/'))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string pat = plat::detail::Fold(last);
  // "*.*" means every name on Windows, also names without a dot, which WildMatch would reject.
  bool all = pat == u"*.*" || pat == u"*";
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::pair<std::u16string, WIN32_FIND_DATAW>> found;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::u16string wn = plat::Utf8ToUtf16(n);
    // Leaves room for the terminator in cFileName; a longer name could not be returned whole.
    if (wn.size() >= MAX_PATH) continue;
    std::u16string folded = plat::detail::Fold(wn);
    if (!all && !WildMatch(pat.c_str(), folded.c_str())) continue;
    struct stat es;
    if (::stat((dir + "/" + n).c_str(), &es) != 0) continue;
    WIN32_FIND_DATAW fd{};
    fd.dwFileAttributes = AttributesOf(es);
    ToFileTime(es.st_mtim, &fd.ftCreationTime);
    ToFileTime(es.st_atim, &fd.ftLastAccessTime);
    ToFileTime(es.st_mtim, &fd.ftLastWriteTime);
    if (!S_ISDIR(es.st_mode)) {
      fd.nFileSizeHigh = DWORD(uint64_t(es.st_size) >> 32);
      fd.nFileSizeLow = DWORD(es.st_size);
    }
    std::copy(wn.begin(), wn.end(), fd.cFileName);
    fd.cFileName[wn.size()] = 0;
    found.emplace_back(folded, fd);
  }
  ::closedir(d);
  if (found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // readdir has no fixed order, so sorting by the folded name gives callers the same sequence on
  // any host.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto obj = std::make_shared<FindObj>();
  for (auto& f : found) obj->entries.push_back(f.second);
  *data = obj->entries[0];
  obj->next = 1;
  return plat::detail::AddHandle(obj);
}

// Steps through the stored list without touching the disk. Past the end it keeps failing with
// ERROR_NO_MORE_FILES and leaves `data` as it was.
BOOL FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
  auto f = plat::detail::LookupAs<FindObj>(h, KernelObject::Kind::Find);
  if (!f || !data) {
    SetLastError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  // CloseHandle takes other kinds of handle too, so the kind is checked first; a file handle
  // passed by mistake stays open.
  if (!plat::detail::LookupAs<FindObj>(h, KernelObject::Kind::Find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(h);
}
