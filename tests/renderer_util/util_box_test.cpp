// The renderer's message and error boxes.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"
#include "renderer/util.h"

namespace {

TEST(UtilBoxes, ErrorBoxOwnerTextAndCaption) {
  plat::testing::Begin();
  ErrorHWND = nullptr;
  UtilErrorBox("Can't open course", "Ulmex");
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);  // the missing owner is told first
  EXPECT_EQ(boxes[0].text, u"ErrorHWND is NULL");
  EXPECT_EQ(boxes[0].caption, u"");
  EXPECT_EQ(boxes[1].text, u"Can't open course");
  EXPECT_EQ(boxes[1].caption, u"Ulmex");

  plat::testing::ClearMessageBoxes();
  std::string longText(150, 'm');
  longText += "tail";
  UtilMessageBoxA(nullptr, longText.c_str(), "Caption");
  UtilMessagef("Hole %02d of %d", 3, 18);
  boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);  // the last with its "ErrorHWND is NULL" first
  EXPECT_EQ(boxes[0].text, std::u16string(99, u'm'));  // cut to 99 characters
  EXPECT_EQ(boxes[2].text, u"Hole 03 of 18");
  EXPECT_EQ(boxes[2].caption, u"Message");
  // A text too long for the conversion buffer is still shown, cut.
  plat::testing::ClearMessageBoxes();
  std::string huge(2000, 'h');
  UtilMessageBoxA(nullptr, huge.c_str(), "Caption");
  boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, std::u16string(99, u'h'));
}

}  // namespace
