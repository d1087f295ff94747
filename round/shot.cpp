/*
 * Carries a swing through to a resting ball, its score and the next turn. RoundShotFromSwing
 * applies the lie and either sends the shot to the network or hands it to RoundExecuteShot, which
 * launches the ball and starts the flight. RoundFlightStep then advances golfer and ball, called
 * again by a posted message or a network timer, until RoundBallAtRest settles the lie and
 * RoundAfterShot scores it. These steps share g_Ball, g_Round and g_CourseView, and a step does
 * nothing unless g_flightRunning is set. Predictions run the same ball physics on a copy.
 */
#include "round/shot.h"

#include <cstdio>
#include <cstring>

#include "library/messagehook.h"
#include "net/netround.h"
#include "renderer/geomquery.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/objy10.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/statusstrip.h"
#include "round/swing.h"
#include "round/upcalls.h"
#include "round/viewdraw.h"
#include "round/viewutil.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "shell/tutorial.h"

// Set by RoundStartFlight and cleared when the last step finishes. RoundFlightStep checks it again
// after pumping messages, as a handler may have ended the flight.
int32_t g_flightRunning = 0;

namespace {

constexpr int32_t kPredictSteps = 1000;
// These are frame numbers in the golfer's group, not positions in the frame list, which may leave
// frames out. The sound comes one frame before the ball goes.
constexpr int32_t kReleaseFrame = 5;
constexpr int32_t kSoundFrame = 4;

// The minima and max are percentages of full power, the minimum depending on the club group.
// Spread multiplies the swing's accuracy error, so a worse lie bends the shot more.
struct LieEffectRow {
  int32_t woodsMin, otherMin, wedgeMin, max;
  float spread;
};

// By lie 0..20; rows without an effect have max 0.
const LieEffectRow kLieEffects[] = {
    {0, 0, 0, 0, 0.0f},       // 0
    {99, 99, 99, 100, 1.0f},  // 1 green
    {96, 96, 96, 100, 1.0f},  // 2 fairway
    {10, 10, 70, 80, 2.0f},   // 3 bunker
    {10, 10, 60, 70, 2.2f},   // 4
    {10, 10, 50, 60, 2.4f},   // 5
    {65, 85, 85, 90, 1.1f},   // 6 rough
    {55, 75, 75, 80, 1.3f},   // 7
    {45, 65, 65, 70, 1.5f},   // 8
    {40, 75, 75, 80, 1.6f},   // 9 wild
    {30, 65, 65, 70, 1.8f},   // 10
    {20, 55, 55, 60, 2.0f},   // 11
    {40, 75, 75, 80, 1.6f},   // 12 forest
    {96, 96, 96, 100, 1.0f},  // 13 tee ground
    {65, 85, 85, 90, 1.1f},   // 14 bridge
    {40, 75, 75, 80, 1.6f},   // 15 gr
    {0, 0, 0, 0, 0.0f},       // 16
    {0, 0, 0, 0, 0.0f},       // 17
    {0, 0, 0, 0, 0.0f},       // 18
    {99, 99, 99, 100, 1.0f},  // 19 tee
};

// The scale is applied to accuracy before its limit; the side step is limited without being
// scaled.
struct AccuracyLimit {
  float scale, limit;
  int32_t sideLimit;
};

bool IsWedge(int32_t club) { return club >= 14 && club <= 16; }

PlayerState* CurrentPlayer() { return RoundGetCurrentPlayerState(); }

int32_t CurrentType() {
  const PlayerState* p = CurrentPlayer();
  return p ? (p->flags & PF_TYPE_MASK) : PLAYER_LOCAL;
}

// The height difference stays in, so a target above the ball tilts the direction upward.
Vec3 UnitTowards(const Vec3& from, const Vec3& to) {
  Vec3 d;
  Vec3Sub(&d, &to, &from);
  Vec3Normalize(&d);
  return d;
}

}  // namespace

