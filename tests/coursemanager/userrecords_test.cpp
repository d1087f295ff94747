// Merging the score records of device and desktop and the upload record.
#include <cstring>
#include <string>
#include <vector>

#include "coursemanager/userrecords.h"
#include "platform/testing.h"
#include "tests/coursemanager/cm_fixture.h"

// Stands outside the unnamed namespace so that the comparison inside std::vector finds it by
// argument-dependent lookup.
bool operator==(const CourseBestEntry& a, const CourseBestEntry& b) {
  return a.serial == b.serial && a.value == b.value && a.time == b.time;
}

namespace {
// size is in bytes, as the merge and filter calls report it; an incomplete entry at the end is
// dropped.
std::vector<CourseBestEntry> Entries(const CourseBestEntry* e, DWORD size) {
  return std::vector<CourseBestEntry>(e, e + size / sizeof(CourseBestEntry));
}
// The merge and filter calls take over the arrays they are given, so inputs come from new[] and a
// test deletes the result alone.
CourseBestEntry* NewEntries(std::initializer_list<CourseBestEntry> list) {
  CourseBestEntry* e = new CourseBestEntry[list.size() ? list.size() : 1];
  std::copy(list.begin(), list.end(), e);
  return e;
}
std::string Bytes(std::initializer_list<CourseBestEntry> list) {
  std::string s;
  for (const CourseBestEntry& e : list) s.append(reinterpret_cast<const char*>(&e), sizeof(e));
  return s;
}
const char kCache[] = "SOFTWARE\\Zentrik\\Ulmex\\golfer";
}  // namespace

TEST(UserRecords, MergeCourseBestEntriesKeepsTheBetterValueAndTheDeviceOnTies) {
  // The lower value wins, or the higher with keepLarger, and on a tie the device's entry, seen by
  // its time of 100. Device entries come first, and those known only to the desktop follow: 7
  // takes 76 over 80, then 9 is added.
  struct Case {
    std::initializer_list<CourseBestEntry> device, desktop, merged;
    int keepLarger;
  } cases[] = {
      {{{7, 80, 100}}, {{7, 76, 200}, {9, 90, 300}}, {{7, 76, 200}, {9, 90, 300}}, 0},
      {{{7, 250, 100}}, {{7, 250, 200}}, {{7, 250, 100}}, 1},
      {{{7, 76, 100}}, {{7, 76, 200}}, {{7, 76, 100}}, 0},
      {{{7, 240, 100}, {3, 50, 5}}, {{7, 250, 200}}, {{7, 250, 200}, {3, 50, 5}}, 1},
  };
  for (const Case& c : cases) {
    DWORD size = 0;
    CourseBestEntry* m = MergeCourseBestEntries(NewEntries(c.device), NewEntries(c.desktop), DWORD(8 * c.device.size()),
                                                DWORD(8 * c.desktop.size()), &size, c.keepLarger);
    EXPECT_EQ(Entries(m, size), std::vector<CourseBestEntry>(c.merged));
    delete[] m;
  }
  DWORD size = 0;
  CourseBestEntry* only = NewEntries({{1, 2, 3}});
  // With one side null the other array itself comes back, not a copy, so it is deleted once.
  EXPECT_EQ(MergeCourseBestEntries(nullptr, only, 0, 8, &size, 0), only);
  EXPECT_EQ(size, 8u);
  delete[] only;
}

TEST(UserRecords, FilterDropsOutOfRangeValuesAndZeroTimes) {
  DWORD size = 32;
  // 699 is within range and goes only for its zero time; 700 and 0 go for their values. size
  // shrinks from 32 bytes to 8.
  CourseBestEntry* e = FilterCourseBestEntries(NewEntries({{1, 70, 5}, {2, 700, 5}, {3, 0, 5}, {4, 699, 0}}), &size);
  EXPECT_EQ(Entries(e, size), std::vector<CourseBestEntry>({{1, 70, 5}}));
  delete[] e;
}

TEST(UserRecords, MergePlayerStatsSumsAndDerivesRatios) {
  PlayerStats* a = new PlayerStats{1, 2, 0, 10, 1, 3, 20, 4, 5, 8, 200, 250, 0, 0, 0, 0};
  // The nines are stale ratios, which the merge must work out anew from the sums and not add.
  PlayerStats* b = new PlayerStats{2, 2, 1, 8, 1, 2, 16, 2, 3, 4, 230, 250, 9, 9, 9, 9};
  DWORD size = 0;
  PlayerStats* m = MergePlayerStats(a, b, &size);
  EXPECT_EQ(size, 64u);
  EXPECT_EQ(m->holes, 18);
  EXPECT_EQ(m->drives, 12);
  // Weighted by drives: (200 * 8 + 230 * 4) / 12 = 210, where a plain mean of the averages would
  // give 215.
  EXPECT_FLOAT_EQ(m->driveAverage, 210.0f);
  EXPECT_FLOAT_EQ(m->longestDrive, 250.0f);
  EXPECT_FLOAT_EQ(m->puttsPerHole, 2.0f);
  EXPECT_FLOAT_EQ(m->fairwayRatio, 0.5f);
  EXPECT_FLOAT_EQ(m->birdiesPerHole, 4.0f / 18);
  EXPECT_FLOAT_EQ(m->holesPerEagle, 18.0f);
  delete m;
  // Nobody drove or made an eagle: no division by zero.
  m = MergePlayerStats(new PlayerStats{}, new PlayerStats{}, &size);
  EXPECT_EQ(m->driveAverage, 0.0f);
  EXPECT_EQ(m->fairwayRatio, 0.0f);
  EXPECT_EQ(m->holesPerEagle, 0.0f);
  delete m;
}

