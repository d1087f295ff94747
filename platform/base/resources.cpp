// Resource modules: the tables that ox_add_resources builds into each program,
// and the program's device path.
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/internal.h"

namespace {

// Keeps a process-wide list of named modules and answers the Win32 module and resource calls from
// it. Registration adds borrowed entry tables to a module; the lookup calls then walk those tables
// in registration order. Handles are plain addresses: an HMODULE is a Module pointer, an HRSRC
// points at a table entry, and a loaded resource is the entry's data pointer. One mutex guards the
// list, the chosen program module and the path, and it is not recursive, so the helpers that take
// a Modules reference expect the caller to hold it already.
struct Module {
  std::string name;
  std::vector<std::pair<const plat::ResourceEntry*, size_t>> tables;
};

struct Modules {
  std::mutex mu;
  // Held by pointer so that growth of the vector never moves a Module; its address is the HMODULE
  // handed out.
  std::vector<std::unique_ptr<Module>> list;
  Module* program = nullptr;  // set by SetProgramModule
  std::u16string fileName;    // the program's device path, when set
};

Modules& M() {
  // Built on first use and never destroyed, so registration works during static initialization and
  // lookups still work during exit.
  static Modules* m = new Modules;
  return *m;
}

std::string ProgramName() { return program_invocation_short_name ? program_invocation_short_name : "program"; }

bool SameName(const std::string& a, const std::string& b) {
  return plat::detail::Fold(plat::Utf8ToUtf16(a)) == plat::detail::Fold(plat::Utf8ToUtf16(b));
}

Module* FindByName(Modules& m, const std::string& name) {
  for (auto& mod : m.list)
    if (SameName(mod->name, name)) return mod.get();
  return nullptr;
}

// Picks the program's module: the one set explicitly, then the one named like the executable, then
// the first registered. With an empty list it adds a module without tables, so the result is never
// null.
Module* ProgramLocked(Modules& m) {
  if (m.program) return m.program;
  if (Module* named = FindByName(m, ProgramName())) return named;
  if (!m.list.empty()) return m.list.front().get();
  m.list.push_back(std::make_unique<Module>(Module{ProgramName(), {}}));  // a program without resources
  return m.list.back().get();
}

Module* ModuleOf(Modules& m, HMODULE h) {
  // A null handle means the program's module. Other handles are only compared with known
  // addresses, never dereferenced, so a stale or foreign value gives null.
  if (!h) return ProgramLocked(m);
  for (auto& mod : m.list)
    if (reinterpret_cast<HMODULE>(mod.get()) == h) return mod.get();
  return nullptr;
}

bool EntryBelongs(const Module* mod, const plat::ResourceEntry* e) {
  for (auto& t : mod->tables)
    if (e >= t.first && e < t.first + t.second) return true;
  return false;
}

// A resource name or type as given to FindResourceW: an id, "#123", or a name.
bool Matches(LPCWSTR want, const char16_t* name, WORD id) {
  // This test must come first: an integer id is carried in the pointer value itself, so reading
  // want[0] would dereference a small number.
  if (IS_INTRESOURCE(want)) return !name && id == WORD(reinterpret_cast<uintptr_t>(want));
  if (want[0] == '#') {
    WCHAR* end = nullptr;
    unsigned long v = wcstoul(want + 1, &end, 10);
    // The parsed value is compared without narrowing, so "#65537" does not match id 1. Trailing
    // text such as "#12a" leaves *end non-zero and matches nothing.
    return !name && end && !*end && v == id;
  }
  return name && _wcsicmp(want, name) == 0;
}

}  // namespace

namespace plat {

// Registering the same name again, in whatever case, adds a table to the existing module and
// returns the same handle. The entries are not copied, so the array must stay alive and in place
// as long as lookups can happen.
HMODULE RegisterResourceModule(const char* moduleName, const ResourceEntry* entries, size_t count) {
  Modules& m = M();
  std::lock_guard lock(m.mu);
  std::string name = moduleName ? moduleName : "";
  Module* mod = FindByName(m, name);
  if (!mod) {
    m.list.push_back(std::make_unique<Module>(Module{name, {}}));
    mod = m.list.back().get();
  }
  if (entries && count) mod->tables.emplace_back(entries, count);
  return reinterpret_cast<HMODULE>(mod);
}

void SetProgramModule(HMODULE module) {
  Modules& m = M();
  std::lock_guard lock(m.mu);
  // An unknown handle also ends up as null here, which brings back the default choice in
  // ProgramLocked.
  m.program = module ? ModuleOf(m, module) : nullptr;
}

void SetModuleFileName(const WCHAR* devicePath) {
  Modules& m = M();
  std::lock_guard lock(m.mu);
  m.fileName = devicePath ? devicePath : u"";
}

}  // namespace plat

