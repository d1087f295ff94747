/*
 * Reads the game's and the device owner's registry values into new buffers and turns system time
 * into score time stamps. Both string getters go through ReadString, which reports a missing,
 * empty or wrongly typed value as NULL, so the getters can step on to the next source or a fixed
 * default. CopyText makes the buffers handed out, which the caller frees with delete[]. The time
 * functions share no state with the rest.
 */
#include "shell/settings.h"

#include <new>

#include "library/registry.h"

const WCHAR kGameRegKey[] = u"Software\\Apps\\Zentrik Ulmex";
const WCHAR kOwnerRegKey[] = u"ControlPanel\\Owner";
const WCHAR kOwnerRegValue[] = u"Owner";

namespace {

// The two extra places hold the optional backslash and the closing zero. The source needs no
// terminator, as length alone decides what is copied.
WCHAR* CopyText(const WCHAR* text, DWORD length, bool addSlash) {
  WCHAR* out = new (std::nothrow) WCHAR[length + 2];
  if (!out) return nullptr;
  for (DWORD i = 0; i < length; ++i) out[i] = text[i];
  if (addSlash) out[length++] = u'\\';
  out[length] = 0;
  return out;
}

DWORD TextLength(const WCHAR* text) {
  DWORD n = 0;
  while (text[n]) ++n;
  return n;
}

// A string value as a new terminated buffer, at most maxChars characters of
// it; NULL when missing, empty or of another type.
WCHAR* ReadString(HKEY root, LPCWSTR key, LPCWSTR name, DWORD maxChars, DWORD* lengthOut) {
  DWORD type = 0, size = 0;
  BYTE* raw = RegReadValue(root, key, name, &type, &size);
  if (!raw) return nullptr;
  WCHAR* text = nullptr;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // The buffer carries zero bytes after the value; an odd last byte is dropped.
    const WCHAR* chars = reinterpret_cast<const WCHAR*>(raw);
    DWORD length = 0;
    while (length < size / 2 && length < maxChars && chars[length]) ++length;
    if (length > 0) {
      text = CopyText(chars, length, false);
      if (text && lengthOut) *lengthOut = length;
    }
  }
  delete[] raw;
  return text;
}

}  // namespace

WCHAR* SettingsGetInstallDir() {
  DWORD length = 0;
  WCHAR* value = ReadString(HKEY_LOCAL_MACHINE, kGameRegKey, u"InstallDir", kInstallDirMax, &length);
  if (!value) {
    static const WCHAR kDefault[] = u"\\Darudir\\";
    return CopyText(kDefault, TextLength(kDefault), false);
  }
  // ReadString returns only values of at least one character, so length - 1 is a valid index here.
  if (value[length - 1] == u'\\') return value;
  WCHAR* out = CopyText(value, length, true);
  delete[] value;
  return out;
}

WCHAR* SettingsGetDefaultPlayerName() {
  constexpr DWORD kNameMax = 255;
  if (WCHAR* user = ReadString(HKEY_LOCAL_MACHINE, kGameRegKey, u"NetworkUser", kNameMax, nullptr)) return user;
  if (WCHAR* owner = ReadString(HKEY_CURRENT_USER, kOwnerRegKey, kOwnerRegValue, kNameMax, nullptr)) return owner;
  static const WCHAR kMyself[] = u"Myself";
  return CopyText(kMyself, TextLength(kMyself), false);
}

TimeStamp TimeStampFromSystemTime(const SYSTEMTIME& st) {
  DWORD t = DWORD(st.wYear) * 365u + DWORD(st.wMonth) * 31u + DWORD(st.wDay);
  t = (t * 24u + st.wHour) * 60u + st.wMinute + 27797824u;
  return t * 60u;
}

// Seconds are dropped. For example 5 March 2024, 14:30 gives 0x7E800000 | 0x30000 | 0x2800 | 0x380
// | 0x1E = 0x7E832B9E. With the year in the top bits and the minute lowest, packed values of valid
// times compare in time order.
PackedTime PackTime(const SYSTEMTIME& st) {
  // Each field kept to its width so that a bad clock cannot spill into another.
  return (DWORD(st.wYear) & 0xFFFu) << 20 | (DWORD(st.wMonth) & 0xFu) << 16 | (DWORD(st.wDay) & 0x1Fu) << 11 |
         (DWORD(st.wHour) & 0x1Fu) << 6 | (DWORD(st.wMinute) & 0x3Fu);
}

TimeStamp TimeStampNow() {
  SYSTEMTIME st = {};
  GetSystemTime(&st);
  return TimeStampFromSystemTime(st);
}

PackedTime GetPackedUtcTime() {
  SYSTEMTIME st = {};
  GetSystemTime(&st);
  return PackTime(st);
}