// Clubs 0 to 4 use the woods' minimum, 14 to 16 the wedges' and the others the middle one. A wedge
// in lie 3 gives 70 to 80, a wood there 10 to 80.
int32_t LieEffectRange(int32_t club, int32_t lie, int32_t* minimum, int32_t* maximum, float* spread) {
  if (lie < 0 || lie >= int32_t(sizeof(kLieEffects) / sizeof(kLieEffects[0])) || kLieEffects[lie].max == 0) {
    *minimum = 10;
    *maximum = 20;
    *spread = 1.0f;
    // The outputs are filled even on 0, so a caller can carry on with 10 to 20 percent and an
    // unchanged accuracy.
    return 0;
  }
  const LieEffectRow& r = kLieEffects[lie];
  *minimum = club >= 0 && club <= 4 ? r.woodsMin : IsWedge(club) ? r.wedgeMin : r.otherMin;
  *maximum = r.max;
  *spread = r.spread;
  return 1;
}

// Adds a random share of the span to the minimum: a wood in lie 6 starts at 65 and has a span of
// 25. Each call rolls anew, so a shot's percentage is fetched once and passed along.
int32_t GetLieEffect(int32_t club, int32_t lie, float* spread) {
  int32_t lo = 0, hi = 0;
  if (!LieEffectRange(club, lie, &lo, &hi, spread)) {
    char text[40];
    StrFormatA(text, "Undef Lie Effect %d", lie);
  }
  return lo + RandomInt(hi - lo);
}

// Shorter clubs stray less. For club 6 an accuracy of 6 is scaled to 4 and cut to 3, and a side
// step of 12 is cut to 7. The putter and invalid clubs get no error at all.
void ShotLimitAccuracy(int32_t club, float* accuracy, int32_t* sideStep) {
  static const AccuracyLimit kLimits[] = {
      {1.0f, 6.0f, 6}, {0.6666667f, 3.0f, 7}, {0.5f, 2.5f, 8}, {0.33333334f, 2.0f, 9}};
  if (club < 0 || club >= CLUB_PUTTER) {
    *accuracy = 0.0f;
    *sideStep = 0;
    return;
  }
  // The rows serve clubs 0-4, 5-8, 9-13 and 14 up to the putter.
  const AccuracyLimit& l = kLimits[club <= 4 ? 0 : club <= 8 ? 1 : club <= 13 ? 2 : 3];
  *accuracy *= l.scale;
  if (*accuracy > l.limit) *accuracy = l.limit;
  if (*sideStep > l.sideLimit) *sideStep = l.sideLimit;
}

// Order decides: a putt ignores power, and a shot under 0.95 sounds weak however straight it was.
// The straight sound needs both near-full power and an error under 0.1.
int32_t ShotSoundFor(int32_t club, float power, float accuracy) {
  if (club == CLUB_PUTTER) return SND_PUTT;
  if (power < 0.95f) return SND_SHOT_WEAK;
  if (accuracy > -0.1f && accuracy < 0.1f) return SND_SHOT_STRAIGHT;
  return SND_SHOT;
}

// Picks the golfer frames for the swing's strength. With seven frames, kind 0 plays 0 to 6, kind 1
// leaves out 3, and kind 2 plays 0, 1, 4, 5, 6. All three keep frames 4 and 5, which the sound and
// the release wait for. The count is held to the array's size.
int32_t ShotFrameList(int32_t kind, int32_t frames, int32_t out[kFlightFrameListMax]) {
  if (frames < 0) frames = 0;
  if (frames > kFlightFrameListMax) frames = kFlightFrameListMax;
  int32_t n = 0;
  if (kind == 2) {
    static const int32_t kShort[] = {0, 1, 4, 5, 6};
    for (int32_t f : kShort)
      if (f < frames) out[n++] = f;
    return n;
  }
  for (int32_t f = 0; f < frames; ++f)
    if (kind != 1 || f != 3) out[n++] = f;
  return n;
}

