/*
 * Keeps two score images in memory, one for the current course and one for the longest hits, and
 * moves them between disk and the recording functions. ScoreLoadCourseFile picks the course whose
 * image later calls read and change; changes to it reach the disk only through
 * ScoreSaveCourseFile, while a ranked longest hit is saved at once. Both files are accepted only
 * at full size and with the right magic. For the player named in the registry as the network user,
 * course bests and a statistics record are also kept there.
 */
#include "shell/scorefiles.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "library/mmfile.h"
#include "library/registry.h"
#include "shell/safefile.h"
#include "shell/scorecard.h"
#include "shell/tutorial.h"

// Nonzero keeps best rounds and longest hits from being recorded; the round history goes on
// regardless.
int32_t g_hiScoreOff = 0;

namespace {

CourseScoreInfo g_courseImage;
LongestHitInfo g_longestImage;
// Empty while no usable course name is set, which makes ScoreSaveCourseFile return 0 without
// writing.
WCHAR g_courseShortName[kScoreShortNameChars];

constexpr int32_t kValidMax = 699;
// Both ends count: 1 and 699 are valid, 0 and 700 are not.
bool ValidValue(int32_t v) { return v >= 1 && v <= kValidMax; }

// Install folder + name.
std::u16string InstallPath(const std::u16string& name) {
  std::unique_ptr<WCHAR[]> dir(SettingsGetInstallDir());
  // No separator is added between folder and name. Without an install folder the path starts at
  // the root of the current drive.
  return std::u16string(dir ? dir.get() : u"\\") + name;
}

void CopyName(char16_t* out, LPCWSTR name) {
  // Clears the whole field, not just the end of the string, so no remains of a longer old name get
  // into the saved file.
  std::memset(out, 0, sizeof(char16_t) * kScoreNameChars);
  for (int i = 0; name && name[i] && i < kScoreNameChars - 1; ++i) out[i] = name[i];
}

// Reads up to size bytes of path into out; bytes read, or -1 when the file does not open.
long ReadInto(LPCWSTR path, void* out, DWORD size) {
  SafeFileRecover(path);
  MMFILE* f = mmopen(path, "rb");
  if (!f) return -1;
  // With an element size of 1 the result counts bytes, which lets callers detect a short file.
  const DWORD n = mmread(out, 1, size, f);
  mmclose(f);
  return long(n);
}

void FreshCourseImage(int32_t totalPar) {
  std::memset(&g_courseImage, 0, sizeof g_courseImage);
  // The magic must be set here, or the file saved from this image would be rejected at the next
  // load.
  g_courseImage.magic = SCORE_FILE_MAGIC;
  g_courseImage.totalPar = totalPar;
}

void DeleteMatching(const std::u16string& dir, LPCWSTR pattern) {
  WIN32_FIND_DATAW data;
  // Names are collected first and deleted after the search is closed, so the deletions cannot
  // disturb the listing. Folders are skipped.
  std::vector<std::u16string> names;
  HANDLE h = FindFirstFileW((dir + pattern).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  for (const std::u16string& n : names) DeleteFileW((dir + n).c_str());
}

}  // namespace

bool ScoreIsNetworkUser(LPCWSTR name) {
  if (!name || !name[0]) return false;
  DWORD type = 0, size = 0;
  std::unique_ptr<BYTE[]> raw(RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"NetworkUser", &type, &size));
  if (!raw || type != REG_SZ) return false;
  // The buffer carries zero bytes behind the value.
  const WCHAR* user = reinterpret_cast<const WCHAR*>(raw.get());
  // Case counts here, unlike in the history lookup.
  return user[0] && std::u16string(user) == std::u16string(name);
}

bool ScoreShortNameIsSafe(LPCWSTR shortName) {
  if (!shortName || !shortName[0]) return false;
  int n = 0;
  for (; shortName[n]; ++n) {
    const WCHAR c = shortName[n];
    // Leaves room for the terminator; ScoreLoadCourseFile copies the name without a length check
    // and relies on this.
    if (n >= kScoreShortNameChars - 1) return false;
    // These characters are not allowed in Windows file names, and the separators could lead out of
    // the install folder.
    if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      return false;
  }
  // "." and ".." name folders, not files.
  bool allDots = true;
  for (int i = 0; i < n; ++i) allDots = allDots && shortName[i] == u'.';
  return !allDots;
}

