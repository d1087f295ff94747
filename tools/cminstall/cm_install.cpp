// ox-cminstall: installs the Course Manager's settings and courses on a
// desktop root: the course folder with the build's course files, the
// "InstallDir" value that names it, and the game server's host.
//   ox-cminstall --desktop-root DIR [--data DIR] [--server HOST]
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "coursemanager/devicelink.h"
#include "platform/desktop/desktop.h"

#ifndef OX_GAMEDATA_DIR_DEFAULT
// Without a build default the data folder starts empty, which makes --data mandatory.
#define OX_GAMEDATA_DIR_DEFAULT ""
#endif

namespace {
// Used both as the copy target and as the registry value, so the two agree.
const char kFolder[] = "C:\\Program Files\\Ulmex Course Manager";

// Writes bytes to a desktop path whole: a temporary file renamed over the old one.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::string temp = path + ".new";
  HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  // The handle was opened without sharing, so it has to be closed before the file can be renamed.
  CloseHandle(h);
  if (ok) {
    // MoveFileA does not replace an existing file, so the old one goes first. On a first install
    // there is nothing to delete, and that result is ignored.
    DeleteFileA(path.c_str());
    ok = MoveFileA(temp.c_str(), path.c_str());
  }
  if (!ok) DeleteFileA(temp.c_str());
  return ok;
}

bool SetValue(HKEY key, const char* name, const std::string& text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1)) ==
         ERROR_SUCCESS;
}
}  // namespace

int main(int argc, char** argv) {
  std::string root, data = OX_GAMEDATA_DIR_DEFAULT, server = "127.0.0.1";
  const char* usage = "usage: ox-cminstall --desktop-root DIR [--data DIR] [--server HOST]\n";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Each option takes a value, so a last argument standing alone is a usage error.
    if (i + 1 >= argc) {
      std::fputs(usage, stderr);
      return 2;
    }
    const std::string v = argv[++i];
    if (a == "--desktop-root") root = v;
    else if (a == "--data") data = v;
    else if (a == "--server") server = v;
    else {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  if (root.empty() || data.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  // Must come before the first C: path or registry call, which work on this root.
  plat::SetDesktopRoot(root);
  // CreateDirectoryA makes one level at a time, so the parent comes first. Folders left by an
  // earlier run make these calls fail harmlessly; a folder that is really absent shows up when a
  // course is written.
  CreateDirectoryA("C:\\Program Files", nullptr);
  CreateDirectoryA(kFolder, nullptr);
  int copied = 0;
  if (DIR* d = opendir(data.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // The length test keeps the subtraction from wrapping and skips a file named just ".crs".
      // The match is case-sensitive.
      if (n.size() <= 4 || n.substr(n.size() - 4) != ".crs") continue;
      std::ifstream in(data + "/" + n, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      // A file that could not be opened is passed over and not counted.
      if (!in.good() && !in.eof()) continue;
      if (!WriteWhole(std::string(kFolder) + "\\" + n, bytes)) {
        std::fprintf(stderr, "ox-cminstall: cannot write %s\n", n.c_str());
        closedir(d);
        return 1;
      }
      ++copied;
    }
    closedir(d);
  }
  // Settings follow the courses, so a failed copy returns with the registry untouched.
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    std::fputs("ox-cminstall: cannot create the settings key\n", stderr);
    return 1;
  }
  bool ok = SetValue(key, CM_DESKTOP_DIR_VALUE, kFolder) && SetValue(key, CM_SERVER_VALUE, server);
  // Closed before the result is looked at, so success and failure both release the key.
  RegCloseKey(key);
  if (!ok) {
    std::fputs("ox-cminstall: cannot write the settings\n", stderr);
    return 1;
  }
  std::printf("installed %d course files in %s\n", copied, kFolder);
  return 0;
}
