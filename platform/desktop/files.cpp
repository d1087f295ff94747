// The desktop root, desktop paths, 8-bit text helpers and the 8-bit file calls.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/internal.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/internal.h"

namespace {

// Maps 8-bit desktop paths onto a host directory and lets the UTF-16 file calls do the work. A
// name goes through DesktopPathToDevicePath, which turns the drive letter into the first
// directory; OnDesktop then runs the matching UTF-16 call with the file root switched to
// DesktopRoot for that one call. Find results and module names are converted back to 8-bit text on
// the way out. The root is shared by all threads behind a mutex and is worked out on first use,
// unless SetDesktopRoot gave one before.
struct DesktopState {
  std::mutex mu;
  std::string root;
};

// The state is never deleted, so calls made while the program exits still find it.
DesktopState& D() {
  static DesktopState* s = new DesktopState;
  return *s;
}

std::string DefaultDesktopRoot() {
  if (const char* env = std::getenv("OX_DESKTOP_ROOT"); env && *env) return env;
  return plat::detail::DataHome() + "/ostrilan2/desktop";
}

// Runs a UTF-16 file call on a desktop path, under the desktop root.
template <class F>
auto OnDesktop(LPCSTR path, F call, decltype(call(u"")) refused) {
  std::u16string dev;
  if (!plat::DesktopPathToDevicePath(path, &dev)) {
    // A null path is a bad parameter; a path that was given but could not be mapped is a bad name.
    SetLastError(path ? ERROR_INVALID_NAME : ERROR_INVALID_PARAMETER);
    return refused;
  }
  // The scope must outlive the call below, since it is what places the device path under the
  // desktop root.
  plat::detail::ScopedFileRoot scope(plat::DesktopRoot());
  return call(dev.c_str());
}

// Fields not copied here stay zero from the reset; a long name is cut to MAX_PATH - 1 bytes.
void FindToAnsi(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
  *a = WIN32_FIND_DATAA{};
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  plat::desktop::CopyAnsi(plat::WideToAnsi(w.cFileName), a->cFileName, MAX_PATH);
}

}  // namespace

namespace plat {

std::string DesktopRoot() {
  DesktopState& s = D();
  std::lock_guard lock(s.mu);
  // An empty root means "not worked out yet", so the environment is read here once and the result
  // kept.
  if (s.root.empty()) s.root = DefaultDesktopRoot();
  return s.root;
}

// An empty string brings the default back at the next DesktopRoot call. Trailing slashes go, so
// "/a/b//" is kept as "/a/b", while a lone "/" stays.
void SetDesktopRoot(const std::string& hostDir) {
  DesktopState& s = D();
  std::lock_guard lock(s.mu);
  s.root = hostDir;
  while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
}

// Examples: "C:\Temp\a.txt" gives "\c\Temp\a.txt", "D:x" gives "\d\x" and "notes.txt" gives
// "\c\notes.txt". There is no current directory per drive: a relative path starts at the top of
// its drive. On failure *out is left alone.
bool DesktopPathToDevicePath(LPCSTR desktopPath, std::u16string* out) {
  if (!desktopPath) return false;
  std::u16string p = AnsiToWide(desktopPath);
  std::u16string drive = u"c";
  if (p.size() >= 2 && p[1] == ':') {
    WCHAR d = towlower(p[0]);
    if (d < 'a' || d > 'z') return false;
    drive = std::u16string(1, d);
    p = p.substr(2);
  }
  // The drive is the first element; the resolver refuses "..", servers and
  // the characters no name may hold.
  if (p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/')) return false;
  if (!p.empty() && p[0] == '/') p[0] = '\\';
  // A separator is added only when the rest has none in front, and a bare "C:" becomes "\c".
  std::u16string dev = u"\\" + drive + ((p.empty() || p[0] == '\\') ? u"" : u"\\") + p;
  // The length counts the added drive element; equal to MAX_PATH is too long because the
  // terminator needs a place.
  if (dev.size() >= MAX_PATH) return false;
  const std::string root = DesktopRoot();
  if (drive == u"c") {
    // Saves a MakeDirs on each path. Comparing with the root makes the directory again after
    // SetDesktopRoot; other drives are not created here.
    thread_local std::string made;  // the root whose drive C this thread made sure of
    if (made != root) {
      detail::MakeDirs(root + "/c");
      made = root;
    }
  }
  // The UTF-16 calls refuse what would leave the root ("..", bad characters).
  *out = std::move(dev);
  return true;
}

bool DesktopPathToHost(LPCSTR desktopPath, std::string* hostPath) {
  std::u16string dev;
  if (!DesktopPathToDevicePath(desktopPath, &dev)) return false;
  detail::ScopedFileRoot scope(DesktopRoot());
  return DevicePathToHost(dev.c_str(), hostPath);
}

// Takes out the two options handled here and closes the gaps in argv before PlatInitFromArgs sees
// the rest. For example {"app", "--desktop-root=/t", "x"} becomes {"app", "x"} with *argc 2.
void DesktopInitFromArgs(int* argc, char** argv) {
  if (!argc || !argv) return;
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], "--desktop-root=", 15) == 0) {
      SetDesktopRoot(argv[i] + 15);
    } else if (std::strncmp(argv[i], "--library-dir=", 14) == 0) {
      SetLibraryDir(argv[i] + 14);
    } else {
      argv[out++] = argv[i];
    }
  }
  argv[out] = nullptr;
  *argc = out;
  PlatInitFromArgs(argc, argv);
}

