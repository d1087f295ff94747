// A registry store over one human-readable text file. The device's registry is
// one store in the device root; a desktop registry can be a second store in a
// folder of its own.
//
// File format (UTF-8, one line each; ';' starts a comment line):
//   OXREG 1
//   [HKEY_LOCAL_MACHINE\Software\Apps\Zentrik Ulmex]
//   "Sound"=sz:"1"
//   "Speed"=dword:0000012c
//   "UDHS"=hex:01,00,2a,00
//   "Other"=hex(7):61,00,00,00
//   @=sz:"the key's default value"
// Strings escape \\ \" \n \r \t and \xHHHH (a UTF-16 unit). REG_SZ values are
// written as sz: when they hold one terminated string, REG_DWORD as dword: when
// 4 bytes long, REG_BINARY as hex:, everything else as hex(type):. Keys and
// values keep their order; names compare without regard to case.
//
// Every change is written to a temporary file and renamed over the old one
// while holding an flock on "<file>.lock", so other processes see either the
// old or the new file. A store re-reads the file when it changed on disk. A file
// that does not parse is logged and refused (ERROR_BADDB) and never rewritten.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/base.h"

namespace plat {

class RegistryStore {
 public:
  struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
  };
  struct Key {
    std::u16string path;  // from the root: "HKEY_LOCAL_MACHINE\Software\Apps"
    std::vector<Value> values;
  };
  struct Content {
    std::vector<Key> keys;
  };

  explicit RegistryStore(std::string filePath);
  const std::string& path() const { return path_; }

  // Key paths start with a root name (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
  // HKEY_CLASSES_ROOT, HKEY_USERS). Results are registry error codes.
  LONG OpenKey(std::u16string_view key);
  LONG CreateKey(std::u16string_view key, bool* created);
  LONG DeleteKey(std::u16string_view key);  // with its subkeys
  LONG QueryValue(std::u16string_view key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data);
  LONG SetValue(std::u16string_view key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);
  LONG DeleteValue(std::u16string_view key, std::u16string_view name);
  LONG EnumValue(std::u16string_view key, DWORD index, Value* out);
  LONG EnumKey(std::u16string_view key, DWORD index, std::u16string* name);

  // The file's text. Parse fails with a message naming the line.
  static bool Parse(std::string_view text, Content* out, std::string* error);
  static std::string Serialize(const Content& content);

  static constexpr DWORD kMaxValueSize = 1u << 20;
  static constexpr size_t kMaxFileSize = 64u << 20;
  static constexpr size_t kMaxNameLength = 255;

 private:
  struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Identity&) const = default;
  };
  LONG SyncLocked();
  template <class F>
  LONG Modify(F change);
  Key* FindKey(std::u16string_view key);

  std::string path_;
  std::mutex mu_;
  bool loaded_ = false;
  bool bad_ = false;
  Identity seen_;
  Content content_;
};

// The store of "registry.txt" in a host folder (one store per file).
RegistryStore& RegistryIn(const std::string& hostDir);
// The device's registry: "registry.txt" in the device root (follows SetDeviceRoot).
RegistryStore& DeviceRegistry();
// The store behind the predefined HKEYs (HKEY_LOCAL_MACHINE...): the device's
// registry unless a program sets another (the desktop programs set their own).
void SetLocalRegistry(RegistryStore* store);
// A key handle on a root of a given store, for RegOpenKeyExW and the others;
// close it with RegCloseKey.
HKEY RegistryRootKey(RegistryStore& store, HKEY predefined);

}  // namespace plat