// Rolls 0 to 2 keep the lie, 3 and 4 worsen it by one and 5 by two: lie 3 with a 5 becomes 5,
// where a wedge has 50 to 60 percent instead of 70 to 80. Lies outside the range are unchanged.
int32_t ShotWorseLie(int32_t lie, int32_t r) {
  if (lie < LIE_BUNKER1 || lie > LIE_WILD3) return lie;
  if (r == 3 || r == 4) return lie + 1;
  if (r == 5) return lie + 2;
  return lie;
}

// Rolls a random number and may move the ball, so it runs once per shot. Out of bounds is tested
// last and overrides whatever the ground gave, water included.
int32_t ShotLandingLie(CBall* ball) {
  int32_t lie = ball->lie;
  if (lie >= LIE_BUNKER1 && lie <= LIE_WILD3) lie = ShotWorseLie(lie, RandomInt(6));
  const HoleHeader& h = g_CourseView.header;
  // A hole without a polygon has no out of bounds.
  if (h.obPolygon && h.stored.obPointCount >= 3) {
    // Being inside the polygon means in bounds. The position is cut to whole units for the test,
    // and height plays no part.
    PolyCrossState s;
    if (!PointInPolygon16(&s, int32_t(h.stored.obPointCount), &h.obPolygon[0].x, int32_t(ball->position.x),
                          int32_t(ball->position.z)))
      lie = LIE_OUT_OF_BOUNDS;
  }
  if (lie == LIE_WATER)
    CourseViewDropBall(&g_CourseView, ball, LIE_WATER);
  else if (lie == LIE_OUT_OF_BOUNDS)
    BallRestoreLaunchPoint(ball);
  // Stored after the ball has been moved, so it still carries the water or out-of-bounds lie that
  // RoundAfterShot charges a stroke for.
  ball->lie = lie;
  return lie;
}

// Combines player, swing and lie into one power and turns the accuracy error into both a curve and
// a sideways start. Shot type 2 is the low shot, with spin kind 0 and a flag; types 0 and 1 become
// spin kinds 1 and 2.
void ShotBuildLaunch(float powerFactor, float power, float accuracy, int32_t club, float lieMultiplier,
                     int32_t shotType, const Vec3* ball, const Vec3* aim, ShotLaunchInfo* out) {
  out->power = powerFactor * power * lieMultiplier;
  out->club = club;
  out->spinKind = shotType == 2 ? 0 : shotType + 1;
  out->flags = shotType == 2 ? SHOT_FLAG_LOW : 0;
  // The side step comes from the accuracy before it is scaled. With club 10 and an accuracy of 3,
  // the side is 6 while the accuracy drops to 1.5, giving a curve of 0.15.
  int32_t side = int32_t(accuracy * 2.0f);
  ShotLimitAccuracy(club, &accuracy, &side);
  out->curve = accuracy * 0.1f;
  Vec3 d = UnitTowards(*ball, *aim);
  // Turns the start by adding the side step, along the horizontal perpendicular, to 13 units
  // forward. A side of 6 gives about 25 degrees on level ground.
  if (accuracy != 0.0f) {
    const Vec3 s = {-d.z, 0.0f, d.x};
    Vec3 v;
    Vec3ScaleTo(&v, &d, 13.0f);
    Vec3 sv;
    Vec3ScaleTo(&sv, &s, float(side));
    Vec3AddTo(&v, &sv);
    Vec3Normalize(&v);
    d = v;
  }
  out->direction = d;
}

int32_t RoundIsFlightRunning() { return g_flightRunning; }
// Taken up by the next RoundFlightStep. RoundStartFlight clears it, so a request made before a
// flight has no effect on it.
void RoundRequestFlightSkip() { g_Round.flight.skipRequested = 1; }

