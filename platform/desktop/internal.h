// Shared inside the desktop platform.
#pragma once

#include <string>
#include <vector>

#include "platform/base/registry.h"
#include "platform/desktop/desktop.h"

namespace plat::desktop {

// Copies 8-bit text into a buffer of max bytes, cut and terminated.
void CopyAnsi(const std::string& s, LPSTR buf, size_t max);

// The desktop's registry: "registry.txt" in the desktop root (follows SetDesktopRoot).
RegistryStore& DesktopRegistry();

// A key handle on a store: a predefined root of that store, or the handle as it is.
class StoreKey {
 public:
  StoreKey(RegistryStore& store, HKEY key);
  ~StoreKey();
  StoreKey(const StoreKey&) = delete;
  StoreKey& operator=(const StoreKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_;
  bool owned_;
};

inline bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Reads a whole value; string types come back terminated (a missing
// terminator is added, an odd byte is padded).
LONG QueryTerminated(HKEY key, LPCWSTR name, DWORD* type, std::vector<BYTE>* data);
// Hands a value to a caller's buffer as the registry calls do: the size
// always, the bytes when they fit (ERROR_MORE_DATA otherwise).
LONG CopyValueOut(const std::vector<BYTE>& value, LPBYTE data, LPDWORD cbData);

// Whether a Remote API call may reach the device now; sets the last error
// (ERROR_DEVICE_NOT_CONNECTED) when not.
bool DeviceReachable();

}  // namespace plat::desktop
