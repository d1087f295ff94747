// Course files on both sides: the device course table, release comparison,
// the synchronisation that brings device courses to the desktop, and the
// update that makes the device match the chosen courses.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "platform/desktop/desktop.h"

#define RESULT_SYNC_FAILED 1000
#define RESULT_DEVICE_ERROR 2000
#define COPY_BLOCK 4096
#define RELEASE_HEAD 1024  // "RELE" must lie within a course file's first bytes

#define MAX_DEVICE_COURSES 64
struct DeviceCourseEntry {
  char fileName[32];
  DWORD size;
};
static_assert(sizeof(DeviceCourseEntry) == 36, "DeviceCourseEntry is 36 bytes");

// false (nothing added) for a full table or a name that does not fit.
bool AddDeviceCourse(LPCSTR fileName, DWORD size);
void ClearDeviceCourses();
int DeviceCourseCount();
const DeviceCourseEntry* DeviceCourseAt(int index);
bool IsCourseOnDevice(LPCSTR fileName);  // ignores case
DWORD SumDeviceCourseSizes();
// The 8-bit file name part of a device path; false when it does not fit cap.
bool FileNameFromWidePath(LPSTR out, size_t cap, LPCWSTR path);

// -1 when a copy cannot be read or is shorter than RELEASE_HEAD; 0 equal
// (size 0); 1 desktop newer (size = desktop file's); 2 device newer (device's).
int CompareCourseRelease(LPCSTR fileName, DWORD* sizeOut);

// Progress of the synchronisation: every block copied, with the file's name
// and its percent done.
typedef std::function<void(DWORD bytes, LPCSTR fileName, int percent)> SyncProgress;
// Sums the device's course sizes (0 when it has none); the table is cleared.
DWORD DeviceCourseBytes(bool* anyOut);
// Lists the device's courses into the table and copies those the desktop
// lacks. 0, or RESULT_SYNC_FAILED (the partial copy removed).
int SyncDeviceCourses(const SyncProgress& progress);

struct CourseChoice {
  char fileName[32];
  char name[64];
  bool selected;
};
// Overall total, overall done, this file's size, its done; and the long name
// of the course being copied (NULL between copies).
struct UpdateProgress {
  std::function<void(double total, double done, double fileSize, double fileDone)> bars;
  std::function<void(LPCSTR name)> label;
};
#define RESULT_CANCELLED 2
// Deletes unchosen device courses, then brings each chosen course's newest
// release to both sides. 0, RESULT_DEVICE_ERROR or RESULT_CANCELLED; copies
// go to a temporary name that is renamed when whole and removed otherwise.
int UpdateDeviceCourses(const std::vector<CourseChoice>& courses, const UpdateProgress& progress,
                        const std::atomic<bool>& cancel);