// Rolls the lie's percentage and widens the error by its spread. In a network game the shot is
// only sent from here, not launched.
void RoundShotFromSwing(float power, float accuracy, int32_t club) {
  if (club < 0 || club >= CLUB_COUNT) return;
  float spread = 1.0f;
  const int32_t percent = GetLieEffect(club, g_Ball.lie, &spread);
  const float lieMultiplier = float(percent) * 0.01f;
  accuracy *= spread;
  if (RoundIsNetworkGame()) {
    // Only the machine whose local player is at turn sends the shot.
    if (CurrentType() != PLAYER_LOCAL) return;
    // The rolled multiplier travels with the shot, because another roll could give a different
    // power.
    NetShotInfo shot = {power, accuracy, g_CourseView.aimPoint, club, lieMultiplier};
    NetSendEvent(NET_EVENT_SHOT, int32_t(sizeof shot), &shot);
    NetSetEventReady(1);
    return;
  }
  RoundExecuteShot(power, accuracy, club, lieMultiplier);
}

// Expects accuracy already widened by the lie. Closes the turn before launching, so the player
// cannot act again during the flight.
void RoundExecuteShot(float power, float accuracy, int32_t club, float lieMultiplier) {
  if (club < 0 || club >= CLUB_COUNT) return;
  PlayerState* player = CurrentPlayer();
  if (!player) return;
  RoundSetPlayerMayAct(&g_Round, 0);
  g_Round.flags &= ~RF_REMOTE_AIMING;
  // Cleared before the sound and the launch are worked out, so both see a perfectly straight putt.
  if (club == CLUB_PUTTER) accuracy = 0.0f;
  g_Round.shotSound = ShotSoundFor(club, power, accuracy);
  if (InfoGetClub(nullptr) != club) InfoSetClub(club);
  g_Round.flags &= ~(RF_TURN_OPEN | RF_LOCAL_TURN);
  // Power above 0.7 plays the full swing, above 0.4 the one without frame 3, and the rest the
  // short one.
  const int32_t kind = power > 0.7f ? 0 : power > 0.4f ? 1 : 2;
  ShotLaunchInfo shot;
  ShotBuildLaunch(player->powerFactor, power, accuracy, club, lieMultiplier, InfoGetShotType(), &g_Ball.position,
                  &g_CourseView.aimPoint, &shot);
  BallLaunch(&g_Ball, &shot);
  // Kept because the flight overwrites lie; RoundShowShotResult needs the starting lie to
  // recognise a drive from the tee.
  g_Ball.launchLie = g_Ball.lie;
  // The stroke counts at launch, so a penalty later adds just one more.
  PlayerAddStroke(player);
  RoundStartFlight(&g_Round.flight, kind);
}

// Resets the animation state and takes a device context that stays held until RoundEndFlight
// releases it.
void RoundStartFlight(FlightAnimState* anim, int32_t frameListKind) {
  const DWORD now = GetTickCount();
  anim->ballReleased = 0;
  anim->golferAnimating = 1;
  anim->greenViewActive = 0;
  anim->ballDrawn = 1;
  anim->dc = GetDC(g_hwndMain);
  anim->frameIndex = 0;
  anim->frameListKind = frameListKind;
  // The ball's first step is due after 40 ms and the golfer's next frame after 120, though the
  // ball also has to wait for its release.
  anim->nextPhysicsTick = now + 40;
  anim->nextFrameTick = now + 120;
  anim->skipRequested = 0;
  anim->impactSoundDue = 0;
  g_flightRunning = 1;
  ViewRefresh();
  g_Ball.windOn = 1;
  g_Ball.followGround = 1;
  // A putt shows no swing: the ball is free at once, and the sound plays here because frame 4 will
  // not come.
  if (g_Ball.club == CLUB_PUTTER) {
    anim->ballReleased = 1;
    anim->golferAnimating = 0;
    PlaySoundId(g_Round.shotSound);
  }
  // A straight hit sounds now and leaves the ordinary shot sound for frame 4.
  if (g_Round.shotSound == SND_SHOT_STRAIGHT) {
    PlaySoundId(SND_SHOT_STRAIGHT);
    g_Round.shotSound = SND_SHOT;
  }
  if (g_Round.shotSound == SND_SHOT) anim->impactSoundDue = 1;
  anim->golferGroup = g_CourseView.golfer.group;
  const int32_t frames = anim->golferGroup ? anim->golferGroup->frameCount : 0;
  anim->frameCount = ShotFrameList(frameListKind, frames, anim->frameList);
  // Without frames nothing would ever release the ball, so it goes at once.
  if (anim->frameCount == 0) {
    anim->ballReleased = 1;
    anim->golferAnimating = 0;
  }
  if (anim->dc) CourseViewEraseAimLabel(&g_CourseView, anim->dc, g_Round.viewMode == VIEW_TOP ? 1 : 0);
  // A network flight is driven by a repeating timer, a local one by a message that each step posts
  // again.
  if (RoundIsNetworkGame())
    GameTimerSet(g_hwndMain, TIMER_FLIGHT, 2);
  else
    PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_FLIGHT_STEP, 0);
}

