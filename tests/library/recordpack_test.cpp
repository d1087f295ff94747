// Record packs read from files and from memory, LZH-packed records, and
// malformed packs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "library/lzhcomp.h"
#include "library/recordpack.h"
#include "tests/common/device_root.h"
#include "tools/packlib/packlib.h"

namespace {

using packlib::Bytes;
using packlib::PutU32;
using packlib::Storage;

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes Data(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Builds the 12-byte record head by hand, so a test can declare a size that the data after it does
// not have. The array reference takes only literals of four characters plus the terminator,
// checked at compile time.
Bytes Head(uint32_t size, uint32_t packed, const char (&id)[5]) {
  Bytes b;
  PutU32(b, size);
  PutU32(b, packed);
  PutU32(b, packlib::RecordId(id));
  return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Holds a buffer from the pack reader and frees it with delete[]. Copying one would free the
// buffer twice, so the helpers return it as a braced temporary that is built in place.
struct Owned {
  BYTE* p;
  DWORD size;
  ~Owned() { delete[] p; }
  // A null buffer gives a visible text, so a failed read shows up in a string comparison instead
  // of crashing the test.
  std::string str() const { return p ? std::string(reinterpret_cast<char*>(p), size) : "<null>"; }
};

class Pack : public DeviceRoot {
 protected:
  // Writes the same pack to memory and to course.crs. It has stored and packed records, empty ones
  // of both forms, and a second LNAM that a search must not return.
  void SetUp() override {
    DeviceRoot::SetUp();
    packlib::PackWriter w;
    w.Add("LNAM", Data("Green Hills"));
    w.Add("PARS", Bytes(72, 4), Storage::kPacked);
    w.Add("EMPT", Bytes{});
    w.Add("ZERO", Bytes{}, Storage::kPacked);
    w.Add("LNAM", Data("second"));
    // The assignment inside the call keeps the unpacked bytes in text_ for later comparison.
    w.Add("HL01", text_ = Data(std::string(9000, 't') + "terrain"), Storage::kPacked);
    pack_ = w.bytes();
    Put("course.crs", Str(pack_));
  }
  Owned ReadFile(const char (&id)[5]) {
    // The odd starting value proves that the reader sets the size itself, to 0 when it finds
    // nothing.
    DWORD size = 0xDEAD;
    BYTE* p = PackReadRecord(u"\\course.crs", PackId(id), &size);
    return {p, size};
  }
  Owned FindInMemory(const Bytes& pack, const char (&id)[5]) {
    Bytes copy(pack);  // an exact heap block: reads past it show under ASan
    MMFILE* s = mmopenmem(copy.data(), DWORD(copy.size()), "rb");
    DWORD size = 0xDEAD;
    BYTE* p = PackFindRecord(s, PackId(id), &size);
    // The stream and the copied pack are gone when the caller looks at the result, so the returned
    // buffer must hold its own bytes.
    mmclose(s);
    return {p, size};
  }
  Bytes pack_, text_;
};

TEST_F(Pack, ReadsRecordsFromFileAndMemory) {
  for (int fromFile = 0; fromFile < 2; ++fromFile) {
    SCOPED_TRACE(fromFile ? "file" : "memory");
    auto get = [&](const char (&id)[5]) { return fromFile ? ReadFile(id) : FindInMemory(pack_, id); };
    Owned name = get("LNAM");  // two records of this id: the first wins
    EXPECT_EQ(name.str(), "Green Hills");
    Owned pars = get("PARS");
    EXPECT_EQ(pars.str(), std::string(72, '\4'));
    Owned hole = get("HL01");
    EXPECT_EQ(hole.str(), Str(text_));
    Owned empty = get("EMPT");  // stored, size 0: a new empty buffer
    EXPECT_NE(empty.p, nullptr);
    EXPECT_EQ(empty.size, 0u);
    Owned zero = get("ZERO");  // packed, declares 0 bytes: "Size zero", an empty buffer
    EXPECT_NE(zero.p, nullptr);
    EXPECT_EQ(zero.size, 0u);
    Owned none = get("NONE");
    EXPECT_EQ(none.p, nullptr);
    EXPECT_EQ(none.size, 0u);
  }
}

// A pack held in memory under a path reads as the file would; other paths still read their
// files, and removing the pack brings its path back to the file.
TEST_F(Pack, MappedPackReadsInPlaceOfItsFile) {
  packlib::PackWriter w;
  w.Add("LNAM", Data("in memory"));
  w.Add("HL01", text_, Storage::kPacked);
  const Bytes mem = w.bytes();
  PackMapMemory(u"\\course.crs", mem.data(), DWORD(mem.size()));
  EXPECT_EQ(ReadFile("LNAM").str(), "in memory");
  EXPECT_EQ(ReadFile("HL01").str(), Str(text_));
  EXPECT_EQ(ReadFile("PARS").p, nullptr);  // only the memory is read
  Put("other.crs", Str(pack_));
  DWORD size = 0;
  // Braced initializers are evaluated from left to right, so size is read after the call has
  // filled it.
  Owned other{PackReadRecord(u"\\other.crs", PackId("LNAM"), &size), size};
  EXPECT_EQ(other.str(), "Green Hills");
  // The first record takes 12 + 9 = 21 bytes, so 20 bytes cut off its last one and the search
  // cannot step on to HL01.
  const Bytes cut(mem.begin(), mem.begin() + 20);
  PackMapMemory(u"\\course.crs", cut.data(), DWORD(cut.size()));  // cut short
  EXPECT_EQ(ReadFile("HL01").p, nullptr);
  // A null path removes the mapping, and the next read finds the first LNAM of the file again.
  PackMapMemory(nullptr, nullptr, 0);
  EXPECT_EQ(ReadFile("LNAM").str(), "Green Hills");
}

TEST_F(Pack, IdIsTheFourCharactersInFileOrder) {
  // The first character is the lowest byte, so PARS is 0x53524150 and its little-endian bytes
  // spell the id in the file.
  EXPECT_EQ(PackId("PARS"), DWORD('P') | DWORD('A') << 8 | DWORD('R') << 16 | DWORD('S') << 24);
  // PARS is the second record: 12 bytes of head and 11 of data come before it, and its own size
  // and packed flag take 8 more, so its id is at byte 31.
  EXPECT_EQ(std::memcmp(pack_.data() + 12 + 11 + 8, "PARS", 4), 0);
}

// Covers a search that finds nothing, a packed record and an empty one, since each of them can
// leave the reader by a different way. The last call also shows that the size pointer may be null.
TEST_F(Pack, FileIsClosedInEveryCase) {
  int before = OpenFiles();
  Owned a = ReadFile("NONE");
  Owned b = ReadFile("HL01");
  Owned c = ReadFile("EMPT");
  EXPECT_EQ(OpenFiles(), before);
  EXPECT_EQ(PackReadRecord(u"\\missing.crs", PackId("LNAM"), nullptr), nullptr);
}

TEST_F(Pack, MalformedPacksFailCleanly) {
  // This valid record takes 15 bytes, so the faulty head in each case starts at byte 15 and its
  // data at byte 27.
  Bytes good = Cat(Head(3, 0, "GOOD"), Data("abc"));
  Bytes stream = packlib::LzhPack(Data(std::string(3000, 'x') + "0123456789"));
  Bytes cut(stream.begin(), stream.begin() + stream.size() / 2);
  // Declares 0x7FFFFFFF unpacked bytes with only two bytes of data behind the size.
  Bytes bigSize = {0xFF, 0xFF, 0xFF, 0x7F, 0x12, 0x34};
  struct Case {
    const char* name;
    Bytes pack;
  };
  // The wrapping sizes are chosen for 32-bit sums. With 0xFFFFFFF8 the next offset would be 27 - 8
  // = 19, back inside the faulty head; with 0xFFFFFFFF the end of the data would be 26, which
  // looks as if it were within the pack. Both must be refused before such a sum is used.
  const Case cases[] = {
      {"a head that does not fit", Cat(good, Data("LNAM\1\0"))},
      {"a size beyond the end", Cat(good, Cat(Head(100, 0, "LNAM"), Data("short")))},
      {"a size that wraps the offset", Cat(good, Cat(Head(0xFFFFFFF8u, 0, "XXXX"), Cat(Head(2, 0, "LNAM"), Data("ok"))))},
      {"a wrapping size on the record itself", Cat(good, Cat(Head(0xFFFFFFFFu, 0, "LNAM"), Data("tiny")))},
      {"a packed record without its size", Cat(good, Cat(Head(3, 1, "LNAM"), Data("abc")))},
      {"a packed size its data cannot hold", Cat(good, Cat(Head(DWORD(bigSize.size()), 1, "LNAM"), bigSize))},
      {"a packed stream that ends early", Cat(good, Cat(Head(DWORD(cut.size()), 1, "LNAM"), cut))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned mem = FindInMemory(c.pack, "LNAM");
    EXPECT_EQ(mem.p, nullptr);
    EXPECT_EQ(mem.size, 0u);
    Put("bad.crs", Str(c.pack));
    DWORD size = 0xDEAD;
    Owned file{PackReadRecord(u"\\bad.crs", PackId("LNAM"), &size), size};
    EXPECT_EQ(file.p, nullptr);
    EXPECT_EQ(file.size, 0u);
    // The good record before the fault is still found.
    Owned first = FindInMemory(c.pack, "GOOD");
    EXPECT_EQ(first.str(), "abc");
    std::string error;
    std::vector<packlib::RecordInfo> records;
    // The tool's parser rejects every fault of the container itself.
    if (std::string(c.name).find("packed s") == std::string::npos) {
      EXPECT_FALSE(packlib::ParsePack(c.pack.data(), c.pack.size(), &records, &error));
    }
  }
}

// The decoder keeps one open input between calls: open, ask for the size if wanted, then decode
// once. Decoding closes the input, so a second decode needs a new open.
TEST(Lzhcomp, DecoderCallingOrder) {
  Bytes data = Data(std::string(5000, 'g') + "ball");
  Bytes stream = packlib::LzhPack(data);
  ASSERT_EQ(LzhOpenMemory(stream.data(), DWORD(stream.size())), 1);
  EXPECT_EQ(LzhGetSize(), data.size());
  EXPECT_EQ(LzhGetSize(), data.size());  // the size query leaves the input where it was
  // With a null argument the decoder allocates the output with new[], and the caller owns it.
  std::unique_ptr<BYTE[]> out(LzhDecodeToMemory(nullptr));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::memcmp(out.get(), data.data(), data.size()), 0);
  // The decode closed the input.
  EXPECT_EQ(LzhGetSize(), 0u);
  EXPECT_EQ(LzhDecodeToMemory(nullptr), nullptr);
  // Into the caller's buffer.
  Bytes mine(data.size());
  ASSERT_EQ(LzhOpenMemory(stream.data(), DWORD(stream.size())), 1);
  EXPECT_EQ(LzhDecodeToMemory(mine.data()), mine.data());
  EXPECT_EQ(mine, data);
  EXPECT_EQ(LzhOpenMemory(nullptr, 10), 0);
  // Three bytes: no size.
  ASSERT_EQ(LzhOpenMemory(stream.data(), 3), 1);
  EXPECT_EQ(LzhGetSize(), 0u);
  EXPECT_EQ(LzhDecodeToMemory(nullptr), nullptr);
}

TEST(Lzhcomp, DecodesAResource) {
  // The resource table points at these bytes and stays registered after the test, so both are
  // static.
  static const Bytes kPacked = packlib::LzhPack(Data(std::string(2000, 'w') + "wave"));
  static const plat::ResourceEntry kTable[] = {{nullptr, 10, nullptr, 160, kPacked.data(), DWORD(kPacked.size())}};
  HMODULE module = plat::RegisterResourceModule("lzh_resource_test", kTable, 1);
  ASSERT_EQ(LzhOpenResource(module, MAKEINTRESOURCEW(160), RT_RCDATA), 1);
  // 2000 letters and the four of "wave".
  EXPECT_EQ(LzhGetSize(), 2004u);
  std::unique_ptr<BYTE[]> out(LzhDecodeToMemory(nullptr));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.get()), 2004), std::string(2000, 'w') + "wave");
  EXPECT_EQ(LzhOpenResource(module, MAKEINTRESOURCEW(161), RT_RCDATA), 0);
}

TEST_F(Pack, DecodesFromAFile) {
  Bytes stream = packlib::LzhPack(text_);
  Put("hole.lzh", Str(stream));
  ASSERT_EQ(LzhOpenFile(u"\\hole.lzh"), 1);
  // The file variant takes its input from the same open call and reports success as 1 instead of
  // returning a buffer.
  ASSERT_EQ(LzhDecodeToFile(u"\\hole.bin"), 1);
  EXPECT_EQ(Get("hole.bin"), Str(text_));
  EXPECT_EQ(LzhOpenFile(u"\\missing.lzh"), 0);
}

}  // namespace