TEST(UserRecords, UserIdAndPasswordRules) {
  // An empty id gets its own message and isn't called too short. Three characters pass, a hyphen
  // is allowed, and the 19-character id is valid although the upload record holds only 15.
  // Passwords take digits and lower-case letters, so the capital S is refused.
  struct Case {
    const char* text;
    bool password;
    const char* error;  // nullptr: valid
  } cases[] = {
      {"", false, "Please enter user ID"},
      {"ab", false, "User ID must be longer than 2 characters long"},
      {"a b", false, "Do not use whitespace in user ID"},
      {"abc!", false, "Do not use ~!@#$%^&*\\;:'\"/,` characters in user ID"},
      {"ab`c", false, "Do not use ~!@#$%^&*\\;:'\"/,` characters in user ID"},
      {"abc", false, nullptr},
      {"a-very-long-user-id", false, nullptr},
      {"", true, "Please enter password"},
      {"Secret1", true, "Password must be consist of 0~9,a~z characters"},
      {"secret1", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* error = nullptr;
    int ok = c.password ? CheckPasswordRule(c.text, &error) : CheckUserIdRule(c.text, &error);
    EXPECT_EQ(ok, c.error ? 0 : 1);
    if (c.error) {
      EXPECT_STREQ(error, c.error);
    }
  }
}

TEST(UserRecords, OfflineScoreFormLayout) {
  PlayerStats stats{};
  stats.holes = 18;
  CourseBestEntry best[2] = {{7, 76, 0x12345678}, {9, 90, 1}};
  UserRecordSet set{"a-user-id-longer-than-15", "pw", best, 16, nullptr, 0, &stats, 64, 0};
  DWORD size = 0;
  BYTE* form = PackOfflineScoreForm(&size, 0, &set);
  ASSERT_NE(form, nullptr);
  // 16 for the id, 16 for the password, 4 for the size field, 64 of statistics and 16 of entries.
  // The null block adds nothing.
  ASSERT_EQ(size, 116u);
  std::string f(reinterpret_cast<char*>(form), size);
  EXPECT_EQ(f.substr(0, 16), std::string("a-user-id-longe\0", 16));
  EXPECT_EQ(f.substr(16, 16), std::string("pw") + std::string(14, '\0'));
  EXPECT_EQ(f.substr(32, 4), std::string("\x50\0\0\0", 4));  // 64 + 16
  // holes sits 12 bytes into the statistics, which start at 36; 18 is 0x12.
  EXPECT_EQ(f.substr(36 + 12, 4), std::string("\x12\0\0\0", 4));
  EXPECT_EQ(f.substr(100), std::string(reinterpret_cast<char*>(best), 16));
  delete[] form;
  // A record larger than the caller's buffer is refused.
  EXPECT_EQ(PackOfflineScoreForm(&size, 0, &set, 115), nullptr);
  // 115 is one byte short of the 116 needed; size is cleared along with the null result.
  EXPECT_EQ(size, 0u);
}

TEST(UserRecords, PackedTimeLayout) {
  SYSTEMTIME st{};
  st.wYear = 2026;
  st.wMonth = 12;
  st.wDay = 19;
  st.wHour = 5;
  st.wMinute = 30;
  // The fields run from the year at the top down to the minutes in the lowest 6 bits, so a later
  // time is the larger number.
  EXPECT_EQ(PackTime(st), (2026u << 20) | (12u << 16) | (19u << 11) | (5u << 6) | 30u);
}

// The device starts out registered to Golfer and Build asks for golfer, so the ids match without
// regard to case. Each build connects on its own and leaves the reference count at 0; packedAt_
// receives the time that a test hands to StoreUploadTime.
class ScoreUpload : public CourseManagerRoots {
 protected:
  void SetUp() override {
    CourseManagerRoots::SetUp();
    plat::testing::Begin();
    DevWrite("NetworkUser", REG_SZ, "Golfer", 0);
  }
  BYTE* Build(DWORD* code, const char* user = "golfer") {
    return BuildScoreUpload(code, user, "pw", nullptr, 4000, &packedAt_);
  }
  void DevDword(const char* name, DWORD v) { DevWrite(name, REG_DWORD, &v, 4); }
  DWORD DevDwordRead(const char* name) {
    std::string s = DevRead(name);
    DWORD v = 0;
    if (s.size() >= 4) std::memcpy(&v, s.data(), 4);
    return v;
  }
  PackedTime packedAt_ = 0;
};

TEST_F(ScoreUpload, FirstUploadOfANewDeviceSendsEvenOldRecords) {
  std::string best = Bytes({{7, 80, 100}});
  DevWrite("UDHS", REG_BINARY, best.data(), 8);
  DevDword("UTIME", 5000);  // later than the entry
  // The entry's time of 100 is before UTIME, which leaves it out of a later upload. With no CMVER
  // value on the device it is sent all the same, and the build then writes CMVER.
  DWORD code = 0;
  BYTE* form = Build(&code);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(code, 108u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(form) + 100, 8), best);
  delete[] form;
  EXPECT_EQ(DevDwordRead("CMVER"), 256u);
  // The time moves on only once the server took the record.
  EXPECT_EQ(DevDwordRead("UTIME"), 5000u);
  EXPECT_GT(packedAt_, 5000u);
  EXPECT_EQ(RapiReferenceCount(), 0);
  ASSERT_EQ(StoreUploadTime(packedAt_), 1);
  EXPECT_EQ(DevDwordRead("UTIME"), packedAt_);
  // Nothing new now: no record, but the time still moves on.
  DevDword("UTIME", 6000);
  // CMVER is there now and 100 is older than 6000, so no form with code 0 means nothing to send,
  // not a failure. The build then stores the time itself.
  form = Build(&code);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(code, 0u);
  EXPECT_GT(DevDwordRead("UTIME"), 6000u);
}

