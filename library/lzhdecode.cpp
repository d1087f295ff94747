/*
 * Unpacks an LZHUF stream held in memory: four bytes of size, then bits that an adaptive Huffman
 * tree turns into literals and match lengths. LzhUnpack resets the shared state, then calls
 * DecodeChar per symbol and DecodePosition per match, copying earlier output from a ring. The tree
 * changes after each symbol, so bits must be consumed in exact stream order.
 */
#include "library/lzhdecode.h"

#include <cstring>

#include "library/lzhtables.h"

namespace {

using namespace lzh;

// The decoder's one state: input, bit buffer, tree and ring.
struct LzhState {
  const uint8_t* in;
  size_t inSize;
  size_t inPos;
  uint32_t bitBuf;  // up to 16 bits, left-aligned in the low 16
  int bitCount;
  uint64_t bitsUsed;
  HuffTree tree;
  uint8_t ring[kRingSize];
};
LzhState g_lzh;

// Leaves at least 9 bits held, so GetByte can take 8. With 3 held, the next byte shifts left by 5
// and lands right below them, giving 11.
void Fill() {
  while (g_lzh.bitCount <= 8) {
    uint32_t b = g_lzh.inPos < g_lzh.inSize ? g_lzh.in[g_lzh.inPos] : 0;  // past the end reads as 0
    ++g_lzh.inPos;
    g_lzh.bitBuf = (g_lzh.bitBuf | (b << (8 - g_lzh.bitCount))) & 0xFFFF;
    g_lzh.bitCount += 8;
  }
}

int GetBit() {
  Fill();
  int bit = (g_lzh.bitBuf >> 15) & 1;
  g_lzh.bitBuf = (g_lzh.bitBuf << 1) & 0xFFFF;
  --g_lzh.bitCount;
  ++g_lzh.bitsUsed;
  return bit;
}

int GetByte() {
  Fill();
  int byte = int(g_lzh.bitBuf >> 8);
  g_lzh.bitBuf = (g_lzh.bitBuf << 8) & 0xFFFF;
  g_lzh.bitCount -= 8;
  g_lzh.bitsUsed += 8;
  return byte;
}

int DecodeChar() {
  int n = g_lzh.tree.child[kRoot];
  while (n < kTableSize) n = g_lzh.tree.child[n + GetBit()];
  int c = n - kTableSize;
  g_lzh.tree.Update(c);
  return c;
}

// The byte read holds the code of the upper six bits and some of the low six; len - 2 more bits
// complete them. Byte 0x20 has code 1 and length 4, so two bits follow and the distance is 64 to
// 67.
int DecodePosition() {
  int i = GetByte();
  int upper = kDecode.code[i] << 6;
  int extra = kDecode.len[i] - 2;
  while (extra-- > 0) i = (i << 1) + GetBit();
  return upper | (i & 0x3F);
}

}  // namespace

uint32_t LzhStreamSize(const uint8_t* stream, size_t streamSize) {
  if (!stream || streamSize < 4) return 0;
  return uint32_t(stream[0]) | uint32_t(stream[1]) << 8 | uint32_t(stream[2]) << 16 | uint32_t(stream[3]) << 24;
}

bool LzhSizePossible(uint32_t unpacked, size_t streamSize) {
  if (streamSize < 4) return unpacked == 0;
  uint64_t bits = uint64_t(streamSize - 4) * 8;
  return uint64_t(unpacked) <= bits * kMaxMatch / 10;
}

LzhUnpackResult LzhUnpack(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t outSize) {
  if (!stream || streamSize < 4) return LZH_UNPACK_NO_SIZE;
  uint32_t size = LzhStreamSize(stream, streamSize);
  if (size == 0) return LZH_UNPACK_SIZE_ZERO;
  if (!LzhSizePossible(size, streamSize)) return LZH_UNPACK_TOO_LARGE;
  if (!out || outSize < size) return LZH_UNPACK_NO_ROOM;

  g_lzh.in = stream;
  g_lzh.inSize = streamSize;
  g_lzh.inPos = 4;
  g_lzh.bitBuf = 0;
  g_lzh.bitCount = 0;
  g_lzh.bitsUsed = 0;
  const uint64_t bitsHeld = uint64_t(streamSize - 4) * 8;
  g_lzh.tree.Start();
  std::memset(g_lzh.ring, 0, sizeof g_lzh.ring);
  std::memset(g_lzh.ring, ' ', kRingStart);

  int r = kRingStart;
  uint32_t count = 0;
  while (count < size) {
    int c = DecodeChar();
    if (c < 256) {
      out[count++] = uint8_t(c);
      g_lzh.ring[r] = uint8_t(c);
      r = (r + 1) & kRingMask;
    } else {
      // Distance 0 means the byte just written, hence the extra 1.
      int p = (r - DecodePosition() - 1) & kRingMask;
      // Symbol 256 means length 3, symbol 313 length 60.
      int length = c - (255 - kThreshold);
      for (int k = 0; k < length && count < size; ++k) {
        uint8_t b = g_lzh.ring[(p + k) & kRingMask];
        out[count++] = b;
        g_lzh.ring[r] = b;
        r = (r + 1) & kRingMask;
      }
    }
    // Fill reads ahead, so inPos can't show the end; bitsUsed counts consumed bits.
    if (g_lzh.bitsUsed > bitsHeld) return LZH_UNPACK_TRUNCATED;
  }
  g_lzh.in = nullptr;
  return LZH_UNPACK_OK;
}