void ScoreResetImages() {
  std::memset(&g_courseImage, 0, sizeof g_courseImage);
  // Clearing the magic also makes the next ScoreLoadLongestHits read the file again.
  std::memset(&g_longestImage, 0, sizeof g_longestImage);
  g_courseShortName[0] = 0;
}

void ScoreLoadCourseFile(LPCWSTR shortName, int32_t totalPar) {
  if (!ScoreShortNameIsSafe(shortName)) {
    // The course can still be played with an image in memory, but nothing of it is saved.
    g_courseShortName[0] = 0;
    FreshCourseImage(totalPar);
    return;
  }
  int i = 0;
  for (; shortName[i]; ++i) g_courseShortName[i] = shortName[i];
  g_courseShortName[i] = 0;
  const std::u16string path = InstallPath(std::u16string(g_courseShortName) + u".sco");
  // Read aside so that a short file never leaves half of it over the image.
  std::unique_ptr<CourseScoreInfo> file(new (std::nothrow) CourseScoreInfo());
  // A missing, short or foreign file, or a failed allocation, ends in a fresh image. An accepted
  // file brings its own total par, and the argument is then ignored.
  if (file && ReadInto(path.c_str(), file.get(), sizeof(CourseScoreInfo)) == long(sizeof(CourseScoreInfo)) &&
      file->magic == SCORE_FILE_MAGIC) {
    g_courseImage = *file;
    return;
  }
  FreshCourseImage(totalPar);
}

int ScoreSaveCourseFile() {
  if (!g_courseShortName[0]) return 0;
  const std::u16string path = InstallPath(std::u16string(g_courseShortName) + u".sco");
  return SafeFileWrite(path.c_str(), &g_courseImage, sizeof g_courseImage);
}

int ScoreLoadLongestHits() {
  // The magic doubles as the loaded mark, so changing courses does not read the file again.
  if (g_longestImage.magic == SCORE_FILE_MAGIC) return 1;
  const std::u16string path = InstallPath(u"golfscore.sco");
  LongestHitInfo file;
  std::memset(&file, 0, sizeof file);
  const long n = ReadInto(path.c_str(), &file, sizeof file);
  if (n >= 0) {
    if (n < long(sizeof file)) {
      // What was read lies over the start of the image; the next record writes it all back.
      std::memcpy(&g_longestImage, &file, size_t(n));
      return 0;
    }
    if (file.magic == SCORE_FILE_MAGIC) {
      g_longestImage = file;
      return 1;
    }
    // A score file of another data version: all saved data is stale.
    ScoreWipeUserData();
  }
  // Reached when the file does not open or after the wipe. Only memory is set up; the file appears
  // with the next ranked hit.
  std::memset(&g_longestImage, 0, sizeof g_longestImage);
  g_longestImage.magic = SCORE_FILE_MAGIC;
  return 1;
}

int ScoreSaveLongestHits() {
  const std::u16string path = InstallPath(u"golfscore.sco");
  return SafeFileWrite(path.c_str(), &g_longestImage, sizeof g_longestImage);
}

int ScoreInsertTopFive(TopFiveEntry table[kTopFive], LPCWSTR name, int32_t value, int descending) {
  TopFiveEntry kept[kTopFive];
  int nKept = 0;
  for (int i = 0; i < kTopFive && table[i].name[0]; ++i)
    if (ValidValue(table[i].value)) kept[nKept++] = table[i];
  if (nKept > 0) {
    for (int i = 0; i < nKept; ++i) table[i] = kept[i];
    if (nKept < kTopFive) table[nKept].name[0] = 0;
  }
  int place = 0;
  for (; place < kTopFive && table[place].name[0]; ++place) {
    // Stops at the first entry that is strictly worse, so a tie goes behind the earlier holder.
    // With ascending 70, 72, 75, a new 72 passes the first two and gets place 2.
    if (descending ? table[place].value < value : table[place].value > value) break;
  }
  // All five places are taken by entries at least as good.
  if (place == kTopFive) return -1;
  // Shifts from the bottom up so that no entry is overwritten before it is copied; the fifth drops
  // out. A free place needs no shift.
  if (table[place].name[0])
    for (int i = kTopFive - 1; i > place; --i) table[i] = table[i - 1];
  CopyName(table[place].name, name);
  table[place].value = value;
  return place;
}

