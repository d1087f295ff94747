/*
 * Drives the round's timer table, its modal popup and its message lines on the driven clock, where
 * time is read from the test platform. The timer table is shared: the popup and the message lines
 * each hold a timer in it while they are active, so a timer left behind changes later slot counts.
 * PopupRun returns only when the popup has closed, so whatever should happen meanwhile is
 * scheduled before the call. New message lines enter at index 0 and push older ones up.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base.h"

#include "round/gametimer.h"
#include "round/playscreen.h"
#include "tests/round_logic/windowfixture.h"

namespace {

class TimersTest : public roundtest::WindowFixture {};

int SlotsUsed() {
  int n = 0;
  // A slot with id 0 is free; the comparison adds 1 for a used slot and 0 for a free one.
  for (const GameTimerSlot& s : g_GameTimers.slots) n += s.id != 0;
  return n;
}

TEST_F(TimersTest, EachIdIsSetOnceAndKillAllKeepsThePopup) {
  const int before = SlotsUsed();
  GameTimerSet(hwnd_, TIMER_PLAY, 18);
  GameTimerSet(hwnd_, TIMER_PLAY, 18);
  EXPECT_EQ(SlotsUsed(), before + 1);
  // Killing an id that is not set gives -1, killing a set one gives 1.
  EXPECT_EQ(GameTimerKill(TIMER_NET_POLL), -1);
  EXPECT_EQ(GameTimerKill(TIMER_PLAY), 1);
  EXPECT_EQ(GameTimerKill(TIMER_PLAY), -1);
  for (UINT id : {TIMER_PLAY, TIMER_POPUP, TIMER_NET_POLL, TIMER_MESSAGE_LINES, TIMER_FLIGHT}) GameTimerSet(hwnd_, id, 50);
  GameTimerKillAll();
  EXPECT_TRUE(GameTimerIsSet(TIMER_POPUP));
  EXPECT_FALSE(GameTimerIsSet(TIMER_PLAY));
  EXPECT_FALSE(GameTimerIsSet(TIMER_FLIGHT));
  // KillAll spares the popup timer, so it is killed by its id; otherwise the final count could not
  // be 0.
  GameTimerKill(TIMER_POPUP);
  // A full table takes nothing more.
  for (UINT id = 1; id <= kGameTimerSlots + 2; ++id) GameTimerSet(hwnd_, 500 + id, 100);
  EXPECT_EQ(SlotsUsed(), kGameTimerSlots);
  // The last two ids never got a slot, and killing them leaves the table unharmed.
  for (UINT id = 1; id <= kGameTimerSlots + 2; ++id) GameTimerKill(500 + id);
  EXPECT_EQ(SlotsUsed(), 0);
}

TEST_F(TimersTest, PopupClosesAfterItsDuration) {
  const DWORD start = plat::testing::Now();
  PopupRun(u"Ball Traveled 12.00 Yards", 1500, 0);
  EXPECT_GE(plat::testing::Now() - start, 1500u);
  EXPECT_LT(plat::testing::Now() - start, 1700u);
  EXPECT_EQ(g_popupOpen, 0);
  EXPECT_EQ(g_appMode, APPMODE_ROUND);
  EXPECT_FALSE(GameTimerIsSet(TIMER_POPUP));
}

TEST_F(TimersTest, PopupClosesOnATap) {
  const DWORD start = plat::testing::Now();
  // The tap comes 200 ms in, so ending below 1000 ms shows that the 5000 ms did not run out.
  plat::testing::After(200, [] { plat::testing::TapWindow(plat::testing::FindByClass(WC_DIALOG)); });
  PopupRun(u"O.B.", 5000, 1);
  EXPECT_LT(plat::testing::Now() - start, 1000u);
}

TEST_F(TimersTest, PopupHandsAQuitOnAndHonoursTheModalAbort) {
  plat::testing::After(100, [] { PostQuitMessage(7); });
  // The popup's own loop takes the quit message; it has to post it again with its code, 7, or the
  // caller's loop would never see it.
  PopupRun(u"Water hazard", 5000, 0);
  EXPECT_LT(plat::testing::Now(), 1000u);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  // The main window closed while the popup ran: the popup ends and asks to quit.
  plat::testing::After(100, [this] {
    g_modalAbort = 1;
    // WM_NULL does nothing itself, but it puts a message in the queue for the popup's loop to wake
    // on.
    PostMessageW(hwnd_, WM_NULL, 0, 0);
  });
  PopupRun(u"Water hazard", 5000, 0);
  EXPECT_LT(plat::testing::Now(), 2000u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

std::u16string Line(int i) { return g_MessageLines[i].text; }

TEST_F(TimersTest, MessageLinesScrollAndExpire) {
  // The last character is the kind and is not shown: 1 is chat with the name in front, 2 a notice.
  // Five lines go into four places, so "one" drops out and "two" ends at index 3.
  for (const char16_t* t : {u"one1", u"two1", u"three1", u"four2", u"five1"}) EXPECT_EQ(MessageLinesAdd(u"Ann", t), 1);
  EXPECT_EQ(Line(0), u"Ann: five");
  EXPECT_EQ(Line(1), u"four");  // a notice shows no name
  EXPECT_EQ(g_MessageLines[1].colour, RGB(255, 0, 0));
  EXPECT_EQ(g_MessageLines[0].colour, RGB(255, 255, 255));
  EXPECT_EQ(Line(3), u"Ann: two");  // the first line is gone
  EXPECT_TRUE(GameTimerIsSet(TIMER_MESSAGE_LINES));
  // The argument is the time to judge by, so no waiting is needed: all lines outlive 3000 ms and
  // none is left at 4100 ms.
  EXPECT_EQ(MessageLinesExpire(GetTickCount() + 3000), 0);
  EXPECT_EQ(MessageLinesExpire(GetTickCount() + 4100), 1);
  EXPECT_EQ(MessageLinesInUse(), 0);
}

TEST_F(TimersTest, MessageLineBoundsAndKinds) {
  EXPECT_EQ(MessageLinesAdd(u"Ann", u"no kind"), 0);
  EXPECT_EQ(MessageLinesAdd(u"Ann", u""), 0);
  EXPECT_EQ(MessageLinesAdd(u"Ann", u"1"), 1);  // an empty chat text
  EXPECT_EQ(Line(0), u"Ann: ");
  EXPECT_EQ(MessageLinesAdd(u"ABCDEFGHIJKLMNOPQRSTUVWXY", u"hi1"), 1);
  // The name of 25 letters is cut to 19, A to S.
  EXPECT_EQ(Line(0), u"ABCDEFGHIJKLMNOPQRS: hi");
  std::u16string longText(300, u'x');
  longText += u'2';
  EXPECT_EQ(MessageLinesAdd(nullptr, longText.c_str()), 1);
  EXPECT_EQ(Line(0).size(), 99u);
  longText.back() = u'1';
  EXPECT_EQ(MessageLinesAdd(std::u16string(40, u'n').c_str(), longText.c_str()), 1);
  // The longest chat line is 19 of the name, 2 for the colon and space, and 99 of the text, 120 in
  // all.
  EXPECT_EQ(Line(0).size(), 19u + 2u + 99u);
}

TEST_F(TimersTest, NetworkChatLinesAreBounded) {
  uint8_t payload[64] = {};
  const char name[] = "RemotePlayerNameLong";
  for (int i = 0; i < 16; ++i) payload[i] = uint8_t(name[i]);  // no terminator in the 16 bytes
  const char16_t text[] = u"gg1";
  for (int i = 0; i < 3; ++i) {
    // The text starts at byte 18, two bytes a character with the low byte first; three characters
    // end at 24, the length passed below.
    payload[18 + 2 * i] = uint8_t(text[i] & 0xFF);
    payload[19 + 2 * i] = uint8_t(text[i] >> 8);
  }
  EXPECT_EQ(MessageLinesAddNetChat(payload, 24), 1);
  // The name field holds 16 bytes, but at most 15 are shown, so the final "e" of "Name" is lost.
  EXPECT_EQ(Line(0), u"RemotePlayerNam: gg");
  EXPECT_EQ(MessageLinesAddNetChat(payload, 19), 0);  // no room for a character
  EXPECT_EQ(MessageLinesAddNetChat(nullptr, 64), 0);
}

}  // namespace
