// Libraries by name: shared objects loaded with dlopen, each with its own
// resource module and DllMain.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/base/internal.h"
#include "platform/desktop/internal.h"

namespace {

// Keeps a table of loaded shared objects, keyed by folded base name and counted by references.
// LoadLibraryA reuses a live entry or searches the library directories, opens the file, finds its
// resource module and runs DllMain; the other calls find the entry again by module handle. An
// entry whose count falls to zero stays in the list for the next load but no longer answers to its
// handle. The lock is held while DllMain runs, so it has to be recursive.
struct Library {
  std::string name;  // folded base name
  void* dl = nullptr;
  HMODULE module = nullptr;
  int refs = 0;
};

struct Libraries {
  std::recursive_mutex mu;  // DllMain may load further libraries
  std::string dir;
  std::vector<Library> list;
};

Libraries& L() {
  static Libraries* l = new Libraries;
  return *l;
}

std::string ProgramDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return ".";
  // readlink does not terminate the buffer, so the length it returned is used.
  std::string p(buf, size_t(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

// "C:\x\ox2inst.dll" -> "ox2inst"; empty when the name holds nothing usable.
std::string BaseName(const std::string& name) {
  // Only .dll and .so are taken off as extensions; "a.b" keeps its dot. Names with any character
  // outside the accepted set come back empty, and LoadLibraryA refuses those.
  size_t cut = name.find_last_of("\\/:");
  std::string b = cut == std::string::npos ? name : name.substr(cut + 1);
  size_t dot = b.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = b.substr(dot);
    for (char& c : ext) c = char(std::tolower((unsigned char)c));
    if (ext == ".dll" || ext == ".so") b = b.substr(0, dot);
  }
  for (char c : b)
    if (!(std::isalnum((unsigned char)c) || c == '_' || c == '-' || c == '.')) return std::string();
  return b == "." || b == ".." ? std::string() : b;
}

// The file in dir whose name matches without regard to case (the exact name first).
bool FindLibraryFile(const std::string& dir, const std::string& foldedName, std::string* path) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    // When several names fold alike, the lowest in byte order wins, so the choice does not depend
    // on the order readdir gives.
    if (plat::Utf16ToUtf8(plat::detail::Fold(plat::Utf8ToUtf16(n))) == foldedName && (best.empty() || n < best))
      best = n;
  }
  ::closedir(d);
  if (best.empty()) return false;
  *path = dir + "/" + best;
  return ::access(path->c_str(), R_OK) == 0;
}

Library* Find(Libraries& l, HMODULE h) {
  // Entries with no references are passed over, so a fully freed handle counts as invalid.
  for (auto& lib : l.list)
    if (lib.module == h && lib.refs > 0) return &lib;
  return nullptr;
}

}  // namespace

void plat::SetLibraryDir(const std::string& hostDir) {
  Libraries& l = L();
  std::lock_guard lock(l.mu);
  l.dir = hostDir;
}

HMODULE LoadLibraryA(LPCSTR name) {
  std::string base = name ? BaseName(name) : std::string();
  if (base.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The folded key lets "C:\x\Ox2inst.dll" and "OX2INST" share one entry and one count.
  std::string key = plat::Utf16ToUtf8(plat::detail::Fold(plat::Utf8ToUtf16(base)));
  Libraries& l = L();
  std::lock_guard lock(l.mu);
  for (auto& lib : l.list)
    if (lib.name == key && lib.refs > 0) {
      ++lib.refs;
      return lib.module;
    }
  std::vector<std::string> dirs;
  // A directory set by SetLibraryDir replaces the environment's; the program's own directory comes
  // last either way.
  if (!l.dir.empty()) dirs.push_back(l.dir);
  else if (const char* env = std::getenv("OX_LIBRARY_DIR"); env && *env) dirs.push_back(env);
  dirs.push_back(ProgramDir());
  void* dl = nullptr;
  for (const auto& d : dirs) {
    std::string path;
    if (!FindLibraryFile(d, key + ".so", &path)) continue;
    // The code stays mapped after the last FreeLibrary: its resource table and
    // any text it handed out stay valid.
    dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!dl) plat::Log("modules", "%s: %s", path.c_str(), ::dlerror());
    // The first directory that holds the file decides: if dlopen fails there, the later ones are
    // not tried.
    break;
  }
  if (!dl) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The library's resource table registered itself while it was loaded; one
  // without resources gets an empty module of its name.
  HMODULE module = GetModuleHandleW(plat::Utf8ToUtf16(base).c_str());
  if (!module) module = plat::RegisterResourceModule(base.c_str(), nullptr, 0);
  Library* lib = nullptr;
  // This search also takes entries with no references, so a library loaded again reuses its old
  // one instead of adding a second with the same name.
  for (auto& x : l.list)
    if (x.name == key) lib = &x;
  if (!lib) {
    l.list.push_back(Library{key, dl, module, 0});
    lib = &l.list.back();
  }
  lib->dl = dl;
  lib->module = module;
  // The count is set before DllMain runs, so a nested load of the same library finds the entry and
  // does not start over.
  lib->refs = 1;
  if (auto entry = reinterpret_cast<DLLMAINPROC>(::dlsym(dl, "DllMain"))) {
    if (!entry(module, DLL_PROCESS_ATTACH, nullptr)) {
      // The entry is looked up again because DllMain may have loaded more libraries, and a growing
      // vector moves its elements; lib may no longer be valid.
      for (auto& x : l.list)
        if (x.name == key) x.refs = 0;
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  return module;
}

HMODULE LoadLibraryW(LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryA(plat::Utf16ToUtf8(name).c_str());
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  Libraries& l = L();
  std::lock_guard lock(l.mu);
  Library* lib = Find(l, module);
  // A numeric ordinal in place of a name is refused like an unknown name; an unknown module gets
  // ERROR_INVALID_HANDLE instead.
  if (!lib || !name || IS_INTRESOURCE(name)) {
    SetLastError(lib ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* p = ::dlsym(lib->dl, name);
  if (!p) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE module) {
  Libraries& l = L();
  std::lock_guard lock(l.mu);
  Library* lib = Find(l, module);
  if (!lib) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The count is already zero when DllMain gets the detach, so calls it makes with its own handle
  // are refused. There is no dlclose: a later load attaches again to code and static data that
  // stayed mapped.
  if (--lib->refs == 0)
    if (auto entry = reinterpret_cast<DLLMAINPROC>(::dlsym(lib->dl, "DllMain"))) entry(module, DLL_PROCESS_DETACH, nullptr);
  return TRUE;
}
