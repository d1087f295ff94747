// Drawing of the course view: HUD texts through the text log, the HUD words, the aim guide,
// ball and shadow, and screenshots of every view mode upright and Wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "round/statusstrip.h"
#include "round/swing.h"
#include "renderer/framebuffer.h"
#include "round/shot.h"
#include "tests/round_logic/latermodules.h"
#include "round/viewdraw.h"
#include "viewfixture.h"

namespace {

using viewtest::ViewWorld;

struct Drawn {
  int x, y;
  std::u16string text;
  COLORREF colour;
};
std::vector<Drawn> g_drawn;
void Record(int32_t x, int32_t y, LPCWSTR text, COLORREF colour) { g_drawn.push_back({x, y, text, colour}); }

class Drawing : public ViewWorld {
 protected:
  void SetUp() override {
    ViewWorld::SetUp();
    g_drawn.clear();
    g_ScreenTextLog = Record;
  }
  bool Has(const std::u16string& text) const {
    return std::any_of(g_drawn.begin(), g_drawn.end(), [&](const Drawn& d) { return d.text == text; });
  }
  const Drawn* Find(const std::u16string& text) const {
    for (const Drawn& d : g_drawn)
      if (d.text == text) return &d;
    return nullptr;
  }
  void SetWide(int wide) { viewtest::SetWideStyle(wide); }
  static bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
  std::string Shot(const std::string& name) {
    const std::string path = plat::testing::TempDir() + "/" + name + ".png";
    EXPECT_TRUE(plat::testing::SavePng(path));
    return path;
  }
};

TEST(HudWords, ClubNamesLieTextsSlopeAndElevation) {
  const struct {
    int club;
    const char16_t* name;
  } clubs[] = {{0, u"W 1"}, {4, u"W 5"}, {5, u"I 1"}, {13, u"I 9"}, {14, u"PW"}, {15, u"SW"}, {16, u"LW"}, {17, u"PT"}};
  for (const auto& c : clubs) EXPECT_EQ(std::u16string(HudClubName(c.club)), c.name) << c.club;
  EXPECT_EQ(std::u16string(HudClubName(18)), u"");
  const struct {
    int lie;
    const char* texture;
    const char16_t* text;
  } lies[] = {{1, "lie_green", u"GREEN"}, {13, "lie_fair", u"FAIRWAY"},  {4, "lie_bunker2", u"BUNKER"},
              {8, "lie_rough3", u"ROUGH"}, {9, "lie_wild1", u"WILD"},    {12, "lie_forest", u"FOREST"},
              {14, "lie_bridge", nullptr}, {15, "lie_gr", nullptr},       {19, "lie_tee", u"TEE"},
              {16, nullptr, nullptr},      {20, nullptr, nullptr},        {0, nullptr, nullptr}};
  for (const auto& l : lies) {
    SCOPED_TRACE(l.lie);
    if (l.texture == nullptr)
      EXPECT_EQ(HudLieTexture(l.lie), nullptr);
    else
      EXPECT_STREQ(HudLieTexture(l.lie), l.texture);
    if (l.text == nullptr)
      EXPECT_EQ(HudLieText(l.lie), nullptr);
    else
      EXPECT_EQ(std::u16string(HudLieText(l.lie)), l.text);
  }
  const char16_t* slope[] = {u"FLAT", u"LESS", u"LESS", u"MID", u"MID", u"MID", u"STRONG", u"STRONG", u"STRONG"};
  for (int s = 0; s <= 8; ++s) EXPECT_EQ(std::u16string(HudSlopeWord(s)), slope[s]) << s;
  WCHAR t[32];
  const struct {
    float cup, ball;
    const char16_t* text;
  } elev[] = {{3, 0, u"3y UP"}, {1, 1, u"FLAT"}, {0.5f, 0, u"FLAT"}, {0, 2.7f, u"2y DOWN"}};
  for (const auto& e : elev) {
    HudCupElevationText(t, e.cup, e.ball);
    EXPECT_EQ(std::u16string(t), e.text);
  }
  HudStrokesText(t, 8, 8);
  EXPECT_EQ(std::u16string(t), u"   +0");
  HudStrokesText(t, 6, 8);
  EXPECT_EQ(std::u16string(t), u"   -2");
  HudStrokesText(t, 9, 7);
  EXPECT_EQ(std::u16string(t), u"   +2");
}

TEST_F(Drawing, NormalViewHudTexts) {
  InfoSetHoleNumbers(1, 4, 268, 0, 0);
  g_CourseView.environment = {0, 0, 0, 5};
  Frame(VIEW_NORMAL);
  EXPECT_TRUE(Has(u"1"));
  EXPECT_TRUE(Has(u"Par4"));
  EXPECT_TRUE(Has(u"268y"));
  EXPECT_TRUE(Has(u"Ann"));
  EXPECT_TRUE(Has(u"   +0"));
  EXPECT_TRUE(Has(u"Hole 260y"));
  EXPECT_TRUE(Has(u"WIND 0m"));  // off the green the wind, even at speed 0
  EXPECT_TRUE(Has(u"1y UP"));    // the cup stands 1 above the tee
  EXPECT_TRUE(Has(u"TEE"));
  int32_t lo = 0, hi = 0;
  float spread = 0;
  LieEffectRange(InfoGetClub(nullptr), LIE_TEE, &lo, &hi, &spread);
  WCHAR range[24];
  StrFormatW(range, u"%d-%d", lo, hi);
  EXPECT_TRUE(Has(range));
  // The info panel's anchors: the hole number left of the centre, the par right of it.
  const Drawn* par = Find(u"Par4");
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->x, 33 + 13);
  EXPECT_EQ(par->y, 55);
  EXPECT_EQ(par->colour, RGB(255, 255, 0));
  const Drawn* wind = Find(u"WIND 0m");
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(wind->x, 32);
  EXPECT_EQ(wind->y, 30);
  // The aim label: the carry of the driver.
  EXPECT_TRUE(Has(u"230y"));
}

