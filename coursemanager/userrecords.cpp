// Score records merge and the offline score upload record.
#include "coursemanager/userrecords.h"

#include <cstring>
#include <vector>

#include "coursemanager/devicelink.h"

namespace {
const char kCaption[] = "Ulmex Course Manager";

// A null text matches nothing, not even another null.
bool SameText(LPCSTR a, LPCSTR b) { return a && b && _stricmp(a, b) == 0; }

// The desktop cache key of a user: the Course Manager key + "\" + user ID.
bool CacheKey(char* out, size_t cap, LPCSTR userId) {
  // Fails on an empty user ID, which would otherwise give the shared parent key, and when key,
  // backslash, ID and terminator do not fit in cap.
  size_t k = std::strlen(CM_DESKTOP_KEY), u = userId ? std::strlen(userId) : 0;
  if (!u || k + 1 + u >= cap) return false;
  std::memcpy(out, CM_DESKTOP_KEY, k);
  out[k] = '\\';
  // The extra byte copies the terminator along.
  std::memcpy(out + k + 1, userId, u + 1);
  return true;
}

BYTE* ReadValue(int fromDevice, LPCSTR key, LPCSTR name, DWORD* size) {
  *size = 0;
  return fromDevice ? DeviceRegRead(HKEY_LOCAL_MACHINE, key, name, nullptr, size)
                    : DesktopRegRead(HKEY_LOCAL_MACHINE, key, name, nullptr, size);
}

// An entry array from a stored value: whole entries only.
CourseBestEntry* ReadEntries(int fromDevice, LPCSTR key, LPCSTR name, DWORD* size) {
  // A stored length that is not a multiple of 8 loses its tail: 20 bytes give 2 entries and a size
  // of 16. The entries then pass through the filter, so callers see valid ones only.
  DWORD stored = 0;
  BYTE* data = ReadValue(fromDevice, key, name, &stored);
  if (!data) return nullptr;
  DWORD n = stored / sizeof(CourseBestEntry);
  // At least one element is allocated, so an empty value still yields a buffer, while NULL means
  // that no value was read.
  CourseBestEntry* entries = new CourseBestEntry[n ? n : 1];
  std::memcpy(entries, data, n * sizeof(CourseBestEntry));
  delete[] data;
  *size = n * sizeof(CourseBestEntry);
  return FilterCourseBestEntries(entries, size);
}

PlayerStats* ReadStats(int fromDevice, LPCSTR key, DWORD* size) {
  DWORD stored = 0;
  BYTE* data = ReadValue(fromDevice, key, "UDST", &stored);
  if (!data) return nullptr;
  // Zeroed first, so a stored value shorter than the struct leaves the remaining fields at 0; a
  // longer one is cut. The reported size is that of the full struct either way.
  PlayerStats* stats = new PlayerStats();
  std::memcpy(stats, data, stored < sizeof(PlayerStats) ? stored : sizeof(PlayerStats));
  delete[] data;
  *size = sizeof(PlayerStats);
  return stats;
}

float Ratio(double num, double den) { return den == 0 ? 0.0f : float(num / den); }
}  // namespace

// The year sits in the top bits and the minute in the lowest, so comparing two packed times as
// plain integers orders them by time. 13:45 gives 13 << 6 | 45 = 877 for the low 11 bits. Seconds
// are dropped.
PackedTime PackTime(const SYSTEMTIME& st) {
  return PackedTime(st.wMinute & 63) | PackedTime(st.wHour & 31) << 6 | PackedTime(st.wDay & 31) << 11 |
         PackedTime(st.wMonth & 15) << 16 | PackedTime(st.wYear) << 20;
}

PackedTime GetPackedUtcTime() {
  SYSTEMTIME st;
  GetSystemTime(&st);
  return PackTime(st);
}

// Takes over the buffer: it comes back unchanged when every entry is valid, otherwise it is freed
// and a smaller one returned, so callers must go on with the result. With times set, values 0, 72
// and 700 leave just 72 and a size of 8.
CourseBestEntry* FilterCourseBestEntries(CourseBestEntry* entries, DWORD* size) {
  if (!entries) return nullptr;
  DWORD n = *size / sizeof(CourseBestEntry), kept = 0;
  for (DWORD i = 0; i < n; ++i)
    if (entries[i].value >= 1 && entries[i].value <= 699 && entries[i].time != 0) ++kept;
  if (kept == n) return entries;
  // When no entry is kept, the result is still a buffer to be freed, with size 0.
  CourseBestEntry* out = new CourseBestEntry[kept ? kept : 1];
  for (DWORD i = 0, j = 0; i < n; ++i)
    if (entries[i].value >= 1 && entries[i].value <= 699 && entries[i].time != 0) out[j++] = entries[i];
  delete[] entries;
  *size = kept * sizeof(CourseBestEntry);
  return out;
}

