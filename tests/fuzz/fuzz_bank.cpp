// Bitmap bank blocks (stored or packed, with stored or packed images) over
// any bytes: load, look up, reload turned, free.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/bitmapmanager.h"
#include "library/rotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    setenv("OX_BACKEND", "headless", 0);
    return true;
  }();
  (void)ready;
  std::vector<uint8_t> copy(data, data + size);
  CBitmapBank bank;
  const int orientation = size > 0 && (data[size - 1] & 1) ? ORIENT_ROT270 : ORIENT_NORMAL;
  if (bank.LoadBlock(copy.data(), DWORD(copy.size()), NULL, orientation)) {
    for (int i = 0; i < bank.count; ++i) {
      int kind = 0;
      if (!bank.FindBitmap(bank.ids[i], &kind)) abort();
    }
    bank.ReloadBlock(copy.data(), DWORD(copy.size()), NULL, ORIENT_ROT90);
  }
  bank.Free();
  return 0;
}
