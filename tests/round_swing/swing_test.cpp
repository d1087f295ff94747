// The swing control: result zones and factors, club motion, lesson verdicts, the gauge run
// by timed taps on the driven clock, and the speed calibration on the real clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/testing.h"
#include "round/courseview.h"
#include "round/roundstate.h"
#include "round/swing.h"
#include "round/viewutil.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/settings.h"
#include "tests/round_logic/windowfixture.h"
#include "tests/round_swing/tapper.h"

namespace {

using swingtest::PowerAt;
using swingtest::SweetSpot;
using swingtest::TapRule;

// One hand serves all the gauge tests and lives until the program ends. Its watch callbacks hold a
// bare pointer to it, so one still pending when a test finishes must find a live object; it then
// sees a newer generation and returns.
swingtest::Tapper& Hand() {
  static swingtest::Tapper hand;
  return hand;
}

// Power is the power angle's share of the way from zero to the full mark: (234 - 90) / (270 - 90)
// = 0.8. Accuracy is the distance from zero over both widths together, 10 + 30 = 40, times 1.5 in
// the inner zones and 2 in the outer ones. Beyond the zones a tenth of the power is left and the
// accuracy is a flat 3. The weak mark looks at the power before such cuts: 0.3 is weak, but the
// 0.08 left of 0.8 is not.
TEST(SwingResult, ZonesAndTheirAccuracyAndPowerFactors) {
  // z 90, full mark 270, zones 10 and 30; power angle 234 gives power 0.8.
  const struct {
    float angle, powerAngle;
    int putter, held;
    int zone;
    float power, accuracy;
    bool weak;
  } cases[] = {
      {90.0f, 234.0f, 0, 0, 3, 0.8f * 1.1f, 0.0f, false},             // centre: power x 1.1
      {95.0f, 234.0f, 0, 0, 2, 0.8f, 5.0f / 40.0f * 1.5f, false},     // inner, early
      {85.0f, 234.0f, 0, 0, 4, 0.8f, -5.0f / 40.0f * 1.5f, false},    // inner, late
      {120.0f, 234.0f, 0, 0, 1, 0.8f, 30.0f / 40.0f * 2.0f, false},   // outer, early
      {60.0f, 234.0f, 0, 0, 5, 0.8f, -30.0f / 40.0f * 2.0f, false},   // outer, late
      {140.0f, 234.0f, 0, 0, 0, 0.08f, 3.0f, false},                   // beyond the zones
      {40.0f, 234.0f, 0, 0, 6, 0.08f, 3.0f, false},
      {95.0f, 234.0f, 0, 1, 2, 0.84f, 5.0f / 40.0f * 1.5f * 1.4f, false},  // held: 5% power, x 1.4
      {95.0f, 280.0f, 0, 0, 2, 190.0f / 180.0f, 5.0f / 40.0f * 1.5f * 1.2f, false},  // over-swing
      {90.0f, 144.0f, 0, 0, 3, 0.3f * 1.1f, 0.0f, true},                 // weak power
      {60.0f, 180.0f, 1, 0, 0, 0.5f / 3.0f, 1.0f, false},                // putter: a third
      {60.0f, 180.0f, 1, 1, 0, 0.5f, 1.0f, false},                       // held putter: whole
  };
  for (const auto& c : cases) {
    SwingResultInput in = {c.angle, c.powerAngle, 90.0f, c.putter ? 270.0f : 270.0f, 10.0f, 30.0f, c.putter, c.held};
    const SwingResultOutput out = SwingComputeResult(in);
    const std::string at = "angle " + std::to_string(c.angle) + " power " + std::to_string(c.powerAngle);
    EXPECT_EQ(out.zone, c.zone) << at;
    EXPECT_NEAR(out.power, c.power, 1e-4) << at;
    EXPECT_NEAR(out.accuracy, c.accuracy, 1e-4) << at;
    EXPECT_EQ((out.events & SWING_WEAK) != 0, c.weak) << at;
    // The zone number in the events is not out.zone itself: even zone 0 has to leave at least 1
    // there. The lesson verdicts fit a number one higher, with 4 as the perfect centre that is
    // zone 3 here.
    EXPECT_GE(out.events & SWING_ZONE_MASK, 1u) << at;
  }
}

// Speed is (2.5 - club * 0.095) / (0.8 * level) and acceleration 0.22 - club * power * 0.005. For
// club 9, level 1 and power 1.2 that is 1.645 / 0.8 = 2.056 and 0.22 - 0.054 = 0.166. The level is
// held to 1 to 3 first.
TEST(SwingResult, ClubMotionAndLevelsOutsideTheGolfers) {
  const struct {
    int club, level;
    float power, speed, acceleration;
  } cases[] = {
      {0, 2, 1.0f, 2.5f / 1.6f, 0.22f},
      {9, 1, 1.2f, (2.5f - 9 * 0.095f) / 0.8f, 0.22f - 9 * 1.2f * 0.005f},
      {13, 3, 0.9f, (2.5f - 13 * 0.095f) / 2.4f, 0.22f - 13 * 0.9f * 0.005f},
      {17, 1, 1.0f, (2.5f - 17 * 0.095f) / 1.6f, 0.22f - 17 * 0.005f},  // the putter counts as level 2
      {4, 0, 1.0f, (2.5f - 4 * 0.095f) / 0.8f, 0.22f - 4 * 0.005f},     // level 0 takes level 1
      {4, 7, 1.0f, (2.5f - 4 * 0.095f) / 2.4f, 0.22f - 4 * 0.005f},     // beyond 3 takes 3
  };
  for (const auto& c : cases) {
    float speed = 0.0f, acceleration = 0.0f;
    SwingClubMotion(c.club, c.level, c.power, &speed, &acceleration);
    // Level 0 taken as it stands would divide by zero.
    EXPECT_TRUE(std::isfinite(speed)) << c.club << " " << c.level;
    EXPECT_NEAR(speed, c.speed, 1e-5) << c.club << " " << c.level;
    EXPECT_NEAR(acceleration, c.acceleration, 1e-5) << c.club;
  }
}

// The fault flags outrank the zone number: with zone 4, the perfect one, a weak or hasty swing
// still gets its fault text and fails. Of the bare zones only 3, 4 and 5 pass.
TEST(SwingLesson, VerdictsAndWhichPass) {
  const struct {
    uint32_t events;
    const char16_t* start;
    int passed;
  } cases[] = {
      {SWING_TOP_NO_POWER | SWING_POWER_FALLING | 4, u"Second tap is too late.", 0},
      {SWING_TOP_NO_POWER, u"Yes, you can measure", 0},
      {SWING_THIRD_RISING | 4, u"Too haste on third tap.", 0},
      {SWING_MISSED_THIRD | 7, u"You lose timing", 0},
      {SWING_WEAK | 4, u"Swing power is too weak.", 0},
      {1, u"Please make third tap a bit latter.", 0},
      {2, u"Fair good, but you should make third tap slightly latter.", 0},
      {3, u"Good! Try to center", 1},
      {4, u"Perfect! You mastered swing system!", 1},
      {5, u"Good! Try to center", 1},
      {6, u"Fair good, but you should make third tap slightly early.", 0},
      {7, u"Too late on third tap. Try again!", 0},
  };
  for (const auto& c : cases) {
    // Neither 0 nor 1, so a verdict that leaves the result unwritten fails the check.
    int32_t passed = -1;
    const std::u16string text(SwingLessonVerdict(c.events, &passed));
    // rfind from position 0 matches only at the start, so the table needs just the opening words
    // of each text.
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << c.events;
    EXPECT_EQ(passed, c.passed) << c.events;
  }
}

// The round's main window on the driven clock, one local player at the tee of a club.
class Gauge : public roundtest::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    RoundReset(&g_Round, 1);
    g_Round.currentPlayer = 0;
    g_Round.viewMode = VIEW_NORMAL;
    g_Round.flags |= RF_LOCAL_TURN | RF_MAY_ACT;
    g_Players[0].swingLevel = 2;
    g_Players[0].powerFactor = 1.0f;
    g_aimCarryYards = 200;
    g_swingSpeedFactor = 2;
    SwingSetZoneWidths(100, 100);
  }
  void TearDown() override {
    // The hand stops first, so that no tap falls while the gauge and the window are being taken
    // down.
    Hand().Stop();
    SwingControlCloseIdle();
    g_Round.flags = 0;
    WindowFixture::TearDown();
  }
  // The swing's first tap, then the hand's rules; true when a result was posted.
  bool Swing(int club, bool held, std::vector<TapRule> rules) {
    InfoSetClub(club);
    // Toggling steps through the states: the first call opens the gauge (1), the second holds the
    // power (2), and a third would close it.
    EXPECT_EQ(SwingControlToggle(), 1);
    if (held) {
      EXPECT_EQ(SwingControlToggle(), 1);
    }
    EXPECT_EQ(SwingControlGetState(), held ? 2 : 1);
    // The hand has to be watching before the tap, because SwingControlOnTap returns only when the
    // swing is over; the result is looked for right after it. Start tests the first rule at once,
    // before the gauge runs, which is one reason the rules check the state as well as the angle.
    Hand().Start(std::move(rules));
    SwingControlOnTap(g_hwndMain);
    MSG m;
    bool posted = false;
    // Takes the results out of the queue, so a second swing in the same test can't be credited
    // with the first one's message.
    while (PeekMessageW(&m, g_hwndMain, WM_SWING_RESULT, WM_SWING_RESULT, PM_REMOVE)) {
      posted = true;
      // The message carries the addresses of the globals, not copies, so the values last only
      // until the next swing.
      EXPECT_EQ(reinterpret_cast<float*>(m.wParam), &g_swingPower);
      EXPECT_EQ(reinterpret_cast<float*>(m.lParam), &g_swingAccuracy);
    }
    return posted;
  }
};

