#include "tools/gamedata/install.h"

#include <cstdio>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base.h"
#include "tools/gamedata/outfile.h"

namespace gamedata {

const char16_t kGameKey[] = u"Software\\Apps\\Zentrik Ulmex";
const char16_t kInstallDir[] = u"\\Darudir\\";
const char16_t kInstlDir[] = u"\\Darudir";

namespace {

constexpr char kProgramName[] = "ostrilan2.exe";
constexpr char kPlaceholder[] = "ostrilan2 placeholder: the game program is not built yet; install again once it is.\n";

// Files the player makes in the install folder: never copied over.
bool IsPlayerFile(const std::string& name) {
  // Only the last extension counts, in either case: "ROUND.GAM" is a player's file,
  // "round.gam.bak" is not.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext == ".gam" || ext == ".sco";
}

bool MakeDirs(const std::string& path) {
  std::string part;
  // Runs one step past the end so that the last part is made too. For "/a/b" it tries "/a" and
  // then "/a/b"; the test i > 0 keeps a leading slash from giving an empty path.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      part = path.substr(0, i);
      struct stat st;
      if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0755) != 0) return false;
    }
  }
  return true;
}

bool HostPath(const std::u16string& devicePath, std::string* host, std::string* error) {
  if (!plat::DevicePathToHost(devicePath.c_str(), host)) {
    *error = "the device path " + plat::Utf16ToUtf8(devicePath) + " is refused";
    return false;
  }
  return true;
}

