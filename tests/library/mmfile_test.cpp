// Memory streams over files and memory.
#include <gtest/gtest.h>

#include <cstring>

#include "library/mmfile.h"
#include "tests/common/device_root.h"

namespace {

using MemFile = DeviceRoot;

// Runs memory streams over each kind of source: files, caller memory, open handles, resources, and
// no file at all. A read stream normally holds its content in a buffer, while the R mode reads the
// file directly. A write stream collects bytes in memory and puts them in the file only at
// mmclose, so the file's content is checked after that call. Tests read the stream's size, buffer
// and flags directly to see who owns the memory and when it grows.
TEST_F(MemFile, ModeStrings) {
  Put("ten.bin", "0123456789");
  struct Case {
    const char* mode;
    bool opens;
  };
  // Blanks may come before or after the mode but not inside it, and b may not be doubled. With
  // both w and r the stream reads: the wr case must still return all ten bytes.
  const Case cases[] = {
      {"r", true},    {"rb", true},   {"rt", true},   {"r ", true},     {"\trb", true}, {"wr", true},
      {"rx", false},  {" r b", false}, {"rbb", false}, {"", false},     {"b", false},   {"R", false},
      {"rc", false},  {"rbR", true},
  };
  for (const Case& c : cases) {
    MMFILE* s = mmopen(u"\\ten.bin", c.mode);
    EXPECT_EQ(s != nullptr, c.opens) << "mode \"" << c.mode << "\"";
    if (s) {
      char b[10];
      EXPECT_EQ(mmread(b, 1, 10, s), 10u) << c.mode;
      EXPECT_EQ(std::memcmp(b, "0123456789", 10), 0);
    }
    // Also reached with null when the open was refused; mmclose then just returns -1.
    mmclose(s);
  }
}

TEST_F(MemFile, ReadOpenFailures) {
  Put("empty.bin", "");
  // A file of zero length is refused just like a missing one.
  EXPECT_EQ(mmopen(u"\\empty.bin", "r"), nullptr);
  EXPECT_EQ(mmopen(u"\\missing.bin", "rb"), nullptr);
  EXPECT_EQ(mmopen(nullptr, "r"), nullptr);
}

TEST_F(MemFile, WriteStreamTruncatesAtOpenAndWritesAtClose) {
  Put("save.gam", "old contents");
  MMFILE* s = mmopen(u"\\save.gam", "wb");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(Exists("save.gam"));
  EXPECT_EQ(Get("save.gam"), "");  // empty from the open until the close
  EXPECT_EQ(s->size, 1024u);
  EXPECT_EQ(mmwrite("hello", 1, 5, s), 5u);
  EXPECT_EQ(mmputc('!', s), '!');
  EXPECT_EQ(mmtell(s), 6);
  EXPECT_EQ(mmseek(s, 0, 0), -1);  // write streams do not seek
  EXPECT_EQ(mmclose(s), 0);
  // Six bytes reach the file, not the 1024 of the buffer.
  EXPECT_EQ(Get("save.gam"), "hello!");
}

TEST_F(MemFile, WriteGrowth) {
  // A null path is accepted for writing but refused for reading.
  MMFILE* s = mmopen(nullptr, "w");  // memory only
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->size, 1024u);
  // One byte more than the initial 1024, so this single write forces the buffer to grow.
  std::string block(1025, 'z');
  EXPECT_EQ(mmwrite(block.data(), 1025, 1, s), 1u);
  EXPECT_EQ(s->size, 1025u + 1024u);
  EXPECT_EQ(std::memcmp(s->buffer, block.data(), 1025), 0);
  mmclose(s);
}

TEST_F(MemFile, ReadEdges) {
  char data[10];
  std::memcpy(data, "abcdefghij", 10);
  MMFILE* s = mmopenmem(data, 10, "r");
  ASSERT_NE(s, nullptr);
  // Four-byte elements, three asked, ten bytes left: all ten copied, two whole elements.
  char out[12] = {};
  EXPECT_EQ(mmread(out, 4, 3, s), 2u);
  EXPECT_EQ(std::memcmp(out, "abcdefghij", 10), 0);
  EXPECT_EQ(mmtell(s), 10);
  EXPECT_EQ(mmgetc(s), -1);
  EXPECT_EQ(mmtell(s), 10);

  struct Seek {
    LONG offset;
    int whence;
    LONG expect;
  };
  // Order matters, since whence 1 counts from where the last seek ended: -2 after 4 gives 2.
  // Whence 2 counts back from the end, so 3 gives 10 - 3 = 7. Results are held within 0 and 10: -3
  // from the end would be 13 and becomes 10, and 11 would be -1 and becomes 0. A seek that is held
  // back still returns 0.
  const Seek seeks[] = {{3, 2, 7}, {-5, 0, 0}, {20, 1, 10}, {4, 0, 4}, {-2, 1, 2}, {-3, 2, 10}, {11, 2, 0}};
  for (const Seek& k : seeks) {
    EXPECT_EQ(mmseek(s, k.offset, k.whence), 0);
    EXPECT_EQ(mmtell(s), k.expect) << k.offset << "," << k.whence;
  }
  mmseek(s, 8, 0);
  // The low byte comes first: i is 0x69 and j is 0x6A, so the word is 0x6A69.
  EXPECT_EQ(mmgetw(s), 'i' | 'j' << 8);
  EXPECT_EQ(mmgetw(s), -1);
  // Closing a stream over the caller's memory frees nothing of it.
  EXPECT_EQ(mmclose(s), 0);
  EXPECT_EQ(mmclose(nullptr), -1);
  EXPECT_EQ(mmseek(nullptr, 0, 0), -1);
  EXPECT_EQ(mmread(out, 1, 1, nullptr), 0u);
}