// Pumps messages for up to 10 ms so the window stays responsive between steps. A tap is taken off
// the queue and not dispatched, so no window sees it. The unsigned difference stays right when the
// tick count wraps.
int32_t RoundPeekTap(HWND hwnd) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < 10) {
    if (!PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE)) continue;
    if (msg.message == WM_LBUTTONDOWN) return 1;
    // The quit message has been removed from the queue, so it is posted again for the main loop.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return 0;
    }
    DispatchMessageHooks(&msg);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

// Clearing the handle keeps a second call from releasing it twice. g_flightRunning is left for the
// caller to clear.
void RoundEndFlight(FlightAnimState* anim) {
  if (anim->dc) ReleaseDC(g_hwndMain, anim->dc);
  anim->dc = nullptr;
  g_Ball.windOn = 0;
  g_Ball.followGround = 0;
}

namespace {

// The frame of the golfer's list that lets the ball go: frame 5, or the last one when the
// golfer has fewer frames.
int32_t ReleaseFrame(const FlightAnimState* anim) {
  const int32_t frames = anim->golferGroup ? anim->golferGroup->frameCount : 0;
  // Compares the group's own frame count, since frame 5 is in the list of each kind once the group
  // has it. With four frames and kind 2 the list is 0, 1 and the ball goes at 1. An empty list
  // gives -1, which matches no frame.
  if (frames > kReleaseFrame) return kReleaseFrame;
  return anim->frameCount > 0 ? anim->frameList[anim->frameCount - 1] : -1;
}

void DrawFlightBall(FlightAnimState* anim) {
  if (!anim->dc) return;
  CourseViewDrawFlightBall(&g_CourseView, anim->dc, &g_Ball, anim->greenViewActive, anim->ballDrawn,
                           g_Ball.lie == LIE_IN_CUP ? 1 : 0, anim->impactSoundDue);
}

void FlightViews(FlightAnimState* anim) {
  // Moving the stage on to 3 makes this happen once per apex. The resting place is predicted on a
  // copy, leaving the real ball in flight.
  if (g_Ball.apexStage == 2) {
    g_Ball.apexStage = 3;
    RoundPredictRest(&g_Round, &g_CourseView.predictedRest, &g_Ball, g_Ball.model);
    RoundSetViewMode(&g_Round, VIEW_FLIGHT, 1, 0, 0);
  }
  // greenViewActive remembers the view in use, so the redraw happens when the ball comes near the
  // pin or leaves it again, not on each step.
  const int32_t near = BallIsNearPin(&g_Ball);
  if (near && !anim->greenViewActive) {
    RoundSetViewMode(&g_Round, VIEW_GREEN, 1, 0, 0);
    anim->ballDrawn = 0;
    anim->greenViewActive = 1;
  } else if (!near && anim->greenViewActive) {
    RoundSetViewMode(&g_Round, RoundGetPlayerViewMode(), 1, 0, 0);
    anim->greenViewActive = 0;
  }
}

// Shows one frame and handles what is tied to it: the release, the sound and the delay before the
// next one.
void GolferFrame(FlightAnimState* anim, DWORD now) {
  if (anim->frameIndex < anim->frameCount) {
    const int32_t f = anim->frameList[anim->frameIndex++];
    if (anim->golferGroup) anim->golferGroup->currentFrame = f;
    if (f == ReleaseFrame(anim)) anim->ballReleased = 1;
    if (f == kSoundFrame) PlaySoundId(g_Round.shotSound);
    if (anim->dc) {
      CourseViewDrawGolfer(&g_CourseView, &g_CourseView.golfer, anim->dc, GOLFER_DRAW_RESTORE);
      if (anim->frameIndex == anim->frameCount)
        CourseViewDrawGolfer(&g_CourseView, &g_CourseView.golfer, anim->dc, GOLFER_DRAW_RESTORE);
      DrawFlightBall(anim);
    }
    // The full swing speeds up from frame 4 on, 60 ms a frame instead of 100.
    anim->nextFrameTick = now + (anim->frameListKind == 0 && f > 3 ? 60 : 100);
  } else {
    // Reached one call after the last frame was shown, so that frame keeps its full delay.
    anim->golferAnimating = 0;
    anim->ballReleased = 1;  // a golfer without its release frame still lets the ball go
  }
}

}  // namespace

