// The swing control: the gauge drawn over the play view, its busy-loop swing timed by the
// speed factor, the result sent to the main window, and the tutorial's swing lessons.
#include "round/swing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "renderer/framebuffer.h"
#include "renderer/math3d.h"
#include "renderer/rendercontext.h"
#include "renderer/util.h"
#include "round/courseview.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/upcalls.h"
#include "round/viewutil.h"
#include "shell/mainwnd.h"
#include "shell/menubar.h"
#include "shell/scorecard.h"
#include "shell/settings.h"

// Draws a tilted arc gauge over the play view and runs the swing on it. A tap starts RunSwing,
// which stays in GaugeRun until the swing ends, alternating DrawArm and Step while WaitTap pumps
// messages. The states are 1 rising, 2 falling with no power chosen, 3 rising after the power tap,
// 4 falling to the impact tap, 5 ended without a result and 6 result due; 7 to 9 are
// demonstrations. SwingComputeResult turns the angles into power and accuracy, kept in globals
// whose addresses are posted to the main window.
CSwingControl g_SwingControl = {nullptr, 20.0f, 20.0f, 0, 100, 180};
uint32_t g_swingEvents = 0;
float g_swingPower = 0.0f;
float g_swingAccuracy = 0.0f;
// Spin loops per millisecond; the initial value equals a calibration run of 2000 ms (21174000 /
// 2000).
uint32_t g_swingSpeedFactor = 10587;
int32_t g_swingLessonQuit = 0;

// One shown gauge, from GaugeMake to GaugeFree, owning its GDI objects and tint tables. Angles are
// in degrees and grow as the arm rises; speed is degrees per step and the delays are loop counts
// for Spin.
struct CSwingGauge {
  int32_t carryLabel;
  int32_t club;
  int32_t running;
  int32_t powerHeld;
  float innerRadius;
  float outerRadius;
  HWND hwnd;
  HDC dc;
  POINT lastArm[4];
  HBITMAP saveBitmap;
  HDC saveDc;
  HBITMAP imageBitmap;
  HDC imageDc;
  float arcEnd;
  float top;
  float zero;
  float fullMark;
  int32_t state;
  // Half the width of the pink zone around zero; w2 is the width of the red zone on each side of
  // it.
  float w1;
  float w2;
  float previous;
  float angle;
  float speed;
  float acceleration;
  // Angle of the power tap; it must be set before state 3 or 9 is entered, because EnterState
  // derives the fall delay from it.
  float powerAngle;
  float lastDrawn;
  int32_t slowDelay;
  int32_t fastDelay;
  int32_t fallDelay;
  // Set for the putter: the power tap also ends the swing, with no impact tap.
  int32_t oneTap;
  // Tells whether dirty holds the place of an arm still on the window that the next draw has to
  // erase.
  int32_t saveValid;
  RECT dirty;
  HBRUSH brushes[6];
  HPEN pens[6];
  // Where the gauge image sits on the window, and its size.
  int32_t imageX, imageY, imageW, imageH;
  COLORREF armColour;
  int32_t armColourIndex;
  uint8_t* blueTint;
  uint8_t* redTint;
};

