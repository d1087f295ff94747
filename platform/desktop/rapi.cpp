// The Remote API over the device root: connections, the cradle flag, device
// files, the store's size and the last error.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/base/internal.h"
#include "platform/desktop/internal.h"

namespace {

// Plays a connected device inside one process: the Ce calls become local file calls under the
// device root. Whether the device is in its cradle is told by a flag file, so another process can
// change it too. CeRapiInitEx adds a connection whose event is signalled at once or later by Plug
// or the watcher thread. Device file calls then pass DeviceReachable, which needs a connected
// entry, an intact link and the flag; closing calls skip it. RapiState holds the shared state
// under one mutex.
constexpr DWORD kDefaultStoreSize = 32u << 20;

struct RapiState {
  std::mutex mu;
  bool available = true;
  DWORD storeSize = 0;  // 0: the setting
  // Reads that may still succeed before one is made to fail; -1 turns this off.
  int failAfter = -1;
  // Connections: each init's event; connected once it was signalled.
  struct Conn {
    // Owned by the list: CeRapiUninit closes it when it removes the entry.
    HANDLE event;
    bool connected;
    DWORD thread;  // the thread that began it
  };
  std::vector<Conn> conns;
  // Stays set when the device comes back; it is cleared only once no connection is left or the
  // first new one begins.
  bool broken = false;  // the device left the cradle while a connection was held
  bool watching = false;
  HRESULT lastHr = S_OK;
};

RapiState& R() {
  static RapiState* s = new RapiState;
  return *s;
}

long long WallMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Writes the flag file whole and renames it into place.
bool WriteFlag(const std::string& content) {
  // Readers open the path at any time, so the text is written to a second file and renamed over
  // it: InCradle sees the old or the new content, not half of an "at" line. The inner block closes
  // the stream before the rename.
  std::string path = plat::rapi::CradleFlagPath();
  plat::detail::MakeDirs(plat::DeviceRoot());
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!(out << content)) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Signals the events of connections that wait for the device; under the lock.
void ConnectWaitingLocked(RapiState& s) {
  for (auto& c : s.conns)
    if (!c.connected) {
      c.connected = true;
      SetEvent(c.event);
    }
}

// Looks at the cradle for connections begun while the device was away (it may
// be plugged by another process); runs on the real clock while any waits.
void StartWatcherLocked(RapiState& s) {
  // One watcher serves all waiting connections.
  if (s.watching) return;
  s.watching = true;
  std::thread([] {
    RapiState& s = R();
    for (;;) {
      // The flag file is read before the lock is taken, so file access does not hold up other
      // calls.
      bool in = plat::rapi::InCradle();
      std::lock_guard lock(s.mu);
      bool waiting = false;
      for (auto& c : s.conns) waiting |= !c.connected;
      if (!waiting) {
        // Cleared under the same lock that found nobody waiting. A connection added afterwards
        // therefore sees false and starts a new watcher, and none is left without one.
        s.watching = false;
        return;
      }
      if (in) {
        ConnectWaitingLocked(s);
        s.watching = false;
        return;
      }
      // The lock is let go for the 0.1 s pause and taken again, because the guard unlocks it once
      // more at the end of the round.
      s.mu.unlock();
      ::usleep(100 * 1000);
      s.mu.lock();
    }
  }).detach();
}

// nftw passes no caller data to its callback, so the sum travels here; being per thread, two walks
// at once do not mix.
thread_local unsigned long long t_used = 0;  // bytes counted by the walk below

int SumSizes(const char* path, const struct stat* st, int flag, struct FTW* ftw) {
  (void)path;
  (void)ftw;
  // Adds file lengths, not disk blocks; directories and links count nothing.
  if (st && flag == FTW_F && S_ISREG(st->st_mode)) t_used += (unsigned long long)st->st_size;
  return 0;
}

}  // namespace

namespace plat::desktop {

bool DeviceReachable() {
  RapiState& s = R();
  bool in = rapi::InCradle();
  std::lock_guard lock(s.mu);
  bool connected = false;
  for (auto& c : s.conns) connected |= c.connected;
  // An unplug by another process is noticed here, on the next call. From then on calls fail even
  // after a replug, until the connections are ended and begun again.
  if (!in && connected) s.broken = true;
  if (!connected || s.broken || !in) {
    s.lastHr = E_FAIL;
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return false;
  }
  return true;
}

}  // namespace plat::desktop

