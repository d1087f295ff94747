// The pack tool from its command line: build, list, extract, and malformed packs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/common/device_root.h"

namespace {

// Put writes an input into a new temporary folder, Run starts the tool as its own process, and Get
// reads back an extracted record or the captured output.
class PackTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = NewTestDir("packtool");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Path(const std::string& name) { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs the tool; its standard output and error go to files in the folder.
  int Run(const std::string& args) {
    // Both output files are overwritten by the next run, so a test copies what it still needs
    // first.
    std::string cmd = std::string(OX_PACKTOOL) + " " + args + " >'" + Path("out.txt") + "' 2>'" + Path("err.txt") + "'";
    int status = std::system(cmd.c_str());
    // -1 stands for an end without an exit code, which matches none of the expected codes 0, 1 and
    // 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(PackTool, BuildsListsAndExtracts) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "hole " + std::to_string(i) + " par 4\n";
  Put("name.txt", "Green Hills");
  Put("holes.txt", text);
  // LNAM comes twice, first with 11 bytes and then with the long text, so the extract below shows
  // which one is taken.
  ASSERT_EQ(Run("build '" + Path("c.crs") + "' LNAM '" + Path("name.txt") + "' --packed HL01 '" + Path("holes.txt") +
                "' --stored LNAM '" + Path("holes.txt") + "'"),
            0)
      << Get("err.txt");
  ASSERT_EQ(Run("list '" + Path("c.crs") + "'"), 0) << Get("err.txt");
  std::string listing = Get("out.txt");
  EXPECT_NE(listing.find("LNAM         11  stored"), std::string::npos) << listing;
  EXPECT_NE(listing.find("packed, " + std::to_string(text.size()) + " bytes unpacked"), std::string::npos) << listing;
  ASSERT_EQ(Run("extract '" + Path("c.crs") + "' HL01 '" + Path("x") + "'"), 0) << Get("err.txt");
  EXPECT_EQ(Get("x"), text);
  ASSERT_EQ(Run("extract '" + Path("c.crs") + "' LNAM '" + Path("y") + "'"), 0);
  EXPECT_EQ(Get("y"), "Green Hills");  // the first of two
}

TEST_F(PackTool, MalformedPacksGiveAClearError) {
  Put("name.txt", "Green Hills");
  std::string big(5000, 'q');
  Put("big.txt", big);
  ASSERT_EQ(Run("build '" + Path("c.crs") + "' LNAM '" + Path("name.txt") + "' --packed HL01 '" + Path("big.txt") + "'"), 0);
  std::string pack = Get("c.crs");
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // The first record has 12 bytes of head and 11 of data, so the second head starts at byte 23.
  // The explicit length, 12 + 3 = 15, keeps the zero bytes inside the literal, and the three data
  // bytes cannot hold a four-byte unpacked size.
  std::string packedShort = pack.substr(0, 23) + std::string("\3\0\0\0\1\0\0\0HL01abc", 15);  // no room for a size
  std::string badStream = pack;
  // The data of HL01 starts at 23 + 12 = 35 with its little-endian unpacked size, 5000 or 88 13 00
  // 00. The two changed bytes make it FF 13 00 7F, that is 0x7F0013FF.
  badStream[23 + 12] = char(0xFF);  // declares far more than its data holds
  badStream[23 + 15] = char(0x7F);
  // Cut at 30, the second head has 7 of its 12 bytes; cut at 20, the first record keeps 20 - 12 =
  // 8 data bytes.
  const Case cases[] = {
      {"cut inside a head", pack.substr(0, 30), "does not fit"},
      {"cut inside a record", pack.substr(0, 20), "only 8 follow"},
      {"a packed record cut to its head", pack.substr(0, 23 + 12), "only 0 follow"},
      {"a packed record without its size", packedShort, "too short"},
      {"an LZH size beyond its data", badStream, "more bytes than its data can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("bad.crs", c.bytes);
    EXPECT_EQ(Run("list '" + Path("bad.crs") + "'"), 1);
    EXPECT_NE(Get("err.txt").find(c.says), std::string::npos) << Get("err.txt");
  }
  EXPECT_EQ(Run("extract '" + Path("c.crs") + "' NONE '" + Path("z") + "'"), 1);
  EXPECT_NE(Get("err.txt").find("no record 'NONE'"), std::string::npos);
  // A known command that cannot be carried out exits with 1, an unknown one with 2.
  EXPECT_EQ(Run("build '" + Path("d.crs") + "' TOOLONG '" + Path("name.txt") + "'"), 1);
  EXPECT_EQ(Run("frobnicate"), 2);
}

}  // namespace
