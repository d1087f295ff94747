// The desktop's 8-bit registry calls over its own store, and the Remote API's
// registry calls over the device's store.
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/internal.h"
#include "platform/desktop/internal.h"

namespace plat::desktop {

// Serves two registries through one set of UTF-16 calls: the desktop's for the 8-bit functions and
// the device's for the Ce functions. A StoreKey first turns a predefined root into that store's
// own root, while keys already opened pass through. Reads go through QueryTerminated and
// CopyValueOut, so both families share the rules for terminators and buffer sizes. The 8-bit side
// converts string values in both directions; the Ce side leaves the text as UTF-16 and asks
// DeviceReachable before touching the store.
RegistryStore& DesktopRegistry() { return RegistryIn(DesktopRoot()); }

namespace {
bool IsPredefined(HKEY key) {
  ULONG_PTR v = (ULONG_PTR)key;
  // The range holds four roots, from HKEY_CLASSES_ROOT to HKEY_USERS.
  return v >= 0x80000000u && v <= 0x80000003u;
}
}  // namespace

// A predefined root is opened for the life of this object; any other handle stays the caller's and
// is not closed here. With an opened key the store argument has no effect.
StoreKey::StoreKey(RegistryStore& store, HKEY key)
    : key_(IsPredefined(key) ? RegistryRootKey(store, key) : key), owned_(IsPredefined(key)) {}

StoreKey::~StoreKey() {
  if (owned_ && key_) RegCloseKey(key_);
}

LONG QueryTerminated(HKEY key, LPCWSTR name, DWORD* type, std::vector<BYTE>* data) {
  DWORD t = 0, size = 0;
  // Asks for type and size first, then reads into a buffer of that size. If the second read fails,
  // its error goes back to the caller.
  LONG r = RegQueryValueExW(key, name, nullptr, &t, nullptr, &size);
  if (r != ERROR_SUCCESS) return r;
  // Checked before the buffer is allocated, so a damaged size does not lead to a huge allocation.
  if (size > RegistryStore::kMaxValueSize) return ERROR_BADDB;
  data->assign(size, 0);
  r = RegQueryValueExW(key, name, nullptr, &t, data->data(), &size);
  if (r != ERROR_SUCCESS) return r;
  data->resize(size);
  if (IsStringType(t)) {
    // Three bytes become four, which gives the last unit a zero high byte.
    if (data->size() % 2) data->push_back(0);
    size_t units = data->size() / 2;
    auto unitAt = [&](size_t i) { return WORD((*data)[2 * i] | ((*data)[2 * i + 1] << 8)); };
    size_t zeros = t == REG_MULTI_SZ ? 2 : 1;  // a list ends in an empty string
    // Counts the zero units already at the end, then adds what is missing. REG_SZ "ab" stored in 4
    // bytes comes back as 6; a REG_MULTI_SZ holding "a" and one zero also grows from 4 to 6; an
    // empty REG_SZ value of 0 bytes becomes 2.
    size_t have = 0;
    while (have < zeros && have < units && unitAt(units - 1 - have) == 0) ++have;
    // A lone zero unit already stands for an empty list and stays at 2 bytes.
    if (t == REG_MULTI_SZ && units == 1 && have == 1) have = 2;  // an empty list
    for (; have < zeros; ++have) data->insert(data->end(), {0, 0});
  }
  if (type) *type = t;
  return ERROR_SUCCESS;
}

LONG CopyValueOut(const std::vector<BYTE>& value, LPBYTE data, LPDWORD cbData) {
  if (!cbData) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  // The buffer's size is saved before *cbData is overwritten with the value's size. For 6 bytes
  // and room for 4 the caller gets ERROR_MORE_DATA, 6 in *cbData and an untouched buffer.
  DWORD room = *cbData;
  *cbData = DWORD(value.size());
  // Without a buffer this is a size query, and it succeeds.
  if (!data) return ERROR_SUCCESS;
  if (value.size() > room) return ERROR_MORE_DATA;
  std::copy(value.begin(), value.end(), data);
  return ERROR_SUCCESS;
}

}  // namespace plat::desktop

using plat::desktop::DesktopRegistry;
using plat::desktop::StoreKey;
using plat::desktop::IsStringType;

