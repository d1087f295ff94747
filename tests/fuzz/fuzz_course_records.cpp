// Fuzzes the course loader and the course list reader over course files whose
// records are slices of the input.
#include <cstdint>
#include <cstring>
#include <string>

#include "library/criticalerror.h"
#include "library/recordpack.h"
#include "shell/scorecard.h"
#include "tools/packlib/packlib.h"

namespace {

const char* const kIds[] = {"PARS", "SNAM", "LNAM", "SERN", "LOGO", "LOGF", "LOGM"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CriticalErrorSetSilent(TRUE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first seven bytes give each record's length (a byte of 255 leaves the
  // record out); the records take the bytes after them in order.
  constexpr size_t kCount = sizeof(kIds) / sizeof(kIds[0]);
  if (size < kCount) return 0;
  packlib::PackWriter w;
  size_t pos = kCount;
  for (size_t i = 0; i < kCount; ++i) {
    if (data[i] == 255) continue;
    size_t n = std::min<size_t>(data[i], size - pos);
    w.Add(packlib::RecordId(kIds[i][0], kIds[i][1], kIds[i][2], kIds[i][3]), data + pos, n,
          (data[i] & 1) ? packlib::Storage::kPacked : packlib::Storage::kStored);
    pos += n;
  }
  // The course file lives in memory under its path.
  const packlib::Bytes file = w.bytes();
  PackMapMemory(u"\\c.crs", file.data(), DWORD(file.size()));
  CourseLoad(u"\\c.crs");
  WCHAR name[20];
  DWORD bytes = 0, serial = 0;
  int total = 0;
  CPlainBitmap logo;
  CMaskedBitmap small;
  if (CourseReadInfo(u"\\c.crs", nullptr, &logo, &small, name, 20, &bytes, &total, &serial)) {
    logo.Free();
    small.Free();
  }
  PackMapMemory(nullptr, nullptr, 0);
  return 0;
}
