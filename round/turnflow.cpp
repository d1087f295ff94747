/*
 * Carries a round from loading a hole to the end of the game. RoundLoadHole reads the hole,
 * RoundSetupHole hands it to the shared ball and the players, and RoundResetTeeOrder lines up the
 * tee shots. RoundStartTurn then picks a player and RoundSetupTurn prepares ball, view and panels;
 * RoundBeginTurn opens that turn by player type. RoundNextTurn closes it and picks again, moving
 * to the next hole when nobody is left. The state sits in the RoundState flags and the globals
 * g_Players, g_Ball and g_CourseView, which the network handlers at the end change too.
 */
#include <cstring>

#include "library/recordpack.h"
#include "net/netround.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/swing.h"
#include "round/upcalls.h"
#include "round/viewdraw.h"
#include "round/viewutil.h"
#include "shell/appround.h"
#include "shell/menubar.h"
#include "shell/scoreboard.h"
#include "shell/scorecard.h"
#include "shell/stats.h"

namespace {

constexpr int kMenuViewNormal = 211;
constexpr int kMenuViewTop = 212;
constexpr int kMenuViewFar = 213;
constexpr int kMenuViewTarget = 218;

bool Used(int32_t i) { return !(g_Players[i].flags & PF_SLOT_UNUSED); }

float HorizontalDistanceToCup(const Vec3& p) {
  Vec3 cup = {0, 0, 0};
  CourseViewGetPinPoint(&g_CourseView, &cup);
  const float dx = p.x - cup.x, dz = p.z - cup.z;
  return MathSqrt(dx * dx + dz * dz);
}

// Holes count from 1, so hole 1 reads pars[0]; a hole off the card gives 0.
int32_t HolePar(int32_t hole) { return hole >= 1 && hole <= kScoreCardHoles ? g_scoreCard.pars[hole - 1] : 0; }

int32_t TypeOf(const PlayerState* p) { return p ? (p->flags & PF_TYPE_MASK) : PLAYER_LOCAL; }

void CheckViewMenu(int32_t mode) {
  // Clears the four entries first so that one check mark remains; modes without an entry of their
  // own fall to the normal view.
  for (int id : {kMenuViewNormal, kMenuViewTop, kMenuViewFar, kMenuViewTarget}) MenuCheckItem(id, 0);
  const int id = mode == VIEW_FAR || mode == VIEW_FAR_ALT ? kMenuViewFar
                 : mode == VIEW_TOP                       ? kMenuViewTop
                 : mode == VIEW_TARGET                    ? kMenuViewTarget
                                                          : kMenuViewNormal;
  MenuCheckItem(id, 1);
}

}  // namespace

void RoundLoadCourseTextures(RoundState* round) {
  round->currentHole = 1;
  DWORD size = 0;
  BYTE* data = CourseReadChunk(PackId("EXTX"), &size);
  if (!data) return;
  const int32_t n = TxiCountPacked(data, size);
  if (n > 0 && TxiGrowTable(n)) TxiLoadPacked(data, size, 0);
  delete[] data;
}

int32_t RoundLoadHole(RoundState* round) {
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const int32_t wide = g_ScreenInfo.wide;
  // The Wide style is off while the hole loads and the inset is built; it is turned on again below
  // before the result is tested, so a failed load keeps the style too.
  if (wide) RoundSetWideStyle(round, 0, 0);
  round->viewMode = VIEW_NONE;
  const int32_t loaded = CourseViewLoadHole(&g_CourseView, round->currentHole);
  if (loaded) {
    CourseViewBuildObMarkers(&g_CourseView);
    CourseViewBuildInset(&g_CourseView, g_HudLayout.insetWidth, g_HudLayout.insetHeight);
  }
  if (wide) RoundSetWideStyle(round, 1, 0);
  SetCursor(nullptr);
  // Without its hole the set-up stops here: no ball, no players, no turn.
  if (!loaded) return 0;
  RoundSetupHole(round);
  RoundResetTeeOrder(round);
  return 1;
}

