// Display modes, the HUD layout, the Wide turn, the interval timers and the projected point
// tests.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "renderer/framebuffer.h"
#include "round/screenmode.h"
#include "round/viewutil.h"
#include "viewfixture.h"

namespace {

using viewtest::ViewWorld;

// Checks the screen set-up code through the program's own globals: display modes resize the frame
// and window, the HUD layout follows them, and the Wide style turns coordinates. ScreenModes
// starts every test from the mode that ViewWorld sets, so a test changes g_ScreenInfo first and
// then calls ScreenSetDisplayMode to make the layout follow. The timer and point tests need no
// window and work on plain values. AppValues writes registry values under a fresh device root and
// reads them back through RegReadAppValue.
class ScreenModes : public ViewWorld {
 protected:
  // ViewWorld::SetUp reads loadHole_ at its end, so the flag must be cleared before the call.
  // These tests need the window and buffers but no hole.
  void SetUp() override {
    loadHole_ = false;
    ViewWorld::SetUp();
  }
  RECT WindowRect() {
    RECT r;
    GetWindowRect(g_hwndMain, &r);
    return r;
  }
};

TEST_F(ScreenModes, Mode1AnchorsTheInfoPanel) {
  EXPECT_EQ(g_ScreenInfo.frameWidth, 240);
  EXPECT_EQ(g_ScreenInfo.frameHeight, 296);
  EXPECT_FLOAT_EQ(g_HudLayout.xScale, 240 * 0.004166667f);
  EXPECT_FLOAT_EQ(g_HudLayout.yScale, 296 * 0.0034246575f);
  EXPECT_EQ(g_HudLayout.infoX, 33);
  EXPECT_EQ(g_HudLayout.infoY, 55);  // 55.75 truncated
  EXPECT_EQ(g_HudLayout.insetWidth, 80);
  EXPECT_EQ(g_HudLayout.insetHeight, 121);
  EXPECT_EQ(g_FrameBuffer.width, 240);
  EXPECT_EQ(g_FrameBuffer.height, 296);
  EXPECT_FLOAT_EQ(g_FrameBuffer.zoom, 1.0f);
  EXPECT_NE(g_RenderContext.zBuffer, nullptr);
  EXPECT_EQ(g_CourseView.renderer, &g_RenderContext);
}

TEST_F(ScreenModes, Mode5MakesAZoomedFrameAndWindow) {
  ScreenSetDisplayMode(DISPLAY_300X220);
  EXPECT_EQ(g_FrameBuffer.width, 300);
  EXPECT_EQ(g_FrameBuffer.height, 220);
  EXPECT_FLOAT_EQ(g_FrameBuffer.zoom, 2.0f);
  const RECT r = WindowRect();
  // The window measures the frame times the zoom: 300 * 2 = 600 and 220 * 2 = 440.
  EXPECT_EQ(r.right - r.left, 600);
  EXPECT_EQ(r.bottom - r.top, 440);
  EXPECT_EQ(g_displayMode, DISPLAY_300X220);
}

TEST_F(ScreenModes, Mode12ChangesOnlyTheLayout) {
  uint8_t* bits = g_FrameBuffer.bits;
  const RECT before = WindowRect();
  g_ScreenInfo.wide = 1;
  ScreenSetDisplayMode(DISPLAY_RELAYOUT);
  EXPECT_EQ(g_FrameBuffer.bits, bits);
  // DISPLAY_RELAYOUT is a request and not a mode to remember, so the stored mode stays as it was.
  EXPECT_EQ(g_displayMode, DISPLAY_240X296);
  const RECT after = WindowRect();
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  // The Wide exceptions of mode 1.
  EXPECT_EQ(g_HudLayout.arrowOffsetX, int16_t(1.0f * -131));
  EXPECT_EQ(g_HudLayout.lieIconX, 40);
  EXPECT_EQ(g_HudLayout.lieIconY, 250);
  g_ScreenInfo.wide = 0;
  ScreenSetDisplayMode(DISPLAY_RELAYOUT);
  EXPECT_EQ(g_HudLayout.lieIconX, 200);
}

TEST_F(ScreenModes, UnknownModeIsRefusedAndNothingChanges) {
  plat::testing::ClearMessageBoxes();
  uint8_t* bits = g_FrameBuffer.bits;
  for (int mode : {0, 3, 7, 13, 99}) {
    ScreenSetDisplayMode(mode);
    EXPECT_EQ(g_displayMode, DISPLAY_240X296);
    EXPECT_EQ(g_FrameBuffer.bits, bits);
  }
  const auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 5u);
  // Each refused mode raises one box, in call order, so index 2 belongs to mode 7.
  EXPECT_EQ(boxes[2].text, u"Can't Support Mode [7]");
}