namespace {

std::vector<BYTE> AnsiToWideValue(DWORD type, const BYTE* data, DWORD size) {
  // REG_SZ and REG_EXPAND_SZ: the text up to its terminator or the size given.
  std::string text(reinterpret_cast<const char*>(data), size);
  // A single string ends at its first zero and gets exactly one terminator: the 5 bytes "ab",
  // zero, "cd" are stored as "ab" plus terminator, 6 bytes. A list keeps its inner zeros and is
  // converted whole.
  if (type != REG_MULTI_SZ) {
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    text.push_back('\0');
  }
  std::u16string w = plat::AnsiToUtf16(text);
  std::vector<BYTE> out(w.size() * 2);
  for (size_t i = 0; i < w.size(); ++i) {
    // Stored low byte first, the order WideToAnsiValue and QueryTerminated read.
    out[2 * i] = BYTE(w[i]);
    out[2 * i + 1] = BYTE(w[i] >> 8);
  }
  return out;
}

// Takes data that went through QueryTerminated, so its length is even. Terminators are converted
// like other characters and stay in the size: "ab" in 6 bytes becomes 3.
std::vector<BYTE> WideToAnsiValue(const std::vector<BYTE>& data) {
  std::u16string w(data.size() / 2, u'\0');
  for (size_t i = 0; i < w.size(); ++i) w[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
  std::string a = plat::Utf16ToAnsi(w);
  return std::vector<BYTE>(a.begin(), a.end());
}

}  // namespace

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result) {
  StoreKey k(DesktopRegistry(), root);
  // The converted text is a temporary that lives until the call returns. A null subkey stays null
  // instead of turning into an empty name.
  return RegOpenKeyExW(k.get(), subKey ? plat::AnsiToWide(subKey).c_str() : nullptr, options, sam, result);
}

LONG RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                     LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition) {
  (void)cls;
  StoreKey k(DesktopRegistry(), root);
  return RegCreateKeyExW(k.get(), subKey ? plat::AnsiToWide(subKey).c_str() : nullptr, reserved, nullptr, options,
                         sam, sa, result, disposition);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  (void)reserved;
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  StoreKey k(DesktopRegistry(), key);
  DWORD t = 0;
  std::vector<BYTE> v;
  // A null name becomes an empty one here.
  LONG r = plat::desktop::QueryTerminated(k.get(), plat::AnsiToWide(name).c_str(), &t, &v);
  if (r != ERROR_SUCCESS) return r;
  // Converted before CopyValueOut, so the size reported and compared is in 8-bit bytes, not in
  // UTF-16 ones.
  if (IsStringType(t)) v = WideToAnsiValue(v);
  // Set before the copy, so the caller learns the type even when the buffer is too small.
  if (type) *type = t;
  return plat::desktop::CopyValueOut(v, data, cbData);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData) {
  if (cbData && !data) return ERROR_INVALID_PARAMETER;
  StoreKey k(DesktopRegistry(), key);
  std::u16string wname = plat::AnsiToWide(name);
  if (IsStringType(type)) {
    // Null data is possible only with size 0; it is replaced by a valid pointer because a string
    // is built from it. A REG_SZ value then stores just its terminator, 2 bytes.
    std::vector<BYTE> w = AnsiToWideValue(type, data ? data : reinterpret_cast<const BYTE*>(""), cbData);
    return RegSetValueExW(k.get(), wname.c_str(), reserved, type, w.data(), DWORD(w.size()));
  }
  return RegSetValueExW(k.get(), wname.c_str(), reserved, type, data, cbData);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  StoreKey k(DesktopRegistry(), key);
  return RegDeleteValueW(k.get(), plat::AnsiToWide(name).c_str());
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  StoreKey k(DesktopRegistry(), key);
  return RegDeleteKeyW(k.get(), subKey ? plat::AnsiToWide(subKey).c_str() : nullptr);
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD cchName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD cbData) {
  (void)reserved;
  if (!name || !cchName || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  StoreKey k(DesktopRegistry(), key);
  WCHAR wname[256];
  DWORD wcch = 256;
  LONG r = RegEnumValueW(k.get(), index, wname, &wcch, nullptr, nullptr, nullptr, nullptr);
  if (r != ERROR_SUCCESS) return r;
  std::string a = plat::WideToAnsi(wname);
  // On input the count includes room for the terminator, on output it does not: "Path" needs 5 and
  // returns 4. When the room is too small, the name and count stay as they were.
  if (a.size() + 1 > *cchName) return ERROR_MORE_DATA;
  plat::desktop::CopyAnsi(a, name, *cchName);
  *cchName = DWORD(a.size());
  if (!type && !cbData) return ERROR_SUCCESS;
  DWORD t = 0;
  std::vector<BYTE> v;
  // The value is read by the name just found, not by index. The name is already with the caller by
  // now, so ERROR_MORE_DATA from here on concerns the data.
  r = plat::desktop::QueryTerminated(k.get(), wname, &t, &v);
  if (r != ERROR_SUCCESS) return r;
  if (IsStringType(t)) v = WideToAnsiValue(v);
  if (type) *type = t;
  return plat::desktop::CopyValueOut(v, data, cbData);
}

// ---------------------------------------------------------------------------
// Device registry over the Remote API.

#define CE_REACH(fail)                                    \
  do {                                                    \
    if (!plat::desktop::DeviceReachable()) return fail; \
  } while (0)

LONG CeRegOpenKeyEx(HKEY root, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result) {
  // Comes before the StoreKey, so no root of the device's store is opened while the device is
  // away.
  CE_REACH(ERROR_DEVICE_NOT_CONNECTED);
  StoreKey k(plat::DeviceRegistry(), root);
  return RegOpenKeyExW(k.get(), subKey, options, sam, result);
}

LONG CeRegCreateKeyEx(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                      LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition) {
  CE_REACH(ERROR_DEVICE_NOT_CONNECTED);
  StoreKey k(plat::DeviceRegistry(), root);
  return RegCreateKeyExW(k.get(), subKey, reserved, cls, options, sam, sa, result, disposition);
}

LONG CeRegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  (void)reserved;
  CE_REACH(ERROR_DEVICE_NOT_CONNECTED);
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  StoreKey k(plat::DeviceRegistry(), key);
  DWORD t = 0;
  std::vector<BYTE> v;
  LONG r = plat::desktop::QueryTerminated(k.get(), name, &t, &v);
  if (r != ERROR_SUCCESS) return r;
  // No text conversion here: sizes are bytes of UTF-16, with any terminator QueryTerminated added.
  if (type) *type = t;
  return plat::desktop::CopyValueOut(v, data, cbData);
}

