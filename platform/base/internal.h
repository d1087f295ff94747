// Shared inside the base services: the kernel-object handle table and helpers.
#pragma once

#include <memory>
#include <string>

#include "platform/base.h"

namespace plat::detail {

// Anything a HANDLE can name. CloseHandle works on every kind.
struct KernelObject {
  enum class Kind { File, Find, Thread, Event };
  explicit KernelObject(Kind k) : kind(k) {}
  virtual ~KernelObject() = default;
  const Kind kind;
};

HANDLE AddHandle(std::shared_ptr<KernelObject> obj);
// The object behind a handle, or null (no such handle, or not of that kind).
std::shared_ptr<KernelObject> LookupHandle(HANDLE h);
template <class T>
std::shared_ptr<T> LookupAs(HANDLE h, KernelObject::Kind kind) {
  auto obj = LookupHandle(h);
  if (!obj || obj->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(obj);
}
// Drops a handle; false when it names nothing.
bool RemoveHandle(HANDLE h);

// One Windows-1252 byte as Unicode, and back ('?' when it has no byte).
char16_t AnsiCharToUnicode(unsigned char b);
char UnicodeToAnsiChar(char16_t c);

// $XDG_DATA_HOME, else ~/.local/share, else /tmp.
std::string DataHome();

// Makes a host folder and its missing parents.
void MakeDirs(const std::string& path);

// Lower-case folding used for case-insensitive names.
std::u16string Fold(std::u16string_view s);

// While it lives, the calling thread's file calls resolve under another host
// folder (the desktop's own file system) instead of the device root; nests.
class ScopedFileRoot {
 public:
  explicit ScopedFileRoot(std::string hostDir);
  ~ScopedFileRoot();
  ScopedFileRoot(const ScopedFileRoot&) = delete;
  ScopedFileRoot& operator=(const ScopedFileRoot&) = delete;

 private:
  std::string saved_;
};
// The folder the calling thread's file calls resolve under.
std::string FileRoot();

}  // namespace plat::detail