void RoundSetupHole(RoundState* round) {
  CCourseView* view = &g_CourseView;
  // In a network game the environment is sent out, and the flag then lets RoundApplyNetEnvironment
  // accept one record for this hole.
  if (RoundIsNetworkGame()) {
    NetSendEvent(NET_EVENT_ENVIRONMENT, int32_t(sizeof(EnvironmentInfo)), &view->environment);
    round->flags |= RF_WAIT_ENVIRONMENT;
    NetSetEventReady(1);
  }
  BallSetEnvironment(&g_Ball, &view->environment);
  BallSetCourse(&g_Ball, view->holeModel, nullptr);
  BallSetPlayArea(&g_Ball, view->header.stored.playArea);
  Vec3 cup = {0, 0, 0}, tee = {0, 0, 0};
  CourseViewGetPinPoint(view, &cup);
  CourseViewGetRoutePoint(view, 0, &tee);
  BallSetCup(&g_Ball, &cup);
  BallSetTee(&g_Ball, &tee);
  view->flagVisible = 1;
  if (view->holeModel) {
    // Works on a copy, leaving the model's bounds alone. The factors scale about the origin: x
    // from -100 to 100 becomes -30 to 30, while z keeps its range.
    Box3 box = view->holeModel->bounds;
    box.min.x *= 0.3f;
    box.max.x *= 0.3f;
    box.min.y *= 50.0f;
    box.max.y *= 150.0f;
    g_RenderContext.SetCameraBox(&box);
  }
  for (int32_t i = 0; i < round->playerCount; ++i) {
    PlayerStartHole(&g_Players[i], &tee);
    PlayerSetHolePar(&g_Players[i], round->currentHole, HolePar(round->currentHole));
  }
  round->viewMode = VIEW_NONE;
}

void RoundResetTeeOrder(RoundState* round) {
  // With three players the entries become 1, 2, 3 and then zeros; RoundPickNextPlayer skips zero
  // entries.
  for (int32_t k = 0; k < kRoundPlayers; ++k) round->teeOrder[k] = k < round->playerCount ? int8_t(k + 1) : 0;
}

int32_t RoundPickNextPlayer(RoundState* round, int32_t peek) {
  // A result of -1 means no player was found, which RoundNextTurn takes as the end of the hole.
  int32_t result = -1;
  const int32_t n = round->playerCount;
  for (int32_t k = 0; k < n && k < kRoundPlayers && result < 0; ++k) {
    const int32_t entry = round->teeOrder[k];
    if (Used(k) && entry > 0 && entry <= kRoundPlayers) {
      // Negated, the entry fails the test above from now on, so the tee order is used up before
      // distance decides.
      round->teeOrder[k] = int8_t(-entry);
      result = entry - 1;
    }
  }
  if (result < 0) {
    float best = 0.0f;
    for (int32_t i = 0; i < n && i < kRoundPlayers; ++i) {
      if (!Used(i) || (g_Players[i].flags & PF_HOLED_OUT)) continue;
      const float d = HorizontalDistanceToCup(g_Players[i].ball);
      // The farthest ball plays first, and the strict test gives ties to the lower slot: distances
      // 120, 150, 150 pick slot 1.
      if (d > best) {
        best = d;
        result = i;
      }
    }
  }
  if (!peek) round->currentPlayer = int8_t(result);
  return result;
}

int32_t RoundPeekNextPlayer() {
  const int8_t current = g_Round.currentPlayer;
  const int32_t next = RoundPickNextPlayer(&g_Round, 1);
  g_Round.currentPlayer = current;
  return next;
}

void RoundStartTurn(RoundState* round) {
  if (RoundPickNextPlayer(round, 0) < 0) return;
  RoundSetupTurn(round);
}

void RoundSwingZones(int32_t level, int32_t* inner, int32_t* outer) {
  // Widths are in degrees. RoundSetupTurn multiplies them by 5 and SwingSetZoneWidths takes steps
  // of 0.2: level 2 gives 20, passed as 100, which is 20 degrees again.
  switch (level) {
    case 2:
      *inner = 20, *outer = 20;
      break;
    case 3:
      *inner = 40, *outer = 10;
      break;
    default:  // 0, 1 and any level a saved game may carry
      *inner = 10, *outer = 30;
      break;
  }
}