// Consumes both arrays and returns one entry per serial, holding the smallest value, or the
// largest with keepLarger. If one array is NULL the other is returned as it is. With keepLarger 0,
// A {5: 72} and B {5: 70, 9: 80} give {5: 70, 9: 80}.
CourseBestEntry* MergeCourseBestEntries(CourseBestEntry* a, CourseBestEntry* b, DWORD sizeA, DWORD sizeB,
                                        DWORD* sizeOut, int keepLarger) {
  if (!a) {
    *sizeOut = b ? sizeB : 0;
    return b;
  }
  if (!b) {
    *sizeOut = sizeA;
    return a;
  }
  DWORD na = sizeA / sizeof(CourseBestEntry), nb = sizeB / sizeof(CourseBestEntry);
  std::vector<CourseBestEntry> merged;
  // The pointer returned points into the vector and is good until the next push_back, so the first
  // loop merely tests it; the second may write through it because the vector no longer grows.
  auto find = [&](uint16_t serial) -> CourseBestEntry* {
    for (CourseBestEntry& e : merged)
      if (e.serial == serial) return &e;
    return nullptr;
  };
  // Distinct serials, A's first, each starting empty.
  for (DWORD i = 0; i < na + nb; ++i) {
    const CourseBestEntry& e = i < na ? a[i] : b[i - na];
    // Once MAX_MERGED_SERIALS serials are held, further new ones are left out, and the second loop
    // skips their entries.
    if (!find(e.serial) && merged.size() < MAX_MERGED_SERIALS) merged.push_back({e.serial, 0, 0});
  }
  for (DWORD i = 0; i < na + nb; ++i) {
    const CourseBestEntry& e = i < na ? a[i] : b[i - na];
    CourseBestEntry* kept = find(e.serial);
    if (!kept) continue;
    // Value 0 marks a slot not filled yet, which works because valid values start at 1. The
    // comparisons are strict, so on equal values the entry met first stays, with its time.
    bool take = kept->value == 0 || (keepLarger ? kept->value < e.value : e.value < kept->value);
    if (take) {
      kept->value = e.value;
      kept->time = e.time;
    }
  }
  // Freed after the last read; from here on only the merged copy exists.
  delete[] a;
  delete[] b;
  CourseBestEntry* out = new CourseBestEntry[merged.empty() ? 1 : merged.size()];
  if (!merged.empty()) std::memcpy(out, merged.data(), merged.size() * sizeof(CourseBestEntry));
  *sizeOut = DWORD(merged.size() * sizeof(CourseBestEntry));
  return out;
}

// Consumes both blocks. A single block is returned as it is; two are added up into a new one, and
// the averages are worked out again. Because counts are added, merging the same stats twice would
// count them twice.
PlayerStats* MergePlayerStats(PlayerStats* a, PlayerStats* b, DWORD* sizeOut) {
  *sizeOut = sizeof(PlayerStats);
  if (!a) {
    if (!b) *sizeOut = 0;
    return b;
  }
  if (!b) return a;
  PlayerStats* m = new PlayerStats();
  m->pars = a->pars + b->pars;
  m->birdies = a->birdies + b->birdies;
  m->eagles = a->eagles + b->eagles;
  m->holes = a->holes + b->holes;
  m->rounds = a->rounds + b->rounds;
  m->parOrBetter = a->parOrBetter + b->parOrBetter;
  m->putts = a->putts + b->putts;
  m->fairways = a->fairways + b->fairways;
  m->greens = a->greens + b->greens;
  m->drives = a->drives + b->drives;
  // Each average is weighted by its number of drives: 10 drives at 200 and 30 at 240 give (2000 +
  // 7200) / 40 = 230. The sum is done in double to keep precision.
  m->driveAverage = Ratio(double(a->drives) * a->driveAverage + double(b->drives) * b->driveAverage,
                          double(a->drives) + double(b->drives));
  m->longestDrive = a->longestDrive > b->longestDrive ? a->longestDrive : b->longestDrive;
  // These ratios use the totals in m, so they must follow the sums above. 36 putts on 18 holes
  // plus 30 on 18 give 66 / 36, about 1.83. Ratio returns 0 for an empty divisor, for instance
  // when there are no eagles.
  m->puttsPerHole = Ratio(m->putts, m->holes);
  m->fairwayRatio = Ratio(m->fairways, m->drives);
  m->birdiesPerHole = Ratio(m->birdies, m->holes);
  m->holesPerEagle = Ratio(m->holes, m->eagles);
  delete a;
  delete b;
  return m;
}

