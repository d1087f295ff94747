// Text conversion and the device registry read.
#include "coursemanager/devicelink_shared.h"

#include <cstring>

WCHAR* AnsiToWide(LPCSTR text) {
  if (!text) text = "";
  int count = MultiByteToWideChar(GetACP(), MB_PRECOMPOSED, text, -1, nullptr, 0);
  if (count <= 0) return nullptr;
  WCHAR* wide = new WCHAR[size_t(count) + 1];
  if (MultiByteToWideChar(GetACP(), MB_PRECOMPOSED, text, -1, wide, count) != count) {
    delete[] wide;
    return nullptr;
  }
  wide[count] = 0;
  return wide;
}

namespace {

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The stored UTF-16 units as 8-bit text with a terminator; *size the byte count.
BYTE* StringToAnsi(const BYTE* data, DWORD stored, DWORD* size) {
  DWORD units = stored / 2;
  // The stored value may lack its terminator (or be cut): convert a copy that has one.
  WCHAR* wide = new WCHAR[units + 1];
  std::memcpy(wide, data, size_t(units) * 2);
  wide[units] = 0;
  DWORD count = units;
  if (count == 0 || wide[count - 1] != 0) ++count;
  BYTE* out = new BYTE[count];
  int n = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide, int(count), reinterpret_cast<LPSTR>(out), int(count),
                              nullptr, nullptr);
  delete[] wide;
  if (n <= 0) {
    delete[] out;
    return nullptr;
  }
  out[n - 1] = 0;
  *size = DWORD(n);
  return out;
}

}  // namespace

BYTE* DeviceRegRead(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD* type, DWORD* size) {
  WCHAR* wideKey = AnsiToWide(subKey);
  WCHAR* wideName = AnsiToWide(valueName);
  BYTE* result = nullptr;
  HKEY key = nullptr;
  if (wideKey && wideName && CeRegOpenKeyEx(root, wideKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    DWORD valueType = 0, stored = 0;
    if (CeRegQueryValueEx(key, wideName, nullptr, &valueType, nullptr, &stored) == ERROR_SUCCESS &&
        stored <= DEVICE_REG_MAX_VALUE) {
      BYTE* data = new BYTE[stored ? stored : 1];
      DWORD got = stored;
      // The value may have changed since the size query: a bigger one fails here.
      if (CeRegQueryValueEx(key, wideName, nullptr, &valueType, data, &got) == ERROR_SUCCESS && got <= stored) {
        DWORD outSize = got;
        if (IsStringType(valueType)) {
          result = StringToAnsi(data, got, &outSize);
          delete[] data;
        } else {
          result = data;
        }
        data = nullptr;
        if (result) {
          if (type) *type = valueType;
          if (size) *size = outSize;
        }
      }
      delete[] data;
    }
    CeRegCloseKey(key);
  }
  delete[] wideKey;
  delete[] wideName;
  return result;
}