std::u16string AnsiToWide(LPCSTR s) { return s ? AnsiToUtf16(s) : std::u16string(); }
std::string WideToAnsi(LPCWSTR s) { return s ? Utf16ToAnsi(s) : std::string(); }

void desktop::CopyAnsi(const std::string& s, LPSTR buf, size_t max) {
  if (!buf || max == 0) return;
  size_t n = std::min(s.size(), max - 1);
  std::memcpy(buf, s.data(), n);
  buf[n] = 0;
}

}  // namespace plat

// ---------------------------------------------------------------------------
// Text

UINT GetACP() { return 1252; }

LPSTR lstrcpyA(LPSTR dst, LPCSTR src) { return std::strcpy(dst, src ? src : ""); }

// Writes at most max bytes with the terminator: "hello" with max 4 gives "hel". A null source
// gives an empty string, and max of 0 or less leaves dst untouched.
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max) {
  if (!dst || max <= 0) return dst;
  int i = 0;
  for (; src && i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

LPSTR lstrcatA(LPSTR dst, LPCSTR src) { return std::strcat(dst, src ? src : ""); }
int lstrcmpA(LPCSTR a, LPCSTR b) { return std::strcmp(a ? a : "", b ? b : ""); }
int _stricmp(const char* a, const char* b) { return lstrcmpiA(a, b); }
int _strcmpi(const char* a, const char* b) { return lstrcmpiA(a, b); }
int _strnicmp(const char* a, const char* b, size_t n) {
  // Both texts are cut to n before the comparison, so "abcdef" and "ABCxyz" are equal for n = 3.
  std::u16string wa = plat::AnsiToWide(a).substr(0, n), wb = plat::AnsiToWide(b).substr(0, n);
  return _wcsicmp(wa.c_str(), wb.c_str());
}

// ---------------------------------------------------------------------------
// Files

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD creation, DWORD flags,
                   HANDLE templ) {
  return OnDesktop(
      name, [&](LPCWSTR p) { return CreateFileW(p, access, share, sa, creation, flags, templ); },
      INVALID_HANDLE_VALUE);
}

BOOL DeleteFileA(LPCSTR name) { return OnDesktop(name, [](LPCWSTR p) { return DeleteFileW(p); }, FALSE); }

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
  std::u16string dst;
  // The target is mapped before the source, so when both are bad the error is the target's.
  // MoveFileW later reads dst inside OnDesktop's scope, which puts both paths under the same root.
  if (!plat::DesktopPathToDevicePath(to, &dst)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  return OnDesktop(from, [&](LPCWSTR p) { return MoveFileW(p, dst.c_str()); }, FALSE);
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  std::u16string dst;
  if (!plat::DesktopPathToDevicePath(to, &dst)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  return OnDesktop(from, [&](LPCWSTR p) { return CopyFileW(p, dst.c_str(), failIfExists); }, FALSE);
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa) {
  return OnDesktop(name, [&](LPCWSTR p) { return CreateDirectoryW(p, sa); }, FALSE);
}

BOOL RemoveDirectoryA(LPCSTR name) { return OnDesktop(name, [](LPCWSTR p) { return RemoveDirectoryW(p); }, FALSE); }

DWORD GetFileAttributesA(LPCSTR name) {
  return OnDesktop(name, [](LPCWSTR p) { return GetFileAttributesW(p); }, INVALID_FILE_ATTRIBUTES);
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  WIN32_FIND_DATAW w;
  HANDLE h = OnDesktop(pattern, [&](LPCWSTR p) { return FindFirstFileW(p, &w); }, INVALID_HANDLE_VALUE);
  // On failure w was not filled in, so the caller's data stays as it was.
  if (h != INVALID_HANDLE_VALUE) FindToAnsi(w, data);
  return h;
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WIN32_FIND_DATAW w;
  if (!FindNextFileW(h, &w)) return FALSE;
  FindToAnsi(w, data);
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size) {
  WCHAR w[MAX_PATH];
  DWORD n = GetModuleFileNameW(module, w, MAX_PATH);
  if (!n || !buf || !size) return 0;
  std::string a = plat::WideToAnsi(w);
  plat::desktop::CopyAnsi(a, buf, size);
  // The count leaves out the terminator and matches what was copied: an 8-byte name with size 5
  // stores 4 bytes and returns 4.
  return DWORD(std::min<size_t>(a.size(), size - 1));
}