// The comparison is strict: an entry from the very minute of time does not count as newer.
int HasEntryNewerThan(const CourseBestEntry* entries, DWORD size, PackedTime time) {
  if (!entries) return 0;
  for (DWORD i = 0; i < size / sizeof(CourseBestEntry); ++i)
    if (entries[i].time > time) return 1;
  return 0;
}

// Clears pointers and sizes after freeing, so a second call on the same set does nothing. The user
// ID and password belong to the caller and stay.
void FreeUserRecordSet(UserRecordSet* set) {
  delete[] set->best;
  delete[] set->longest;
  delete set->stats;
  set->best = set->longest = nullptr;
  set->stats = nullptr;
  set->bestSize = set->longestSize = set->statsSize = 0;
}

int ReadUserRecordSet(UserRecordSet* set, LPCSTR userId, LPCSTR password, int fromDevice) {
  // Zeroed before anything can fail, so the set can be passed to FreeUserRecordSet whatever the
  // result.
  std::memset(set, 0, sizeof(*set));
  set->userId = userId;
  set->password = password;
  char key[MAX_PATH];
  if (fromDevice) {
    std::strcpy(key, CM_GAME_KEY);
  } else {
    // Without a usable cache key the set stays empty except for its texts.
    if (!CacheKey(key, sizeof(key), userId)) return 0;
    HKEY k = nullptr;
    // Opens or creates the user's key and closes it again; the lasting effect is that the key
    // exists, even when it holds no records yet.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) ==
        ERROR_SUCCESS)
      RegCloseKey(k);
  }
  DWORD size = 0;
  BYTE* stamp = ReadValue(fromDevice, key, "UDSTUT", &size);
  // A missing or short stamp leaves statsTime at the 0 set above.
  if (stamp && size >= 4) std::memcpy(&set->statsTime, stamp, 4);
  delete[] stamp;
  set->best = ReadEntries(fromDevice, key, "UDHS", &set->bestSize);
  set->longest = ReadEntries(fromDevice, key, "UDLH", &set->longestSize);
  set->stats = ReadStats(fromDevice, key, &set->statsSize);
  // One block is enough for success, so callers must expect the other two to be NULL.
  if (set->best || set->longest || set->stats) return 1;
  FreeUserRecordSet(set);
  return 0;
}

// Writes the three record blocks to the device or to the user's cache key. A block the set lacks
// is written with length 0 in place of what was stored. "UDSTUT" is not written here.
void WriteUserRecordSet(const UserRecordSet* set, int toDevice) {
  char key[MAX_PATH];
  if (toDevice) std::strcpy(key, CM_GAME_KEY);
  else if (!CacheKey(key, sizeof(key), set->userId)) return;
  // Gives the registry calls a valid pointer to go with a length of 0.
  static const BYTE kEmpty[1] = {0};
  struct Block {
    const char* name;
    const void* data;
    DWORD size;
  } blocks[] = {{"UDHS", set->best, set->best ? set->bestSize : 0},
                {"UDLH", set->longest, set->longest ? set->longestSize : 0},
                {"UDST", set->stats, set->stats ? set->statsSize : 0}};
  for (const Block& b : blocks) {
    const BYTE* data = b.data ? static_cast<const BYTE*>(b.data) : kEmpty;
    if (toDevice) DeviceRegWrite(HKEY_LOCAL_MACHINE, key, b.name, REG_BINARY, data, b.size);
    else DesktopRegWrite(HKEY_LOCAL_MACHINE, key, b.name, REG_BINARY, data, b.size);
  }
}

// Moves the blocks of both inputs into one set: the smaller value wins in best, the larger in
// longest, and stats are added. The texts come from the device set, so the caller must have filled
// it even if it holds no records.
void MergeUserRecordSets(UserRecordSet* out, UserRecordSet* device, UserRecordSet* desktop) {
  UserRecordSet m{};
  m.userId = device->userId;
  m.password = device->password;
  m.best = MergeCourseBestEntries(device->best, desktop->best, device->bestSize, desktop->bestSize, &m.bestSize, 0);
  m.longest = MergeCourseBestEntries(device->longest, desktop->longest, device->longestSize, desktop->longestSize,
                                     &m.longestSize, 1);
  m.stats = MergePlayerStats(device->stats, desktop->stats, &m.statsSize);
  m.statsTime = device->statsTime < desktop->statsTime ? device->statsTime : desktop->statsTime;
  // The merge calls have freed these blocks or passed them on to m; clearing the pointers keeps a
  // later FreeUserRecordSet on the inputs from freeing them again.
  device->best = desktop->best = device->longest = desktop->longest = nullptr;
  device->stats = desktop->stats = nullptr;
  *out = m;
}