// Normally does at most one ball step and one golfer frame, then returns. With a skip it loops
// without waiting until both are finished.
void RoundFlightStep(FlightAnimState* anim) {
  // The tap pump dispatches messages; a flight step they bring (the network flight timer's)
  // must not run inside this one.
  static int32_t inside = 0;
  if (!g_flightRunning || inside) return;
  inside = 1;
  const int32_t tapped = RoundPeekTap(g_hwndMain);
  inside = 0;
  // The messages just dispatched may have ended the flight.
  if (!g_flightRunning) return;
  if (tapped) anim->skipRequested = 1;
  const bool net = RoundIsNetworkGame() != 0;
  bool skipHandled = false;
  for (;;) {
    const bool skip = anim->skipRequested != 0;
    DWORD now = GetTickCount();
    // The signed difference keeps the comparison right across a wrap of the tick count. A skip
    // ignores the time but still waits for the release.
    if (anim->ballReleased && g_Ball.state != BALL_AT_REST && (skip || int32_t(now - anim->nextPhysicsTick) >= 0)) {
      BallStep(&g_Ball);
      if (!skip) {
        DrawFlightBall(anim);
      } else if (!skipHandled) {
        // The first skipped step stops the network timer, as the loop no longer needs it. Skipped
        // steps draw no ball and change no view.
        skipHandled = true;
        if (net) GameTimerKill(TIMER_FLIGHT);
        g_Ball.followGround = 0;
      }
      anim->ballDrawn = 1;
      // A contact within five steps of the last count stays silent, so touches in quick succession
      // do not each make a sound.
      if (g_Ball.touchedDown && g_Ball.stepsBeforeContact > 5 && !skip) PlaySoundId(SND_BOUNCE);
      if (!skip) FlightViews(anim);
      // Drawing and view changes take time, so the clock is read again and the next 20 ms start
      // from here.
      now = GetTickCount();
      anim->nextPhysicsTick = skip ? now : now + 20;
    }
    // A short shot can come to rest while the golfer is still swinging; the flight then goes on
    // until the swing is over.
    if (g_Ball.state == BALL_AT_REST && !anim->golferAnimating && anim->ballReleased) break;
    if (anim->golferAnimating && (skip || int32_t(now - anim->nextFrameTick) >= 0)) GolferFrame(anim, now);
    // One pass per call. A local flight asks for its next step itself, a network one waits for the
    // timer.
    if (!skip) {
      if (!net) PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_FLIGHT_STEP, 0);
      return;
    }
  }
  const bool skipped = anim->skipRequested != 0;
  g_Ball.windOn = 0;
  RoundEndFlight(anim);
  if (g_flightRunning) {
    const int32_t type = CurrentType();
    // For a shot played elsewhere, no ball-at-rest message is posted; the event queue is marked
    // ready and the turn opened.
    if (net && (type == PLAYER_REMOTE || type == PLAYER_NET_COMPUTER)) {
      NetSetEventReady(1);
      g_Round.flags |= RF_TURN_OPEN;
    } else {
      PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_BALL_AT_REST, 0);
    }
  }
  g_flightRunning = 0;
  if (net && !skipped) GameTimerKill(TIMER_FLIGHT);
}

