// The desktop's own registry through the 8-bit calls and the device's through
// the Remote API: types, sizes, accents and terminated strings.
#include <cstring>

#include "platform/base/registry.h"
#include "tests/desktop_platform/desktop_fixture.h"

using DesktopRegistry = DesktopRoots;

TEST_F(DesktopRegistry, ValuesKeepTypeSizeAndAccents) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zentrik\\Ulmex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &k, nullptr),
            ERROR_SUCCESS);
  const char text[] = "Jos\xE9 M\xFCller";  // José Müller in the desktop code page
  const BYTE bin[] = {1, 0, 0xFF, 7, 0};
  DWORD dw = 0x12345678;
  ASSERT_EQ(RegSetValueExA(k, "InstallDir", 0, REG_SZ, (const BYTE*)text, DWORD(sizeof text)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "Blob", 0, REG_BINARY, bin, sizeof bin), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "Count", 0, REG_DWORD, (const BYTE*)&dw, 4), ERROR_SUCCESS);
  RegCloseKey(k);

  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"InstallDir", REG_SZ, std::string(text, sizeof text)},
      {"blob", REG_BINARY, std::string((const char*)bin, sizeof bin)},
      {"COUNT", REG_DWORD, std::string((const char*)&dw, 4)},
  };
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\zentrik\\ulmex", 0, KEY_QUERY_VALUE, &k), ERROR_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.bytes.size());
    std::string got(size, '\0');
    DWORD small = size - 1;
    EXPECT_EQ(RegQueryValueExA(k, c.name, nullptr, nullptr, (BYTE*)got.data(), &small), ERROR_MORE_DATA);
    EXPECT_EQ(small, size);
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, nullptr, (BYTE*)got.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(got, c.bytes);
  }
  char name[64];
  DWORD cch = sizeof name, type = 0;
  ASSERT_EQ(RegEnumValueA(k, 0, name, &cch, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "InstallDir");
  EXPECT_EQ(cch, 10u);
  RegCloseKey(k);
  // Kept as UTF-16 in the desktop's own store, not in the device's.
  plat::RegistryStore store(desk_ + "/registry.txt");
  DWORD t;
  std::vector<BYTE> data;
  ASSERT_EQ(store.QueryValue(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Zentrik\\Ulmex", u"InstallDir", &t, &data), ERROR_SUCCESS);
  EXPECT_EQ(data.size(), 2 * (sizeof text));
  EXPECT_EQ(data[6], 0xE9);
  EXPECT_EQ(data[7], 0x00);
  EXPECT_FALSE(Exists("registry.txt"));
  // A missing key is not made by opening it.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", 0, KEY_ALL_ACCESS, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(DesktopRegistry, DeviceStringsAreReadTerminated) {
  // Values as a careless writer leaves them: strings without their terminator.
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Zentrik Ulmex", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(k, u"Bare", 0, REG_SZ, (const BYTE*)u"abc", 6);
  RegSetValueExW(k, u"Odd", 0, REG_SZ, (const BYTE*)u"ab", 3);
  RegSetValueExW(k, u"Good", 0, REG_SZ, (const BYTE*)u"abc", 8);
  RegSetValueExW(k, u"List", 0, REG_MULTI_SZ, (const BYTE*)u"a\0b", 6);
  RegSetValueExW(k, u"Bin", 0, REG_BINARY, (const BYTE*)"ab", 2);
  RegCloseKey(k);
  Connect();
  struct Case {
    const char16_t* name;
    DWORD size;
    std::u16string units;  // the value read, as UTF-16 units (bytes for Bin)
  } cases[] = {
      {u"Bare", 8, std::u16string(u"abc\0", 4)},
      {u"Odd", 6, std::u16string(u"ab\0", 3)},  // the odd byte padded, then terminated
      {u"Good", 8, std::u16string(u"abc\0", 4)},
      {u"List", 10, std::u16string(u"a\0b\0\0", 5)},  // a list ends in an empty string
      {u"Bin", 2, u""},
  };
  ASSERT_EQ(CeRegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Zentrik Ulmex", 0, KEY_QUERY_VALUE, &k),
            ERROR_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.name));
    DWORD size = 0, type = 0;
    ASSERT_EQ(CeRegQueryValueEx(k, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    ASSERT_EQ(size, c.size);
    std::vector<BYTE> buf(size + 4, 0xEE);
    ASSERT_EQ(CeRegQueryValueEx(k, c.name, nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
    if (type == REG_BINARY) {
      EXPECT_EQ(std::string((const char*)buf.data(), size), "ab");
      continue;
    }
    EXPECT_EQ(buf[size - 1], 0);
    EXPECT_EQ(buf[size - 2], 0);
    EXPECT_EQ(buf[size], 0xEE);  // nothing written past the size reported
    EXPECT_EQ(std::memcmp(buf.data(), c.units.data(), size), 0);
  }
  CeRegCloseKey(k);
}