TEST_F(ScreenModes, WideTurnsPointsAndRectangles) {
  ScreenInfo info = g_ScreenInfo;
  info.wide = 0;
  int32_t x = 100, y = 50;
  ScreenTurnPoint(&info, &x, &y);
  EXPECT_EQ(x, 100);  // upright: unchanged
  info.wide = 1;
  // In a frame 240 wide the turn gives x = 240 - y = 190 and y = old x = 100.
  ScreenTurnPoint(&info, &x, &y);
  EXPECT_EQ(x, 190);
  EXPECT_EQ(y, 100);
  info.turnScale = 1;
  x = 100, y = 50;
  ScreenTurnPoint(&info, &x, &y);
  // With turnScale the axes are also stretched to the other side's length, in integers: 240 - 40 =
  // 200 and 29600 / 240 = 123.
  EXPECT_EQ(x, 240 - 50 * 240 / 296);
  EXPECT_EQ(y, 100 * 296 / 240);
  info.turnScale = 0;
  RECT r = {10, 20, 30, 60};
  ScreenTurnRect(&info, &r);
  // The old bottom makes the new left (240 - 60) and the old top the new right (240 - 20), so left
  // stays below right after the turn.
  EXPECT_EQ(r.left, 180);
  EXPECT_EQ(r.right, 220);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.bottom, 30);
}

TEST(IntervalTimers, ElapsesAfterThePeriodAndFlipsThePhase) {
  plat::testing::Begin();
  IntervalTimers t;
  IntervalTimersInit(&t);
  t.period[0] = 500;
  // The driven clock moves by 1 ms at every read: the next read gives g + 1.
  uint32_t g = GetTickCount();
  t.lastTick[0] = g + 1 - 500;
  EXPECT_EQ(IntervalTimerElapsed(&t, 0), 0);  // 500 ms: not yet
  EXPECT_EQ(t.phase[0], 0u);
  t.lastTick[0] = g + 2 - 501;
  EXPECT_EQ(IntervalTimerElapsed(&t, 0), 1);  // 501 ms
  // The phase flips all its bits at each elapse, so it alternates between 0 and 0xFFFFFFFF.
  EXPECT_EQ(t.phase[0], 0xFFFFFFFFu);
  EXPECT_EQ(t.lastTick[0], g + 2);
  EXPECT_EQ(IntervalTimerElapsed(&t, 0), 0);  // just elapsed
  plat::testing::Advance(600);
  EXPECT_EQ(IntervalTimerElapsed(&t, 0), 1);
  EXPECT_EQ(t.phase[0], 0u);
  EXPECT_EQ(IntervalTimerElapsed(&t, 4), 0);  // no such slot
}

TEST(ScreenPoints, EdgeOfTheFrameCountsAsInside) {
  g_ScreenInfo.frameWidth = 240;
  g_ScreenInfo.frameHeight = 296;
  struct Case {
    int x, y;
    int inside;
  } cases[] = {{240, 10, 1}, {241, 10, 0}, {0, 296, 1}, {0, 297, 0}, {-1, 0, 0}, {120, 148, 1}};
  for (const Case& c : cases) {
    // The first point is well inside, so the result depends on the second alone.
    const ScreenMark pts[2] = {{10, 10, 1, 0.1f}, {c.x, c.y, 1, 0.1f}};
    EXPECT_EQ(ScreenPointsInFrame(pts, 2), c.inside) << c.x << "," << c.y;
  }
  // With no points none lies outside, so the answer is 1.
  EXPECT_EQ(ScreenPointsInFrame(nullptr, 0), 1);
}

}  // namespace

namespace {

class AppValues : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    plat::testing::Begin();
  }
  void Write(const char16_t* name, const std::u16string& value) {
    HKEY key;
    DWORD disp;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Zentrik Ulmex", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, &disp),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * 2));
    RegCloseKey(key);
  }
};

TEST_F(AppValues, ReadsAreBoundedAndAlwaysEnd) {
  Write(u"Screen", u"1");
  // Eight units more than the reader may fill, so that a write past its limit lands in the '#'
  // marks and shows.
  WCHAR buf[REG_APP_VALUE_BYTES / 2 + 8];
  for (WCHAR& c : buf) c = u'#';
  ASSERT_EQ(RegReadAppValue(buf, "Screen"), 1);
  EXPECT_EQ(std::u16string(buf), u"1");
  // A value longer than the buffer: what fits, terminated inside the 100 bytes.
  Write(u"Server", std::u16string(80, u'x'));
  for (WCHAR& c : buf) c = u'#';
  RegReadAppValue(buf, "Server");
  const std::u16string got(buf);
  EXPECT_LT(got.size(), size_t(REG_APP_VALUE_BYTES / 2));
  EXPECT_EQ(buf[REG_APP_VALUE_BYTES / 2], u'#');  // nothing written past the 100 bytes
}

TEST_F(AppValues, AMissingValueQuitsAfterTheMessage) {
  WCHAR buf[REG_APP_VALUE_BYTES / 2];
  plat::testing::ClearMessageBoxes();
  EXPECT_EQ(RegReadAppValue(buf, "Screen"), 0);
  EXPECT_EQ(buf[0], 0);
  const auto boxes = plat::testing::MessageBoxes();
  ASSERT_FALSE(boxes.empty());  // after "ErrorHWND is NULL" when no window owns the boxes
  EXPECT_EQ(boxes.back().text, u"Can't Find Ulmex3D Data [Screen]");
  // The quit request is seen only once the message queue has been run.
  plat::testing::RunUntilIdle();
  EXPECT_TRUE(plat::testing::QuitSeen());
}

}  // namespace
