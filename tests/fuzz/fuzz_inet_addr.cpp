// Dotted addresses come from registry values and dialog fields.
#include <string>

#include "platform/net.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ULONG a = inet_addr(text.c_str());
  if (a != INADDR_NONE) {
    in_addr in;
    in.s_addr = a;
    std::string back = inet_ntoa(in);
    if (inet_addr(back.c_str()) != a) __builtin_trap();
  }
  return 0;
}
