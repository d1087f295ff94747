// A fresh device root for each test, under $OX_TEST_TMP (or /tmp), with the
// game's and the owner's registry keys.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "platform/base.h"
#include "shell/settings.h"
#include "tests/common/device_root.h"

// Adds the game's and the owner's registry keys to a fresh device root, and helpers that write
// values and files into it. SetUp creates both keys before a test body runs, because SetValue only
// opens a key and fails on a missing one.
class ShellRoot : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    MakeKey(HKEY_LOCAL_MACHINE, kGameRegKey);
    MakeKey(HKEY_CURRENT_USER, kOwnerRegKey);
  }

  static void MakeKey(HKEY root, LPCWSTR subKey) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void SetValue(HKEY root, LPCWSTR subKey, LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(root, subKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // A string value with its terminator.
  static void SetString(HKEY root, LPCWSTR subKey, LPCWSTR name, const std::u16string& text) {
    // The size is in bytes and includes the terminator: three characters take 8.
    SetValue(root, subKey, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * 2));
  }
  using DeviceRoot::Put;
  // Takes binary content; the using line keeps the base overload visible, which this one would
  // otherwise hide.
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    Put(name, std::string(bytes.begin(), bytes.end()));
  }
};
