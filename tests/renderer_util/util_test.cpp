// Tokens, the data folder, conversions and the game's own formatter.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>

#include "renderer/util.h"

namespace {

// Exercises the text helpers by comparing their results with exact strings. The formatter cases
// are tables of small functions: each writes into a buffer lent by this helper or its UTF-16 twin
// below, and the finished string is compared with the expected one. The buffer starts out full of
// X, so text left without a terminator cannot pass by luck. Words, tokens and conversions come
// back in static buffers instead, so a pointer kept from one call shows the text of the next.
std::string A(std::function<void(char*)> f) {
  char buf[256];
  std::memset(buf, 'X', sizeof buf);
  f(buf);
  return buf;
}

std::u16string W(std::function<void(WCHAR*)> f) {
  WCHAR buf[256];
  // Filled unit by unit, because memset works in bytes and would make each unit 0x5858 instead of
  // the letter X.
  for (auto& c : buf) c = u'X';
  f(buf);
  return buf;
}

TEST(UtilTokens, WordsAndTokens) {
  // The line ends in CR LF, and "beta" has to come back without them, so line ends must count as
  // white space.
  const char* line = "  alpha  beta\r\n";
  ASSERT_NE(UtilGetWord(line, 0), nullptr);
  EXPECT_STREQ(UtilGetWord(line, 0), "alpha");
  EXPECT_STREQ(UtilGetWord(line, 1), "beta");
  EXPECT_EQ(UtilGetWord(line, 2), nullptr);
  EXPECT_EQ(UtilGetWord(line, -1), nullptr);
  EXPECT_EQ(UtilGetWord("", 0), nullptr);
  EXPECT_EQ(UtilGetWord(" \t ", 0), nullptr);
  // Runs of delimiters count as one; the last token runs to the end.
  EXPECT_STREQ(UtilGetToken("a,,b;c", 2, ",;"), "c");
  // The tokens of "a,,b;c" are a, b and c, so index 1 is b and not an empty token between the
  // commas.
  EXPECT_STREQ(UtilGetToken("a,,b;c", 1, ",;"), "b");
  // One static buffer: the next call overwrites the token.
  char* first = UtilGetWord("one two", 0);
  char* second = UtilGetWord("one two", 1);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "two");
  // A token longer than the buffer is cut, not overrun.
  std::string longLine(400, 'q');
  ASSERT_NE(UtilGetWord(longLine.c_str(), 0), nullptr);
  EXPECT_EQ(std::strlen(UtilGetWord(longLine.c_str(), 0)), 255u);
}

TEST(UtilDataDir, EndsInOneBackslash) {
  ASSERT_EQ(UtilSetDataDir(u"\\Darudir\\"), 1);
  EXPECT_EQ(std::u16string(g_DataDir), u"\\Darudir\\");
  ASSERT_EQ(UtilSetDataDir(u"\\Darudir"), 1);
  EXPECT_EQ(std::u16string(g_DataDir), u"\\Darudir\\");
  // 98 characters and the backslash fit; 99 without one do not.
  std::u16string fits(98, u'a');
  ASSERT_EQ(UtilSetDataDir(fits.c_str()), 1);
  EXPECT_EQ(std::u16string(g_DataDir), fits + u"\\");
  std::u16string tooLong(99, u'b');
  EXPECT_EQ(UtilSetDataDir(tooLong.c_str()), 0);
  EXPECT_EQ(UtilSetDataDir(u""), 0);
  // Both refused calls, the too long path and the empty one, must leave the earlier folder in
  // place.
  EXPECT_EQ(std::u16string(g_DataDir), fits + u"\\");
}

TEST(UtilFormat, EightBitQuirks) {
  struct Case {
    const char* name;
    std::function<void(char*)> run;
    const char* expect;
  };
  // A width pads with zeros even without a leading zero of its own, and the padding goes before
  // the sign: -12 is three characters, so a width of 5 gives two zeros and then -12. Hexadecimal
  // ignores its width, and %f writes seven decimals. An unknown conversion consumes nothing, so in
  // %q%d the 5 is still there for %d.
  const Case cases[] = {
      {"%02d", [](char* b) { StrFormatA(b, "%02d", 7); }, "07"},
      {"%5d pads with zeros too", [](char* b) { StrFormatA(b, "%5d", 42); }, "00042"},
      {"%d negative", [](char* b) { StrFormatA(b, "%d", -12); }, "-12"},
      {"%05d: zeros before the sign", [](char* b) { StrFormatA(b, "%05d", -12); }, "00-12"},
      {"width shorter than the number", [](char* b) { StrFormatA(b, "%2d", 12345); }, "12345"},
      {"%x", [](char* b) { StrFormatA(b, "%x", 255); }, "ff"},
      {"%x negative", [](char* b) { StrFormatA(b, "%x", -1); }, "ffffffff"},
      {"%x ignores a width", [](char* b) { StrFormatA(b, "%4x", 10); }, "a"},
      {"%s NULL", [](char* b) { StrFormatA(b, "[%s]", static_cast<const char*>(nullptr)); }, "[]"},
      {"%s", [](char* b) { StrFormatA(b, "%s-%s", "ab", "cd"); }, "ab-cd"},
      {"%% writes nothing", [](char* b) { StrFormatA(b, "100%%"); }, "100"},
      {"unknown conversion takes no argument", [](char* b) { StrFormatA(b, "%q%d", 5); }, "5"},
      {"%f", [](char* b) { StrFormatA(b, "%f", 12.5); }, "12.5000000"},
      {"%f negative", [](char* b) { StrFormatA(b, "%f", -0.25); }, "-0.2500000"},
      {"%f small", [](char* b) { StrFormatA(b, "%f", 0.001); }, "0.0010000"},
      {"mixed", [](char* b) { StrFormatA(b, "Hole %02d: %s %d", 3, "par", 4); }, "Hole 03: par 4"},
      {"a trailing %", [](char* b) { StrFormatA(b, "50%"); }, "50"},
      {"a trailing %0", [](char* b) { StrFormatA(b, "50%0"); }, "50"},
  };
  for (const Case& c : cases) EXPECT_EQ(A(c.run), c.expect) << c.name;
}