// Removes the stats and their stamp but leaves "UDHS" and "UDLH" in the cache. Those merge by best
// value, so meeting them again changes nothing.
void DeleteCachedStats(LPCSTR userId) {
  char key[MAX_PATH];
  if (!CacheKey(key, sizeof(key), userId)) return;
  HKEY k = nullptr;
  // Opens without creating: for a user with no cache key there is nothing to delete.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
  RegDeleteValueA(k, "UDST");
  RegDeleteValueA(k, "UDSTUT");
  RegCloseKey(k);
}

// Layout: user ID at 0, password at 16, length of the rest at 32, stats at 36, best entries from
// 100. With 3 entries the form has 124 bytes, and the length field says 88, which is 124 less the
// 36 bytes up to its end.
BYTE* PackOfflineScoreForm(DWORD* sizeOut, PackedTime, const UserRecordSet* set, DWORD maxSize) {
  DWORD n = set->best ? set->bestSize / sizeof(CourseBestEntry) : 0;
  DWORD total = OFFLINESCORE_HEAD + 8 * n;
  *sizeOut = 0;
  if (maxSize && total > maxSize) return nullptr;
  // The parentheses zero the buffer, which supplies the padding of the texts and an empty stats
  // block when the set has none.
  BYTE* form = new BYTE[total]();
  // At most 15 of the 16 bytes are filled, so a terminating zero remains; longer texts are cut.
  if (set->userId) std::memcpy(form, set->userId, strnlen(set->userId, 15));
  if (set->password) std::memcpy(form + 16, set->password, strnlen(set->password, 15));
  uint32_t follow = 64 + 8 * n;
  std::memcpy(form + 32, &follow, 4);
  if (set->stats) std::memcpy(form + 36, set->stats, sizeof(PlayerStats));
  if (n) std::memcpy(form + OFFLINESCORE_HEAD, set->best, 8 * n);
  *sizeOut = total;
  return form;
}

namespace {
// The device's "UTIME" set, the device connected; 1 when written.
int WriteUploadTime(DWORD time) {
  return DeviceRegWrite(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "UTIME", REG_DWORD, reinterpret_cast<BYTE*>(&time), 4);
}
}  // namespace

