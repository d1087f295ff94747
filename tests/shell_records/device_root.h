// A fresh device root for each test, under $OX_TEST_TMP (or /tmp), with the
// game's and the owner's registry keys.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/base.h"
#include "shell/settings.h"

class ShellRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("OX_TEST_TMP");
    std::string dir = base && *base ? base : "/tmp";
    ::mkdir(dir.c_str(), 0777);
    std::string tmpl = dir + "/shell-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    plat::SetDeviceRoot(root_);
    MakeKey(HKEY_LOCAL_MACHINE, kGameRegKey);
    MakeKey(HKEY_CURRENT_USER, kOwnerRegKey);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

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
    SetValue(root, subKey, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * 2));
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::string root_;
};