TEST_F(Drawing, SlopeWordAndPanelsOnTheGreen) {
  PlaceBall({0, 1, -245});
  g_CourseView.environment = {0, 7, 300, 5};
  Frame(VIEW_NORMAL);
  EXPECT_TRUE(Has(u"MID"));
  EXPECT_FALSE(Has(u"WIND 7m"));
  EXPECT_TRUE(Has(u"GREEN"));
  EXPECT_TRUE(Has(u"FLAT"));  // cup and ball level
  // The putter: no golfer and no guide, the aim triangle instead; no aim label either.
  EXPECT_FALSE(Has(u"3y"));
}

TEST_F(Drawing, WindArrowOnlyWithWind) {
  const std::vector<uint8_t> blank = [&] {
    g_CourseView.environment = {0, 0, 0, 0};
    Frame(VIEW_FLIGHT);
    return Front();
  }();
  g_CourseView.environment = {200, 6, 0, 0};
  Frame(VIEW_FLIGHT);
  const std::vector<uint8_t> windy = Front();
  EXPECT_GT(Differing(blank, windy), 20);
  EXPECT_TRUE(Has(u"WIND 6m"));
}

TEST_F(Drawing, WideTextsAreTurned) {
  const InsetMap& in = g_CourseView.inset;
  const std::vector<uint8_t> upright(in.pixels, in.pixels + (in.shown.right - in.shown.left) * (in.shown.bottom - in.shown.top));
  SetWide(1);
  // The re-layout renders the inset again for the turned style.
  ASSERT_NE(in.pixels, nullptr);
  const std::vector<uint8_t> turned(in.pixels, in.pixels + (in.shown.right - in.shown.left) * (in.shown.bottom - in.shown.top));
  EXPECT_NE(upright, turned);
  InfoSetHoleNumbers(1, 4, 268, 0, 0);
  Frame(VIEW_NORMAL);
  const Drawn* wind = Find(u"WIND 0m");
  ASSERT_NE(wind, nullptr);
  // (32, 30) turned to (240 - 30, 32).
  EXPECT_EQ(wind->x, 210);
  EXPECT_EQ(wind->y, 32);
  const Drawn* par = Find(u"Par4");
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->x, 240 - (55 - 6));
  EXPECT_EQ(par->y, 33 + 13 + 8);
}

