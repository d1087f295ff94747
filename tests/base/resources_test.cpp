/*
 * Checks how resources built into the program are found and read, along with string tables, the
 * module's file name and the log switch. Bytes chains find, load, lock and size into one string,
 * so the lookups compare plain text. The expected contents are set at build time, such as the 300
 * generated bytes and the string block. The module name and the log target outlive a single call,
 * so the order of steps within those tests matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base.h"

namespace {

// A missing resource gives "<missing>" and a present but empty one gives "", so the two cannot be
// confused.
std::string Bytes(HMODULE m, LPCWSTR name, LPCWSTR type) {
  HRSRC r = FindResourceW(m, name, type);
  if (!r) return "<missing>";
  HGLOBAL g = LoadResource(m, r);
  const char* p = static_cast<const char*>(LockResource(g));
  // The size must be passed: the generated resource starts with a zero byte, which would end a
  // plain C string at once.
  return std::string(p, SizeofResource(m, r));
}

TEST(Resources, TablesFromTheBuild) {
  HMODULE self = GetModuleHandleW(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"TEST_BASE.exe"), self);
  EXPECT_EQ(Bytes(nullptr, MAKEINTRESOURCEW(101), RT_RCDATA), "Hello, resources.\n");
  EXPECT_EQ(Bytes(self, u"#101", MAKEINTRESOURCEW(10)), "Hello, resources.\n");
  EXPECT_EQ(Bytes(self, u"hello", u"wave"), "Hello, resources.\n");
  std::string gen = Bytes(self, u"GENERATED", RT_RCDATA);
  ASSERT_EQ(gen.size(), 300u);
  // Byte 37 is 259 & 0xFF = 3. The cast keeps bytes above 127 from comparing as negative numbers.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(static_cast<unsigned char>(gen[size_t(i)]), (i * 7) & 0xFF);
  EXPECT_EQ(Bytes(self, MAKEINTRESOURCEW(7), RT_DIALOG), "");  // an empty file

  SetLastError(0);
  EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(102), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(101), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // The address of a local string stands in for a handle that no lookup returned.
  EXPECT_EQ(LoadResource(self, reinterpret_cast<HRSRC>(&gen)), nullptr);

  // A second module, from a static library, found by name.
  HMODULE extra = GetModuleHandleW(u"extra");
  ASSERT_NE(extra, nullptr);
  EXPECT_NE(extra, self);
  EXPECT_EQ(Bytes(extra, MAKEINTRESOURCEW(1), RT_RCDATA), "Hello, resources.\n");
  EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
  HRSRC r = FindResourceW(extra, MAKEINTRESOURCEW(1), RT_RCDATA);
  EXPECT_EQ(SizeofResource(self, r), 0u);  // not one of the program's
  EXPECT_EQ(GetModuleHandleW(u"nowhere"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(Resources, StringTable) {
  WCHAR buf[32];
  EXPECT_EQ(LoadStringW(nullptr, 1, buf, 32), 13);
  EXPECT_EQ(std::u16string(buf), u"Ball Traveled");
  EXPECT_EQ(LoadStringW(nullptr, 3, buf, 32), 4);
  EXPECT_EQ(std::u16string(buf), u"caf\u00e9");
  // Room for 5 counts the terminator, so 4 characters are copied.
  EXPECT_EQ(LoadStringW(nullptr, 1, buf, 5), 4);
  EXPECT_EQ(std::u16string(buf), u"Ball");
  EXPECT_EQ(LoadStringW(nullptr, 2, buf, 32), 0);
  EXPECT_EQ(LoadStringW(nullptr, 40, buf, 32), 0);  // no such block
  const WCHAR* direct = nullptr;
  // With a size of 0 the buffer argument receives a pointer to the stored text instead of a copy.
  // Strings in the block carry a length and no terminator, hence the compare over 4 * 2 = 8 bytes.
  EXPECT_EQ(LoadStringW(nullptr, 3, reinterpret_cast<LPWSTR>(&direct), 0), 4);
  EXPECT_EQ(std::memcmp(direct, u"caf\u00e9", 8), 0);
}

TEST(Resources, ModuleFileName) {
  WCHAR buf[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, MAX_PATH), 22u);
  EXPECT_EQ(std::u16string(buf), u"\\Darudir\\test_base.exe");
  plat::SetModuleFileName(u"\\Program Files\\Ostrilan\\ostrilan2.exe");
  // The call fills buf before the string is built from it, as arguments are evaluated first.
  EXPECT_EQ(std::u16string(buf, GetModuleFileNameW(GetModuleHandleW(nullptr), buf, MAX_PATH)),
            u"\\Program Files\\Ostrilan\\ostrilan2.exe");
  // On truncation the result is the buffer size, 4, although just 3 characters and a terminator
  // fit.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 4), 4u);
  EXPECT_EQ(std::u16string(buf), u"\\Pr");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  plat::SetModuleFileName(nullptr);
}

TEST(Log, SwitchedOnToAFile) {
  const char* tmp = std::getenv("OX_TEST_TMP");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  std::string path = dir + "/log-test.txt";
  // A file left by an earlier run would otherwise supply the first line, the one read below.
  std::remove(path.c_str());
  plat::LogConfigure("0");
  EXPECT_FALSE(plat::LogEnabled());
  plat::Log("test", "hidden %d", 1);
  plat::LogConfigure(path.c_str());
  EXPECT_TRUE(plat::LogEnabled());
  plat::Log("test", "shown %d", 2);
  plat::LogConfigure(nullptr);
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  EXPECT_NE(std::strstr(line, "test: shown 2"), nullptr) << line;
  EXPECT_EQ(std::strstr(line, "hidden"), nullptr);
}

}  // namespace