TEST(UtilFormat, Utf16Quirks) {
  struct Case {
    const char* name;
    std::function<void(WCHAR*)> run;
    const char16_t* expect;
  };
  // Here a width needs its leading zero. Without it %2d writes only the letter d and takes no
  // argument, which leaves the 7 for the %d that follows.
  const Case cases[] = {
      {"%02d", [](WCHAR* b) { StrFormatW(b, u"%02d", 7); }, u"07"},
      {"%2d writes the letter d", [](WCHAR* b) { StrFormatW(b, u"%2d", 7); }, u"d"},
      {"%2d takes no argument", [](WCHAR* b) { StrFormatW(b, u"%2d%d", 7); }, u"d7"},
      {"%05d negative", [](WCHAR* b) { StrFormatW(b, u"%05d", -12); }, u"00-12"},
      {"%x", [](WCHAR* b) { StrFormatW(b, u"%x", 0xBEEF); }, u"beef"},
      {"%s takes UTF-16", [](WCHAR* b) { StrFormatW(b, u"Ulmex-%s", u"Green Hills"); }, u"Ulmex-Green Hills"},
      {"%s NULL", [](WCHAR* b) { StrFormatW(b, u"%s!", static_cast<const WCHAR*>(nullptr)); }, u"!"},
      {"%f", [](WCHAR* b) { StrFormatW(b, u"%f", 3.0); }, u"3.0000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(W(c.run), c.expect) << c.name;
}

TEST(UtilFormat, BoundedFormsStayInTheirBuffer) {
  char small[8];
  // A va_list has to be started inside a variadic function, so this one wraps the bounded
  // formatter.
  auto run = [&](const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = StrVFormatNA(small, sizeof small, fmt, ap);
    va_end(ap);
    return n;
  };
  // The result counts the characters stored, not the length wanted: eight bytes hold seven
  // characters and the terminator.
  EXPECT_EQ(run("%s", "a long text here"), 7);
  EXPECT_STREQ(small, "a long ");
  char buf[32];
  FloatToStrA(-7.0, buf);
  EXPECT_STREQ(buf, "-7.0000000");
}

TEST(UtilConvert, StaticBuffersAndTheirLimits) {
  // The lengths sit on either side of each limit: 254 UTF-16 units convert and 255 do not, 511
  // bytes convert and 512 do not. Unlike an overlong token, an overlong text is refused with null
  // and not cut.
  std::u16string w254(254, u'x'), w255(255, u'x');
  ASSERT_NE(W_to_C(w254.c_str()), nullptr);
  EXPECT_EQ(std::string(W_to_C(w254.c_str())), std::string(254, 'x'));
  EXPECT_EQ(W_to_C(w255.c_str()), nullptr);
  std::string c511(511, 'y'), c512(512, 'y');
  ASSERT_NE(C_to_W(c511.c_str()), nullptr);
  EXPECT_EQ(std::u16string(C_to_W(c511.c_str())), std::u16string(511, u'y'));
  EXPECT_EQ(C_to_W(c512.c_str()), nullptr);
  // The handheld's code page, both ways.
  EXPECT_EQ(std::u16string(C_to_W("\x80 caf\xE9")), u"\u20AC caf\u00E9");
  EXPECT_STREQ(W_to_C(u"\u20AC caf\u00E9"), "\x80 caf\xE9");
  // Each call overwrites its buffer.
  WCHAR* a = C_to_W("first");
  WCHAR* b = C_to_W("second");
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::u16string(a), u"second");
}

TEST(UtilRect, ContainsXZ) {
  const float rect[4] = {10.0f, -5.0f, -10.0f, 5.0f};  // max z, min x, min z, max x
  EXPECT_EQ(RectContainsXZ(rect, 0.0f, 0.0f), 1);
  // The arguments are x and then z, while the array starts with z, so this point is the corner of
  // max x and max z.
  EXPECT_EQ(RectContainsXZ(rect, 5.0f, 10.0f), 1);    // edges count
  EXPECT_EQ(RectContainsXZ(rect, -5.0f, -10.0f), 1);
  EXPECT_EQ(RectContainsXZ(rect, 5.1f, 0.0f), 0);
  EXPECT_EQ(RectContainsXZ(rect, 0.0f, -10.5f), 0);
  // The heights 2 and 5 play no part in the rectangle; only x and z of the two corners are taken
  // over.
  Box3 box{{-1.0f, 2.0f, -3.0f}, {4.0f, 5.0f, 6.0f}};
  float fromBox[4];
  RectFromBoxXZ(fromBox, box);
  EXPECT_EQ(fromBox[0], 6.0f);
  EXPECT_EQ(fromBox[1], -1.0f);
  EXPECT_EQ(fromBox[2], -3.0f);
  EXPECT_EQ(fromBox[3], 4.0f);
  Vec3 corners[4];
  RectCornersXZ(fromBox, corners);
  // Pairs of x and z. The walk starts at min x and max z, goes to min z, across to max x and back
  // to max z, so neighbours in the array share an edge.
  const float expect[4][2] = {{-1, 6}, {-1, -3}, {4, -3}, {4, 6}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i].x, expect[i][0]);
    EXPECT_EQ(corners[i].y, 0.0f);
    EXPECT_EQ(corners[i].z, expect[i][1]);
  }
}

}  // namespace
