// The reference-counted Remote API connection, folder prefixes and registry.
#include "coursemanager/devicelink.h"

#include <atomic>
#include <cstring>

namespace {
// Shares one Remote API connection among nested callers, builds file paths from two stored folder
// prefixes, and reads and writes registry values on both sides. The first RapiConnect opens the
// connection and nested ones only raise this count; RapiDisconnect closes it when the last holder
// leaves. The prefixes start empty, so they must be set before the path functions can give full
// paths. The device registry calls travel over the connection, so callers hold it around them.
std::atomic<int> g_rapiRefs{0};
char g_deviceDir[MAX_PATH];
char g_desktopDir[MAX_PATH];

// The path is cut at MAX_PATH - 2 = 258 characters, which leaves room for an added backslash and
// the terminator. NULL or empty text leaves an empty prefix.
void SetDir(char* dir, LPCSTR path) {
  dir[0] = 0;
  if (!path || !*path) return;
  size_t n = std::strlen(path);
  if (n > MAX_PATH - 2) n = MAX_PATH - 2;
  std::memcpy(dir, path, n);
  if (dir[n - 1] != '\\') dir[n++] = '\\';
  dir[n] = 0;
}

bool JoinPath(LPSTR out, LPCSTR dir, LPCSTR name) {
  size_t d = std::strlen(dir), n = name ? std::strlen(name) : 0;
  bool fits = d + n < MAX_PATH;
  // A folder of 250 characters and a name of 20 do not fit, so n becomes 259 - 250 = 9 and the
  // terminator lands in the last byte.
  if (!fits) n = d < MAX_PATH - 1 ? MAX_PATH - 1 - d : 0;
  std::memcpy(out, dir, d < MAX_PATH ? d : MAX_PATH - 1);
  if (d < MAX_PATH) {
    if (n) std::memcpy(out + d, name, n);
    out[d + n] = 0;
  } else {
    out[MAX_PATH - 1] = 0;
  }
  return fits;
}
}  // namespace

int RapiConnect(int undo) {
  if (g_rapiRefs.load() > 0) {
    ++g_rapiRefs;
    return 0;
  }
  RAPIINIT init{sizeof(RAPIINIT), 0, 0};
  if (FAILED(CeRapiInitEx(&init))) return 1;
  // Counted before the device has answered, so a caller that passed 0 for undo holds a reference
  // even when 2 is returned.
  ++g_rapiRefs;
  // The zero timeout polls the event without blocking.
  if (WaitForSingleObject(RapiInitEvent(init), 0) != WAIT_OBJECT_0 || FAILED(init.hrRapiInit)) {
    if (undo) {
      g_rapiRefs = 0;
      CeRapiUninit();
    }
    return 2;
  }
  return 0;
}

void RapiDisconnect() {
  // Storing 0 instead of decrementing keeps an unmatched call from driving the count below zero.
  if (g_rapiRefs.load() < 2) {
    g_rapiRefs = 0;
    CeRapiUninit();
  } else {
    --g_rapiRefs;
  }
}

int RapiReferenceCount() { return g_rapiRefs.load(); }

bool RunWithRapi(void (*fn)(HWND), HWND wnd) {
  if (RapiConnect(1) != 0) return false;
  fn(wnd);
  RapiDisconnect();
  return true;
}

void SetDeviceDir(LPCSTR path) { SetDir(g_deviceDir, path); }
void SetDesktopDir(LPCSTR path) { SetDir(g_desktopDir, path); }
LPCSTR DeviceDir() { return g_deviceDir; }
LPCSTR DesktopDir() { return g_desktopDir; }
bool MakeDevicePath(LPSTR out, LPCSTR fileName) { return JoinPath(out, g_deviceDir, fileName); }
bool MakeDesktopPath(LPSTR out, LPCSTR fileName) { return JoinPath(out, g_desktopDir, fileName); }

int DeviceRegWrite(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD type, const BYTE* data, DWORD size) {
  if (type == REG_EXPAND_SZ || type == REG_MULTI_SZ) return 0;
  WCHAR* wideText = nullptr;
  if (type == REG_SZ) {
    wideText = AnsiToWide(reinterpret_cast<LPCSTR>(data));
    if (!wideText) return 0;
    size_t units = 0;
    while (wideText[units]) ++units;
    data = reinterpret_cast<const BYTE*>(wideText);
    // The size is in bytes and includes the terminator: "abc" gives 2 * (3 + 1) = 8.
    size = DWORD(2 * (units + 1));
  }
  WCHAR* wideKey = AnsiToWide(subKey);
  WCHAR* wideName = AnsiToWide(valueName);
  int ok = 0;
  HKEY key = nullptr;
  if (wideKey && wideName && CeRegOpenKeyEx(root, wideKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    ok = CeRegSetValueEx(key, wideName, 0, type, data, size) == ERROR_SUCCESS;
    CeRegCloseKey(key);
  }
  delete[] wideText;
  delete[] wideKey;
  delete[] wideName;
  return ok;
}

int DeviceRegDelete(HKEY root, LPCSTR subKey, LPCSTR valueName) {
  WCHAR* wideKey = AnsiToWide(subKey);
  WCHAR* wideName = AnsiToWide(valueName);
  int ok = 0;
  HKEY key = nullptr;
  if (wideKey && wideName && CeRegOpenKeyEx(root, wideKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    ok = CeRegDeleteValue(key, wideName) == ERROR_SUCCESS;
    CeRegCloseKey(key);
  }
  delete[] wideKey;
  delete[] wideName;
  return ok;
}

BYTE* DesktopRegRead(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD* type, DWORD* size) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return nullptr;
  BYTE* result = nullptr;
  DWORD valueType = 0, stored = 0;
  if (RegQueryValueExA(key, valueName, nullptr, &valueType, nullptr, &stored) == ERROR_SUCCESS &&
      stored <= DEVICE_REG_MAX_VALUE) {
    // Five stored bytes round up to 8, and 4 more zero bytes follow, so text stored without a
    // terminator still ends inside the buffer.
    DWORD rounded = (stored + 3) & ~3u;
    BYTE* data = new BYTE[rounded + 4]();
    DWORD got = stored;
    if (RegQueryValueExA(key, valueName, nullptr, &valueType, data, &got) == ERROR_SUCCESS && got <= stored) {
      result = data;
      if (type) *type = valueType;
      if (size) *size = got;
    } else {
      delete[] data;
    }
  }
  RegCloseKey(key);
  return result;
}

int DesktopRegWrite(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  int ok = RegSetValueExA(key, valueName, 0, type, data, size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

bool DeviceRegReadDword(LPCSTR valueName, DWORD* out) {
  DWORD size = 0;
  BYTE* data = DeviceRegRead(HKEY_LOCAL_MACHINE, CM_GAME_KEY, valueName, nullptr, &size);
  bool ok = data && size >= 4;
  if (ok) std::memcpy(out, data, 4);
  delete[] data;
  return ok;
}
