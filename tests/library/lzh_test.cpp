// LZHUF: our packer against the game's decoder, and malformed streams.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "library/lzhdecode.h"
#include "tools/packlib/packlib.h"

namespace {

using packlib::Bytes;

// Packs generated data with packlib::LzhPack and decodes it with LzhUnpack, then feeds the decoder
// streams that are cut or declare impossible sizes. Text, Random and FarRepeats make inputs that
// stress different parts of the format: long matches, plain literals, and repeats near the limit
// of the ring. A stream starts with a four-byte unpacked size, which Unpack reads through
// LzhStreamSize to size its output before decoding.
Bytes Text(size_t size) {
  // Text takes its index modulo sizeof kWords - 1, so the terminating zero never enters the data.
  static const char kWords[] = "the ball rolls onto the green and stops a yard short of the cup; ";
  Bytes b;
  while (b.size() < size) b.push_back(uint8_t(kWords[b.size() % (sizeof kWords - 1)]));
  return b;
}

// The same seed gives the same bytes on each run, so a failing case can be repeated.
Bytes Random(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(size);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// Blocks of random bytes that recur just under and over the ring's reach.
Bytes FarRepeats(size_t period, size_t size) {
  Bytes block = Random(period, 7);
  Bytes b;
  while (b.size() < size) b.push_back(block[b.size() % period]);
  return b;
}

// For well-formed streams only: it allocates whatever size the stream declares. The malformed
// cases size their own buffer.
Bytes Unpack(const Bytes& stream, LzhUnpackResult* result) {
  Bytes out(LzhStreamSize(stream.data(), stream.size()));
  *result = LzhUnpack(stream.data(), stream.size(), out.data(), out.size());
  return out;
}

struct RoundTrip {
  const char* name;
  Bytes data;
};

TEST(Lzh, RoundTripsThroughTheGamesDecoder) {
  Bytes mixed = Text(30000);
  Bytes noise = Random(30000, 3);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  // The sizes sit around the 4096-byte ring: 4035 and 4036 lie at its start position, 4096 less
  // the longest match of 60, and 4095 to 4097 at its wrap. Periods of 4030 and 4100 put the
  // previous copy just inside and just outside the ring.
  const RoundTrip cases[] = {
      {"one byte", {0x5A}},
      {"all one value", Bytes(20000, 0xC3)},
      {"spaces, as the ring starts", Bytes(5000, ' ')},
      {"text", Text(50000)},
      {"random", Random(20000, 1)},
      {"over 32768 literals: the tree rebuilds", Random(70000, 2)},
      {"text then noise: rebuilds with matches", mixed},
      {"ring size - 61", Random(4035, 4)},
      {"ring start", Text(4036)},
      {"ring size - 1", Text(4095)},
      {"ring size", Random(4096, 5)},
      {"ring size + 1", Text(4097)},
      {"repeats at the ring's reach", FarRepeats(4030, 20000)},
      {"repeats just past the ring's reach", FarRepeats(4100, 20000)},
      {"longest matches", FarRepeats(60, 6000)},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes packed = packlib::LzhPack(c.data);
    ASSERT_EQ(LzhStreamSize(packed.data(), packed.size()), c.data.size());
    LzhUnpackResult r;
    Bytes out = Unpack(packed, &r);
    ASSERT_EQ(r, LZH_UNPACK_OK);
    EXPECT_EQ(out, c.data);
  }
}

TEST(Lzh, PackerCompressesRepeats) {
  // A match covers at most 60 bytes, so 20000 bytes need at least 334 of them, and 600 bytes allow
  // about 14 bits for each.
  EXPECT_LT(packlib::LzhPack(Bytes(20000, 0xC3)).size(), 600u);
  EXPECT_LT(packlib::LzhPack(Text(50000)).size(), 5000u);
}

TEST(Lzh, EmptyInputDeclaresSizeZero) {
  Bytes packed = packlib::LzhPack(Bytes{});
  EXPECT_EQ(packed, (Bytes{0, 0, 0, 0}));
  // An array can't have zero elements; the decoder is told there is room for 0 bytes.
  uint8_t out[1];
  EXPECT_EQ(LzhUnpack(packed.data(), packed.size(), out, 0), LZH_UNPACK_SIZE_ZERO);
}

TEST(Lzh, MalformedStreamsFailCleanly) {
  Bytes good = packlib::LzhPack(Random(5000, 9));
  // The header still declares 5000 bytes, and the remaining half is long enough to pass the size
  // check, so the failure comes while decoding.
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6};
  Bytes justTooLarge = {0, 0, 0, 0, 0xFF};  // 8 bits can give at most 48 bytes
  // One more than the 48 bytes that the single byte after the header could give.
  justTooLarge[0] = 49;
  struct Case {
    const char* name;
    Bytes stream;
    LzhUnpackResult result;
  };
  const Case cases[] = {
      {"no bytes", {}, LZH_UNPACK_NO_SIZE},
      {"three bytes", {1, 0, 0}, LZH_UNPACK_NO_SIZE},
      {"size zero", {0, 0, 0, 0, 0xAA}, LZH_UNPACK_SIZE_ZERO},
      {"4 GB declared in 10 bytes", huge, LZH_UNPACK_TOO_LARGE},
      {"a size beyond what the bits can hold", justTooLarge, LZH_UNPACK_TOO_LARGE},
      {"size alone", {5, 0, 0, 0}, LZH_UNPACK_TOO_LARGE},
      {"cut in half", truncated, LZH_UNPACK_TRUNCATED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t declared = LzhStreamSize(c.stream.data(), c.stream.size());
    // No 4 GB buffer is allocated for the huge case. It must still report TOO_LARGE with room for
    // 0 bytes, so the declared size is checked against the stream before the room is.
    Bytes out(declared < 100000 ? declared : 0);
    // The decoder reads only the bytes it is given: copy them to an exact heap block.
    Bytes exact(c.stream);
    EXPECT_EQ(LzhUnpack(exact.data(), exact.size(), out.data(), out.size()), c.result);
  }
  // Too little room for the declared size.
  Bytes small(10);
  EXPECT_EQ(LzhUnpack(good.data(), good.size(), small.data(), small.size()), LZH_UNPACK_NO_ROOM);
}

TEST(Lzh, DecoderStateIsFreshForEachStream) {
  // A second decode must not see the first one's ring or tree.
  Bytes a = packlib::LzhPack(Text(9000));
  // The ring starts out filled with spaces, so this stream can refer to bytes it never wrote. A
  // ring left over from the text would turn those into letters.
  Bytes b = packlib::LzhPack(Bytes(300, ' '));
  LzhUnpackResult r;
  Unpack(a, &r);
  ASSERT_EQ(r, LZH_UNPACK_OK);
  EXPECT_EQ(Unpack(b, &r), Bytes(300, ' '));
  EXPECT_EQ(r, LZH_UNPACK_OK);
}

}  // namespace
