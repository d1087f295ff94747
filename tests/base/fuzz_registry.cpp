// Fuzzes the registry file parser: no input may crash it, and whatever parses
// must write back to text that parses to the same content.
#include <cstdlib>
#include <string>

#include "platform/base/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An odd first byte puts a valid head in front, so that the value lines get most of the work.
  std::string buf;
  if (size && (data[0] & 1)) buf = "OXREG 1\n[HKEY_LOCAL_MACHINE\\Software\\A]\n";
  if (size) buf.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view text(buf);
  plat::RegistryStore::Content content;
  std::string error;
  if (!plat::RegistryStore::Parse(text, &content, &error)) return 0;
  std::string once = plat::RegistryStore::Serialize(content);
  plat::RegistryStore::Content again;
  if (!plat::RegistryStore::Parse(once, &again, &error)) std::abort();
  if (plat::RegistryStore::Serialize(again) != once) std::abort();
  return 0;
}