namespace {

constexpr uint32_t kCalibrationLoops = 21174000;
constexpr int32_t kSaveUnder = 50;
constexpr uint32_t kTapWaitMs = 10;
constexpr DWORD kResultCloseMs = 300;
// The row is 0 for the slow swing or the golfer's power 1 to 3. Columns 1 and 2 are the slow and
// fast delays in milliseconds, turned into loops by the speed factor.
constexpr int32_t kSpeedTable[4][3] = {{40, 40, 40}, {12, 17, 10}, {8, 20, 10}, {8, 20, 5}};

enum Colour { DARK_BLUE, LIGHT_BLUE, PINK, WHITE, YELLOW, RED };
constexpr COLORREF kColours[6] = {RGB(80, 79, 185), RGB(140, 180, 255), RGB(255, 180, 218),
                                  RGB(255, 255, 255), RGB(250, 255, 0),  RGB(255, 0, 0)};

int32_t g_powerHeldState = 0;
// While set, state 6 computes the result but does not post it, so a lesson swing plays no shot.
int32_t g_lesson = 0;

// The volatile counter keeps the compiler from removing the loop. Its body matches the calibration
// loop, so counts measured there carry over to here.
void Spin(int32_t iterations) {
  volatile int32_t i = 0;
  while (i < iterations) i = int32_t(i) + 1;
}

int32_t ClampLevel(int32_t level) { return level < 1 ? 1 : level > 3 ? 3 : level; }

int32_t CurrentClub() {
  const int32_t club = InfoGetClub(nullptr);
  return club < 0 ? 0 : club > CLUB_PUTTER ? CLUB_PUTTER : club;
}

// The golfer's power value of the current player (1-3).
int32_t GolferPowerRow() {
  const int32_t p = RoundGetCurrentPlayer();
  const GolferInfo* g = p >= 0 && p < kScoreCardPlayers ? ScoreCardGolfer(p) : nullptr;
  return ClampLevel(g ? g->power : 1);
}

// Arc point at angle a (degrees) and radius r, tilted and projected around the centre.
POINT Project(float a, float r) {
  const AngleIndex i = AngleWrap(int32_t(a * 4.0f));
  Vec3 p = {AngleCos(i) * r, -AngleSin(i) * r, 0.0f};
  static Mat34 tilt;
  static int32_t made = 0;
  if (!made) {
    Mat34Identity(&tilt);
    Mat34RotateEuler(&tilt, 1290, 150, 100);
    made = 1;
  }
  Mat34RotateVector(&p, &p, &tilt);
  const float z = p.z - 50.0f;
  const float s = z != 0.0f ? -120.0f / z : 0.0f;
  const int32_t cx = g_SwingControl.centreX, cy = g_SwingControl.centreY;
  if (g_ScreenInfo.wide) return POINT{LONG(cx + s * p.y), LONG(cy - 60 + s * p.x)};
  return POINT{LONG(cx + s * p.x), LONG(cy - s * p.y)};
}

void QuadPoints(float a1, float a2, float r1, float r2, POINT* out) {
  out[0] = Project(a1, r1);
  out[1] = Project(a1, r2);
  out[2] = Project(a2, r2);
  out[3] = Project(a2, r1);
}

// Right and bottom are exclusive, hence the 1 added, so a single point still has an area of one
// pixel.
RECT BoundsOf(const POINT* p, int32_t n) {
  RECT r = {p[0].x, p[0].y, p[0].x + 1, p[0].y + 1};
  for (int32_t i = 1; i < n; ++i) {
    r.left = std::min<LONG>(r.left, p[i].x);
    r.top = std::min<LONG>(r.top, p[i].y);
    r.right = std::max<LONG>(r.right, p[i].x + 1);
    r.bottom = std::max<LONG>(r.bottom, p[i].y + 1);
  }
  return r;
}

// A convex quad of frame points remapped through a tint table in the back image.
void TintQuad(const POINT* q, const uint8_t* tint) {
  CDibSurface& fb = g_FrameBuffer;
  if (fb.backBits == nullptr || tint == nullptr || fb.width <= 0 || fb.height <= 0) return;
  const RECT b = BoundsOf(q, 4);
  for (LONG y = std::max<LONG>(b.top, 0); y < std::min<LONG>(b.bottom, fb.height); ++y) {
    const float fy = float(y) + 0.5f;
    float lo = 1e9f, hi = -1e9f;
    for (int32_t e = 0; e < 4; ++e) {
      const POINT& p0 = q[e];
      const POINT& p1 = q[(e + 1) % 4];
      // Skips edges that do not cross this row's centre line; this also drops horizontal edges,
      // which would divide by zero below.
      if ((fy < p0.y) == (fy < p1.y)) continue;
      const float t = (fy - float(p0.y)) / float(p1.y - p0.y);
      const float x = float(p0.x) + t * float(p1.x - p0.x);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    if (lo > hi) continue;
    const int32_t x0 = std::max(0, int32_t(lo + 0.5f)), x1 = std::min(fb.width, int32_t(hi + 0.5f));
    uint8_t* row = fb.backBits + size_t(y) * size_t(fb.width);
    for (int32_t x = x0; x < x1; ++x) row[x] = tint[row[x]];
  }
}

// Quads of `step` degrees from a1 to a2 filled on a DC whose origin lies at (dx, dy) of the window.
void FillBand(HDC dc, CSwingGauge* g, int32_t colour, float a1, float a2, float r1, float r2, float step, int32_t dx,
              int32_t dy) {
  if (dc == nullptr || a2 <= a1) return;
  HGDIOBJ oldBrush = SelectObject(dc, g->brushes[colour]);
  HGDIOBJ oldPen = SelectObject(dc, g->pens[colour]);
  for (float a = a1; a < a2; a += step) {
    POINT q[4];
    // The last quad is cut at a2, so a band whose length is no multiple of step does not run past
    // its end.
    QuadPoints(a, std::min(a + step, a2), r1, r2, q);
    for (POINT& p : q) p.x -= dx, p.y -= dy;
    Polygon(dc, q, 4);
  }
  // The old objects go back in because a brush or pen still selected into a DC must not be
  // deleted, and GaugeFree deletes these.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

RECT ArmRect(float a1, float a2) {
  POINT q[4];
  QuadPoints(a1, a2, 21.0f, 25.0f, q);
  RECT r = BoundsOf(q, 4);
  // One pixel more on each side covers the outline drawn by the pen.
  InflateRect(&r, 1, 1);
  return r;
}

// The order matters: arc and labels go into the back image, that is copied to the window, the
// coloured zones are painted on top, and the finished face is then copied to imageDc as the clean
// background for the arm.
void DrawFace(CSwingGauge* g) {
  if (g == nullptr || g->dc == nullptr) return;
  const uint8_t* tint = g->powerHeld ? g->redTint : g->blueTint;
  for (float a = g->arcEnd; a < g->top; a += 10.0f) {
    POINT q[4];
    QuadPoints(a, std::min(a + 10.0f, g->top), 19.0f, 27.0f, q);
    TintQuad(q, tint);
  }
  HDC back = g_FrameBuffer.backDc;
  if (back != nullptr) {
    WCHAR text[16];
    StrFormatW(text, u"%d", g->carryLabel);
    const POINT full = Project(g->fullMark, 29.0f);
    const int32_t putter = g->club == CLUB_PUTTER;
    ScreenTextDrawAt(&g_ScreenInfo, back, full.x, full.y, putter ? 50 : 90, putter ? 160 : 130, text, kColours[WHITE], 0);
    if (!putter) {
      StrFormatW(text, u"%d", g->carryLabel / 2);
      // The half-carry label sits midway between zero and the full mark: 180 degrees for marks at
      // 90 and 270.
      const POINT mid = Project((g->zero + g->fullMark) * 0.5f, 14.0f);
      ScreenTextDrawAt(&g_ScreenInfo, back, mid.x, mid.y, 55, 170, text, kColours[WHITE], 0);
    }
    g_FrameBuffer.BlitBack(g->dc, 0, 0);
  }
  const float z = g->zero;
  // With zero at 90 and both widths 20, red covers 50 to 70, pink 70 to 110 and red again 110 to
  // 130.
  FillBand(g->dc, g, RED, z - g->w1 - g->w2, z - g->w1, 17.0f, 19.0f, 2.5f, 0, 0);
  FillBand(g->dc, g, PINK, z - g->w1, z + g->w1, 17.0f, 19.0f, 2.5f, 0, 0);
  FillBand(g->dc, g, RED, z + g->w1, z + g->w1 + g->w2, 17.0f, 19.0f, 2.5f, 0, 0);
  if (g->imageDc != nullptr)
    BitBlt(g->imageDc, 0, 0, g->imageW, g->imageH, g->dc, g->imageX, g->imageY, SRCCOPY);
  g->saveValid = 0;
}

void DrawArm(CSwingGauge* g) {
  if (g == nullptr || g->dc == nullptr) return;
  const float z = g->zero, a = g->angle;
  const int32_t ix = g->imageX, iy = g->imageY;
  switch (g->state) {
    case 1:
    case 7: {
      // The rising bar grows, so drawing from just behind the previous angle is enough. It goes to
      // the window and to imageDc, which keeps the bar as background for the yellow arm of the
      // later states.
      const float barFrom = std::max(z, g->previous - 4.0f), tipFrom = std::max(z + 1.0f, a - 3.0f);
      for (HDC dc : {g->dc, g->imageDc}) {
        const int32_t dx = dc == g->dc ? 0 : ix, dy = dc == g->dc ? 0 : iy;
        FillBand(dc, g, DARK_BLUE, barFrom, a, 21.0f, 25.0f, 5.0f, dx, dy);
        FillBand(dc, g, LIGHT_BLUE, tipFrom, a, 21.1f, 24.9f, 5.0f, dx, dy);
      }
      break;
    }
    case 2: {
      // The bar now shrinks: the area it left is restored from the back image, the last 10 degrees
      // are redrawn in imageDc, and the result reaches the window in one copy, which avoids
      // flicker.
      RECT r = ArmRect(std::min(a, g->previous), std::max(a, g->previous) + 1.0f);
      if (g_FrameBuffer.backDc != nullptr && g->imageDc != nullptr)
        BitBlt(g->imageDc, r.left - ix, r.top - iy, r.right - r.left, r.bottom - r.top, g_FrameBuffer.backDc, r.left,
               r.top, SRCCOPY);
      const float barFrom = std::max(z, a - 10.0f), tipFrom = std::max(z, a - 3.0f);
      if (barFrom > z + 1.0f) FillBand(g->imageDc, g, DARK_BLUE, barFrom, a, 21.0f, 25.0f, 5.0f, ix, iy);
      if (tipFrom > z + 1.0f) FillBand(g->imageDc, g, LIGHT_BLUE, tipFrom, a, 21.1f, 24.9f, 5.0f, ix, iy);
      if (g->imageDc != nullptr)
        BitBlt(g->dc, r.left, r.top, r.right - r.left, r.bottom - r.top, g->imageDc, r.left - ix, r.top - iy, SRCCOPY);
      break;
    }
    case 3:
    case 9:
    case 4:
    case 8:
    case 10: {
      const float half = (g->state == 3 || g->state == 9) ? 2.0f : 4.0f;
      RECT r = ArmRect(a - half, a + half);
      RECT u = r;
      // Joining the new and the last arm area lets one copy erase the old arm and show the new
      // one.
      if (g->saveValid) UnionRect(&u, &r, &g->dirty);
      // The save bitmap is 50 by 50 pixels, so the area is cut to that size.
      u.right = std::min<LONG>(u.right, u.left + kSaveUnder);
      u.bottom = std::min<LONG>(u.bottom, u.top + kSaveUnder);
      const int32_t w = u.right - u.left, h = u.bottom - u.top;
      if (g->saveDc == nullptr || g->imageDc == nullptr) break;
      BitBlt(g->saveDc, 0, 0, w, h, g->imageDc, u.left - ix, u.top - iy, SRCCOPY);
      FillBand(g->saveDc, g, g->armColourIndex, a - half, a + half, 21.0f, 25.0f, half * 2.0f, u.left, u.top);
      BitBlt(g->dc, u.left, u.top, w, h, g->saveDc, 0, 0, SRCCOPY);
      g->dirty = r;
      g->saveValid = 1;
      break;
    }
    default:
      break;
  }
  g->lastDrawn = a;
}

void EnterState(CSwingGauge* g, int32_t state) {
  g->state = state;
  if (state == 3 || state == 9) {
    float f = (g->powerAngle - g->zero) / (g->fullMark - g->zero);
    if (f < 0.1f) f = 0.1f;
    // Maps power 0.1 to 1.0 onto 0 to 1; the square makes the delay drop mainly near full power.
    // With delays 17 and 10, half way (0.55) gives 17 - 7 x 0.25 = 15.25 and full power 10, so a
    // stronger swing falls faster and is harder to time.
    const float k = (f - 0.1f) * 1.1111112f;
    g->fallDelay = int32_t(float(g->slowDelay) - float(g->slowDelay - g->fastDelay) * k * k);
  }
  if (state == 1 || state == 7) g->armColourIndex = DARK_BLUE;
  if (state == 2) g->armColourIndex = WHITE;
  if (state == 3 || state == 4 || state == 8 || state == 9) g->armColourIndex = YELLOW;
  g->armColour = kColours[g->armColourIndex];
}

// Waits up to 10 ms for a tap on the gauge window; other messages queued ahead of a mouse
// message are dispatched.
int32_t WaitTap(CSwingGauge* g) {
  const DWORD start = GetTickCount();
  do {
    MSG m;
    while (PeekMessageW(&m, g->hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) break;
      if (m.message == WM_QUIT) {
        // The quit message was taken off the queue here, so it is posted again for the outer
        // message loop.
        PostQuitMessage(int(m.wParam));
        return 0;
      }
      if (m.message == WM_LBUTTONDOWN) return 1;
      if (m.message == WM_LBUTTONUP) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  } while (GetTickCount() - start < kTapWaitMs);
  return 0;
}

void Rise(CSwingGauge* g) {
  g->previous = g->angle;
  g->angle += g->speed;
  g->speed += g->acceleration;
}

void Fall(CSwingGauge* g) {
  g->previous = g->angle;
  g->angle -= g->speed;
  g->speed -= g->acceleration / 2.0f;
  // Without this floor the shrinking speed would pass zero and the arm would climb again instead
  // of reaching the end of its fall.
  if (g->speed < 1.0f) g->speed = 1.0f;
}

void GaugeResult(CSwingGauge* g) {
  SwingResultInput in = {g->angle, g->powerAngle, g->zero, g->fullMark, g->w1, g->w2, g->oneTap, g->powerHeld};
  const SwingResultOutput out = SwingComputeResult(in);
  g_swingEvents |= out.events;
  g_swingPower = out.power;
  g_swingAccuracy = out.accuracy;
}

// One step of the gauge; 0 ends the loop.
int32_t Step(CSwingGauge* g) {
  switch (g->state) {
    case 1:
      Rise(g);
      // Reaching the top without a tap is recorded and the bar falls; a tap fixes the power, after
      // which the putter goes to the result and other clubs to state 3.
      if (g->angle > g->top) {
        g_swingEvents |= SWING_TOP_NO_POWER;
        g->angle = g->top;
        EnterState(g, 2);
      } else if (WaitTap(g)) {
        g->powerAngle = g->angle;
        EnterState(g, g->oneTap ? 6 : 3);
      }
      return 1;
    case 2:
      Fall(g);
      // Back at zero with no power chosen: the loop ends without a result and the gauge stays open
      // for another try.
      if (g->angle < g->zero) {
        g->angle = g->zero;
        EnterState(g, 5);
        return 0;
      }
      if (WaitTap(g)) {
        g_swingEvents |= SWING_POWER_FALLING;
        g->powerAngle = g->angle;
        // The arm is already falling, so the swing joins state 4 directly, keeping the fall delay
        // set by GaugeRun.
        EnterState(g, g->oneTap ? 6 : 4);
      }
      return 1;
    case 3:
      Rise(g);
      if (g->angle > g->top) {
        g->angle = g->top;
        EnterState(g, 4);
      } else if (WaitTap(g)) {
        g_swingEvents |= SWING_THIRD_RISING;
        // A tap before the arm turns ends the swing here, with this one angle used for both power
        // and impact.
        g->powerAngle = g->angle;
        EnterState(g, 6);
      }
      return 1;
    case 4:
      Fall(g);
      // Falling past the end of the arc counts as a missed impact tap and still gives a result.
      if (g->angle < g->arcEnd) {
        g_swingEvents |= SWING_MISSED_THIRD;
        EnterState(g, 6);
      } else if (WaitTap(g)) {
        EnterState(g, 6);
      }
      return 1;
    case 6:
      // Runs one step after the state was entered. The message carries the addresses of the two
      // globals, which outlive the gauge, so the receiver reads the values present when it handles
      // the message.
      GaugeResult(g);
      if (!g_lesson && g_hwndMain != nullptr)
        PostMessageW(g_hwndMain, WM_SWING_RESULT, reinterpret_cast<WPARAM>(&g_swingPower),
                     reinterpret_cast<LPARAM>(&g_swingAccuracy));
      return 0;
    case 7:
      Rise(g);
      if (g->angle > g->top) g->angle = g->top;
      // The first demonstration stops at three quarters of the top angle, 202.5 for a top of 270;
      // none of the demonstration states waits for a tap.
      return g->angle < 0.75f * g->top && g->angle < g->top;
    case 8:
      Fall(g);
      if (g->angle < g->zero) {
        g->angle = g->zero;
        return 0;
      }
      return 1;
    case 9:
      Rise(g);
      if (g->angle >= g->top) {
        g->angle = g->top;
        return 0;
      }
      return 1;
    default:
      return 0;
  }
}

void GaugeRun(CSwingGauge* g, int32_t mode) {
  EnterState(g, mode);
  const int32_t row = g_slowSwing ? 0 : GolferPowerRow();
  const int64_t factor = int64_t(g_swingSpeedFactor);
  const int64_t cap = 0x7FFFFFFF;
  // The product is formed in 64 bits and capped, because a large speed factor would overflow the
  // 32-bit delay.
  g->slowDelay = int32_t(std::min(cap, factor * kSpeedTable[row][1]));
  g->fastDelay = int32_t(std::min(cap, factor * kSpeedTable[row][2]));
  g->fallDelay = int32_t(std::min<int64_t>(cap, int64_t(g->fastDelay) * (g_tutorialMode ? 10 : 1)));
  // The first call used the gauge's earlier delays; entering again computes the fall delay from
  // the ones just set.
  if (mode == 3 || mode == 9) EnterState(g, mode);
  // WaitTap dispatches messages while the loop runs, so a nested RunSwing, repaint or idle close
  // checks this flag and stays out.
  g->running = 1;
  for (;;) {
    // Spins before each step of the impact fall and in no other state, so the power chosen sets
    // how fast the arm comes down.
    if (g->state == 4) Spin(g->fallDelay);
    DrawArm(g);
    if (!Step(g)) break;
    // A dispatched message may have destroyed the window, so it is checked after each step.
    if (g->hwnd != nullptr && !IsWindow(g->hwnd)) break;
  }
  g->running = 0;
}

// Geometry of a club: shown (no over-swing), or after a club change.
void ApplyGeometry(CSwingGauge* g, int32_t club, int32_t clubChange) {
  g->club = club;
  g->zero = 90.0f;
  g->arcEnd = g->zero - 45.0f;
  g->oneTap = club == CLUB_PUTTER;
  g->fullMark = club == CLUB_PUTTER ? (clubChange ? 200.0f : 180.0f) : 270.0f;
  g->top = g->fullMark + (clubChange && club != CLUB_PUTTER ? 25.0f : 0.0f);
  g->angle = g->previous = g->lastDrawn = g->zero;
}

void GaugeFree(CSwingGauge* g) {
  if (g == nullptr) return;
  // Each memory DC goes before its bitmap, since a bitmap still selected into a DC cannot be
  // deleted.
  if (g->saveDc) DeleteDC(g->saveDc);
  if (g->saveBitmap) DeleteObject(g->saveBitmap);
  if (g->imageDc) DeleteDC(g->imageDc);
  if (g->imageBitmap) DeleteObject(g->imageBitmap);
  for (int32_t i = 0; i < 6; ++i) {
    if (g->brushes[i]) DeleteObject(g->brushes[i]);
    if (g->pens[i]) DeleteObject(g->pens[i]);
  }
  if (g->dc && g->hwnd) ReleaseDC(g->hwnd, g->dc);
  delete[] g->blueTint;
  delete[] g->redTint;
  delete g;
}

CSwingGauge* GaugeMake(HWND hwnd) {
  // The parentheses zero the fields, so GaugeFree can skip whatever was not created.
  CSwingGauge* g = new (std::nothrow) CSwingGauge();
  if (g == nullptr) return nullptr;
  g->hwnd = hwnd;
  g->innerRadius = 21.0f;
  g->outerRadius = 25.0f;
  g->dc = hwnd ? GetDC(hwnd) : nullptr;
  g->carryLabel = g_aimCarryYards;
  ApplyGeometry(g, CurrentClub(), 0);
  // Matches SwingComputeResult, which takes a third of the putter's power unless power is held: a
  // carry of 30 is labelled 10.
  if (g->club == CLUB_PUTTER) g->carryLabel = g_aimCarryYards / 3;
  g->w1 = g_SwingControl.inner;
  g->w2 = g_SwingControl.outer;
  for (int32_t i = 0; i < 6; ++i) {
    g->brushes[i] = CreateSolidBrush(kColours[i]);
    g->pens[i] = CreatePen(PS_SOLID, 1, kColours[i]);
  }
  g->blueTint = MakeTintTable(0.6f, 0.6f, 1.3f);
  g->redTint = MakeTintTable(1.0f, 0.5f, 0.5f);
  if (g_ScreenInfo.wide) {
    g->imageW = 144, g->imageH = 127, g->imageX = g_ScreenInfo.frameWidth - 225, g->imageY = 25;
  } else {
    g->imageW = 127, g->imageH = 144, g->imageX = 25, g->imageY = 116;
  }
  if (g->dc != nullptr) {
    g->saveDc = CreateCompatibleDC(g->dc);
    g->saveBitmap = CreateCompatibleBitmap(g->dc, kSaveUnder, kSaveUnder);
    if (g->saveDc && g->saveBitmap) SelectObject(g->saveDc, g->saveBitmap);
    g->imageDc = CreateCompatibleDC(g->dc);
    g->imageBitmap = CreateCompatibleBitmap(g->dc, g->imageW, g->imageH);
    if (g->imageDc && g->imageBitmap) SelectObject(g->imageDc, g->imageBitmap);
  }
  return g;
}

void GaugeShow() {
  CSwingGauge* g = GaugeMake(g_hwndMain);
  if (g == nullptr) return;
  g_SwingControl.gauge = g;
  g_SwingControl.shown = 1;
  g_powerHeldState = 0;
  g_Round.flags |= RF_SWING_GAUGE;
  DrawFace(g);
}

void GaugeClose() {
  GaugeFree(g_SwingControl.gauge);
  g_SwingControl.gauge = nullptr;
  g_SwingControl.shown = 0;
  g_powerHeldState = 0;
  g_Round.flags &= ~RF_SWING_GAUGE;
  ViewRefresh();
}

void RunSwing() {
  CSwingGauge* g = g_SwingControl.gauge;
  // Cleared before the early return, so a call that starts no swing leaves no old events behind.
  g_swingEvents = 0;
  if (g == nullptr || g->running || g->state == 6) return;
  // A top above the full mark shows that the club was changed while the gauge was open; passing
  // this on keeps the over-swing range while the arm returns to zero.
  ApplyGeometry(g, g->club, g->top != g->fullMark);
  SwingClubMotion(g->club, RoundGetCurrentSwingLevel(), RoundGetCurrentPowerFactor(), &g->speed, &g->acceleration);
  g->saveValid = 0;
  GaugeRun(g, 1);
  if (g->state == 6) {
    // Leaves the final arm visible for a moment. The posted result waits in the queue meanwhile
    // and is handled after the gauge has closed.
    Sleep(kResultCloseMs);
    if (g_SwingControl.gauge == g) {
      GaugeClose();
      MenuBarShowSwingButton(-1);
    }
  } else if (g->state == 5) {
    // No power was chosen: the face is drawn afresh and the gauge stays open for the next tap.
    DrawFace(g);
  }
}

// Waits for a tap on the main window, dispatching everything else; 0 when the loop must end.
int32_t WaitLessonTap() {
  MSG m;
  while (!g_swingLessonQuit && GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_LBUTTONDOWN && m.hwnd == g_hwndMain) return 1;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // GetMessageW has consumed the quit message, so it is posted again for the outer loop; an ending
  // asked for by the lesson flag must not quit the program.
  if (!g_swingLessonQuit) PostQuitMessage(0);
  return 0;
}

}  // namespace

// Speed is divided by 0.8 times the level, so a better golfer gets a slower arm: club 0 starts at
// 3.125 degrees per step on level 1 and about 1.04 on level 3. The putter counts as level 2.
// Higher club numbers lower the speed, and the acceleration too with a positive power factor.
void SwingClubMotion(int32_t club, int32_t swingLevel, float powerFactor, float* speed, float* acceleration) {
  const float k = (club == CLUB_PUTTER ? 2.0f : float(ClampLevel(swingLevel))) * 0.8f;
  *speed = (2.5f - float(club) * 0.095f) / k;
  *acceleration = 0.22f - float(club) * powerFactor * 0.005f;
}

SwingResultOutput SwingComputeResult(const SwingResultInput& in) {
  SwingResultOutput out = {};
  const float x = in.angle, z = in.zero, w1 = in.w1, w2 = in.w2;
  int32_t zone = 0;
  // Zones run from 0 (far too early) through 3 (centre) to 6 (too late). With zero at 90 and
  // widths of 20, an arm at 100 is in zone 2 and one at 60 in zone 5.
  if (x < z - w1 - w2)
    zone = 6;
  else if (x < z - w1)
    zone = 5;
  else if (x < z - 1.0f)
    zone = 4;
  else if (x < z + 1.0f)
    zone = 3;
  else if (x < z + w1)
    zone = 2;
  else if (x < z + w1 + w2)
    zone = 1;
  // Stored as zone + 1, so that 0 in the zone bits means no result yet.
  out.events = uint32_t(zone + 1);
  const float span = in.fullMark - z;
  // Share of the way from zero to the full mark: a tap at 225 between 90 and 270 gives 0.75. The
  // weak test uses this raw value, before the bonuses and penalties below.
  float power = span != 0.0f ? (in.powerAngle - z) / span : 0.0f;
  if (power < 0.4f) out.events |= SWING_WEAK;
  if (in.putter) {
    out.accuracy = 1.0f;
    if (!in.held) power *= 0.33333334f;
    out.zone = 0;
    out.power = power;
    return out;
  }
  float m = 1.0f;
  if (in.held) {
    m = 1.4f;
    power *= 1.05f;
  }
  // This assigns the factor, so past the full mark 1.2 applies with or without held power.
  if (in.powerAngle > in.fullMark) m = 1.2f;
  const float width = w1 + w2;
  // Signed offset from the centre, positive for an early tap. At 100 it is 10 / 40 = 0.25, and
  // zone 2 makes that 0.375; at 60 it is -0.75, and zone 5 makes that -1.5.
  const float d = width != 0.0f ? (x - z) / width : 0.0f;
  float accuracy = 0.0f;
  switch (zone) {
    case 1:
    case 5:
      accuracy = d * 2.0f;
      break;
    case 2:
    case 4:
      accuracy = d * 1.5f;
      break;
    case 3:
      accuracy = d;
      power *= 1.1f;
      break;
    default:
      // Outside both zones the accuracy is 3 on either side, without a sign, and a tenth of the
      // power remains.
      accuracy = 3.0f;
      power *= 0.1f;
      break;
  }
  out.zone = zone;
  out.power = power;
  out.accuracy = accuracy * m;
  return out;
}

void SwingCalibrateSpeed() {
  WCHAR text[32] = {};
  // A stored factor saves the busy loop on later starts. The size passed leaves the last character
  // zero; text without leading digits, or a value of 0, leads to a new measurement.
  if (RegReadString(text, sizeof text - sizeof(WCHAR), HKEY_LOCAL_MACHINE, kGameRegKey, u"Speed")) {
    uint32_t v = 0;
    int32_t digits = 0;
    for (int32_t i = 0; i < 10 && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) v = v * 10 + uint32_t(text[i] - u'0');
    if (digits > 0 && v != 0) {
      g_swingSpeedFactor = v;
      return;
    }
  }
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const DWORD start = GetTickCount();
  volatile uint32_t i = 0;
  while (i < kCalibrationLoops) i = uint32_t(i) + 1;
  DWORD elapsed = GetTickCount() - start;
  // A loop faster than the tick gives the largest factor the count can show.
  if (elapsed == 0) elapsed = 1;
  g_swingSpeedFactor = kCalibrationLoops / elapsed;
  if (g_swingSpeedFactor == 0) g_swingSpeedFactor = 1;
  SetCursor(old);
  WCHAR out[16];
  StrFormatW(out, u"%d", int32_t(g_swingSpeedFactor));
  RegWriteString(HKEY_LOCAL_MACHINE, kGameRegKey, u"Speed", out);
}

// Successive calls go from hidden to shown, to held power, and back to hidden.
int32_t SwingControlToggle() {
  if (g_Round.viewMode == VIEW_TOP || !(g_Round.flags & RF_LOCAL_TURN)) return 0;
  PlaySoundId(SND_CLOSE);
  CSwingGauge* g = g_SwingControl.gauge;
  if (!g_SwingControl.shown || g == nullptr) {
    GaugeShow();
    return 1;
  }
  if (!g->powerHeld) {
    // Follows the result rules: held power gives other clubs 1.05 times the distance (200 becomes
    // 210) and lifts the putter's cut to a third.
    g->carryLabel = g->club == CLUB_PUTTER ? g_aimCarryYards : int32_t(float(g_aimCarryYards) * 1.05f);
    g->powerHeld = 1;
    g_powerHeldState = 1;
    ViewRefresh();
    return 1;
  }
  GaugeClose();
  return 1;
}

void SwingControlClose() {
  if (g_SwingControl.shown && (g_Round.flags & RF_LOCAL_TURN)) {
    GaugeClose();
    MenuBarShowSwingButton(-1);
  }
}

// Leaves a running swing alone, because GaugeRun still uses the gauge that closing would free.
void SwingControlCloseIdle() {
  if (!g_SwingControl.shown) return;
  if (g_SwingControl.gauge && g_SwingControl.gauge->running) return;
  GaugeClose();
  MenuBarShowSwingButton(-1);
}

// A value of 100 becomes 20 degrees. An open gauge has its own copies, so they are updated as
// well.
void SwingSetZoneWidths(int32_t a, int32_t b) {
  g_SwingControl.inner = float(a) * 0.2f;
  g_SwingControl.outer = float(b) * 0.2f;
  if (CSwingGauge* g = g_SwingControl.gauge) {
    g->w1 = g_SwingControl.inner;
    g->w2 = g_SwingControl.outer;
  }
}

void SwingControlPaint() {
  if (g_SwingControl.shown && g_SwingControl.gauge && !g_SwingControl.gauge->running) DrawFace(g_SwingControl.gauge);
}

int32_t SwingControlGetState() {
  if (!g_SwingControl.shown) return 0;
  return g_powerHeldState ? 2 : 1;
}

void SwingControlOnTap(HWND hwnd) {
  (void)hwnd;
  if (g_SwingControl.shown) RunSwing();
}

void SwingControlOnClubChange() {
  CSwingGauge* g = g_SwingControl.gauge;
  if (!g_SwingControl.shown || g == nullptr) return;
  g->powerHeld = 0;
  g_powerHeldState = 0;
  g->carryLabel = g_aimCarryYards;
  ApplyGeometry(g, CurrentClub(), 1);
  MenuBarShowSwingButton(-1);
}

int32_t SwingGaugeState(float* angle, float* zero) {
  const CSwingGauge* g = g_SwingControl.gauge;
  if (g == nullptr) return 0;
  if (angle) *angle = g->angle;
  if (zero) *zero = g->zero;
  return g->state;
}

// The first match wins, so timing faults are reported before weak power, and weak power before the
// zone. Values 3 to 5 pass, the pink range from 70 to 110 degrees with the usual widths; an
// earlier return leaves passed at 0.
LPCWSTR SwingLessonVerdict(uint32_t events, int32_t* passed) {
  *passed = 0;
  if ((events & SWING_TOP_NO_POWER) && (events & SWING_POWER_FALLING))
    return u"Second tap is too late. Remember you should tap before blue gauge reaches end of control.";
  if (events & SWING_TOP_NO_POWER) return u"Yes, you can measure swingbar speed by single tap!";
  if (events & SWING_THIRD_RISING) return u"Too haste on third tap. Wait till yellow bar move down to below of pink bar!";
  if (events & SWING_MISSED_THIRD)
    return u"You lose timing on third tap! - Remember it's best to make yellow bar below of pink bar.";
  if (events & SWING_WEAK) return u"Swing power is too weak. Please make one as strong as you can. Try again!";
  const uint32_t zone = events & SWING_ZONE_MASK;
  if (zone >= 3 && zone <= 5) *passed = 1;
  switch (zone) {
    case 1: return u"Please make third tap a bit latter. Try again!";
    case 2: return u"Fair good, but you should make third tap slightly latter. Try again!";
    case 3:
    case 5: return u"Good! Try to center yellow bar within pink range!";
    case 4: return u"Perfect! You mastered swing system!";
    case 6: return u"Fair good, but you should make third tap slightly early. Try again!";
    case 7: return u"Too late on third tap. Try again!";
    default: return u"";
  }
}

int32_t SwingTutorialLesson() {
  // Drops an idle gauge so the lesson begins with a fresh one.
  SwingControlCloseIdle();
  if (!g_SwingControl.shown) GaugeShow();
  if (!WaitLessonTap()) return 0;
  TutorialSetText(u"Second tap to decide swing power...");
  // Read after the wait, because a message dispatched there may have closed the gauge.
  CSwingGauge* g = g_SwingControl.gauge;
  if (g == nullptr) return 0;
  g_lesson = 1;
  RunSwing();
  g_lesson = 0;
  int32_t passed = 0;
  TutorialSetText(SwingLessonVerdict(g_swingEvents, &passed));
  return passed;
}

void SwingTutorialCommand(int32_t n) {
  if (n == 3) {
    g_swingLessonQuit = 0;
    // Repeats the lesson until it is passed, the quit flag is set or the main window is gone.
    while (!g_swingLessonQuit && !SwingTutorialLesson()) {
      if (g_hwndMain == nullptr || !IsWindow(g_hwndMain)) break;
    }
    return;
  }
  if (!g_SwingControl.shown) GaugeShow();
  CSwingGauge* g = g_SwingControl.gauge;
  if (g == nullptr || g->running) return;
  SwingClubMotion(g->club, RoundGetCurrentSwingLevel(), RoundGetCurrentPowerFactor(), &g->speed, &g->acceleration);
  g_lesson = 1;
  if (n == 0) {
    g->angle = g->previous = g->zero;
    GaugeRun(g, 7);
    // Starts from the angle and speed that state 7 left, so the bar falls from where it stopped.
    GaugeRun(g, 8);
  } else if (n == 1) {
    g->angle = g->previous = g->zero;
    // Stands in for the power tap: state 9 computes its fall delay from this angle, here for full
    // power.
    g->powerAngle = g->fullMark;
    GaugeRun(g, 9);
  } else if (n == 2) {
    g->angle = g->previous = g->top;
    GaugeRun(g, 8);
  }
  g_lesson = 0;
  g->state = 5;
}
