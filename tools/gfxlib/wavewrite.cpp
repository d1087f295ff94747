/*
 * Assembles a wave file in memory: WriteWave puts the chunks in order, and WriteRiff serialises
 * them and sets the total size once it is known.
 */
#include "tools/gfxlib/wavewrite.h"

#include <stdexcept>

namespace gfxlib {

Bytes WaveFormatBytes(const WaveFormat& f) {
  Bytes b;
  // Sample bits round up to whole bytes: 12-bit stereo gives 2 x 2 = 4 bytes a frame.
  uint16_t align = uint16_t(f.channels * ((f.bitsPerSample + 7) / 8));
  PutU16(b, f.formatTag);
  PutU16(b, f.channels);
  PutU32(b, f.samplesPerSec);
  PutU32(b, f.samplesPerSec * align);
  PutU16(b, align);
  PutU16(b, f.bitsPerSample);
  return b;
}

static void PutFourcc(Bytes& b, const std::string& id) {
  if (id.size() != 4) throw std::invalid_argument("RIFF ids have four characters");
  b.insert(b.end(), id.begin(), id.end());
}

Bytes WriteRiff(const std::string& form, const std::vector<RiffChunk>& chunks, bool padOdd) {
  Bytes b;
  PutFourcc(b, "RIFF");
  PutU32(b, 0);
  PutFourcc(b, form);
  for (const RiffChunk& c : chunks) {
    PutFourcc(b, c.id);
    // The stored size leaves out the pad byte, though the total below counts it.
    PutU32(b, uint32_t(c.data.size()));
    b.insert(b.end(), c.data.begin(), c.data.end());
    if (padOdd && (c.data.size() & 1)) b.push_back(0);
  }
  // Replaces the zero placeholder; the id and the size field itself, 8 bytes, are not counted.
  SetU32(b, 4, uint32_t(b.size() - 8));
  return b;
}

Bytes WriteWave(const WaveFormat& format, const Bytes& samples, const WaveOptions& o) {
  std::vector<RiffChunk> chunks = o.before;
  if (o.writeFmt) chunks.push_back({"fmt ", WaveFormatBytes(format)});
  chunks.insert(chunks.end(), o.between.begin(), o.between.end());
  if (o.writeData) chunks.push_back({"data", samples});
  return WriteRiff(o.form, chunks, o.padOdd);
}

}  // namespace gfxlib