TEST_F(Gauge, ThreeTapsGiveTheShotAndCloseTheGauge) {
  ASSERT_TRUE(Swing(0, false, {PowerAt(234.0f), SweetSpot()}));
  const uint32_t zone = g_swingEvents & SWING_ZONE_MASK;
  EXPECT_GE(zone, 2u);  // inside the zones of width 20 and 20
  EXPECT_LE(zone, 6u);
  EXPECT_EQ(g_swingEvents & (SWING_TOP_NO_POWER | SWING_THIRD_RISING | SWING_MISSED_THIRD | SWING_WEAK), 0u);
  // A tap at 234 gives about 0.8, or 0.88 with the centre's factor of 1.1. The upper bound leaves
  // room for a tap that falls a little past 234.
  EXPECT_GT(g_swingPower, 0.75f);
  EXPECT_LT(g_swingPower, 0.95f);
  EXPECT_LT(std::fabs(g_swingAccuracy), 1.5f * 1.5f);
  EXPECT_EQ(SwingControlGetState(), 0);  // closed 300 ms after the result
  EXPECT_FALSE(g_Round.flags & RF_SWING_GAUGE);
}

TEST_F(Gauge, HeldPowerGivesMorePowerAndWiderError) {
  // The third tap comes up to 30 degrees early, away from the centre, so there is an error for the
  // factor 1.4 to act on.
  ASSERT_TRUE(Swing(0, false, {PowerAt(234.0f), [](int s, float a, float z) { return s == 4 && a < z + 30.0f; }}));
  // Copied now, because the held swing below overwrites the globals.
  const float power = g_swingPower, accuracy = g_swingAccuracy;
  const uint32_t zone = g_swingEvents & SWING_ZONE_MASK;
  ASSERT_TRUE(Swing(0, true, {PowerAt(234.0f), [](int s, float a, float z) { return s == 4 && a < z + 30.0f; }}));
  // The same taps fall at the same angles: 5% more power and 1.4 times the error.
  ASSERT_EQ(g_swingEvents & SWING_ZONE_MASK, zone);
  EXPECT_NEAR(g_swingPower, power * 1.05f, 1e-4);
  EXPECT_NEAR(g_swingAccuracy, accuracy * 1.4f, 1e-4);
}

