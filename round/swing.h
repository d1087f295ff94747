// The swing control and its gauge: taps on the play view turned into a shot's power and
// accuracy, timed by the calibrated speed factor.
#pragma once

#include <cstdint>

#include "platform/ui.h"

struct CSwingGauge;

struct CSwingControl {
  CSwingGauge* gauge;  // made when shown
  float inner;         // w1, degrees
  float outer;         // w2, degrees
  int32_t shown;
  int32_t centreX;
  int32_t centreY;
};
extern CSwingControl g_SwingControl;

// Event flags of the last swing: low bits the result zone + 1.
constexpr uint32_t SWING_ZONE_MASK = 0x7F;
constexpr uint32_t SWING_WEAK = 0x80;
constexpr uint32_t SWING_TOP_NO_POWER = 0x100;
constexpr uint32_t SWING_POWER_FALLING = 0x200;
constexpr uint32_t SWING_THIRD_RISING = 0x400;
constexpr uint32_t SWING_MISSED_THIRD = 0x800;
extern uint32_t g_swingEvents;
extern float g_swingPower;
extern float g_swingAccuracy;
// Empty-loop iterations per millisecond.
extern uint32_t g_swingSpeedFactor;
// Set by the tutorial's Quit: the swing lesson stops repeating.
extern int32_t g_swingLessonQuit;

// Reads "Speed", or measures the factor and writes it back.
void SwingCalibrateSpeed();
// The swing-mode buttons' show, hold and close; 1 when handled.
int32_t SwingControlToggle();
void SwingControlClose();
void SwingControlCloseIdle();
// w1 = a x 0.2, w2 = b x 0.2 degrees.
void SwingSetZoneWidths(int32_t a, int32_t b);
void SwingControlPaint();
// 0 hidden, 1 shown, 2 shown with the power held.
int32_t SwingControlGetState();
void SwingControlOnTap(HWND hwnd);
void SwingControlOnClubChange();
// 0 demonstration swing, 1 rising arm, 2 falling arm, 3 the lesson until passed.
void SwingTutorialCommand(int32_t n);
// The running gauge's state (1-10, 0 without a gauge) and its arm angle and zero point.
int32_t SwingGaugeState(float* angle, float* zero);
// One lesson swing after a tap: 1 when passed.
int32_t SwingTutorialLesson();
// The lesson verdict text of a set of event flags; *passed 1 for zone + 1 of 3-5.
LPCWSTR SwingLessonVerdict(uint32_t events, int32_t* passed);

// The gauge's result of a swing: zone of angle x with the given geometry, power and accuracy.
struct SwingResultInput {
  float angle;       // the arm at the third tap
  float powerAngle;  // the arm at the power tap
  float zero;        // z
  float fullMark;
  float w1, w2;
  int32_t putter;
  int32_t held;
};
struct SwingResultOutput {
  int32_t zone;
  float power;
  float accuracy;
  uint32_t events;  // zone + 1 and SWING_WEAK
};
SwingResultOutput SwingComputeResult(const SwingResultInput& in);
// Gauge speed and acceleration of a club; swing levels outside the golfers' 1-3 take the
// nearest one.
void SwingClubMotion(int32_t club, int32_t swingLevel, float powerFactor, float* speed, float* acceleration);

// Functions of the tutorial that the swing lessons call.
void TutorialSetText(LPCWSTR text);