TEST_F(ScoreUpload, SameUserMergesWithTheDesktopCacheAndKeepsStatsOnTheDevice) {
  // The desktop's user matches apart from case, which lets the cache under that user's key be
  // merged in. The 7 bytes include the terminator.
  ASSERT_EQ(DesktopRegWrite(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, "NetworkUser", REG_SZ,
                            reinterpret_cast<const BYTE*>("GOLFER"), 7), 1);
  DevWrite("UDHS", REG_BINARY, Bytes({{7, 80, 100}}).data(), 8);
  // A stored size that is not a multiple of 8: the whole entries count.
  std::string withTail = Bytes({{7, 260, 100}}) + "xyz";
  DevWrite("UDLH", REG_BINARY, withTail.data(), DWORD(withTail.size()));
  PlayerStats stats{};
  stats.holes = 9;
  DevWrite("UDST", REG_BINARY, &stats, 64);
  // The desktop cache of that user.
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCache, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
  std::string cached = Bytes({{7, 76, 200}, {9, 90, 300}});
  RegSetValueExA(k, "UDHS", 0, REG_BINARY, reinterpret_cast<const BYTE*>(cached.data()), 16);
  RegSetValueExA(k, "UDST", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stats), 64);
  RegCloseKey(k);
  DWORD code = 0;
  BYTE* form = Build(&code);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(code, 116u);
  PlayerStats sent;
  std::memcpy(&sent, form + 36, 64);
  EXPECT_EQ(sent.holes, 18);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(form) + 100, 16), cached);
  delete[] form;
  // The better 76 and the entry 9 known only to the desktop are written back to both sides.
  EXPECT_EQ(DevRead("UDHS"), cached);
  EXPECT_EQ(DeskRead(kCache, "UDHS"), cached);
  EXPECT_EQ(DeskRead(kCache, "UDLH"), Bytes({{7, 260, 100}}));
  // The statistics stay on the device alone: as merging adds them up, a copy left in the cache
  // would be counted again next time.
  EXPECT_EQ(DeskRead(kCache, "UDST"), "<absent>");
  EXPECT_EQ(DevRead("UDST").size(), 64u);
}

TEST_F(ScoreUpload, RefusesWithoutDeviceUserOtherUserOrOversizeRecord) {
  DWORD code = 0;
  EXPECT_EQ(Build(&code, "someone"), nullptr);
  EXPECT_EQ(code, 103u);
  // More entries than the packet buffer holds.
  std::string many;
  // 600 * 8 = 4800 bytes of entries alone exceed the 4000 that Build allows.
  for (uint16_t i = 1; i <= 600; ++i) many += Bytes({{i, 70, 100}});
  DevWrite("UDHS", REG_BINARY, many.data(), DWORD(many.size()));
  EXPECT_EQ(Build(&code), nullptr);
  EXPECT_EQ(code, DWORD(UPLOAD_TOO_BIG));
  EXPECT_EQ(DevRead("UTIME"), "<absent>");  // the records stay new
  ASSERT_EQ(RapiConnect(1), 0);
  DeviceRegDelete(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "NetworkUser");
  RapiDisconnect();
  // Makes sure that the single box found below comes from the next build.
  plat::testing::ClearMessageBoxes();
  EXPECT_EQ(Build(&code), nullptr);
  EXPECT_EQ(code, 102u);
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Register User ID to Your PocketPC!");
  EXPECT_EQ(RapiReferenceCount(), 0);
  plat::rapi::Unplug();
  EXPECT_EQ(Build(&code), nullptr);
  // An absent device gives the same code as an unregistered one.
  EXPECT_EQ(code, 102u);
}