int ScoreHistoryFindEntry(LPCWSTR name, int create) {
  if (!name) return -1;
  for (int i = 0; i < kHistoryEntries; ++i) {
    char16_t stored[kScoreNameChars];
    std::memcpy(stored, g_courseImage.history[i].name, sizeof stored);
    stored[kScoreNameChars - 1] = 0;  // names from files end in the entry
    // Ignores case, so "ann" and "Ann" share one history.
    if (stored[0] && _wcsicmp(stored, name) == 0) return i;
  }
  if (!create) return -1;
  // A new name takes over the entry with the smallest stamp. Equal stamps keep the lower index, so
  // the first name in a fresh image gets entry 0.
  int oldest = 0;
  for (int i = 1; i < kHistoryEntries; ++i)
    if (g_courseImage.history[i].stamp < g_courseImage.history[oldest].stamp) oldest = i;
  HistoryEntry& e = g_courseImage.history[oldest];
  // Drops the former owner's scores, which would otherwise count as the new player's.
  std::memset(&e, 0, sizeof e);
  CopyName(e.name, name);
  e.stamp = TimeStampNow();
  return oldest;
}

void ScoreHistoryAddRound(LPCWSTR name, int32_t strokes) {
  const int i = ScoreHistoryFindEntry(name, 1);
  if (i < 0) return;
  HistoryEntry& e = g_courseImage.history[i];
  // Scores run from oldest to newest and 0 marks a free place: after 70, 74, 0 a new 72 goes to
  // index 2.
  int place = 0;
  while (place < kHistoryScores && e.scores[place] != 0) ++place;
  if (place == kHistoryScores) {
    // When full, the oldest score falls out at the front and the last place becomes free.
    std::memmove(e.scores, e.scores + 1, sizeof(int32_t) * (kHistoryScores - 1));
    place = kHistoryScores - 1;
  }
  e.scores[place] = strokes;
  e.stamp = TimeStampNow();
}

int32_t* ScoreHistoryGetScores(LPCWSTR name) {
  const int i = ScoreHistoryFindEntry(name, 0);
  if (i < 0) return nullptr;
  // The caller gets a copy made with malloc and must release it with free, not delete[]. Looking
  // up an unknown name does not create an entry.
  int32_t* out = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * kHistoryScores));
  if (out) std::memcpy(out, g_courseImage.history[i].scores, sizeof(int32_t) * kHistoryScores);
  return out;
}

int ScoreRecordBestRound(LPCWSTR name, int32_t strokes) {
  if (g_hiScoreOff || g_tutorialMode != 0) return 0;
  // Runs before the table is tried, so the registry best can change even when the round misses the
  // top five.
  if (ScoreIsNetworkUser(name)) ScoreRecordCourseBest(u"UDHS", strokes, 1);
  return ScoreInsertTopFive(g_courseImage.best, name, strokes, 0) >= 0 ? 1 : 0;
}

int ScoreRecordLongestHit(LPCWSTR name, int yards) {
  // 100 and 500 themselves still count.
  if (yards < 100 || yards > 500 || g_hiScoreOff || g_tutorialMode != 0) return 0;
  // Loads the table first if needed; otherwise the hit would be ranked against an empty one and
  // saved over the file.
  if (g_longestImage.magic != SCORE_FILE_MAGIC) ScoreLoadLongestHits();
  if (ScoreIsNetworkUser(name)) ScoreRecordCourseBest(u"UDLH", yards, 0);
  const int rank = ScoreInsertTopFive(g_longestImage.longest, name, yards, 1);
  if (rank >= 0) ScoreSaveLongestHits();
  // Only a new first place gives 1. Equalling the leader ranks behind and gives 0, though the
  // table is still saved.
  return rank == 0 ? 1 : 0;
}

