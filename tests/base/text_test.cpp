/*
 * Checks conversions between the ANSI code page, UTF-8 and UTF-16, then the wide string helpers
 * and the printf-style formatters. The ANSI and formatter tests walk tables; for the latter, F
 * turns a format and its arguments into a string while the table is being built. Expected counts
 * include the terminator where the input length is given as -1, and leave it out where a length is
 * passed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base.h"

namespace {

// One row serves both directions: bytes must convert to text, and text back to the same bytes.
struct AnsiCase {
  const char* bytes;
  std::u16string text;
};

// Windows-1252 bytes and their UTF-16 text, incl. the 0x80-0x9F block.
const AnsiCase kAnsi[] = {
    {"plain", u"plain"},
    {"\x80 5", u"\u20AC 5"},
    {"\x8A\x8C\x8E\x9A\x9C\x9E\x9F", u"\u0160\u0152\u017D\u0161\u0153\u017E\u0178"},
    {"\x82\x84\x85\x91\x92\x93\x94\x96\x97", u"\u201A\u201E\u2026\u2018\u2019\u201C\u201D\u2013\u2014"},
    {"\x83\x86\x87\x88\x89\x8B\x95\x98\x99\x9B", u"\u0192\u2020\u2021\u02C6\u2030\u2039\u2022\u02DC\u2122\u203A"},
    {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
    {"Gr\xFC\xDF\x65 \xE9\xA0\xFF\xA9", u"Gr\u00FC\u00DFe \u00E9\u00A0\u00FF\u00A9"},
};

// The five bytes that Windows-1252 leaves undefined, such as 0x81, map to the control code of the
// same value, so they survive the round trip too.
TEST(Text, AnsiTableRoundTrips) {
  for (const auto& c : kAnsi) {
    SCOPED_TRACE(c.bytes);
    WCHAR w[64];
    int n = MultiByteToWideChar(CP_ACP, 0, c.bytes, -1, w, 64);
    ASSERT_EQ(n, int(c.text.size()) + 1);
    EXPECT_EQ(std::u16string(w), c.text);
    char a[64];
    // Starts as TRUE so that the check below passes only if the call itself writes FALSE.
    BOOL used = TRUE;
    n = WideCharToMultiByte(CP_ACP, 0, w, -1, a, 64, nullptr, &used);
    ASSERT_EQ(n, int(std::strlen(c.bytes)) + 1);
    EXPECT_STREQ(a, c.bytes);
    EXPECT_FALSE(used);
    EXPECT_EQ(plat::Utf16ToAnsi(c.text), c.bytes);
    // Through UTF-8 and back.
    EXPECT_EQ(plat::Utf8ToUtf16(plat::Utf16ToUtf8(c.text)), c.text);
  }
}

TEST(Text, UnmappableGiveDefaultAndFlag) {
  const WCHAR* w = u"a\u4E2D\U0001F600b\xD800";
  char a[16];
  BOOL used = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, w, -1, a, 16, nullptr, &used);
  // The surrogate pair counts as one character and gives one '?', as does the lone surrogate: 5
  // bytes and the terminator make 6.
  EXPECT_EQ(n, 6);
  EXPECT_STREQ(a, "a??b?");
  EXPECT_TRUE(used);
  // With an explicit length of 2 no terminator is counted, so the result is read by length.
  n = WideCharToMultiByte(CP_ACP, 0, u"x\u4E2D", 2, a, 16, "#", &used);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(a, 2), "x#");
}

TEST(Text, SizeProbeAndShortBuffer) {
  // A size of 0 asks for the room needed and writes nothing: "abc" and its terminator need 4. The
  // euro sign is one UTF-16 unit but three UTF-8 bytes, so the third probe gives 3 + 1 = 4.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE2\x82\xAC", 3, nullptr, 0), 1);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
  WCHAR w[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 2), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", -1, w, 2), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Malformed bytes are replaced one by one: the cut-off E2 82 gives two U+FFFD, and 80 ED A0 80
// gives four. The literal is split before "b" and "c" because a hex escape would swallow them as
// further digits.
TEST(Text, Utf8Conversions) {
  EXPECT_EQ(plat::Utf16ToUtf8(u"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(plat::Utf8ToUtf16("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u00E9\u20AC\U0001F600");
  // Malformed input: overlong, truncated, lone continuation, encoded surrogate.
  EXPECT_EQ(plat::Utf8ToUtf16("a\xC0\xAF" "b\xE2\x82" "c\x80\xED\xA0\x80"),
            u"a\uFFFD\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(plat::Utf16ToUtf8(u"x\xDC00y"), "x\xEF\xBF\xBDy");
}

TEST(Text, StringHelpers) {
  EXPECT_EQ(_wcsicmp(u"\\DARUDIR\\Tex8S.PKB", u"\\darudir\\tex8s.pkb"), 0);
  EXPECT_EQ(_wcsicmp(u"\u00C9T\u00C9", u"\u00E9t\u00E9"), 0);
  EXPECT_EQ(_wcsicmp(u"\u0160", u"\u0161"), 0);
  // Case is folded before ordering, so 'c' against 'd' decides. By raw code 'a' would come after
  // 'A' and turn the result round.
  EXPECT_LT(_wcsicmp(u"abc", u"ABD"), 0);
  EXPECT_GT(wcscmp(u"b", u"a"), 0);
  EXPECT_EQ(_wcsnicmp(u"HoleX", u"holeY", 4), 0);
  WCHAR buf[32];
  wcscpy(buf, u"Course");
  wcscat(buf, u".crs");
  EXPECT_EQ(wcslen(buf), 10u);
  EXPECT_EQ(wcsrchr(buf, u'.') - buf, 6);
  EXPECT_EQ(wcsstr(buf, u"rse") - buf, 3);
  // The count of 4 includes the terminator, leaving three characters.
  lstrcpynW(buf, u"abcdef", 4);
  EXPECT_EQ(std::u16string(buf), u"abc");
  WCHAR* end;
  EXPECT_EQ(wcstol(u"  -42xyz", &end, 10), -42);
  EXPECT_EQ(std::u16string(end), u"xyz");
  EXPECT_EQ(wcstoul(u"ff", nullptr, 16), 255u);
  EXPECT_DOUBLE_EQ(wcstod(u"3.25", nullptr), 3.25);
  EXPECT_EQ(std::u16string(_itow(-1234, buf, 10)), u"-1234");
  EXPECT_EQ(std::u16string(_itow(255, buf, 16)), u"ff");
  EXPECT_EQ(_wtoi(u"101"), 101);
}

// Holds the finished output, so a row can fail without stopping the rows after it.
struct FmtCase {
  const WCHAR* expect;
  std::u16string got;
};

// Output has to fit 256 units with its terminator. The return value is a copy, made before buf
// goes out of scope.
std::u16string F(const WCHAR* fmt, ...) {
  WCHAR buf[256];
  va_list ap;
  va_start(ap, fmt);
  vswprintf(buf, 256, fmt, ap);
  va_end(ap);
  return buf;
}

// In a wide format %s takes wide text and %S narrow text, while %hs and %ls fix the width
// themselves. Zero padding counts the sign: -42 in %05d gives -0042. An unknown conversion such as
// %q is printed as it stands.
TEST(Text, FormatterTable) {
  const FmtCase cases[] = {
      {u"[42]", F(u"[%d]", 42)},
      {u"[  -42]", F(u"[%5d]", -42)},
      {u"[-0042]", F(u"[%05d]", -42)},
      {u"[42   ]", F(u"[%-5d]", 42)},
      {u"[+7]", F(u"[%+d]", 7)},
      {u"[007]", F(u"[%.3d]", 7)},
      {u"[4294967295]", F(u"[%u]", 0xFFFFFFFFu)},
      {u"[-1]", F(u"[%ld]", LONG(-1))},
      {u"[ff FF 0xff 17]", F(u"[%x %X %#x %o]", 255, 255, 255, 15)},
      {u"[-9000000000]", F(u"[%I64d]", (long long)-9000000000LL)},
      {u"[18446744073709551615]", F(u"[%I64u]", ~0ULL)},
      {u"[123456789abc]", F(u"[%llx]", 0x123456789abcULL)},
      {u"[\u00E9t\u00E9]", F(u"[%s]", u"\u00E9t\u00E9")},
      {u"[\u20AC8]", F(u"[%S]", "\x80" "8")},
      {u"[ab/cd]", F(u"[%hs/%ls]", "ab", u"cd")},
      {u"[   ab|cd   ]", F(u"[%5s|%-5S]", u"ab", "cd")},
      {u"[abc]", F(u"[%.3s]", u"abcdef")},
      {u"[  abc]", F(u"[%*.*s]", 5, 3, u"abcdef")},
      {u"[x\u20AC]", F(u"[%c%C]", u'x', '\x80')},
      {u"[3.14 2.50e+00 0.125]", F(u"[%.2f %.2e %g]", 3.14159, 2.5, 0.125)},
      {u"[  1.5]", F(u"[%5.1f]", 1.5)},
      {u"[100%]", F(u"[%d%%]", 100)},
      {u"[(null)]", F(u"[%s]", (const WCHAR*)nullptr)},
      {u"[%q]", F(u"[%q]")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, std::u16string(c.expect));
}

TEST(Text, FormatterTruncatesWithinCount) {
  WCHAR buf[6];
  // Truncated output returns -1 but is still terminated: five characters and the zero fill the six
  // units.
  EXPECT_EQ(_snwprintf(buf, 6, u"%s", u"abcdefgh"), -1);
  EXPECT_EQ(std::u16string(buf), u"abcde");
  EXPECT_EQ(swprintf(buf, 6, u"%d", 12345), 5);
  // wsprintfW stops at its 1024-character limit.
  std::u16string longText(3000, u'x');
  // Larger than the limit, so the limit and not the buffer ends the text.
  std::u16string out(2000, u'\0');
  EXPECT_EQ(wsprintfW(out.data(), u"%s", longText.c_str()), 1023);
  EXPECT_EQ(wcslen(out.c_str()), 1023u);
  char a[64];
  // In a narrow format the roles swap: %s is narrow and %S wide. The length is 2 + 1 + 2 + 2 = 7,
  // the unmappable character counting as one '?'.
  EXPECT_EQ(wsprintfA(a, "%s=%S %d", "k\xE9", u"\u20AC\u4E2D", 5), 7);
  EXPECT_STREQ(a, "k\xE9=\x80? 5");
}

}  // namespace