TEST_F(Gauge, TopWithoutPowerTapEndsWithoutShotAndTheGaugeStays) {
  // With no rules the hand never taps: the gauge goes up and comes back by itself and no result is
  // posted.
  EXPECT_FALSE(Swing(0, false, {}));
  EXPECT_TRUE(g_swingEvents & SWING_TOP_NO_POWER);
  EXPECT_EQ(SwingControlGetState(), 1);
  EXPECT_EQ(SwingGaugeState(nullptr, nullptr), 5);
  // Another swing from there works.
  Hand().Start({PowerAt(200.0f), SweetSpot()});
  SwingControlOnTap(g_hwndMain);
  EXPECT_EQ(g_swingEvents & SWING_TOP_NO_POWER, 0u);
  EXPECT_EQ(SwingControlGetState(), 0);
}

TEST_F(Gauge, PutterTakesOneTap) {
  g_aimCarryYards = 30;
  ASSERT_TRUE(Swing(CLUB_PUTTER, false, {PowerAt(135.0f)}));
  // The power tap alone ends the putt; no third tap sets the accuracy, which is a flat 1.
  EXPECT_EQ(Hand().done(), 1u);
  EXPECT_FLOAT_EQ(g_swingAccuracy, 1.0f);
  // At 135 degrees this is 45 / 90 = 0.5, and a third of it 0.167.
  EXPECT_GT(g_swingPower, 0.5f / 3.0f - 0.02f);  // (angle - 90) / 90, a third
  EXPECT_LT(g_swingPower, 0.6f / 3.0f);
}

