// Install folder, default player name and the two time stamps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/clock.h"
#include "shell/settings.h"
#include "tests/shell_records/device_root.h"

namespace {

using Settings = ShellRoot;

// Takes over the array a getter returned, so it is released with delete[] after the text has been
// copied. A null pointer becomes "<null>", which shows up as a plain mismatch instead of a crash.
std::u16string Take(WCHAR* text) {
  std::unique_ptr<WCHAR[]> owned(text);
  return text ? std::u16string(text) : u"<null>";
}

SYSTEMTIME Date(int y, int mo, int d, int h, int mi) {
  SYSTEMTIME st = {};
  st.wYear = WORD(y);
  st.wMonth = WORD(mo);
  st.wDay = WORD(d);
  st.wHour = WORD(h);
  st.wMinute = WORD(mi);
  return st;
}

TEST(TimeStamps, PackedTimeFields) {
  struct Case {
    SYSTEMTIME st;
    DWORD packed;
  };
  // From the top bit down the fields take 12, 4, 5, 5 and 6 bits. The second case holds the
  // largest value of each field, hence all ones. A minute of 64 needs a seventh bit, so it packs
  // as 0 and leaves the hour alone.
  const Case cases[] = {
      {Date(2001, 12, 6, 14, 5), 2001u << 20 | 12u << 16 | 6u << 11 | 14u << 6 | 5u},
      {Date(4095, 15, 31, 31, 63), 0xFFFFFFFFu},
      {Date(2003, 1, 1, 0, 0), 2003u << 20 | 1u << 16 | 1u << 11},
      // Out-of-range fields stay inside their own bits.
      {Date(2003, 1, 1, 0, 64), 2003u << 20 | 1u << 16 | 1u << 11},
      {Date(2003, 16, 1, 32, 0), 2003u << 20 | 0u << 16 | 1u << 11 | 0u << 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    EXPECT_EQ(PackTime(c.st), c.packed);
  }
}

TEST(TimeStamps, FromTheSystemClock) {
  plat::clock::SetDriven(true);
  plat::clock::SetDrivenDate(Date(2001, 12, 6, 14, 5));
  EXPECT_EQ(GetPackedUtcTime(), 2001u << 20 | 12u << 16 | 6u << 11 | 14u << 6 | 5u);
  // (((2001*365 + 12*31 + 6)*24 + 14)*60 + 5 + 27797824)*60, wrapped to 32 bits.
  EXPECT_EQ(TimeStampNow(), 379605900u);
  // Unwrapped, the sum above is 64804115340; taking off 15 times 2^32 leaves 379605900.
  TimeStamp before = TimeStampNow();
  plat::clock::Advance(60 * 1000);
  EXPECT_EQ(TimeStampNow() - before, 60u);  // one minute later
  // The driven clock is shared state, so it is switched off again for the tests that run later.
  plat::clock::SetDriven(false);
}

TEST_F(Settings, InstallDir) {
  struct Case {
    const char* name;
    bool present;
    DWORD type;
    std::u16string value;
    std::u16string expected;
  };
  // The backslash and 299 letters make 300 characters. The getter keeps the first kInstallDirMax
  // of them and adds the final backslash on top of that limit.
  const std::u16string longDir = u"\\" + std::u16string(299, u'd');
  const Case cases[] = {
      {"missing", false, REG_SZ, u"", u"\\Darudir\\"},
      {"without a final backslash", true, REG_SZ, u"\\Storage Card\\Golf", u"\\Storage Card\\Golf\\"},
      {"with a final backslash", true, REG_SZ, u"\\Golf\\", u"\\Golf\\"},
      {"empty", true, REG_SZ, u"", u"\\Darudir\\"},
      {"not a string", true, REG_DWORD, u"\x1234\x0000", u"\\Darudir\\"},
      {"too long", true, REG_SZ, longDir, longDir.substr(0, kInstallDirMax) + u"\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The cases share one registry value, so the one left by the previous case has to go or
    // "missing" would read it. The result is ignored because there may be nothing to delete.
    RegDeleteValueW(key, u"InstallDir");
    RegCloseKey(key);
    // The "not a string" text stops at its embedded zero, so its size is 1 and the length comes to
    // (1 + 1) * 2 = 4 bytes, a full REG_DWORD.
    if (c.present) SetValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"InstallDir", c.type, c.value.c_str(),
                            DWORD((c.value.size() + 1) * 2));
    EXPECT_EQ(Take(SettingsGetInstallDir()), c.expected);
  }
}

TEST_F(Settings, InstallDirStoredWithoutTerminatorOrWithAnOddByte) {
  const char16_t raw[] = u"\\Golf";
  // 10 bytes are the five characters of "\Golf" with no terminator, so the getter has to end the
  // text itself.
  SetValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"InstallDir", REG_SZ, raw, 10);
  EXPECT_EQ(Take(SettingsGetInstallDir()), u"\\Golf\\");
  // 9 bytes hold four whole characters and half of the fifth; the half is dropped, which leaves
  // "\Gol".
  SetValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"InstallDir", REG_SZ, raw, 9);
  EXPECT_EQ(Take(SettingsGetInstallDir()), u"\\Gol\\");
}

// The name comes from NetworkUser first, then from the owner value under HKEY_CURRENT_USER, then
// from the fixed "Myself". The steps add the sources from weakest to strongest, so each result
// shows which one won.
TEST_F(Settings, DefaultPlayerName) {
  EXPECT_EQ(Take(SettingsGetDefaultPlayerName()), u"Myself");
  SetString(HKEY_CURRENT_USER, kOwnerRegKey, kOwnerRegValue, u"Jo Owner");
  EXPECT_EQ(Take(SettingsGetDefaultPlayerName()), u"Jo Owner");
  SetString(HKEY_LOCAL_MACHINE, kGameRegKey, u"NetworkUser", u"");  // empty counts as missing
  EXPECT_EQ(Take(SettingsGetDefaultPlayerName()), u"Jo Owner");
  SetString(HKEY_LOCAL_MACHINE, kGameRegKey, u"NetworkUser", u"golfer77");
  EXPECT_EQ(Take(SettingsGetDefaultPlayerName()), u"golfer77");
  // The owner value under the other root is not the owner.
  SetString(HKEY_LOCAL_MACHINE, kGameRegKey, u"NetworkUser", u"");
  SetString(HKEY_CURRENT_USER, kOwnerRegKey, kOwnerRegValue, u"");
  MakeKey(HKEY_LOCAL_MACHINE, kOwnerRegKey);
  SetString(HKEY_LOCAL_MACHINE, kOwnerRegKey, kOwnerRegValue, u"Wrong Root");
  EXPECT_EQ(Take(SettingsGetDefaultPlayerName()), u"Myself");
}

}  // namespace
