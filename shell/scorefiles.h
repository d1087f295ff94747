// Score files in the install folder (each course's history and best rounds,
// the longest hits of all courses) and the network user's registry records.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "shell/settings.h"

// Set until the program ends once the slow swing was chosen: no records are kept.
extern int32_t g_hiScoreOff;

constexpr uint32_t SCORE_FILE_MAGIC = 0x20010122;
constexpr int kTopFive = 5;
constexpr int kHistoryEntries = 50;
constexpr int kHistoryScores = 10;
constexpr int kScoreNameChars = 16;
constexpr int kScoreShortNameChars = 64;

struct TopFiveEntry {
  char16_t name[kScoreNameChars];  // first character 0: unused, and the end of the table
  int32_t value;                   // strokes or yards, valid 1-699
};
static_assert(sizeof(TopFiveEntry) == 36, "a top-five entry is 36 bytes");

struct HistoryEntry {
  uint32_t stamp;  // TimeStampNow of the last change; 0 unused
  char16_t name[kScoreNameChars];
  int32_t scores[kHistoryScores];  // oldest first; 0 a free place
};
static_assert(sizeof(HistoryEntry) == 76, "a history entry is 76 bytes");

struct CourseScoreInfo {
  uint32_t magic;
  int32_t totalPar;
  HistoryEntry history[kHistoryEntries];
  TopFiveEntry best[kTopFive];  // fewest strokes first
};
static_assert(sizeof(CourseScoreInfo) == 3988, "a course score file is 3988 bytes");

struct LongestHitInfo {
  uint32_t magic;
  TopFiveEntry longest[kTopFive];  // most yards first
};
static_assert(sizeof(LongestHitInfo) == 184, "the longest-hit file is 184 bytes");

struct CourseBestEntry {
  uint16_t serial;
  uint16_t value;  // valid 1-699
  uint32_t time;   // PackedTime
};
static_assert(sizeof(CourseBestEntry) == 8, "a course best entry is 8 bytes");

// Course file: fresh image (magic and totalPar) when missing, short or of a wrong magic.
// A short name that would leave the install folder is refused: fresh image, nothing saved.
void ScoreLoadCourseFile(LPCWSTR shortName, int32_t totalPar);
int ScoreSaveCourseFile();  // 1 when written whole
int ScoreLoadLongestHits();  // 0 when the file was shorter than its 184 bytes
int ScoreSaveLongestHits();  // 1 when written whole

// Rank 0-4 of the new entry, or -1 when the full table holds no worse value.
int ScoreInsertTopFive(TopFiveEntry table[kTopFive], LPCWSTR name, int32_t value, int descending);
int ScoreHistoryFindEntry(LPCWSTR name, int create);  // 0-49 or -1
void ScoreHistoryAddRound(LPCWSTR name, int32_t strokes);
int32_t* ScoreHistoryGetScores(LPCWSTR name);  // malloc'ed ten scores, or NULL
int ScoreRecordBestRound(LPCWSTR name, int32_t strokes);
// 1 when the shot became the new first place.
int ScoreRecordLongestHit(LPCWSTR name, int yards);
void ScoreRecordCourseBest(LPCWSTR valueName, int32_t value, int keepSmaller);

// The network user's "UDST" (new[] buffer, delete[] by the caller) or NULL.
BYTE* StatsReadRecord(LPCWSTR name, DWORD* sizeOut);
void StatsWriteRecord(LPCWSTR name, const void* record, DWORD size);
// Deletes the network user's registry values, every saved game and every score file.
void ScoreWipeUserData();

const TopFiveEntry* ScoreGetBestRounds();
const TopFiveEntry* ScoreGetLongestHits();
int32_t ScoreGetTotalPar();
void PackedTimeToSystemTime(SYSTEMTIME* out, PackedTime time);

// True when name is the registry's "NetworkUser" exactly.
bool ScoreIsNetworkUser(LPCWSTR name);
// A course short name fit to name a file in the install folder.
bool ScoreShortNameIsSafe(LPCWSTR shortName);
// Empties both images (as at start of the program).
void ScoreResetImages();
