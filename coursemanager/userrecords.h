// The network user's score records: read from the device and the desktop
// cache, merged, written back, and packed as the offline score upload.
#pragma once

#include <cstdint>

#include "platform/desktop/desktop.h"

// year << 20 | month << 16 | day << 11 | hour << 6 | minute, UTC.
typedef uint32_t PackedTime;

struct CourseBestEntry {
  uint16_t serial;
  uint16_t value;  // valid 1 to 699
  uint32_t time;   // PackedTime
};
static_assert(sizeof(CourseBestEntry) == 8, "CourseBestEntry is 8 bytes");

struct PlayerStats {
  int32_t pars, birdies, eagles, holes, rounds, parOrBetter, putts, fairways, greens, drives;
  float driveAverage, longestDrive;
  float puttsPerHole, fairwayRatio, birdiesPerHole, holesPerEagle;
};
static_assert(sizeof(PlayerStats) == 64, "PlayerStats is 64 bytes");

#define OFFLINESCORE_HEAD 100
#define MAX_MERGED_SERIALS 2048

// The three blocks are new[] buffers owned by the set; the texts are not.
struct UserRecordSet {
  LPCSTR userId;
  LPCSTR password;
  CourseBestEntry* best;  // "UDHS"
  DWORD bestSize;
  CourseBestEntry* longest;  // "UDLH"
  DWORD longestSize;
  PlayerStats* stats;  // "UDST"
  DWORD statsSize;
  PackedTime statsTime;  // "UDSTUT", 0 when absent
};

PackedTime PackTime(const SYSTEMTIME& st);
PackedTime GetPackedUtcTime();

CourseBestEntry* FilterCourseBestEntries(CourseBestEntry* entries, DWORD* size);
CourseBestEntry* MergeCourseBestEntries(CourseBestEntry* a, CourseBestEntry* b, DWORD sizeA, DWORD sizeB,
                                        DWORD* sizeOut, int keepLarger);
PlayerStats* MergePlayerStats(PlayerStats* a, PlayerStats* b, DWORD* sizeOut);
int HasEntryNewerThan(const CourseBestEntry* entries, DWORD size, PackedTime time);

int ReadUserRecordSet(UserRecordSet* set, LPCSTR userId, LPCSTR password, int fromDevice);
void WriteUserRecordSet(const UserRecordSet* set, int toDevice);
void MergeUserRecordSets(UserRecordSet* out, UserRecordSet* device, UserRecordSet* desktop);
void FreeUserRecordSet(UserRecordSet* set);
void DeleteCachedStats(LPCSTR userId);

// A new OFFLINESCOREFORM of 100 + 8n bytes (new[]), or NULL when it would not
// fit maxSize (0: no limit).
BYTE* PackOfflineScoreForm(DWORD* sizeOut, PackedTime lastUpload, const UserRecordSet* set, DWORD maxSize = 0);

// Codes of BuildScoreUpload besides the record's size.
#define UPLOAD_NOTHING_NEW 0
#define UPLOAD_NO_DEVICE_USER 102
#define UPLOAD_OTHER_USER 103
#define UPLOAD_TOO_BIG 104
// owner gets the message boxes; maxSize bounds the record (0: no bound).
// With nothing new the device's "UTIME" moves on at once; for a record it
// stays, and *packedAt is the time to give it once the server took the record.
BYTE* BuildScoreUpload(DWORD* codeOut, LPCSTR userId, LPCSTR password, HWND owner, DWORD maxSize,
                       PackedTime* packedAt);
// Writes the device's "UTIME"; 1 when written.
int StoreUploadTime(PackedTime time);

int CheckUserIdRule(LPCSTR userId, const char** errorOut);
int CheckPasswordRule(LPCSTR password, const char** errorOut);
