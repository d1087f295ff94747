// Dialog templates come from the programs' resources.
#include <vector>

#include "platform/ui/controls_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // exactly the input's size, so reads past it are caught
  const int n = plat::ui::DialogTemplateItems(copy.data(), copy.size());
  if (n > 0xFFFF) __builtin_trap();
  return 0;
}