TEST_F(Drawing, BallInTheCupIsNotDrawnAndInWaterOnlyItsShadow) {
  UseMode(VIEW_NORMAL);
  HDC dc = GetDC(g_hwndMain);
  CourseViewRedraw(&g_CourseView, dc, &g_FrameBuffer, VIEW_NORMAL);
  g_FrameBuffer.CopyFrontToBack();
  g_RenderContext.SetDrawTarget(g_FrameBuffer.backBits);
  const Vec3 p = {0, 0, -20};
  BallSetPosition(&g_Ball, &p);
  struct Case {
    int lie;
    bool ball, shadow;
  } cases[] = {{LIE_FAIRWAY, true, true}, {LIE_WATER, false, true}, {LIE_IN_CUP, false, false}};
  for (const Case& c : cases) {
    g_Ball.lie = c.lie;
    CourseViewDrawBallAndShadow(&g_CourseView, nullptr, &g_FrameBuffer);
    const RECT& b = g_CourseView.ballRect;
    const RECT& s = g_CourseView.shadowRect;
    EXPECT_EQ(b.right > b.left, c.ball) << c.lie;
    if (c.lie != LIE_IN_CUP) {
      EXPECT_EQ(s.right > s.left, c.shadow) << c.lie;
    }
    if (c.ball) {
      EXPECT_GE(b.right - b.left, 4);
      EXPECT_LE(b.right - b.left, 8);
    }
  }
  g_RenderContext.ResetDrawTarget();
  ReleaseDC(g_hwndMain, dc);
}

TEST_F(Drawing, AimGuideTracesTheFlightAndEndsWithATriangle) {
  UseMode(VIEW_NORMAL);
  InfoSetClub(8);
  CourseViewSetAim(&g_CourseView, &g_Ball.position, 8, 0);
  HDC dc = GetDC(g_hwndMain);
  CourseViewRedraw(&g_CourseView, dc, &g_FrameBuffer, VIEW_NORMAL);
  g_FrameBuffer.CopyFrontToBack();
  const std::vector<uint8_t> before = Back();
  g_RenderContext.SetDrawTarget(g_FrameBuffer.backBits);
  AimGuideDraw(&g_RenderContext, g_CourseView.holeModel, nullptr, 1);
  g_RenderContext.ResetDrawTarget();
  const AimGuidePath& path = g_AimGuidePath;
  ASSERT_GT(path.count, 6);
  ASSERT_LE(path.count, AIM_GUIDE_POINTS);
  // Point 0 is the ball; the path rises on the screen and narrows with distance.
  ScreenMark ball;
  ProjectScreenMark(&g_RenderContext, &g_Ball.position, &ball);
  EXPECT_EQ(path.points[0].x, ball.x);
  EXPECT_EQ(path.points[0].y, ball.y);
  EXPECT_LT(path.points[path.count - 1].y, path.points[0].y);
  EXPECT_LT(path.points[path.count - 1].half, path.points[0].half + 1);
  // Every point of the path comes from a ball still in flight: one past the last has landed.
  CBall copy = g_Ball;
  ShotLaunchInfo shot = {1.0f, 0, 0.0f, 8, {0, 0, -1}, 0};
  Vec3Sub(&shot.direction, &g_CourseView.aimPoint, &g_Ball.position);
  Vec3Normalize(&shot.direction);
  BallLaunch(&copy, &shot);
  int steps = 0;
  while (BallPreviewStep(&copy, g_CourseView.holeModel) && steps < 100000) ++steps;
  // 6 points one step apart, 6 two apart and so on: the points cover the steps flown.
  int covered = 0, n = 1;
  for (int k = 1; k < path.count; ++k) {
    covered += n;
    if (k % 6 == 0) ++n;
  }
  EXPECT_LE(covered, steps + 1);
  EXPECT_GT(covered + n, steps - n);
  // The band and the yellow triangle darken and mark the back image.
  const std::vector<uint8_t> after = Back();
  EXPECT_GT(Differing(before, after), 30);
  const ScreenMark& last = path.points[path.count - 1];
  // The triangle 10 above the last point: its top row spans x - 5 .. x + 4 (the band may
  // darken its middle).
  const uint8_t yellow = g_MarkerColours[MARKER_YELLOW];
  EXPECT_EQ(after[size_t(last.y - 10) * 240 + last.x - 5], yellow);
  EXPECT_EQ(after[size_t(last.y - 10) * 240 + last.x + 4], yellow);
  EXPECT_NE(before[size_t(last.y - 10) * 240 + last.x - 5], yellow);
  ReleaseDC(g_hwndMain, dc);
}

