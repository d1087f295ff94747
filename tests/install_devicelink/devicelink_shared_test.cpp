// The device link's text conversion and device registry read.
#include <cstring>
#include <memory>
#include <string>

#include "coursemanager/devicelink_shared.h"
#include "tests/desktop_platform/desktop_fixture.h"

namespace {
// The wide spelling is used for writing values. The reads pass the same path as an 8-bit string,
// so the two must stay equal or the reads find nothing.
const char16_t kKey[] = u"Software\\Apps\\Zentrik Ulmex";

// DeviceRegRead returns an array, which has to go back through delete[]; the default deleter of
// unique_ptr<BYTE> would use plain delete.
struct Deleter {
  void operator()(BYTE* p) const { delete[] p; }
};
}  // namespace

class DeviceLinkShared : public DesktopRoots {
 protected:
  // The size is in bytes and is stored as given, so the caller decides whether a string keeps its
  // terminator: "abc" takes 8 bytes with it and 6 without.
  void SetValue(const char16_t* name, DWORD type, const void* data, DWORD size) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(k);
  }
};

// A null input gives an allocated empty string, not a null pointer. Byte 0x80 shows that the code
// page is applied: it becomes the euro sign, where simple widening would give U+0080.
TEST_F(DeviceLinkShared, AnsiToWideConvertsThroughTheDesktopCodePage) {
  struct Case {
    const char* in;
    std::u16string out;
  } cases[] = {{"abc", u"abc"}, {"", u""}, {nullptr, u""}, {"caf\xE9 \x80", u"caf\u00E9 \u20AC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in ? c.in : "(null)");
    std::unique_ptr<WCHAR[]> w(AnsiToWide(c.in));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::u16string(w.get()), c.out);
  }
}

TEST_F(DeviceLinkShared, DeviceRegReadGivesStringsAs8BitAndOtherTypesAsStored) {
  Connect();
  SetValue(u"Name", REG_SZ, u"abc", 8);
  SetValue(u"Cut", REG_SZ, u"abc", 6);  // stored without its terminator
  SetValue(u"Accent", REG_SZ, u"caf\u00E9", 10);
  // Six UTF-16 units make the 12 bytes: a, 0, b, c, 0 and the literal's own terminator. Converted
  // to 8-bit they must come back as 6 bytes with the inner zeros kept.
  SetValue(u"Multi", REG_MULTI_SZ, u"a\0bc\0", 12);
  const BYTE bin[5] = {1, 0, 0xFF, 0x80, 7};
  SetValue(u"Bin", REG_BINARY, bin, 5);
  DWORD ver = 101;
  SetValue(u"VER", REG_DWORD, &ver, 4);
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"Name", REG_SZ, std::string("abc", 4)},
      {"Cut", REG_SZ, std::string("abc", 4)},
      {"Accent", REG_SZ, std::string("caf\xE9", 5)},
      {"Multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
      {"Bin", REG_BINARY, std::string(reinterpret_cast<const char*>(bin), 5)},
      {"VER", REG_DWORD, std::string("\x65\0\0\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0, size = 0;
    // The returned size includes the terminator for strings, so "Cut" reports 4 bytes although 3
    // characters were stored. The expected strings are built with explicit lengths, since a zero
    // would otherwise end them early.
    std::unique_ptr<BYTE, Deleter> v(DeviceRegRead(HKEY_LOCAL_MACHINE, "Software\\Apps\\Zentrik Ulmex", c.name, &type,
                                                   &size));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.get()), size), c.bytes);
  }
  // Outs may be NULL.
  std::unique_ptr<BYTE, Deleter> v(DeviceRegRead(HKEY_LOCAL_MACHINE, "Software\\Apps\\Zentrik Ulmex", "Name", nullptr,
                                                 nullptr));
  EXPECT_STREQ(reinterpret_cast<const char*>(v.get()), "abc");
}

TEST_F(DeviceLinkShared, DeviceRegReadRefusesMissingHugeAndUnreachableValues) {
  Connect();
  std::string huge(DEVICE_REG_MAX_VALUE + 2, 'x');
  SetValue(u"Huge", REG_BINARY, huge.data(), DWORD(huge.size()));
  // Exactly the maximum is still accepted, while the value two bytes longer is refused.
  std::string edge(DEVICE_REG_MAX_VALUE, 'y');
  SetValue(u"Edge", REG_BINARY, edge.data(), DWORD(edge.size()));
  DWORD size = 0;
  std::unique_ptr<BYTE, Deleter> ok(
      DeviceRegRead(HKEY_LOCAL_MACHINE, "Software\\Apps\\Zentrik Ulmex", "Edge", nullptr, &size));
  EXPECT_NE(ok, nullptr);
  EXPECT_EQ(size, DWORD(DEVICE_REG_MAX_VALUE));
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {{"Software\\Apps\\Zentrik Ulmex", "Huge"},
               {"Software\\Apps\\Zentrik Ulmex", "Missing"},
               {"Software\\Apps\\Nobody", "VER"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 77;
    EXPECT_EQ(DeviceRegRead(HKEY_LOCAL_MACHINE, c.key, c.name, &type, nullptr), nullptr);
    EXPECT_EQ(type, 77u);  // untouched on failure
  }
  // "Edge" was read successfully above, so its failure now comes from the lost connection and not
  // from the value.
  plat::rapi::Unplug();
  EXPECT_EQ(DeviceRegRead(HKEY_LOCAL_MACHINE, "Software\\Apps\\Zentrik Ulmex", "Edge", nullptr, nullptr), nullptr);
}