void RoundSetupTurn(RoundState* round) {
  PlayerState* p = RoundGetCurrentPlayerState();
  if (!p) return;
  CCourseView* view = &g_CourseView;
  if (view->golfer.group) {
    char name[16];
    StrFormatA(name, "swing%d1", p->golfer);
    // For golfer 2 the name is swing21; when it is not found the group keeps its earlier texture.
    const int32_t texture = TxiFindTextureByName(name);
    if (texture >= 0) view->golfer.group->baseTexture = texture;
    view->golfer.group->currentFrame = 0;
  }
  g_turnBannerPending = 1;
  // Must come before the panel numbers below, which measure the distance from g_Ball's position.
  RoundPlaceBallForTurn(round);
  view->active = 1;
  view->shotWord = 0;
  const int32_t hole = round->currentHole;
  // The panel shows the hole's own par (a par of 0 would keep the previous hole's).
  InfoSetHoleNumbers(hole, HolePar(hole), CourseViewRouteLength(view, 0),
                     int32_t(HorizontalDistanceToCup(g_Ball.position)), p->holeStrokes + 1);
  int32_t inner = 10, outer = 30;
  RoundSwingZones(p->swingLevel, &inner, &outer);
  SwingSetZoneWidths(inner * 5, outer * 5);
  CourseMarkersReset(&g_CourseMarkers);
  CheckViewMenu(p->viewMode);
}

void RoundPlaceBallForTurn(RoundState* round) {
  PlayerState* p = RoundGetCurrentPlayerState();
  if (!p) return;
  BallStop(&g_Ball);
  BallSetPosition(&g_Ball, &p->ball);
  CourseViewPrepareShot(&g_CourseView, &g_Ball);
  const int32_t m = p->viewMode;
  if (m == VIEW_NORMAL || m == VIEW_FAR || m == VIEW_FAR_ALT || m == VIEW_PUTT) {
    if (round->viewMode == VIEW_GREEN)
      RoundSetViewMode(round, m, 1, 1, 1);
    else if (m == round->viewMode)
      RoundSetViewMode(round, VIEW_RESTORE, 1, 1, 0);
    else
      RoundSetViewMode(round, m, 1, 1, 0);
  } else {
    RoundSetViewMode(round, VIEW_NORMAL, 1, 1, 0);
    MenuCheckItem(kMenuViewNormal, 1);
  }
}

int32_t RoundGetPlayerViewMode() {
  const PlayerState* p = RoundGetCurrentPlayerState();
  return p ? p->viewMode : VIEW_NORMAL;
}

void RoundBeginTurn(RoundState* round) {
  const PlayerState* p = RoundGetCurrentPlayerState();
  if (!p) return;
  SetFocus(g_hwndMain);
  const int32_t type = TypeOf(p);
  if (RoundIsNetworkGame()) {
    const uint16_t owner = uint16_t(RoundGetCurrentPlayer());
    NetSendEvent(NET_EVENT_NEW_OWNER, int32_t(sizeof owner), &owner);
    if (type == PLAYER_LOCAL) {
      RoundSetRemoteTurn(round, 0);
      RoundSetPlayerMayAct(round, 1);
      NetSetEventReady(1);
      round->flags |= RF_TURN_OPEN;
      g_NetRoundInfo.turnTimerStage = 0;
      g_NetRoundInfo.turnTimerStart = GetTickCount();
      NetClaimTurn();
    } else if (type == PLAYER_REMOTE || type == PLAYER_NET_COMPUTER) {
      // RoundApplyNetAim needs both this aiming flag and the remote-turn flag set below before it
      // follows the owner's aim.
      round->flags |= RF_REMOTE_AIMING | RF_TURN_OPEN;
      RoundSetRemoteTurn(round, 1);
      NetSetEventReady(1);
    }
    return;
  }
  if (type == PLAYER_LOCAL) {
    RoundSetRemoteTurn(round, 0);
    RoundSetPlayerMayAct(round, 1);
    round->flags |= RF_TURN_OPEN | RF_LOCAL_TURN;
  } else if (type == PLAYER_COMPUTER) {
    // Posted, not called, so the computer's turn starts from the message loop after this function
    // has returned.
    PostMessageW(g_hwndMain, WM_GAME_EVENT, GE_COMPUTER_TURN, 1);
  } else {
    MessageBoxW(g_hwndMain, u"Not in network mode", u"Message", MB_OK);
  }
}

void RoundSetPlayerMayAct(RoundState* round, int32_t on) {
  if (on) {
    round->flags |= RF_MAY_ACT;
    GameTimerSet(g_hwndMain, TIMER_PLAY, 18);
  } else {
    round->flags &= ~RF_MAY_ACT;
    GameTimerKill(TIMER_PLAY);
  }
}