// Checks that the device belongs to userId, merges its records with the desktop cache when that is
// the same user's, writes the merged set back and returns it packed. The caller owns the returned
// buffer. On success the code is the record's size, 100 + 8n (100, 108, 116 and so on), which
// cannot equal codes 102 to 104.
BYTE* BuildScoreUpload(DWORD* codeOut, LPCSTR userId, LPCSTR password, HWND owner, DWORD maxSize,
                       PackedTime* packedAt) {
  *codeOut = UPLOAD_NO_DEVICE_USER;
  *packedAt = 0;
  // A device that cannot be reached reports UPLOAD_NO_DEVICE_USER too, but without a message box.
  // Every return after this one must disconnect first.
  if (RapiConnect(1) != 0) return nullptr;
  BYTE* deviceUser = DeviceRegRead(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "NetworkUser", nullptr, nullptr);
  if (!deviceUser || !deviceUser[0]) {
    delete[] deviceUser;
    MessageBoxA(owner, "Register User ID to Your PocketPC!", kCaption, MB_ICONERROR);
    RapiDisconnect();
    return nullptr;
  }
  LPCSTR devUser = reinterpret_cast<LPCSTR>(deviceUser);
  if (!SameText(userId, devUser)) {
    delete[] deviceUser;
    RapiDisconnect();
    *codeOut = UPLOAD_OTHER_USER;
    return nullptr;
  }
  BYTE* deskUser = DesktopRegRead(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, "NetworkUser", nullptr, nullptr);
  // Decides whether the desktop cache takes part; devUser points into deviceUser, so that buffer
  // is freed after this comparison.
  bool sameUser = deskUser && SameText(reinterpret_cast<LPCSTR>(deskUser), devUser);
  delete[] deskUser;
  delete[] deviceUser;

  // A device without "CMVER" counts as new, and its records go up whatever their times. The value
  // is written at once, so its absence has this effect a single time.
  bool deviceNew = false;
  DWORD cmver = 0;
  if (!DeviceRegReadDword("CMVER", &cmver)) {
    DWORD v = 256;
    DeviceRegWrite(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "CMVER", REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    deviceNew = true;
  } else {
    deviceNew = cmver != 256;
  }
  DWORD lastUpload = 0;
  // Without a last upload time, 0 is used, and any entry that passed the filter is newer than
  // that.
  if (!DeviceRegReadDword("UTIME", &lastUpload)) lastUpload = 0;

  UserRecordSet set{};
  bool deviceHad = false, desktopHad = false;
  if (sameUser) {
    UserRecordSet dev, desk;
    deviceHad = ReadUserRecordSet(&dev, userId, password, 1);
    desktopHad = ReadUserRecordSet(&desk, userId, password, 0);
    // With no records on either side the merge is skipped and set stays empty.
    if (deviceHad || desktopHad) MergeUserRecordSets(&set, &dev, &desk);
    // After a merge both inputs are already emptied, and without one they hold no blocks, so these
    // calls have nothing left to free.
    FreeUserRecordSet(&dev);
    FreeUserRecordSet(&desk);
    set.userId = userId;
    set.password = password;
  } else {
    deviceHad = ReadUserRecordSet(&set, userId, password, 1);
  }
  // Nothing is new when no best entry is later than the last upload, the device is not new and the
  // stats stamp is not later either. Emptying the set then makes the test below skip packing and
  // writing back.
  if (!HasEntryNewerThan(set.best, set.bestSize, lastUpload) && !deviceNew && lastUpload >= set.statsTime)
    FreeUserRecordSet(&set);

  BYTE* form = nullptr;
  *codeOut = UPLOAD_NOTHING_NEW;
  if (set.best || set.longest || set.stats) {
    DWORD size = 0;
    form = PackOfflineScoreForm(&size, lastUpload, &set, maxSize);
    if (!form) {
      // Nothing is written back and "UTIME" stays, so the records stay new.
      MessageBoxA(owner, "Too many course records to upload at once.", kCaption, MB_ICONERROR);
      FreeUserRecordSet(&set);
      RapiDisconnect();
      *codeOut = UPLOAD_TOO_BIG;
      return nullptr;
    }
    *codeOut = size;
    // The merged set is written where it can differ from what is stored. If the device alone had
    // records, it already holds them and only the desktop is written; if the desktop alone had
    // them, only the device; if both had, both are.
    if (!(deviceHad && !desktopHad)) WriteUserRecordSet(&set, 1);
    if (sameUser && !(desktopHad && !deviceHad)) WriteUserRecordSet(&set, 0);
    // The device holds the merged stats by now. A copy left in the cache would be added again at
    // the next merge: 18 rounds on each side would become 36.
    DeleteCachedStats(userId);
  }
  FreeUserRecordSet(&set);
  // Taken while the device is still connected, because without a record it is written there before
  // the disconnect.
  DWORD now = GetPackedUtcTime();
  if (form) *packedAt = now;
  else WriteUploadTime(now);
  RapiDisconnect();
  return form;
}

// Opens a connection of its own, since BuildScoreUpload has closed its one before returning.
// Returns 0 when the device cannot be reached.
int StoreUploadTime(PackedTime time) {
  if (RapiConnect(1) != 0) return 0;
  const int ok = WriteUploadTime(time);
  RapiDisconnect();
  return ok;
}

// Returns 1 when the ID is acceptable; errorOut is set only on failure. The length is tested
// before the characters: "ab" fails on length, "abc" passes.
int CheckUserIdRule(LPCSTR userId, const char** errorOut) {
  size_t n = userId ? std::strlen(userId) : 0;
  if (n == 0) {
    *errorOut = "Please enter user ID";
    return 0;
  }
  if (n < 3) {
    *errorOut = "User ID must be longer than 2 characters long";
    return 0;
  }
  // The space stands first, so an ID with both a space and another banned character gets the
  // whitespace message.
  static const char kBanned[] = " ~!@#$%^&*\\;:'\"/,`";
  for (const char* c = kBanned; *c; ++c) {
    if (std::strchr(userId, *c)) {
      *errorOut = *c == ' ' ? "Do not use whitespace in user ID"
                            : "Do not use ~!@#$%^&*\\;:'\"/,` characters in user ID";
      return 0;
    }
  }
  return 1;
}

// Accepts digits and lower-case a to z of any length from 1; a capital letter fails. As above,
// errorOut is written on failure only.
int CheckPasswordRule(LPCSTR password, const char** errorOut) {
  if (!password || !*password) {
    *errorOut = "Please enter password";
    return 0;
  }
  for (const char* c = password; *c; ++c) {
    if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z'))) {
      *errorOut = "Password must be consist of 0~9,a~z characters";
      return 0;
    }
  }
  return 1;
}