TEST_F(Drawing, AimGuideOfABallLeavingFlightAtOnceIsOnlyTheTriangle) {
  UseMode(VIEW_NORMAL);
  InfoSetClub(17);  // the putter rolls at once
  g_RenderContext.SetDrawTarget(g_FrameBuffer.backBits);
  AimGuideDraw(&g_RenderContext, g_CourseView.holeModel, nullptr, 1);
  g_RenderContext.ResetDrawTarget();
  EXPECT_EQ(g_AimGuidePath.count, 1);
}

TEST_F(Drawing, AimGuideSkipsSegmentsLeavingTheFrame) {
  UseMode(VIEW_NORMAL);
  g_FrameBuffer.CopyFrontToBack();
  AimGuidePath path = {};
  path.count = 4;
  path.points[0] = {120, 250, 4, 0.5f};
  path.points[1] = {120, 200, 3, 0.4f};
  path.points[2] = {-40, 150, 3, 0.3f};  // off the left edge
  path.points[3] = {120, 100, 2, 0.2f};
  g_RenderContext.SetDrawTarget(g_FrameBuffer.backBits);
  g_RenderContext.ClearZBuffer();
  std::memset(g_FrameBuffer.backBits, 100, size_t(g_FrameBuffer.size));
  const std::vector<uint8_t> before = Back();
  g_RenderContext.tintTable = g_RenderContext.shadeTable + 7 * 256;
  CourseViewDrawAimGuide(&g_RenderContext, g_CourseView.holeModel, nullptr, &path, 0);
  g_RenderContext.ResetDrawTarget();
  const std::vector<uint8_t> after = Back();
  auto changedRow = [&](int y) {
    for (int x = 0; x < 240; ++x)
      if (before[size_t(y) * 240 + x] != after[size_t(y) * 240 + x]) return true;
    return false;
  };
  EXPECT_TRUE(changedRow(225));   // first segment kept
  EXPECT_FALSE(changedRow(175));  // towards the point off screen: skipped
  EXPECT_FALSE(changedRow(125));
  EXPECT_EQ(path.bounds.top, 90);  // the triangle above the last point
  EXPECT_EQ(path.bounds.bottom, 251);
}

TEST_F(Drawing, ScreenshotsOfEveryViewMode) {
  g_CourseView.environment = {300, 4, 0, 0};
  InfoSetHoleNumbers(1, 4, 268, 0, 0);
  const int modes[] = {VIEW_NORMAL, VIEW_FAR, VIEW_FAR_ALT, VIEW_TOP, VIEW_GREEN, VIEW_FLIGHT, VIEW_PUTT, VIEW_TARGET};
  const Vec3 ballAt = {6, 0, -60};
  for (int wide : {0, 1}) {
    SetWide(wide);
    for (int mode : modes) {
      PlaceBall(mode == VIEW_PUTT ? Vec3{4, 1, -246} : ballAt);
      g_CourseView.predictedRest = {0, 1, -250};
      if (mode == VIEW_GREEN) g_Ball.launchPoint = {0, 0, -180};
      Frame(mode);
      const std::vector<uint8_t> back = Back();
      // Every mode draws a scene: many distinct colours, nothing left at one value.
      std::vector<int> seen(256);
      for (uint8_t b : back) seen[b] = 1;
      EXPECT_GT(std::count(seen.begin(), seen.end(), 1), mode == VIEW_GREEN ? 3 : 8) << mode << " wide " << wide;
      Shot("view" + std::to_string(mode) + (wide ? "_wide" : "_upright"));
    }
    // On the green the Normal view takes the putt camera and shows the putter's aim.
    PlaceBall(Vec3{4, 1, -246});
    Frame(VIEW_NORMAL);
    Shot(std::string("view1_green") + (wide ? "_wide" : "_upright"));
  }
  SetWide(0);
}

}  // namespace