void RoundSetRemoteTurn(RoundState* round, int32_t on) {
  if (on)
    round->flags |= RF_REMOTE_TURN;
  else
    round->flags &= ~RF_REMOTE_TURN;
  // A tint level other than 0 makes CourseViewDrawGolfer draw the golfer through that row of the
  // shade table.
  g_CourseView.golfer.tintLevel = on ? 4 : 0;
  ViewRefresh();
}

void RoundHoleOut(RoundState* round) {
  PlayerState* p = RoundGetCurrentPlayerState();
  if (!p) return;
  p->flags |= PF_HOLED_OUT;
  // Adds the hole to the running total, so a second call for the same hole would count it twice.
  p->totalStrokes = int16_t(p->totalStrokes + p->holeStrokes);
  const int32_t hole = round->currentHole;
  if (LPCWSTR name = RoundGetCurrentPlayerName()) ScoreCardSetStrokes(hole - 1, name, p->holeStrokes);
  WCHAR word[kHoleResultChars];
  int32_t par = 0;
  if (HoleResultWord(word, p->holeStrokes, &par) < 0) PlaySoundId(SND_UNDER_PAR);
  PopupShow(round, word, 2000);
  // The hole byte keeps four bits of strokes; longer holes count as 15.
  const int32_t strokes = p->holeStrokes < 0 ? 0 : p->holeStrokes > 15 ? 15 : p->holeStrokes;
  PlayerMarkHole(p, hole, uint8_t(strokes));
  if (TypeOf(p) == PLAYER_LOCAL)
    StatsRecordHole(hole >= RoundGetHolesToPlay() ? STAT_LAST_HOLE : STAT_HOLE, &p->stats,
                    round->flags & RF_TOUR_GAME ? 1 : 0, hole, p->holePutts, p->holeDrive);
}

void RoundNextTurn(RoundState* round) {
  round->flags &= ~RF_TURN_OPEN;
  if (RoundPickNextPlayer(round, 0) >= 0) {
    // The pick above has already set the current player; RoundStartTurn here would pick once more
    // and use up another tee entry.
    RoundSetupTurn(round);
    return;
  }
  if (!g_NetRoundInfo.substitute) ScoreboardShow(g_hInstance, g_hwndMain, 5);
  // After hole 18 of 18 this becomes 19 and the game ends; a hole that fails to load starts no
  // turn.
  ++round->currentHole;
  if (round->currentHole <= RoundGetHolesToPlay()) {
    if (RoundLoadHole(round)) RoundStartTurn(round);
    return;
  }
  AppFinishGame(g_hwndMain);
  PostQuitMessage(0);
}

void RoundApplyNetAim(const NetAimPayload* aim) {
  const uint32_t need = RF_REMOTE_TURN | RF_REMOTE_AIMING;
  // Aim updates count just while a remote player is aiming; otherwise they could move the local
  // player's aim.
  if ((g_Round.flags & need) != need || !aim) return;
  if (aim->club < 0 || aim->club >= CLUB_COUNT) return;
  g_CourseView.aimPoint = aim->aim;
  CourseViewSetAim(&g_CourseView, &g_Ball.position, aim->club, 0);
  ViewRefresh();
}

int32_t RoundApplyNetEnvironment(const EnvironmentInfo* env) {
  if (!(g_Round.flags & RF_WAIT_ENVIRONMENT) || !env) return 0;
  // Cleared first, so a second record is refused until RoundSetupHole sets the flag again.
  g_Round.flags &= ~RF_WAIT_ENVIRONMENT;
  // Range limits are applied to a copy: a wind of 12 becomes 9, a slope of -1 becomes 0.
  EnvironmentInfo e = *env;
  e.windDirection = AngleWrap(e.windDirection);
  e.slopeDirection = AngleWrap(e.slopeDirection);
  e.windSpeed = e.windSpeed < 0 ? 0 : e.windSpeed > 9 ? 9 : e.windSpeed;
  e.slopeStrength = e.slopeStrength < 0 ? 0 : e.slopeStrength > 8 ? 8 : e.slopeStrength;
  g_CourseView.environment = e;
  BallSetEnvironment(&g_Ball, &e);
  ViewRequestRedraw();
  ViewRefresh();
  return 1;
}
