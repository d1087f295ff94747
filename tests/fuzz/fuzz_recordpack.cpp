// Fuzzes the record-pack readers over memory and the LZHUF decoder.
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/criticalerror.h"
#include "library/lzhdecode.h"
#include "library/recordpack.h"

namespace {

DWORD FirstId(const uint8_t* data, size_t size) {
  if (size < 12) return PackId("LNAM");
  return DWORD(data[8]) | DWORD(data[9]) << 8 | DWORD(data[10]) << 16 | DWORD(data[11]) << 24;
}

void ReadWhole(BYTE* rec, DWORD got) {
  if (rec && got) {
    volatile BYTE last = rec[got - 1];  // the whole buffer is there
    (void)last;
  }
  delete[] rec;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CriticalErrorSetSilent(TRUE);  // the readers' failures, not the window system, are under test
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input as an LZH stream, when its output stays small.
  uint32_t declared = LzhStreamSize(data, size);
  if (declared > 0 && declared <= (1u << 20) && LzhSizePossible(declared, size)) {
    std::vector<uint8_t> out(declared);
    LzhUnpack(data, size, out.data(), out.size());
  }

  // The input as a record pack in memory, in an exact heap block: through a stream, and
  // through the path reader with the pack held in memory under its path.
  std::vector<uint8_t> copy(data, data + size);
  const DWORD ids[] = {FirstId(data, size), PackId("PARS")};
  MMFILE* s = mmopenmem(copy.data(), DWORD(size), "r");
  for (DWORD id : ids) {
    DWORD got = 0;
    ReadWhole(PackFindRecord(s, id, &got), got);
  }
  mmclose(s);
  PackMapMemory(u"\\f.crs", copy.data(), DWORD(size));
  DWORD got = 0;
  ReadWhole(PackReadRecord(u"\\f.crs", ids[0], &got), got);
  PackMapMemory(nullptr, nullptr, 0);
  return 0;
}