namespace plat::rapi {

std::string CradleFlagPath() { return DeviceRoot() + "/cradle.flag"; }

// No file means out of the cradle, and an empty file means in. "at 5000" counts as in once the
// wall clock reaches 5000 ms, and "at" without a number counts as in at once.
bool InCradle() {
  std::ifstream in(CradleFlagPath(), std::ios::binary);
  if (!in) return false;
  std::string word;
  long long at = 0;
  if (in >> word) {
    if (word != "at" || !(in >> at)) return true;  // any other content: plugged
    return WallMs() >= at;
  }
  return true;
}

void Plug(DWORD delayMs) {
  if (delayMs) {
    // On the platform clock, so that a test's driven clock decides when.
    auto* ms = new DWORD(delayMs);
    // The new thread owns ms and deletes it; if the thread could not be created, it is deleted
    // here. Closing the handle does not stop the thread.
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          DWORD d = *static_cast<DWORD*>(p);
          delete static_cast<DWORD*>(p);
          Sleep(d);
          Plug(0);
          return 0;
        },
        ms, 0, nullptr);
    if (t) CloseHandle(t);
    else delete ms;
    return;
  }
  // The flag is written before the events are signalled, so a client that wakes up finds the
  // device in place.
  WriteFlag("");
  RapiState& s = R();
  std::lock_guard lock(s.mu);
  ConnectWaitingLocked(s);
}

// Signals nobody itself: waiting connections are picked up by the watcher once the time has come.
bool PlugAtWallTime(long long msSince1970) { return WriteFlag("at " + std::to_string(msSince1970) + "\n"); }

void Unplug() {
  ::unlink(CradleFlagPath().c_str());
  RapiState& s = R();
  std::lock_guard lock(s.mu);
  // Only connected entries break the link; those still waiting go on waiting for the next plug.
  for (auto& c : s.conns)
    if (c.connected) s.broken = true;
}

void SetStoreSize(DWORD bytes) {
  RapiState& s = R();
  std::lock_guard lock(s.mu);
  s.storeSize = bytes;
}

DWORD StoreSize() {
  RapiState& s = R();
  {
    std::lock_guard lock(s.mu);
    // A size set by the program wins over the environment; SetStoreSize(0) gives the choice back.
    if (s.storeSize) return s.storeSize;
  }
  if (const char* env = std::getenv("OX_DEVICE_STORE_SIZE"); env && *env) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(env, &end, 10);
    // The whole text must be a decimal number from 1 to 0xFFFFFFFF. "64M" stops at the M, so the
    // default of 33,554,432 bytes is used.
    if (end && *end == 0 && v > 0 && v <= 0xFFFFFFFFull) return DWORD(v);
  }
  return kDefaultStoreSize;
}

// Read only when a connection begins; those already open are not touched.
void SetAvailable(bool available) {
  RapiState& s = R();
  std::lock_guard lock(s.mu);
  s.available = available;
}

// With 2, two reads go through, the third fails with ERROR_READ_FAULT and later ones work again.
void FailReadAfter(int okReads) {
  RapiState& s = R();
  std::lock_guard lock(s.mu);
  s.failAfter = okReads;
}

bool Reachable() { return desktop::DeviceReachable(); }

int OpenConnections() {
  RapiState& s = R();
  std::lock_guard lock(s.mu);
  return int(s.conns.size());
}

}  // namespace plat::rapi

// ---------------------------------------------------------------------------
// Connections

HRESULT CeRapiInitEx(RAPIINIT* init) {
  if (!init || init->cbSize != sizeof(RAPIINIT)) return E_INVALIDARG;
  RapiState& s = R();
  {
    std::lock_guard lock(s.mu);
    if (!s.available) {
      s.lastHr = E_FAIL;
      return E_FAIL;
    }
  }
  bool in = plat::rapi::InCradle();
  // A manual-reset event, so it stays signalled for every wait; it starts signalled when the
  // device is already in.
  HANDLE ev = CreateEventW(nullptr, TRUE, in ? TRUE : FALSE, nullptr);
  if (!ev) return E_FAIL;
  std::lock_guard lock(s.mu);
  if (s.conns.empty()) s.broken = false;
  s.conns.push_back({ev, in, GetCurrentThreadId()});
  // If the device was plugged after the look above, Plug may have missed this entry; the watcher's
  // first round catches it.
  if (!in) StartWatcherLocked(s);
  init->heRapiInit = DWORD((ULONG_PTR)ev);
  init->hrRapiInit = S_OK;
  s.lastHr = S_OK;
  return S_OK;
}

HRESULT CeRapiInit() {
  RAPIINIT ri{sizeof(RAPIINIT), 0, 0};
  HRESULT hr = CeRapiInitEx(&ri);
  if (FAILED(hr)) return hr;
  // Waits without limit until the device is plugged in. The connection is already in the list, so
  // it needs its own CeRapiUninit.
  WaitForSingleObject(RapiInitEvent(ri), INFINITE);
  return ri.hrRapiInit;
}

HRESULT CeRapiUninit() {
  RapiState& s = R();
  std::lock_guard lock(s.mu);
  if (s.conns.empty()) return E_FAIL;
  // The caller's latest connection ends (else the oldest); its event goes with it.
  auto it = s.conns.begin();
  // No break, so the last match wins: with connections begun by threads A, B, A, a call from A
  // ends the third. A thread that began none ends the first.
  for (auto c = s.conns.begin(); c != s.conns.end(); ++c)
    if (c->thread == GetCurrentThreadId()) it = c;
  CloseHandle(it->event);
  s.conns.erase(it);
  if (s.conns.empty()) s.broken = false;
  return S_OK;
}

