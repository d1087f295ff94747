// LZHUF packer: greedy LZSS matching over hash chains, then the same adaptive
// Huffman model as the decoder.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "library/lzhtables.h"
#include "tools/packlib/packlib.h"

namespace packlib {
namespace {

using namespace lzh;

// Turns a buffer into a size header and a bit stream. LzhPack looks up earlier text through head
// and prev, chains of positions with equal three-byte hashes, and hands each literal or match to
// Encoder, which sends its codes through BitWriter. Encoder's tree changes after every symbol, so
// symbols must be sent in text order. Finish must come last, or the final partial byte is lost.
constexpr int kMaxDistance = kRingSize - kMaxMatch;  // as far back as the decoder's ring is sure to hold
constexpr int kHashBits = 14;
constexpr int kChainDepth = 256;

class BitWriter {
 public:
  explicit BitWriter(Bytes* out) : out_(out) {}
  void Put(uint32_t bits, int count) {  // the low `count` bits, most significant first
    for (int i = count - 1; i >= 0; --i) PutBit((bits >> i) & 1);
  }
  void PutBit(int bit) {
    acc_ = uint8_t(acc_ << 1 | (bit & 1));
    if (++n_ == 8) Flush();
  }
  void Finish() {
    if (n_ > 0) {
      // Pads the last byte with zero bits on the right: the bits 101 alone become 0xA0.
      acc_ = uint8_t(acc_ << (8 - n_));
      Flush();
    }
  }

 private:
  void Flush() {
    out_->push_back(acc_);
    acc_ = 0;
    n_ = 0;
  }
  Bytes* out_;
  uint8_t acc_ = 0;
  int n_ = 0;
};

class Encoder {
 public:
  explicit Encoder(BitWriter* bits) : bits_(bits) { tree_.Start(); }

  void Symbol(int c) {
    // The path from the leaf up to the root, sent root first.
    int path[kTableSize];
    int len = 0;
    int k = tree_.parent[c + kTableSize];
    do {
      // The low bit of a node's index tells which of two siblings it is, and that is the code bit.
      path[len++] = k & 1;
      k = tree_.parent[k];
    } while (k != kRoot);
    while (len > 0) bits_->PutBit(path[--len]);
    // The update follows the sending because a decoder can adapt its tree only once it knows the
    // symbol.
    tree_.Update(c);
  }

  void Position(int distanceCode) {  // 0..4095
    // The upper six bits get a variable-length code, kept left-aligned in a byte; the lower six go
    // out as they are. Code 130 splits into 2 and 2.
    int upper = distanceCode >> 6;
    bits_->Put(uint32_t(kPositionCode[upper]) >> (8 - kPositionLength[upper]), kPositionLength[upper]);
    bits_->Put(uint32_t(distanceCode & 0x3F), 6);
  }

 private:
  BitWriter* bits_;
  HuffTree tree_;
};

uint32_t Hash3(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

Bytes LzhPack(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) throw std::length_error("LzhPack: input of 4 GB or more");
  Bytes out;
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(size >> (8 * i)));
  if (size == 0) return out;

  // The text as the decoder's ring sees it: the spaces it starts with, then the input.
  Bytes text(kRingStart + size);
  std::memset(text.data(), ' ', kRingStart);
  std::memcpy(text.data() + kRingStart, data, size);
  const size_t end = text.size();
  std::vector<int32_t> head(size_t(1) << kHashBits, -1);
  std::vector<int32_t> prev(end, -1);
  auto insert = [&](size_t pos) {
    if (pos + 3 > end) return;
    uint32_t h = Hash3(&text[pos]);
    prev[pos] = head[h];
    head[h] = int32_t(pos);
  };
  for (size_t pos = kRingStart - kMaxMatch; pos < size_t(kRingStart); ++pos) insert(pos);

  BitWriter bits(&out);
  Encoder enc(&bits);
  size_t pos = kRingStart;
  while (pos < end) {
    size_t limit = std::min<size_t>(kMaxMatch, end - pos);
    size_t bestLen = 0, bestFrom = 0;
    if (limit > size_t(kThreshold)) {
      // Hashing reads three bytes, which the limit test above guarantees.
      int32_t cand = head[Hash3(&text[pos])];
      for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth, cand = prev[size_t(cand)]) {
        size_t from = size_t(cand);
        // Chains run from newest to oldest, so every later candidate is farther still.
        if (pos - from > size_t(kMaxDistance)) break;
        size_t n = 0;
        while (n < limit && text[from + n] == text[pos + n]) ++n;
        // Strictly greater, so the nearest of equally long matches wins.
        if (n > bestLen) {
          bestLen = n;
          bestFrom = from;
          if (n == limit) break;
        }
      }
    }
    if (bestLen > size_t(kThreshold)) {
      // Lengths follow the 256 byte values: with threshold 2, length 3 becomes symbol 256.
      enc.Symbol(int(bestLen) + 255 - kThreshold);
      enc.Position(int(pos - bestFrom - 1));
      for (size_t i = 0; i < bestLen; ++i) insert(pos + i);
      pos += bestLen;
    } else {
      enc.Symbol(text[pos]);
      insert(pos);
      ++pos;
    }
  }
  bits.Finish();
  return out;
}

Bytes LzhPack(const Bytes& data) { return LzhPack(data.data(), data.size()); }

}  // namespace packlib