TEST_F(MemFile, DirectStreamCountsBytes) {
  Put("ten.bin", "0123456789");
  MMFILE* s = mmopen(u"\\ten.bin", "rR");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->buffer, nullptr);
  char b[8];
  EXPECT_EQ(mmread(b, 4, 2, s), 8u);  // bytes, not elements
  EXPECT_EQ(std::memcmp(b, "01234567", 8), 0);
  // Eight of the ten bytes are gone, so a request for eight gets the last two.
  EXPECT_EQ(mmread(b, 4, 2, s), 2u);
  EXPECT_EQ(mmseek(s, 3, 0), 0);
  EXPECT_EQ(mmtell(s), 3);
  EXPECT_EQ(mmread(b, 1, 1, s), 1u);
  EXPECT_EQ(b[0], '3');
  // A direct stream keeps its file open until mmclose, so the count must drop by one.
  int before = OpenFiles();
  mmclose(s);
  EXPECT_EQ(OpenFiles(), before - 1);
}

TEST_F(MemFile, FixedWriteBufferNeverGrows) {
  // The stream is told of 4 bytes only; the other four hold 0xEE to show any write past its end.
  BYTE buf[8];
  std::memset(buf, 0xEE, sizeof buf);
  MMFILE* s = mmopenmem(buf, 4, "w");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(mmwrite("abc", 1, 3, s), 3u);
  // A write that doesn't fit is refused whole. Position 3 stays free, and the next mmputc fills
  // it.
  EXPECT_EQ(mmwrite("de", 1, 2, s), 0u);  // would pass the caller's 4 bytes
  EXPECT_EQ(mmputc('d', s), 'd');
  EXPECT_EQ(mmputc('e', s), -1);
  EXPECT_EQ(mmputw(1, s), -1);
  EXPECT_EQ(std::memcmp(buf, "abcd", 4), 0);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(buf[i], 0xEE);
  EXPECT_EQ(s->buffer, buf);  // still the caller's
  mmclose(s);
}

TEST_F(MemFile, StreamOverAnOpenHandle) {
  Put("six.bin", "abcdef");
  HANDLE h = CreateFileW(u"\\six.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFilePointer(h, 2, nullptr, FILE_BEGIN);
  // The stream begins at the handle's current position, 2 of 6. The refused open leaves that
  // position alone, as the next one still reads cde.
  EXPECT_EQ(mmopenhandle(h, 5), nullptr);  // only 4 bytes left: refused before allocating
  MMFILE* s = mmopenhandle(h, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->size, 3u);
  EXPECT_EQ(std::memcmp(s->buffer, "cde", 3), 0);
  mmclose(s);
  CloseHandle(h);
}

TEST_F(MemFile, ResourceStreams) {
  static const BYTE kBank[] = {'B', 'M', 1, 2, 3};
  static const BYTE kWave[] = {'R', 'I', 'F', 'F'};
  // The first entry has the numeric type 10, which is RT_RCDATA, and the second a named type.
  static const plat::ResourceEntry kTable[] = {
      {nullptr, 10, nullptr, 150, kBank, sizeof kBank},
      {u"WAVE", 0, nullptr, 144, kWave, sizeof kWave},
  };
  HMODULE module = plat::RegisterResourceModule("mmfile_test", kTable, 2);
  ASSERT_NE(module, nullptr);
  MMFILE* s = mmopenres(module, MAKEINTRESOURCEW(150), RT_RCDATA);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->flags, DWORD(MMF_EXTERNAL | MMF_RESOURCE));
  EXPECT_EQ(s->size, sizeof kBank);
  EXPECT_EQ(mmgetc(s), 'B');
  EXPECT_EQ(mmputc('x', s), -1);  // a resource is read-only
  EXPECT_EQ(mmclose(s), 0);       // frees nothing of the resource
  EXPECT_EQ(kBank[0], 'B');
  MMFILE* w = mmopenres(module, MAKEINTRESOURCEW(144), u"WAVE");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->size, 4u);
  mmclose(w);
  EXPECT_EQ(mmopenres(module, MAKEINTRESOURCEW(151), RT_RCDATA), nullptr);
  // Number 150 exists, but only as RT_RCDATA: a resource is found by type and number together.
  EXPECT_EQ(mmopenres(module, MAKEINTRESOURCEW(150), u"WAVE"), nullptr);
}

}  // namespace
