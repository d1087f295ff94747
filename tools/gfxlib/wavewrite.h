// RIFF WAVE writer: a "fmt " chunk (16-byte PCM format) and a "data" chunk,
// optionally with other chunks around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gfxlib/bytes.h"

namespace gfxlib {

struct RiffChunk {
  std::string id;  // four characters
  Bytes data;
};

struct WaveFormat {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t samplesPerSec = 11025;
  uint16_t bitsPerSample = 8;
};

struct WaveOptions {
  // Standard RIFF puts a pad byte after a chunk of odd size; without it the
  // next chunk head follows the data directly.
  bool padOdd = true;
  std::string form = "WAVE";
  std::vector<RiffChunk> before;   // chunks ahead of "fmt "
  std::vector<RiffChunk> between;  // chunks between "fmt " and "data"
  bool writeFmt = true;
  bool writeData = true;
};

// The 16 bytes of a PCM format chunk.
Bytes WaveFormatBytes(const WaveFormat& format);
// "RIFF", size, form type, then the chunks in order.
Bytes WriteRiff(const std::string& form, const std::vector<RiffChunk>& chunks, bool padOdd);
Bytes WriteWave(const WaveFormat& format, const Bytes& samples, const WaveOptions& options = {});

}  // namespace gfxlib