namespace {

TEST_F(Drawing, IdleGolferTurnsAndStatusStripSteps) {
  UseMode(VIEW_NORMAL);
  InfoSetClub(2);
  g_flightRunning = 0;
  Frame(VIEW_NORMAL);
  HDC dc = GetDC(g_hwndMain);
  IntervalTimersInit(&g_IntervalTimers);
  for (uint32_t& t : g_IntervalTimers.lastTick) t = GetTickCount();
  SpriteGroup* g = g_CourseView.golfer.group;
  ASSERT_EQ(g->currentFrame, 0);
  const int line = StatusStripGetLine();
  plat::testing::Advance(2500);
  CourseViewAnimate(&g_CourseView, dc, VIEW_NORMAL);
  EXPECT_EQ(g->currentFrame, 0);  // 2.5 s: still the stance
  EXPECT_EQ(StatusStripGetLine(), (line + 1) % kStatusStripLines);
  plat::testing::Advance(600);
  CourseViewAnimate(&g_CourseView, dc, VIEW_NORMAL);
  EXPECT_EQ(g->currentFrame, 7);  // "swing_turn0" seven textures after the stance
  plat::testing::Advance(500);
  CourseViewAnimate(&g_CourseView, dc, VIEW_NORMAL);
  EXPECT_EQ(g->currentFrame, 7);
  plat::testing::Advance(300);
  CourseViewAnimate(&g_CourseView, dc, VIEW_NORMAL);
  EXPECT_EQ(g->currentFrame, 0);  // back after 700 ms
  // The putter keeps the golfer still; the Top view only steps the status strip.
  InfoSetClub(17);
  plat::testing::Advance(5000);
  CourseViewAnimate(&g_CourseView, dc, VIEW_NORMAL);
  EXPECT_EQ(g->currentFrame, 0);
  const int before = StatusStripGetLine();
  plat::testing::Advance(2100);
  CourseViewAnimate(&g_CourseView, dc, VIEW_TOP);
  EXPECT_EQ(StatusStripGetLine(), (before + 1) % kStatusStripLines);
  ReleaseDC(g_hwndMain, dc);
}

TEST_F(Drawing, FlightBallSaveUnderPutsThePixelsBack) {
  UseMode(VIEW_GREEN);
  Frame(VIEW_GREEN);
  const std::vector<uint8_t> before = Back();
  CBall flying = g_Ball;
  flying.state = BALL_FLYING;
  flying.position = {0.5f, 3, -261};  // above the green, under the Green camera
  flying.groundPoint = {0.5f, 1, -261};
  flying.previousPosition = {0.5f, 3.2f, -260};
  HDC dc = GetDC(g_hwndMain);
  CourseViewDrawFlightBall(&g_CourseView, dc, &flying, 1, 0, 0, 0);
  EXPECT_FALSE(IsEmpty(g_CourseView.ballRect));
  EXPECT_GT(Differing(before, Back()), 4);
  // Restore without a new draw: the back image is as it was.
  CourseViewDrawFlightBall(&g_CourseView, dc, &flying, 1, 1, 1, 0);
  EXPECT_EQ(Differing(before, Back()), 0);
  ReleaseDC(g_hwndMain, dc);
}

}  // namespace

namespace {

TEST_F(Drawing, ClubPanelBlinksTheShotCount) {
  UseMode(VIEW_TARGET);
  Frame(VIEW_TARGET);
  InfoSetClub(8);
  g_Players[0].holeStrokes = 2;
  HDC dc = GetDC(g_hwndMain);
  IntervalTimersInit(&g_IntervalTimers);
  for (uint32_t& t : g_IntervalTimers.lastTick) t = GetTickCount();
  int shown = 0, hidden = 0;
  for (int i = 0; i < 4; ++i) {
    g_drawn.clear();
    plat::testing::Advance(501);
    CourseViewAnimate(&g_CourseView, dc, VIEW_TARGET);
    ASSERT_NE(Find(u"I 4"), nullptr);
    EXPECT_EQ(Find(u"I 4")->colour, RGB(0x14, 0xFF, 0xFF));
    (Has(u"3 SHOTS") ? shown : hidden)++;
  }
  EXPECT_EQ(shown, 2);  // every other blink
  EXPECT_EQ(hidden, 2);
  ReleaseDC(g_hwndMain, dc);
}

}  // namespace