HMODULE GetModuleHandleW(LPCWSTR name) {
  Modules& m = M();
  std::lock_guard lock(m.mu);
  if (!name) return reinterpret_cast<HMODULE>(ProgramLocked(m));
  std::string n = plat::Utf16ToUtf8(name);
  // Only the part after the last slash or backslash counts, so a full path finds the same module
  // as its bare file name.
  size_t slash = n.find_last_of("\\/");
  if (slash != std::string::npos) n = n.substr(slash + 1);
  Module* mod = FindByName(m, n);
  // The name is tried as given first, then without its extension: "Foo.dll" finds a module
  // registered as "Foo". The length test keeps a bare ".dll" from becoming a search for an empty
  // name.
  if (!mod && n.size() > 4 && (SameName(n.substr(n.size() - 4), ".exe") || SameName(n.substr(n.size() - 4), ".dll")))
    mod = FindByName(m, n.substr(0, n.size() - 4));
  if (!mod) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(mod);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buf, DWORD size) {
  std::u16string path;
  {
    Modules& m = M();
    std::lock_guard lock(m.mu);
    Module* mod = ModuleOf(m, module);
    if (!mod) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    if (mod == ProgramLocked(m)) {
      path = !m.fileName.empty() ? m.fileName : u"\\Darudir\\" + plat::Utf8ToUtf16(ProgramName()) + u".exe";
    } else {
      path = u"\\Windows\\" + plat::Utf8ToUtf16(mod->name) + u".dll";
    }
  }
  if (!buf || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // One extra unit is needed for the terminator. A 20-unit path needs size 21; with size 5 the
  // caller gets four units, a terminator and the return value 5.
  if (path.size() + 1 > size) {
    std::copy(path.begin(), path.begin() + (size - 1), buf);
    buf[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), buf);
  buf[path.size()] = 0;
  SetLastError(NO_ERROR);
  return DWORD(path.size());
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Modules& m = M();
  std::lock_guard lock(m.mu);
  Module* mod = ModuleOf(m, module);
  if (!mod) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Remembers across all tables whether the type occurred, so that the error tells a missing type
  // from a missing name.
  bool typeSeen = false;
  for (auto& t : mod->tables) {
    for (size_t i = 0; i < t.second; ++i) {
      const plat::ResourceEntry& e = t.first[i];
      if (!Matches(type, e.type, e.typeId)) continue;
      typeSeen = true;
      if (Matches(name, e.name, e.nameId)) return reinterpret_cast<HRSRC>(const_cast<plat::ResourceEntry*>(&e));
    }
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

// Checks that a resource handle points into a registered table before it is dereferenced. A null
// module here searches every module, whereas FindResourceW takes null as the program's module. It
// locks the mutex itself, so callers must not hold it.
static const plat::ResourceEntry* EntryOf(HMODULE module, HRSRC res) {
  Modules& m = M();
  std::lock_guard lock(m.mu);
  auto* e = reinterpret_cast<const plat::ResourceEntry*>(res);
  if (module) {
    Module* mod = ModuleOf(m, module);
    if (mod && e && EntryBelongs(mod, e)) return e;
  } else {
    for (auto& mod : m.list)
      if (e && EntryBelongs(mod.get(), e)) return e;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC res) {
  const plat::ResourceEntry* e = EntryOf(module, res);
  return e ? const_cast<BYTE*>(e->data) : nullptr;
}

// LoadResource already returned the address of the bytes, so there is nothing to lock or convert.
LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC res) {
  const plat::ResourceEntry* e = EntryOf(module, res);
  return e ? e->size : 0;
}

BOOL FreeResource(HGLOBAL data) {
  (void)data;
  return FALSE;  // resources stay loaded; FALSE is success, as on the platform
}

int LoadStringW(HINSTANCE inst, UINT id, LPWSTR buf, int max) {
  if (!buf || max < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Strings are grouped by 16 and block ids start at 1: id 100 is in block 7, at position 4.
  HRSRC r = FindResourceW(inst, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
  const plat::ResourceEntry* e = r ? EntryOf(inst, r) : nullptr;
  if (!e) {
    if (max > 0) buf[0] = 0;
    return 0;
  }
  // A block holds 16 strings, each a WORD length and that many UTF-16 units.
  size_t at = 0;
  WORD len = 0;
  // Walks over the strings before the wanted one, since their lengths vary. Each length and text
  // is checked against the block size, and a truncated block counts as an empty string. On
  // success, at is left on the first unit of the text.
  for (UINT i = 0; i <= id % 16; ++i) {
    if (at + 2 > e->size) {
      len = 0;
      break;
    }
    len = WORD(e->data[at] | (e->data[at + 1] << 8));
    at += 2;
    if (at + size_t(len) * 2 > e->size) {
      len = 0;
      break;
    }
    if (i < id % 16) at += size_t(len) * 2;
  }
  if (max == 0) {
    // Read-only pointer to the text (not terminated).
    const WCHAR* p = reinterpret_cast<const WCHAR*>(e->data + at);
    // With max 0 the caller's buf is really the address of a pointer variable, which receives the
    // location of the text inside the resource.
    std::memcpy(buf, &p, sizeof p);
    return len;
  }
  // Leaves room for the terminator: a 10-unit string with max 8 gives 7 units and returns 7.
  int n = len < max - 1 ? len : max - 1;
  std::memcpy(buf, e->data + at, size_t(n) * 2);
  buf[n] = 0;
  // An unused position in a block has length 0, so an empty string is reported as not found.
  if (len == 0) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return n;
}
