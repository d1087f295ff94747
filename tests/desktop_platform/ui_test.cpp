// The 8-bit window, dialog and message box calls keep accented texts.
#include "platform/testing.h"
#include "tests/desktop_platform/desktop_fixture.h"

namespace {
// Leaves every message to the 8-bit default handler, so the texts read back are the ones the
// default handling keeps.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }
}  // namespace

TEST(DesktopTexts, EightBitTextsRoundTrip) {
  plat::testing::Begin();
  WNDCLASSA wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "Harblin_Frame\xE9";
  ASSERT_NE(RegisterClassA(&wc), 0);
  const char* texts[] = {"Course Manager", "Caf\xE9 M\xFCller \xA9 2003", "", "\xC0\xFF"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    HWND w = CreateWindowExA(0, "Harblin_Frame\xE9", t, WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Each pass destroys its window before the next is made, so the class name alone must lead to
    // this one.
    EXPECT_EQ(FindWindowA("Harblin_Frame\xE9", nullptr), w);
    char buf[64];
    EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), int(strlen(t)));
    EXPECT_STREQ(buf, t);
    EXPECT_EQ(GetWindowTextLengthA(w), int(strlen(t)));
    // The literal is split because a hex escape would otherwise take the following e as another
    // digit.
    ASSERT_TRUE(SetWindowTextA(w, "Stra\xDF" "e"));
    WCHAR wide[16];
    GetWindowTextW(w, wide, 16);
    EXPECT_EQ(std::u16string(wide), u"Stra\u00dfe");
    // The size of 4 includes the terminator, so 3 characters are copied and 3 is returned.
    EXPECT_EQ(SendMessageA(w, WM_GETTEXT, 4, (LPARAM)buf), 3);  // cut to the buffer, terminated
    EXPECT_STREQ(buf, "Str");
    DestroyWindow(w);
  }
  EXPECT_EQ(MessageBoxA(nullptr, "Can't connect to device \xE9", "Syncronization", MB_ICONERROR), IDOK);
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Can't connect to device \u00e9");
  EXPECT_EQ(boxes[0].caption, u"Syncronization");
  // The class can go only because each pass has destroyed its window.
  EXPECT_TRUE(UnregisterClassA("Harblin_Frame\xE9", nullptr));
}
