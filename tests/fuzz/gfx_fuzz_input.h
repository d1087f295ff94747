// Input shared by the bitmap fuzzers: a headless, silent set-up made once,
// and the bytes to read: an edit of a valid template when the input starts
// with an odd byte (template index, then offset, value pairs), else an exact
// copy of the input, so that reads past the end are caught.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/criticalerror.h"
#include "tools/gfxlib/bytes.h"

template <typename MakeTemplates>
const std::vector<gfxlib::Bytes>& FuzzTemplates(MakeTemplates make) {
  static const std::vector<gfxlib::Bytes> templates = [&] {
    setenv("OX_BACKEND", "headless", 0);
    CriticalErrorSetSilent(TRUE);
    return make();
  }();
  return templates;
}

inline std::vector<uint8_t> FuzzBytes(const uint8_t* data, size_t size,
                                      const std::vector<gfxlib::Bytes>& templates) {
  std::vector<uint8_t> bytes;
  if (size >= 2 && (data[0] & 1)) {
    bytes = templates[data[1] % templates.size()];
    for (size_t i = 2; i + 1 < size; i += 2) bytes[data[i] % bytes.size()] = data[i + 1];
  } else {
    bytes.assign(data, data + size);
  }
  return bytes;
}
