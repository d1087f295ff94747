// Fuzzes the record-pack readers (memory and file) and the LZHUF decoder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/criticalerror.h"
#include "library/lzhdecode.h"
#include "library/recordpack.h"

namespace {

std::string g_hostPack;

DWORD FirstId(const uint8_t* data, size_t size) {
  if (size < 12) return PackId("LNAM");
  return DWORD(data[8]) | DWORD(data[9]) << 8 | DWORD(data[10]) << 16 | DWORD(data[11]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/fuzz-recordpack-XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  plat::SetDeviceRoot(tmpl);
  CriticalErrorSetSilent(TRUE);  // the readers' failures, not the window system, are under test
  g_hostPack = std::string(tmpl) + "/f.crs";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input as an LZH stream, when its output stays small.
  uint32_t declared = LzhStreamSize(data, size);
  if (declared > 0 && declared <= (1u << 20) && LzhSizePossible(declared, size)) {
    std::vector<uint8_t> out(declared);
    LzhUnpack(data, size, out.data(), out.size());
  }

  // The input as a record pack in memory, in an exact heap block.
  std::vector<uint8_t> copy(data, data + size);
  const DWORD ids[] = {FirstId(data, size), PackId("PARS")};
  MMFILE* s = mmopenmem(copy.data(), DWORD(size), "r");
  for (DWORD id : ids) {
    DWORD got = 0;
    BYTE* rec = PackFindRecord(s, id, &got);
    if (rec && got) {
      volatile BYTE last = rec[got - 1];  // the whole buffer is there
      (void)last;
    }
    delete[] rec;
  }
  mmclose(s);

  // And as a file.
  if (FILE* f = std::fopen(g_hostPack.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    DWORD got = 0;
    BYTE* rec = PackReadRecord(u"\\f.crs", ids[0], &got);
    if (rec && got) {
      volatile BYTE last = rec[got - 1];
      (void)last;
    }
    delete[] rec;
  }
  return 0;
}
