// The kernel-object handle table shared by files, find handles, threads and events.
#include <mutex>
#include <unordered_map>

#include "platform/base/internal.h"

namespace plat::detail {
namespace {

struct Table {
  std::mutex mu;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x1000;  // multiples of 4, never 0 or INVALID_HANDLE_VALUE
};

Table& table() {
  static Table* t = new Table;  // outlives static destructors that close handles
  return *t;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> obj) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  uintptr_t v;
  do {
    v = t.next;
    t.next += 4;
    if (t.next >= 0x3ffffff0u) t.next = 0x1000;  // registry keys use the range above
  } while (t.objects.count(v));
  t.objects.emplace(v, std::move(obj));
  return reinterpret_cast<HANDLE>(v);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE h) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE h) {
  std::shared_ptr<KernelObject> dropped;  // released outside the lock
  Table& t = table();
  std::lock_guard lock(t.mu);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.objects.end()) return false;
  dropped = std::move(it->second);
  t.objects.erase(it);
  return true;
}

}  // namespace plat::detail

BOOL CloseHandle(HANDLE h) {
  if (!plat::detail::RemoveHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