LONG CeRegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData) {
  CE_REACH(ERROR_DEVICE_NOT_CONNECTED);
  StoreKey k(plat::DeviceRegistry(), key);
  // The bytes are handed on as given, without a terminator being added; a string set without one
  // gets it when read back through CeRegQueryValueEx or CeRegEnumValue.
  return RegSetValueExW(k.get(), name, reserved, type, data, cbData);
}

LONG CeRegDeleteValue(HKEY key, LPCWSTR name) {
  CE_REACH(ERROR_DEVICE_NOT_CONNECTED);
  StoreKey k(plat::DeviceRegistry(), key);
  return RegDeleteValueW(k.get(), name);
}

LONG CeRegDeleteKey(HKEY key, LPCWSTR subKey) {
  CE_REACH(ERROR_DEVICE_NOT_CONNECTED);
  StoreKey k(plat::DeviceRegistry(), key);
  return RegDeleteKeyW(k.get(), subKey);
}

LONG CeRegEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPDWORD type,
                    LPBYTE data, LPDWORD cbData) {
  (void)reserved;
  CE_REACH(ERROR_DEVICE_NOT_CONNECTED);
  if (!name || !cchName || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  StoreKey k(plat::DeviceRegistry(), key);
  LONG r = RegEnumValueW(k.get(), index, name, cchName, nullptr, nullptr, nullptr, nullptr);
  // A caller that wants only the name stops here, with the result of the enumeration.
  if (r != ERROR_SUCCESS || (!type && !cbData)) return r;
  DWORD t = 0;
  std::vector<BYTE> v;
  r = plat::desktop::QueryTerminated(k.get(), name, &t, &v);
  if (r != ERROR_SUCCESS) return r;
  if (type) *type = t;
  return plat::desktop::CopyValueOut(v, data, cbData);
}

// Needs no reachable device, so keys can be released after an unplug.
LONG CeRegCloseKey(HKEY key) { return RegCloseKey(key); }
