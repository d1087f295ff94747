// Registry values: read into a new terminated buffer, written under an existing key.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "library/registry.h"
#include "tests/common/device_root.h"

namespace {

const WCHAR kKey[] = u"Software\\Apps\\Zentrik Ulmex";

class RegValue : public DeviceRoot {
 protected:
  // A fatal check in a helper returns only from the helper, so a test would go on after a failure
  // here and fail at its first write.
  void MakeKey() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

TEST_F(RegValue, WriteNeedsAnExistingKey) {
  const BYTE one[4] = {1, 0, 0, 0};
  // The write reports 0 and, as the open below shows, does not create the key on the way.
  EXPECT_EQ(RegWriteValue(HKEY_LOCAL_MACHINE, kKey, u"Sound", REG_DWORD, one, 4), 0);
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kKey, u"Sound", nullptr, nullptr), nullptr);
}

TEST_F(RegValue, ReadsValuesIntoTerminatedBuffers) {
  MakeKey();
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // The sizes include zero and one byte, where a terminator is easily placed wrong. The string has
  // four characters in 8 bytes and no terminator, so it can be read as text only because of the
  // zeros the reader adds.
  const Case cases[] = {
      {"6 bytes", REG_BINARY, {1, 2, 3, 4, 5, 6}},
      {"8 bytes", REG_BINARY, {9, 9, 9, 9, 9, 9, 9, 9}},
      {"one byte", REG_BINARY, {0x7F}},
      {"a string stored without its terminator", REG_SZ, {'O', 0, 'f', 0, 'f', 0, '!', 0}},
      {"empty", REG_BINARY, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RegWriteValue(HKEY_LOCAL_MACHINE, kKey, u"Value", c.type, c.data.data(), DWORD(c.data.size())), 1);
    // The starting size differs from that of every case, so a size that was not written is
    // noticed.
    DWORD type = 0, size = 0xDEAD;
    std::unique_ptr<BYTE[]> got(RegReadValue(HKEY_LOCAL_MACHINE, kKey, u"Value", &type, &size));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.data.size());
    if (!c.data.empty()) {
      EXPECT_EQ(std::memcmp(got.get(), c.data.data(), c.data.size()), 0);
    }
    // Two zero bytes follow the value, inside the buffer (ASan checks the reads).
    EXPECT_EQ(got[size], 0);
    EXPECT_EQ(got[size + 1], 0);
    if (c.type == REG_SZ) {
      EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(got.get())), u"Off!");
    }
  }
  EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kKey, u"Missing", nullptr, nullptr), nullptr);
  // The value left by the last case is empty, and the result is still a buffer: null means that
  // the value is missing. Both output pointers may be null.
  std::unique_ptr<BYTE[]> noOuts(RegReadValue(HKEY_LOCAL_MACHINE, kKey, u"value", nullptr, nullptr));
  EXPECT_NE(noOuts, nullptr);  // names compare without regard to case
}

}  // namespace