// Settles the lie first, which may also move the ball. In a network game the owner of the shot
// sends the result and the others open the turn, with no scoring here.
void RoundBallAtRest(RoundState* round) {
  const int32_t lie = ShotLandingLie(&g_Ball);
  PlayerState* player = CurrentPlayer();
  if (RoundIsNetworkGame()) {
    NetSetEventReady(1);
    const int32_t type = CurrentType();
    if (type == PLAYER_LOCAL || type == PLAYER_COMPUTER) {
      NetBallStopInfo stop = {g_Ball.position, lie, g_Ball.launchPoint, RoundGetCurrentPlayer()};
      NetSendEvent(NET_EVENT_BALL_STOP, int32_t(sizeof stop), &stop);
    } else {
      round->flags |= RF_TURN_OPEN;
    }
    return;
  }
  // Saved after the lie is settled, so the player keeps the dropped or restored position, not the
  // spot in the hazard.
  if (player) player->ball = g_Ball.position;
  RoundAfterShot(round);
}

// Relies on g_Ball.lie having been settled. The flag is up just while the result is shown.
void RoundAfterShot(RoundState* round) {
  const int32_t lie = g_Ball.lie;
  round->flags |= RF_AFTER_SHOT;
  PlayLandingSound(lie);
  RoundShowShotResult(round, lie);
  round->flags &= ~RF_AFTER_SHOT;
  PlayerState* player = CurrentPlayer();
  // The penalty comes on top of the stroke counted at launch: a first shot into water leaves the
  // player at 2.
  if (player && (lie == LIE_WATER || lie == LIE_OUT_OF_BOUNDS)) PlayerAddStroke(player);
  if (lie == LIE_IN_CUP) RoundHoleOut(round);
  SwingControlCloseIdle();
  StatusStripReset();
  // In this mode the tutorial decides what follows, so no next turn is posted.
  if (g_tutorialMode == 3) {
    TutorialAdvance();
    return;
  }
  g_Ball.launchLie = g_Ball.lie;
  PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_NEXT_TURN, 0);
}

// Shows the popup, then updates the player's statistics. Without a current player there is still a
// popup but nothing is recorded.
void RoundShowShotResult(RoundState* round, int32_t lie) {
  WCHAR text[kPopupTextChars];
  const bool inPlay = lie != LIE_WATER && lie != LIE_OUT_OF_BOUNDS;
  const float yards = BallDistanceTravelled(&g_Ball);
  if (lie == LIE_WATER) {
    StrFormatW(text, u"Water hazard");
  } else if (lie == LIE_OUT_OF_BOUNDS) {
    StrFormatW(text, u"O.B.");
  } else {
    char narrow[64];
    std::snprintf(narrow, sizeof narrow, "Ball Traveled %3.2f Yards", double(yards));
    int32_t i = 0;
    // The text is plain ASCII, so each character widens directly. The limit leaves room for the
    // terminator.
    for (; narrow[i] && i < kPopupTextChars - 1; ++i) text[i] = WCHAR(narrow[i]);
    text[i] = 0;
  }
  PopupShow(round, text, 1500);
  PlayerState* player = CurrentPlayer();
  if (!player) return;
  const int32_t type = player->flags & PF_TYPE_MASK;
  const int32_t hole = round->currentHole;
  // Computer players are left out of the longest-hit record, and the distance is cut to whole
  // yards.
  if (inPlay && (type == PLAYER_LOCAL || type == PLAYER_REMOTE)) {
    if (LPCWSTR name = RoundGetCurrentPlayerName()) ScoreRecordLongestHit(name, int(yards));
  }
  if (g_Ball.club == 0 && g_Ball.launchLie == LIE_TEE && inPlay)
    PlayerRecordDrive(player, hole, lie == LIE_FAIRWAY ? 1 : 0, yards);
  else if (g_Ball.club == CLUB_PUTTER)
    PlayerAddPutts(player, 1);
  // Looks at the first arrival on the green. On a par 4, three strokes are recorded and four are
  // not, but the flag is set either way so a later putt is not taken for the arrival. A hole
  // outside the card has par 0 and records nothing.
  if (lie == LIE_GREEN && !(player->flags & PF_GREEN_REACHED)) {
    const int32_t par = hole >= 1 && hole <= kScoreCardHoles ? g_scoreCard.pars[hole - 1] : 0;
    if (player->holeStrokes < par) PlayerRecordGreenReached(player, hole, player->holeStrokes);
    player->flags |= PF_GREEN_REACHED;
  }
}