// The states the rules wait for: 1 is rising before a power tap, 2 falling back without one, 3
// still rising after it and 4 falling towards zero after it. A power tap in state 2 is late but
// still yields a shot, unlike a swing with no tap at all.
TEST_F(Gauge, LateAndEarlyTaps) {
  const struct {
    const char* name;
    std::vector<TapRule> rules;
    uint32_t set;
    float accuracy;  // 0: not checked
  } cases[] = {
      {"third tap while rising", {PowerAt(150.0f), [](int s, float, float) { return s == 3; }}, SWING_THIRD_RISING, 0.0f},
      {"no third tap", {PowerAt(234.0f)}, SWING_MISSED_THIRD, 3.0f},
      {"power while falling back",
       {[](int s, float a, float) { return s == 2 && a < 230.0f; }},
       SWING_TOP_NO_POWER | SWING_POWER_FALLING | SWING_MISSED_THIRD,
       3.0f},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Swing(3, false, c.rules)) << c.name;
    EXPECT_EQ(g_swingEvents & c.set, c.set) << c.name;
    // A third tap that never comes costs the same accuracy of 3 as one beyond the zones.
    if (c.accuracy != 0.0f) {
      EXPECT_NEAR(g_swingAccuracy, c.accuracy, 1e-5) << c.name;
    }
    EXPECT_EQ(SwingControlGetState(), 0) << c.name;
  }
}

TEST_F(Gauge, ClubChangeCancelsTheHoldAndTopViewRefusesTheGauge) {
  InfoSetClub(2);
  ASSERT_EQ(SwingControlToggle(), 1);
  ASSERT_EQ(SwingControlToggle(), 1);
  EXPECT_EQ(SwingControlGetState(), 2);
  InfoSetClub(5);
  SwingControlOnClubChange();
  // Changing the club drops the hold but leaves the gauge open.
  EXPECT_EQ(SwingControlGetState(), 1);
  ASSERT_EQ(SwingControlToggle(), 1);  // held again
  ASSERT_EQ(SwingControlToggle(), 1);  // closed
  EXPECT_EQ(SwingControlGetState(), 0);
  g_Round.viewMode = VIEW_TOP;
  EXPECT_EQ(SwingControlToggle(), 0);
  // The view is put back first, so that the next refusal can only come from the missing local
  // turn.
  g_Round.viewMode = VIEW_NORMAL;
  g_Round.flags &= ~RF_LOCAL_TURN;
  EXPECT_EQ(SwingControlToggle(), 0);
  EXPECT_EQ(SwingControlGetState(), 0);
}

// "Speed" is read as the factor when present and not 0; otherwise the loop is timed on the
// real clock and the factor written back.
TEST(SwingCalibration, SpeedMissingOrZeroIsMeasuredAndWrittenBack) {
  const struct {
    const char16_t* stored;  // NULL: absent
    bool measured;
  } cases[] = {{u"5000", false}, {u"0", true}, {nullptr, true}, {u"junk", true}};
  for (const auto& c : cases) {
    // The loop is timed, which needs time that passes by itself; the driven clock comes back after
    // the last case.
    plat::testing::BeginOnRealClock();
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    // Clears what the case before wrote back; otherwise the absent case would find a usable
    // factor.
    RegDeleteValueW(key, u"Speed");
    RegCloseKey(key);
    if (c.stored) roundtest::SetGameValue(u"Speed", c.stored);
    // Differs from the stored 5000, so the first case passes only if the value is really read.
    g_swingSpeedFactor = 10587;
    SwingCalibrateSpeed();
    WCHAR text[32] = {};
    // Two bytes are held back from the size, so the last character of the zeroed buffer stays zero
    // and ends the text.
    ASSERT_EQ(RegReadString(text, sizeof text - 2, HKEY_LOCAL_MACHINE, kGameRegKey, u"Speed"), 1);
    if (!c.measured) {
      EXPECT_EQ(g_swingSpeedFactor, 5000u);
      continue;
    }
    EXPECT_GT(g_swingSpeedFactor, 0u);
    EXPECT_LE(g_swingSpeedFactor, 21174000u);
    // to_string gives narrow characters, so the digits are widened one by one to compare with the
    // registry's text.
    EXPECT_EQ(std::u16string(text), [] {
      std::u16string s;
      for (char ch : std::to_string(g_swingSpeedFactor)) s += char16_t(ch);
      return s;
    }()) << "written back as decimal text";
  }
  plat::testing::Begin();
}

}  // namespace