// The registry value is an array with one entry per course, found by serial. A course must be
// loaded first, since the serial comes from g_currentCourse.
void ScoreRecordCourseBest(LPCWSTR valueName, int32_t value, int keepSmaller) {
  const PackedTime now = GetPackedUtcTime();
  const uint16_t serial = g_currentCourse.serial;
  DWORD type = 0, size = 0;
  std::unique_ptr<BYTE[]> raw(RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, valueName, &type, &size));
  std::vector<BYTE> bytes;
  if (raw) bytes.assign(raw.get(), raw.get() + size);
  const CourseBestEntry fresh = {serial, uint16_t(value), now};
  // Whole entries only; trailing bytes of a malformed value are kept behind them and the
  // new entry goes after the whole entries.
  const size_t whole = bytes.size() / sizeof(CourseBestEntry);
  bool found = false;
  for (size_t i = 0; i < whole; ++i) {
    CourseBestEntry e;
    // Copied out and back because a byte buffer does not promise the alignment of an entry.
    std::memcpy(&e, bytes.data() + i * sizeof e, sizeof e);
    if (e.serial != serial) continue;
    found = true;
    const bool valid = e.value >= 1 && e.value <= kValidMax;
    // True when the new value beats the stored one: with keepSmaller, a stored 72 gives way to 70.
    // A tie keeps the old entry and its time, while an out-of-range stored value is replaced in
    // any case.
    const bool better = keepSmaller ? int32_t(e.value) > value : int32_t(e.value) < value;
    if (!valid || better) {
      e.value = uint16_t(value);
      e.time = now;
      std::memcpy(bytes.data() + i * sizeof e, &e, sizeof e);
    }
    break;
  }
  if (!found) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&fresh);
    bytes.insert(bytes.begin() + long(whole * sizeof fresh), p, p + sizeof fresh);
  }
  // Writes the value back even when the stored entry stayed the best.
  RegWriteValue(HKEY_LOCAL_MACHINE, kGameRegKey, valueName, REG_BINARY, bytes.data(), DWORD(bytes.size()));
}

BYTE* StatsReadRecord(LPCWSTR name, DWORD* sizeOut) {
  // Set first, so a refused or failed read reports size 0. The caller owns the returned buffer.
  if (sizeOut) *sizeOut = 0;
  if (!ScoreIsNetworkUser(name)) return nullptr;
  DWORD type = 0, size = 0;
  BYTE* raw = RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"UDST", &type, &size);
  if (raw && sizeOut) *sizeOut = size;
  return raw;
}

void StatsWriteRecord(LPCWSTR name, const void* record, DWORD size) {
  // Anyone but the network user is ignored silently.
  if (!record || !ScoreIsNetworkUser(name)) return;
  const DWORD now = GetPackedUtcTime();
  RegWriteValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"UDSTUT", REG_DWORD, &now, sizeof now);
  RegWriteValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"UDST", REG_BINARY, record, size);
}

// Deleting "NetworkUser" means ScoreIsNetworkUser fails until it is set again. If the key cannot
// be opened, the files are still deleted. The images in memory are not touched; the caller resets
// what it needs.
void ScoreWipeUserData() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    for (LPCWSTR v : {u"NetworkUser", u"UDHS", u"UDLH", u"UDSTUT", u"UDST"}) RegDeleteValueW(key, v);
    RegCloseKey(key);
  }
  std::unique_ptr<WCHAR[]> dir(SettingsGetInstallDir());
  const std::u16string folder = dir ? dir.get() : u"\\";
  DeleteMatching(folder, u"*.gam");
  DeleteMatching(folder, u"*.sco");
}

// These point into the live images, so later loads and records change what the caller sees; it
// must not free them.
const TopFiveEntry* ScoreGetBestRounds() { return g_courseImage.best; }
const TopFiveEntry* ScoreGetLongestHits() { return g_longestImage.longest; }
int32_t ScoreGetTotalPar() { return g_courseImage.totalPar; }

void PackedTimeToSystemTime(SYSTEMTIME* out, PackedTime t) {
  if (!out) return;
  std::memset(out, 0, sizeof *out);
  // From the low end: 6 bits of minute, 5 of hour, 5 of day, 4 of month, then the full year. Low
  // bits of 877 give hour 13 (877 >> 6) and minute 45 (877 & 63). Seconds and weekday stay 0.
  out->wYear = WORD(t >> 20);
  out->wMonth = WORD((t >> 16) & 15);
  out->wDay = WORD((t >> 11) & 31);
  out->wHour = WORD((t >> 6) & 31);
  out->wMinute = WORD(t & 63);
}
