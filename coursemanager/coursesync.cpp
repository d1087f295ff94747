// Course synchronisation and update between the desktop and the device.
#include "coursemanager/coursesync.h"

#include <cstring>
#include <memory>

#include "coursemanager/devicelink.h"
#include "library/mmfile.h"
#include "library/recordpack.h"

namespace {
// Only the first g_deviceCourseCount entries are valid. SyncDeviceCourses fills the table, and the
// list view and UpdateDeviceCourses look courses up in it.
DeviceCourseEntry g_deviceCourses[MAX_DEVICE_COURSES];
int g_deviceCourseCount = 0;

// Copies are written under this extra ending and renamed when complete, so a broken transfer does
// not appear under the course's own name or match the *.crs search.
const char kTempSuffix[] = ".part";

struct WideDeleter {
  void operator()(WCHAR* p) const { delete[] p; }
};
typedef std::unique_ptr<WCHAR[], WideDeleter> WideText;

// Null when no device path can be formed, so callers test it before use. The text is freed with
// its owner.
WideText DeviceWide(LPCSTR fileName) {
  char path[MAX_PATH];
  if (!MakeDevicePath(path, fileName)) return nullptr;
  return WideText(AnsiToWide(path));
}

bool DesktopPath(char* out, LPCSTR fileName, bool temp) {
  if (!MakeDesktopPath(out, fileName)) return false;
  if (temp) {
    // The size of the suffix, 6, includes the terminator: a path of 254 characters just fits into
    // 260, one of 255 is refused.
    if (std::strlen(out) + sizeof(kTempSuffix) > MAX_PATH) return false;
    std::strcat(out, kTempSuffix);
  }
  return true;
}

WideText DeviceTemp(LPCSTR fileName) {
  char path[MAX_PATH];
  if (!MakeDevicePath(path, fileName) || std::strlen(path) + sizeof(kTempSuffix) > MAX_PATH) return nullptr;
  std::strcat(path, kTempSuffix);
  return WideText(AnsiToWide(path));
}

// The release in a course file's head; -1 without a "RELE" record.
int ReleaseOf(const BYTE* head) {
  // Only the head is searched, so the release record has to lie within the first RELEASE_HEAD
  // bytes of the file.
  MMFILE* stream = mmopenmem(head, RELEASE_HEAD, "rb");
  if (!stream) return -1;
  DWORD size = 0;
  BYTE* rele = PackFindRecord(stream, PackId("RELE"), &size);
  int release = -1;
  if (rele && size >= 4) std::memcpy(&release, rele, 4);
  delete[] rele;
  mmclose(stream);
  return release;
}

bool ReadHead(HANDLE h, BYTE* head, bool device) {
  DWORD got = 0;
  BOOL ok = device ? CeReadFile(h, head, RELEASE_HEAD, &got, nullptr) : ReadFile(h, head, RELEASE_HEAD, &got, nullptr);
  // A file shorter than RELEASE_HEAD counts as unreadable, because ReleaseOf is always given a
  // full head.
  return ok && got == RELEASE_HEAD;
}

bool FinishDesktopCopy(LPCSTR tempPath, LPCSTR finalPath) {
  // MoveFileA does not replace an existing file, so the old copy has to go first. The caller must
  // have closed the temporary file by then.
  DeleteFileA(finalPath);
  if (MoveFileA(tempPath, finalPath)) return true;
  DeleteFileA(tempPath);
  return false;
}

bool FinishDeviceCopy(LPCWSTR temp, LPCWSTR final) {
  CeDeleteFile(final);
  if (CeMoveFile(temp, final)) return true;
  CeDeleteFile(temp);
  return false;
}

// Copies a device course to the desktop. 0, RESULT_DEVICE_ERROR or RESULT_CANCELLED.
int CopyDeviceToDesktop(const CourseChoice& c, double total, double* done, DWORD size,
                        const UpdateProgress& progress, const std::atomic<bool>& cancel) {
  WideText src = DeviceWide(c.fileName);
  char temp[MAX_PATH], final[MAX_PATH];
  if (!src || !DesktopPath(temp, c.fileName, true) || !DesktopPath(final, c.fileName, false))
    return RESULT_DEVICE_ERROR;
  HANDLE in = CeCreateFile(src.get(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (in == INVALID_HANDLE_VALUE) return RESULT_DEVICE_ERROR;
  HANDLE out = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    // The device file is already open here, so this exit has to close it.
    CeCloseHandle(in);
    return RESULT_DEVICE_ERROR;
  }
  if (progress.label) progress.label(c.name);
  BYTE block[COPY_BLOCK];
  DWORD fileDone = 0;
  int result = 0;
  for (;;) {
    DWORD got = 0;
    if (!CeReadFile(in, block, COPY_BLOCK, &got, nullptr)) {
      result = RESULT_DEVICE_ERROR;
      break;
    }
    // A read that succeeds with 0 bytes marks the end of the file.
    if (got == 0) break;
    DWORD written = 0;
    // A short write, as on a full disk, counts as a failure even if the call itself succeeds.
    if (!WriteFile(out, block, got, &written, nullptr) || written != got) {
      result = RESULT_DEVICE_ERROR;
      break;
    }
    if (cancel.load()) {
      result = RESULT_CANCELLED;
      break;
    }
    // Two counts run side by side: fileDone for this file, and the caller's done across all files
    // for the overall bar.
    fileDone += got;
    *done += got;
    if (progress.bars) progress.bars(total, *done, size, fileDone);
  }
  // Both files are closed before the outcome is decided, since an open file could be neither
  // renamed nor deleted.
  CeCloseHandle(in);
  CloseHandle(out);
  // Catches a cancel that came after the last block, while the existing desktop file is still in
  // place.
  if (result == 0 && cancel.load()) result = RESULT_CANCELLED;
  // The size was read earlier, during the release comparison; a different byte count means the
  // copy is incomplete or the file has changed.
  if (result == 0 && fileDone != size) result = RESULT_DEVICE_ERROR;
  if (result != 0 || !FinishDesktopCopy(temp, final)) {
    DeleteFileA(temp);
    return result ? result : RESULT_DEVICE_ERROR;
  }
  return 0;
}

// The whole desktop file in memory; false when it cannot be read.
bool ReadDesktopFile(LPCSTR fileName, std::vector<BYTE>* bytes) {
  char path[MAX_PATH];
  if (!DesktopPath(path, fileName, false)) return false;
  HANDLE h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(h, nullptr);
  bool ok = size != INVALID_FILE_SIZE;
  if (ok) {
    bytes->resize(size);
    DWORD got = 0;
    // An empty file succeeds without a read; for any other, a read that falls short is a failure.
    ok = size == 0 || (ReadFile(h, bytes->data(), size, &got, nullptr) && got == size);
  }
  CloseHandle(h);
  return ok;
}

int CopyDesktopToDevice(const CourseChoice& c, double total, double* done, const UpdateProgress& progress,
                        const std::atomic<bool>& cancel) {
  std::vector<BYTE> bytes;
  // The whole file is loaded before the device is touched, so an unreadable desktop file leaves
  // the device as it was.
  if (!ReadDesktopFile(c.fileName, &bytes)) return RESULT_DEVICE_ERROR;
  if (cancel.load()) return RESULT_CANCELLED;
  WideText temp = DeviceTemp(c.fileName), final = DeviceWide(c.fileName);
  if (!temp || !final) return RESULT_DEVICE_ERROR;
  HANDLE out = CeCreateFile(temp.get(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (out == INVALID_HANDLE_VALUE) return RESULT_DEVICE_ERROR;
  if (progress.label) progress.label(c.name);
  DWORD fileDone = 0, size = DWORD(bytes.size());
  int result = 0;
  while (fileDone < size) {
    // The last block is whatever remains: if COPY_BLOCK were 4096, a file of 10,000 bytes would go
    // out as 4096, 4096 and 1808.
    DWORD n = size - fileDone < COPY_BLOCK ? size - fileDone : COPY_BLOCK;
    DWORD written = 0;
    if (!CeWriteFile(out, bytes.data() + fileDone, n, &written, nullptr) || written != n) {
      result = RESULT_DEVICE_ERROR;
      break;
    }
    if (cancel.load()) {
      result = RESULT_CANCELLED;
      break;
    }
    fileDone += n;
    *done += n;
    if (progress.bars) progress.bars(total, *done, size, fileDone);
  }
  CeCloseHandle(out);
  if (result == 0 && cancel.load()) result = RESULT_CANCELLED;
  // Returns the copy's own error if there was one; a failed rename is reported as a device error.
  if (result != 0 || !FinishDeviceCopy(temp.get(), final.get())) {
    CeDeleteFile(temp.get());
    return result ? result : RESULT_DEVICE_ERROR;
  }
  return 0;
}

// A device course file found by a pattern, or INVALID_HANDLE_VALUE.
HANDLE FindDeviceCourses(CE_FIND_DATA* data) {
  // The caller closes a valid handle with CeFindClose.
  WideText pattern = DeviceWide("*.crs");
  if (!pattern) return INVALID_HANDLE_VALUE;
  return CeFindFirstFile(pattern.get(), data);
}
}  // namespace

// Refuses a null name, a full table, or a name that leaves no room for its terminator; in those
// cases the table is unchanged. Duplicates are not looked for.
bool AddDeviceCourse(LPCSTR fileName, DWORD size) {
  if (g_deviceCourseCount >= MAX_DEVICE_COURSES || !fileName) return false;
  size_t n = std::strlen(fileName);
  if (n >= sizeof(g_deviceCourses[0].fileName)) return false;
  DeviceCourseEntry& e = g_deviceCourses[g_deviceCourseCount++];
  std::memcpy(e.fileName, fileName, n + 1);
  e.size = size;
  return true;
}

// Resets only the count; old entries stay in memory until overwritten, so pointers from
// DeviceCourseAt should not be kept across a refill.
void ClearDeviceCourses() { g_deviceCourseCount = 0; }
int DeviceCourseCount() { return g_deviceCourseCount; }
const DeviceCourseEntry* DeviceCourseAt(int index) {
  return index >= 0 && index < g_deviceCourseCount ? &g_deviceCourses[index] : nullptr;
}

bool IsCourseOnDevice(LPCSTR fileName) {
  for (int i = 0; i < g_deviceCourseCount; ++i)
    if (_strcmpi(g_deviceCourses[i].fileName, fileName) == 0) return true;
  return false;
}

DWORD SumDeviceCourseSizes() {
  DWORD sum = 0;
  for (int i = 0; i < g_deviceCourseCount; ++i) sum += g_deviceCourses[i].size;
  return sum;
}

// Keeps what follows the last backslash, or the whole text without one. The result is terminated
// even when cut: links.crs with a cap of 8 gives links.c and false.
bool FileNameFromWidePath(LPSTR out, size_t cap, LPCWSTR path) {
  std::string text = plat::WideToAnsi(path);
  if (text.size() > MAX_PATH) text.resize(MAX_PATH);
  size_t slash = text.rfind('\\');
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (cap == 0) return false;
  bool fits = name.size() < cap;
  if (!fits) name.resize(cap - 1);
  std::memcpy(out, name.c_str(), name.size() + 1);
  return fits;
}

// Returns 1 when the desktop release is newer, 2 when the device's is, 0 when they match and -1 on
// failure. The size is that of the newer file, the one to be copied, and 0 in the other cases.
int CompareCourseRelease(LPCSTR fileName, DWORD* sizeOut) {
  *sizeOut = 0;
  char path[MAX_PATH];
  if (!DesktopPath(path, fileName, false)) return -1;
  HANDLE desk = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (desk == INVALID_HANDLE_VALUE) return -1;
  DWORD deskSize = GetFileSize(desk, nullptr);
  BYTE deskHead[RELEASE_HEAD];
  bool ok = ReadHead(desk, deskHead, false);
  CloseHandle(desk);
  if (!ok) return -1;
  WideText dev = DeviceWide(fileName);
  if (!dev) return -1;
  HANDLE h = CeCreateFile(dev.get(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD devSize = CeGetFileSize(h, nullptr);
  BYTE devHead[RELEASE_HEAD];
  ok = ReadHead(h, devHead, true);
  CeCloseHandle(h);
  if (!ok) return -1;
  // A file without a release record counts as -1 and so loses to release 0 or higher. If neither
  // has one, they compare as equal and nothing is copied.
  int deskRelease = ReleaseOf(deskHead), devRelease = ReleaseOf(devHead);
  if (devRelease < deskRelease) {
    *sizeOut = deskSize;
    return 1;
  }
  if (deskRelease < devRelease) {
    *sizeOut = devSize;
    return 2;
  }
  return 0;
}

// Empties the course table without refilling it, so IsCourseOnDevice finds nothing until
// SyncDeviceCourses has run. The flag tells an empty device from one whose files add up to 0.
DWORD DeviceCourseBytes(bool* anyOut) {
  ClearDeviceCourses();
  *anyOut = false;
  CE_FIND_DATA data;
  HANDLE find = FindDeviceCourses(&data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  DWORD total = 0;
  do {
    total += data.nFileSizeLow;
    *anyOut = true;
  } while (CeFindNextFile(find, &data));
  CeFindClose(find);
  return total;
}

// Rebuilds the course table and copies to the desktop each listed course that is missing there.
// The first failed copy ends the run, but courses copied before it stay.
int SyncDeviceCourses(const SyncProgress& progress) {
  ClearDeviceCourses();
  CE_FIND_DATA data;
  HANDLE find = FindDeviceCourses(&data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  do {
    char name[MAX_PATH];
    // A name the course table cannot hold is neither listed nor copied.
    if (!FileNameFromWidePath(name, sizeof(DeviceCourseEntry::fileName), data.cFileName)) continue;
    DWORD size = data.nFileSizeLow;
    // Entered before the copy is considered, so courses the desktop already has are listed too.
    AddDeviceCourse(name, size);
    char final[MAX_PATH], temp[MAX_PATH];
    if (!DesktopPath(final, name, false) || !DesktopPath(temp, name, true)) continue;
    // An existing desktop file is left alone whatever its release; choosing the newer one is the
    // work of UpdateDeviceCourses.
    if (GetFileAttributesA(final) != INVALID_FILE_ATTRIBUTES) continue;
    WideText src = DeviceWide(name);
    HANDLE in = src ? CeCreateFile(src.get(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE,
                                   nullptr)
                    : INVALID_HANDLE_VALUE;
    if (in == INVALID_HANDLE_VALUE) {
      result = RESULT_SYNC_FAILED;
      break;
    }
    HANDLE out = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      CeCloseHandle(in);
      result = RESULT_SYNC_FAILED;
      break;
    }
    BYTE block[COPY_BLOCK];
    DWORD done = 0;
    bool ok = true;
    // The size comes from the directory search. A file of 0 bytes skips the loop, which also
    // avoids a division by zero in the percentage.
    while (done < size) {
      DWORD got = 0, written = 0;
      // Reaching the end before the announced size counts as a failure, so a shortened file is not
      // kept.
      if (!CeReadFile(in, block, COPY_BLOCK, &got, nullptr) || got == 0 ||
          !WriteFile(out, block, got, &written, nullptr) || written != got) {
        ok = false;
        break;
      }
      done += got;
      // The percentage is rounded down: 4096 of 10,000 bytes shows 40.
      if (progress) progress(got, name, int(double(done) * 100 / size));
    }
    CeCloseHandle(in);
    CloseHandle(out);
    if (!ok || !FinishDesktopCopy(temp, final)) {
      DeleteFileA(temp);
      result = RESULT_SYNC_FAILED;
      break;
    }
  } while (CeFindNextFile(find, &data));
  CeFindClose(find);
  return result;
}

// Works in three passes: delete what is no longer selected, add up the bytes to copy, then copy.
// Deleting first frees device storage for the new files. An error or cancel returns at once and
// does not undo finished steps.
int UpdateDeviceCourses(const std::vector<CourseChoice>& courses, const UpdateProgress& progress,
                        const std::atomic<bool>& cancel) {
  for (const CourseChoice& c : courses) {
    // A deleted course stays in the table, but that does no harm below because both later passes
    // skip unselected courses.
    if (!c.selected && IsCourseOnDevice(c.fileName)) {
      WideText path = DeviceWide(c.fileName);
      if (!path || !CeDeleteFile(path.get())) return RESULT_DEVICE_ERROR;
    }
    if (cancel.load()) return RESULT_CANCELLED;
  }
  double total = 0;
  for (const CourseChoice& c : courses) {
    if (!c.selected) continue;
    if (IsCourseOnDevice(c.fileName)) {
      DWORD size = 0;
      // Courses with equal releases add 0, so the total covers only what the last pass will copy.
      if (CompareCourseRelease(c.fileName, &size) < 0) return RESULT_DEVICE_ERROR;
      total += size;
    } else {
      std::vector<BYTE> bytes;
      // Reading the file gives its size and also shows, before the first copy starts, that it can
      // be read.
      if (!ReadDesktopFile(c.fileName, &bytes)) return RESULT_DEVICE_ERROR;
      total += double(bytes.size());
    }
    if (cancel.load()) return RESULT_CANCELLED;
  }
  double done = 0;
  for (size_t i = 0; i < courses.size(); ++i) {
    const CourseChoice& c = courses[i];
    if (!c.selected) continue;
    int r = 0;
    if (IsCourseOnDevice(c.fileName)) {
      DWORD size = 0;
      // Compared anew because the first pass kept only the sizes. A result of 0 leaves r at 0, and
      // the course is skipped.
      int cmp = CompareCourseRelease(c.fileName, &size);
      if (cmp < 0) return RESULT_DEVICE_ERROR;
      if (cmp == 2) r = CopyDeviceToDesktop(c, total, &done, size, progress, cancel);
      else if (cmp == 1) r = CopyDesktopToDevice(c, total, &done, progress, cancel);
    } else {
      r = CopyDesktopToDevice(c, total, &done, progress, cancel);
    }
    if (r) return r;
  }
  return 0;
}
