// The game's registry key on the device, as the install tools' tests set and read it.
#pragma once

#include <gtest/gtest.h>

#include "platform/base.h"

inline constexpr char16_t kTestGameKey[] = u"Software\\Apps\\Zentrik Ulmex";

// Runs f on the game key, made when missing.
template <class F>
void WithGameKey(F f) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTestGameKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  f(k);
  RegCloseKey(k);
}

inline bool HasGameValue(const char16_t* name) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTestGameKey, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
  bool there = RegQueryValueExW(k, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(k);
  return there;
}
