#include "shell/safefile.h"

#include <string>

namespace {

std::u16string SidePath(LPCWSTR path) { return std::u16string(path) + u".new"; }

bool Exists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int SafeFileWrite(LPCWSTR path, const void* data, DWORD size) {
  if (!path || !path[0] || (size && !data)) return 0;
  const std::u16string side = SidePath(path);
  HANDLE h = CreateFileW(side.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const bool ok = (size == 0 || (WriteFile(h, data, size, &written, nullptr) && written == size)) &&
                  FlushFileBuffers(h);
  CloseHandle(h);
  if (!ok) {
    DeleteFileW(side.c_str());
    return 0;
  }
  // The side file is whole from here on: a run cut between the two steps finds it through
  // SafeFileRecover.
  if (Exists(path) && !DeleteFileW(path)) {
    DeleteFileW(side.c_str());
    return 0;
  }
  return MoveFileW(side.c_str(), path) ? 1 : 0;
}

void SafeFileRecover(LPCWSTR path) {
  if (!path || !path[0]) return;
  const std::u16string side = SidePath(path);
  if (Exists(path)) {
    // A side file next to a whole old one is an unfinished write.
    if (Exists(side.c_str())) DeleteFileW(side.c_str());
    return;
  }
  if (Exists(side.c_str())) MoveFileW(side.c_str(), path);
}