// Holds the result of the latest accepted or unavailable init, or E_FAIL from a refused call; a
// later successful file call does not reset it.
HRESULT CeRapiGetError() {
  RapiState& s = R();
  std::lock_guard lock(s.mu);
  return s.lastHr;
}

DWORD CeGetLastError() { return GetLastError(); }

// ---------------------------------------------------------------------------
// Files

namespace {
// Runs a file call under the device root once the device is reachable.
template <class F>
auto OnDevice(F call, decltype(call()) fail) {
  // The failure value has the call's own return type, so both returns agree; the last error is
  // already set.
  if (!plat::desktop::DeviceReachable()) return fail;
  plat::detail::ScopedFileRoot scope(plat::DeviceRoot());
  return call();
}
}  // namespace

HANDLE CeCreateFile(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD creation, DWORD flags,
                    HANDLE templ) {
  return OnDevice([&] { return CreateFileW(name, access, share, sa, creation, flags, templ); }, INVALID_HANDLE_VALUE);
}

BOOL CeReadFile(HANDLE h, LPVOID buf, DWORD toRead, LPDWORD read, LPOVERLAPPED ov) {
  // Cleared first, so a refused read reports 0 bytes.
  if (read) *read = 0;
  if (!plat::desktop::DeviceReachable()) return FALSE;
  RapiState& s = R();
  {
    std::lock_guard lock(s.mu);
    // Only reads that passed the check above use up the count. The lock is released before the
    // real read, which may take long.
    if (s.failAfter == 0) {
      s.failAfter = -1;
      SetLastError(ERROR_READ_FAULT);
      return FALSE;
    }
    if (s.failAfter > 0) --s.failAfter;
  }
  return ReadFile(h, buf, toRead, read, ov);
}

BOOL CeWriteFile(HANDLE h, LPCVOID buf, DWORD toWrite, LPDWORD written, LPOVERLAPPED ov) {
  if (written) *written = 0;
  return OnDevice([&] { return WriteFile(h, buf, toWrite, written, ov); }, FALSE);
}

DWORD CeGetFileSize(HANDLE h, LPDWORD sizeHigh) {
  return OnDevice([&] { return GetFileSize(h, sizeHigh); }, INVALID_FILE_SIZE);
}

DWORD CeSetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method) {
  return OnDevice([&] { return SetFilePointer(h, distance, distanceHigh, method); }, INVALID_SET_FILE_POINTER);
}

// Closing always works: a copy cut off by an unplug still lets go of its file.
BOOL CeCloseHandle(HANDLE h) { return CloseHandle(h); }

BOOL CeDeleteFile(LPCWSTR name) {
  return OnDevice([&] { return DeleteFileW(name); }, FALSE);
}

BOOL CeMoveFile(LPCWSTR from, LPCWSTR to) {
  return OnDevice([&] { return MoveFileW(from, to); }, FALSE);
}

BOOL CeCreateDirectory(LPCWSTR name, LPSECURITY_ATTRIBUTES sa) {
  return OnDevice([&] { return CreateDirectoryW(name, sa); }, FALSE);
}

DWORD CeGetFileAttributes(LPCWSTR name) {
  return OnDevice([&] { return GetFileAttributesW(name); }, INVALID_FILE_ATTRIBUTES);
}

HANDLE CeFindFirstFile(LPCWSTR pattern, LPCE_FIND_DATA data) {
  return OnDevice([&] { return FindFirstFileW(pattern, data); }, INVALID_HANDLE_VALUE);
}

BOOL CeFindNextFile(HANDLE h, LPCE_FIND_DATA data) {
  return OnDevice([&] { return FindNextFileW(h, data); }, FALSE);
}

// Like CeCloseHandle it skips the device check, so a search can be ended after an unplug.
BOOL CeFindClose(HANDLE h) { return FindClose(h); }

BOOL CeGetStoreInformation(STORE_INFORMATION* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!plat::desktop::DeviceReachable()) return FALSE;
  // The sum must start from zero, as this thread's last walk left its total. FTW_PHYS keeps the
  // walk from following links out of the device root.
  t_used = 0;
  ::nftw(plat::DeviceRoot().c_str(), SumSizes, 16, FTW_PHYS);
  DWORD size = plat::rapi::StoreSize();
  info->dwStoreSize = size;
  // Prevents wrapping below zero when the files outgrow the store. With 33,554,432 bytes and
  // 1,048,576 used, 32,505,856 are free.
  info->dwFreeSize = t_used >= size ? 0 : DWORD(size - t_used);
  return TRUE;
}
