// The LZHUF stream's constants, position-code tables and adaptive Huffman
// tree, shared by the decoder and the packer so that both keep the same model.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace lzh {

constexpr int kRingSize = 4096;                    // N
constexpr int kRingMask = kRingSize - 1;
constexpr int kMaxMatch = 60;                      // F
constexpr int kThreshold = 2;                      // matches are longer than this
constexpr int kRingStart = kRingSize - kMaxMatch;  // first write position; the bytes before it are spaces
constexpr int kSymbols = 256 - kThreshold + kMaxMatch;  // 314: literals, then lengths 3..60
constexpr int kTableSize = kSymbols * 2 - 1;            // 627 tree nodes
constexpr int kRoot = kTableSize - 1;                   // 626
constexpr int kMaxFreq = 0x8000;                        // rebuild the tree at this root frequency

// Bit length of the code of the upper six bits of a match distance (64 codes).
// The codes are canonical: each is the previous code plus 2^(8 - length),
// left-aligned in 8 bits.
constexpr std::array<uint8_t, 64> MakePositionLengths() {
  std::array<uint8_t, 64> t{};
  int i = 0;
  const int counts[6][2] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};
  for (const auto& c : counts)
    for (int k = 0; k < c[1]; ++k) t[i++] = uint8_t(c[0]);
  return t;
}
inline constexpr std::array<uint8_t, 64> kPositionLength = MakePositionLengths();

constexpr std::array<uint8_t, 64> MakePositionCodes() {
  std::array<uint8_t, 64> t{};
  int code = 0;
  for (int i = 0; i < 64; ++i) {
    t[i] = uint8_t(code);
    code += 1 << (8 - kPositionLength[i]);
  }
  return t;
}
inline constexpr std::array<uint8_t, 64> kPositionCode = MakePositionCodes();

// Decoder tables, indexed by the next 8 bits of the stream: the upper six
// bits of the distance (d_code) and the bit length of their code (d_len).
struct DecodeTables {
  std::array<uint8_t, 256> code{};
  std::array<uint8_t, 256> len{};
};
constexpr DecodeTables MakeDecodeTables() {
  DecodeTables t;
  for (int i = 0; i < 64; ++i) {
    int span = 1 << (8 - kPositionLength[i]);
    for (int k = 0; k < span; ++k) {
      t.code[kPositionCode[i] + k] = uint8_t(i);
      t.len[kPositionCode[i] + k] = kPositionLength[i];
    }
  }
  return t;
}
inline constexpr DecodeTables kDecode = MakeDecodeTables();

static_assert(kSymbols == 314 && kTableSize == 627 && kRingStart == 4036);
static_assert(kPositionCode[63] + (1 << (8 - kPositionLength[63])) == 256, "the position codes fill 8 bits");
static_assert(kDecode.len[0x00] == 3 && kDecode.len[0x20] == 4 && kDecode.len[0xFF] == 8);
static_assert(kDecode.code[0x1F] == 0 && kDecode.code[0x20] == 1 && kDecode.code[0xFF] == 63);

// Adaptive Huffman tree over the 314 symbols. A child entry of kTableSize or
// more names a leaf (symbol = entry - kTableSize); the two children of a node
// lie side by side at child[n] and child[n] + 1, so a node's own bit is the low
// bit of its index.
struct HuffTree {
  uint16_t freq[kTableSize + 1];          // the last one is a guard
  uint16_t parent[kTableSize + kSymbols];  // nodes, then leaves by symbol
  uint16_t child[kTableSize];

  void Start() {
    for (int i = 0; i < kSymbols; ++i) {
      freq[i] = 1;
      child[i] = uint16_t(i + kTableSize);
      parent[i + kTableSize] = uint16_t(i);
    }
    for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
      freq[j] = uint16_t(freq[i] + freq[i + 1]);
      child[j] = uint16_t(i);
      parent[i] = parent[i + 1] = uint16_t(j);
    }
    freq[kTableSize] = 0xFFFF;
    parent[kRoot] = 0;
  }

  // Halves the leaf frequencies and builds the inner nodes again.
  void Rebuild() {
    int j = 0;
    for (int i = 0; i < kTableSize; ++i) {
      if (child[i] >= kTableSize) {
        freq[j] = uint16_t((freq[i] + 1) / 2);
        child[j] = child[i];
        ++j;
      }
    }
    for (int i = 0, n = kSymbols; n < kTableSize; i += 2, ++n) {
      unsigned f = unsigned(freq[i]) + freq[i + 1];
      int k = n - 1;
      while (f < freq[k]) --k;
      ++k;
      std::memmove(&freq[k + 1], &freq[k], size_t(n - k) * sizeof freq[0]);
      freq[k] = uint16_t(f);
      std::memmove(&child[k + 1], &child[k], size_t(n - k) * sizeof child[0]);
      child[k] = uint16_t(i);
    }
    for (int i = 0; i < kTableSize; ++i) {
      int e = child[i];
      parent[e] = uint16_t(i);
      if (e < kTableSize) parent[e + 1] = uint16_t(i);
    }
  }

  // Counts one more occurrence of symbol c and keeps the frequencies ordered.
  void Update(int c) {
    if (freq[kRoot] == kMaxFreq) Rebuild();
    int n = parent[c + kTableSize];
    do {
      unsigned k = ++freq[n];
      int l = n + 1;
      if (k > freq[l]) {
        while (k > freq[++l]) {
        }
        --l;
        freq[n] = freq[l];
        freq[l] = uint16_t(k);
        int i = child[n];
        parent[i] = uint16_t(l);
        if (i < kTableSize) parent[i + 1] = uint16_t(l);
        int e = child[l];
        child[l] = uint16_t(i);
        parent[e] = uint16_t(n);
        if (e < kTableSize) parent[e + 1] = uint16_t(n);
        child[n] = uint16_t(e);
        n = l;
      }
    } while ((n = parent[n]) != 0);
  }
};

}  // namespace lzh
