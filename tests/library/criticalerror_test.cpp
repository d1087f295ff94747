// The error box's title and text.
#include <gtest/gtest.h>

#include <string>

#include "library/criticalerror.h"

namespace {

// Checks how CriticalErrorFormat turns a path, a line number and a message into a box title and
// text. The title is what follows the last slash of either kind, so a path ending in one gives an
// empty title. The text is the line in brackets, a colon, the message and a newline.
TEST(CriticalError, TitleAndText) {
  struct Case {
    const char* path;
    int line;
    const char16_t* message;
    const char16_t* title;
    const char16_t* text;
  };
  const Case cases[] = {
      {"C:\\src\\zentrik\\Lzhcomp", 12, u"size zero", u"Lzhcomp", u"[12]:size zero\n"},
      {"BitmapManager", 340, u"mmopen error", u"BitmapManager", u"[340]:mmopen error\n"},
      {"/host/build/library/MaskedBitmap", 7, u"", u"MaskedBitmap", u"[7]:\n"},
      {"dir\\", -3, u"x", u"", u"[-3]:x\n"},
  };
  for (const Case& c : cases) {
    // One more than the maximum, for the terminating zero.
    WCHAR title[kCriticalTitleMax + 1];
    WCHAR text[kCriticalTextMax + 1];
    CriticalErrorFormat(c.path, c.line, c.message, title, text);
    EXPECT_EQ(std::u16string(title), c.title) << c.path;
    EXPECT_EQ(std::u16string(text), c.text) << c.path;
  }
}

TEST(CriticalError, LongTitleAndTextAreCut) {
  std::string longName(80, 'n');
  std::u16string longMessage(400, u'm');
  WCHAR title[kCriticalTitleMax + 1];
  WCHAR text[kCriticalTextMax + 1];
  CriticalErrorFormat(longName.c_str(), 123456, longMessage.c_str(), title, text);
  EXPECT_EQ(std::u16string(title), std::u16string(47, u'n'));
  std::u16string t(text);
  // The prefix [123456]: takes 9 characters, which leaves 246 for the 400-character message.
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.substr(0, 9), u"[123456]:");
}

}  // namespace