bool CopyData(const InstallOptions& o, const std::string& installHost, std::string* error) {
  DIR* d = opendir(o.dataDir.c_str());
  if (d == nullptr) {
    *error = "cannot read the data folder " + o.dataDir;
    return false;
  }
  // The names are collected before anything is copied, so an empty folder is reported while the
  // installed files are still untouched. Folders are left out; a link to a regular file counts,
  // since stat follows it.
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    struct stat st;
    if (n == "." || n == ".." || n == kProgramName || IsPlayerFile(n)) continue;
    if (stat((o.dataDir + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(n);
  }
  closedir(d);
  if (names.empty()) {
    *error = "the data folder " + o.dataDir + " holds no files";
    return false;
  }
  for (const std::string& n : names) {
    packlib::Bytes bytes;
    std::string host;
    // Each file is read completely before its installed copy is replaced, so an unreadable source
    // leaves the old copy in place.
    if (!packlib::ReadHostFile(o.dataDir + "/" + n, &bytes, error)) return false;
    // The name as the device sees it, so that an existing file of another case is replaced.
    if (!HostPath(std::u16string(kInstallDir) + plat::Utf8ToUtf16(n), &host, error)) return false;
    if (!WriteFileWhole(host, bytes, error)) return false;
  }
  (void)installHost;
  return true;
}

// A link to the built game, or a placeholder while there is none; either replaces a
// placeholder or an older link, and a real program file stays when no build is given.
bool PlaceProgram(const InstallOptions& o, std::string* error) {
  std::string host;
  if (!HostPath(std::u16string(kInstallDir) + u"ostrilan2.exe", &host, error)) return false;
  struct stat st;
  const bool haveBuild = !o.program.empty() && stat(o.program.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (haveBuild) {
    // A link's relative target is looked up from the folder of the link, not from the current one,
    // so the path is made absolute first. The buffer comes from malloc and is freed once copied.
    char* real = realpath(o.program.c_str(), nullptr);
    if (real == nullptr) {
      *error = "cannot resolve " + o.program;
      return false;
    }
    const std::string target = real;
    free(real);
    // symlink fails on a name that exists, so the link is made under a temporary name and renamed
    // over the old entry. The program name is thus never absent in between, and a leftover
    // temporary from an earlier run with the same process id is removed first.
    const std::string tmp = host + ".lnk" + std::to_string(getpid());
    unlink(tmp.c_str());
    if (symlink(target.c_str(), tmp.c_str()) != 0 || rename(tmp.c_str(), host.c_str()) != 0) {
      unlink(tmp.c_str());
      *error = "cannot link " + host + " to " + target;
      return false;
    }
    return true;
  }
  // lstat sees the link itself, stat what it leads to. A link whose target is gone therefore
  // passes both tests and gets the placeholder, which replaces the link by a rename instead of
  // writing through it.
  if (lstat(host.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) && stat(host.c_str(), &st) == 0) return true;  // a working link stays
    if (S_ISREG(st.st_mode)) return true;                                  // a program or placeholder
  }
  const std::string text = kPlaceholder;
  return WriteFileWhole(host, packlib::Bytes(text.begin(), text.end()), error);
}

bool Exists(HKEY key, const char16_t* name) {
  // Without a data buffer the call only asks for type and size, so a value of whatever type counts
  // as present.
  DWORD type = 0, size = 0;
  return RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

bool SetString(HKEY key, const char16_t* name, const std::u16string& text, bool keep) {
  if (keep && Exists(key, name)) return true;
  // The size is in bytes and includes the closing zero: "\Darudir" has 8 characters, which gives 9
  // * 2 = 18.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        DWORD((text.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

bool SetDword(HKEY key, const char16_t* name, DWORD value, bool keep) {
  if (keep && Exists(key, name)) return true;
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

bool WriteRegistry(const InstallOptions& o, std::string* error) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    *error = "cannot create the game's registry key";
    return false;
  }
  // The installer's own values are written every time; the player's settings only when absent.
  bool ok = SetString(key, u"InstallDir", kInstallDir, false) && SetString(key, u"InstlDir", kInstlDir, false) &&
            SetDword(key, u"VER", 101, false) && SetDword(key, u"Screen", 1, true) && SetDword(key, u"Log", 0, true) &&
            SetString(key, u"Sound", u"1", true) && SetString(key, u"Server", plat::Utf8ToUtf16(o.server), true) &&
            SetString(key, u"PortNum", plat::Utf8ToUtf16(o.port), true);
  // With no speed given, no value is written at all. As with the other settings, a speed already
  // stored wins over the new one.
  if (ok && !o.speed.empty()) ok = SetString(key, u"Speed", plat::Utf8ToUtf16(o.speed), true);
  RegCloseKey(key);
  if (!ok) *error = "cannot write the game's registry values";
  return ok;
}

bool ValidNumber(const std::string& s) {
  // At most 9 digits, so the largest value is 999999999 and std::stol cannot overflow even where
  // long has 32 bits.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool InstallGame(const InstallOptions& o, std::string* error) {
  if (o.deviceRoot.empty()) {
    *error = "no device root given";
    return false;
  }
  // ValidNumber has to stand first: std::stol throws on text that is not a number.
  if (!ValidNumber(o.port) || std::stol(o.port) < 1 || std::stol(o.port) > 65535) {
    *error = "the port \"" + o.port + "\" is not a number from 1 to 65535";
    return false;
  }
  if (!o.speed.empty() && !ValidNumber(o.speed)) {
    *error = "the swing speed \"" + o.speed + "\" is not a number";
    return false;
  }
  if (o.server.empty() || o.server.size() > 99) {
    *error = "the server name must hold 1 to 99 characters";
    return false;
  }
  if (!MakeDirs(o.deviceRoot)) {
    *error = "cannot create the device root " + o.deviceRoot;
    return false;
  }
  // Must come before the first HostPath call, which translates device paths to host paths under
  // this root.
  plat::SetDeviceRoot(o.deviceRoot);
  std::string installHost;
  if (!HostPath(kInstallDir, &installHost, error)) return false;
  if (!MakeDirs(installHost)) {
    *error = "cannot create the install folder " + installHost;
    return false;
  }
  // The registry comes last, so a failed copy or program step leaves its values as they were.
  return CopyData(o, installHost, error) && PlaceProgram(o, error) && WriteRegistry(o, error);
}

}  // namespace gamedata
