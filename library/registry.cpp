/*
 * Reads and writes single registry values, opening the key for each call with just the access
 * right it needs and closing it again.
 */
#include "library/registry.h"

#include <cstring>
#include <new>

BYTE* RegReadValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD* typeOut, DWORD* sizeOut) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return nullptr;
  DWORD type = 0;
  DWORD size = 0;
  BYTE* out = nullptr;
  if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size <= 0x7FFFFFF0u) {
    // Size 5 gives 10 rounded down to 8, leaving three zero bytes; the size limit above keeps this
    // sum from wrapping.
    DWORD room = (size + 2 + 3) & ~DWORD(3);
    out = new (std::nothrow) BYTE[room];
    if (out) {
      std::memset(out, 0, room);
      DWORD got = size;
      // A value whose size changed since the first query is treated as a failed read.
      if (RegQueryValueExW(key, valueName, nullptr, &type, out, &got) != ERROR_SUCCESS || got != size) {
        delete[] out;
        out = nullptr;
      }
    }
  }
  RegCloseKey(key);
  if (out) {
    if (typeOut) *typeOut = type;
    if (sizeOut) *sizeOut = size;
  }
  return out;
}

int RegWriteValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return 0;
  LONG r = RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? 1 : 0;
}