// Drops the target onto the hole's ground before aiming; without a hole model the point is used as
// given.
void RoundAimAtPoint(const Vec3* point) {
  Vec3 ground = *point;
  if (g_CourseView.holeModel) GeoFindFaceUnder(g_CourseView.holeModel, point, &ground);
  g_CourseView.aimPoint = ground;
  CourseViewSetAim(&g_CourseView, &g_Ball.position, InfoGetClub(nullptr), 0);
}

// Launches g_Ball itself and runs only the flight on a copy, so the real ball's launch state
// changes. The lie is rolled here too, so equal calls can end differently. The curve is used as
// given, without the club's limits.
int32_t RoundSimulateShot(float power, float curve, int32_t club, Vec3* rest) {
  if (club < 0 || club >= CLUB_COUNT) club = 0;
  float spread = 1.0f;
  const int32_t percent = GetLieEffect(club, g_Ball.lie, &spread);
  ShotLaunchInfo shot;
  shot.power = RoundGetCurrentPowerFactor() * power * (float(percent) * 0.01f);
  shot.spinKind = InfoGetShotType() + 1;
  shot.curve = curve;
  shot.club = club;
  shot.direction = UnitTowards(g_Ball.position, g_CourseView.aimPoint);
  shot.flags = 0;
  BallLaunch(&g_Ball, &shot);
  return RoundPredictRest(&g_Round, rest, &g_Ball, g_Ball.model);
}

// Steps a copy until it stops, for at most 1000 steps; a ball still moving then gives the place it
// has reached. Returns the copy's lie, before any worsening or bounds test.
int32_t RoundPredictRest(RoundState*, Vec3* rest, const CBall* ball, const Model* model) {
  CBall copy = *ball;
  if (model) copy.model = const_cast<Model*>(model);
  for (int32_t i = 0; i < kPredictSteps; ++i)
    if (!BallStep(&copy)) break;
  *rest = copy.position;
  return copy.lie;
}

void RoundGetBallPosition(Vec3* out) { *out = g_Ball.position; }
void RoundGetPinPoint(Vec3* out) { *out = g_Ball.cupPoint; }

// Halves the stretch between near and far to close in on the point at the given distance from
// origin. With near at the origin, far at 100 and a distance of 30, three steps leave 25 and 37.5.
// Both ends are updated in place.
void CourseViewRoutePointAt(float distance, const Vec3* origin, Vec3* far, Vec3* near, int32_t* steps) {
  for (;;) {
    // The caller's counter is used up: 3 allows three halvings and ends at -1, so it is set again
    // before another call.
    --*steps;
    if (*steps < 0) break;
    Vec3 mid;
    Vec3Add(&mid, far, near);
    Vec3Scale(&mid, 0.5f);
    if (Vec3Distance(&mid, origin) < distance)
      *near = mid;
    else
      *far = mid;
  }
}
