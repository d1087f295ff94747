// The round controller's records: one RoundState (hole, players, turn, view mode, tee order,
// flags, shot animation) and four PlayerState records, with their accessors, the club
// distances, the hole result words and the landing sounds; and the turn and hole flow that
// drives them (hole load and set-up, next player, turn set-up and begin, hole out, next turn).
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "renderer/math3d.h"
#include "renderer/view.h"
#include "round/courseview.h"

struct SpriteGroup;

// Round flags.
constexpr uint32_t RF_NET_GAME = 0x8;
constexpr uint32_t RF_REMOTE_TURN = 0x10;
constexpr uint32_t RF_MAY_ACT = 0x20;
constexpr uint32_t RF_REMOTE_AIMING = 0x40;
constexpr uint32_t RF_WAIT_ENVIRONMENT = 0x80;
constexpr uint32_t RF_TURN_OPEN = 0x100;
constexpr uint32_t RF_LOCAL_TURN = 0x200;
constexpr uint32_t RF_TOUR_GAME = 0x400;
constexpr uint32_t RF_AFTER_SHOT = 0x800;
constexpr uint32_t RF_SWING_GAUGE = 0x1000;

// Player flags: bits 0-1 the PlayerType.
constexpr uint16_t PF_TYPE_MASK = 0x3;
constexpr uint16_t PF_HOLED_OUT = 0x4;
constexpr uint16_t PF_SLOT_UNUSED = 0x10;
constexpr uint16_t PF_GREEN_REACHED = 0x20;

// Hole byte of the statistics block.
constexpr uint8_t HOLE_STROKES_MASK = 0x0F;
constexpr uint8_t HOLE_DRIVE_FAIRWAY = 0x10;
constexpr uint8_t HOLE_GREEN_UNDER_PAR = 0x20;
constexpr uint8_t HOLE_PAR_CLASS_MASK = 0xC0;

// WAVE resource ids of the round.
constexpr int32_t SND_CUP = 112;
constexpr int32_t SND_WATER = 119;
constexpr int32_t SND_SHOT_WEAK = 120;
constexpr int32_t SND_SHOT_STRAIGHT = 122;
constexpr int32_t SND_BUNKER = 123;
constexpr int32_t SND_SHOT = 128;
constexpr int32_t SND_BOUNCE = 129;
constexpr int32_t SND_PUTT = 130;
constexpr int32_t SND_MESSAGE_LINE = 140;
constexpr int32_t SND_UNDER_PAR = 149;

// Player statistics codes of a hole out.
constexpr int32_t STAT_HOLE = 1011;
constexpr int32_t STAT_LAST_HOLE = 1012;

constexpr int32_t kRoundPlayers = 4;
constexpr int32_t kFlightFrameListMax = 10;

// The shot animation.
struct FlightAnimState {
  HDC dc;
  int32_t ballReleased;
  int32_t golferAnimating;
  int32_t greenViewActive;
  int32_t ballDrawn;
  uint32_t nextPhysicsTick;
  uint32_t nextFrameTick;
  int32_t frameListKind;  // 0, 1 or 2
  int32_t frameList[kFlightFrameListMax];
  int32_t frameCount;
  int32_t frameIndex;
  int32_t impactSoundDue;
  SpriteGroup* golferGroup;
  int32_t skipRequested;
};

struct RoundState {
  int8_t currentHole;  // 1-based
  int32_t holesToPlay;
  int8_t playerCount;    // 0-4
  int8_t currentPlayer;  // -1 when nobody is to play
  int32_t viewMode;      // ViewMode; 0 after a hole load until the first turn
  Camera savedCamera;    // the camera VIEW_GREEN replaced
  int32_t shotSound;
  int8_t teeOrder[kRoundPlayers];  // player numbers 1-4; negated once picked
  uint32_t flags;
  FlightAnimState flight;
};

// Statistics of the round, handed whole to the player statistics and the tour report.
struct HoleStatsBlock {
  uint8_t drives;  // driver tee shots counted
  uint8_t zero0;
  uint16_t putts;
  uint32_t zero1;
  float longestDrive;
  uint8_t holes[18];  // strokes (low 4 bits), HOLE_DRIVE_FAIRWAY, HOLE_GREEN_UNDER_PAR, par class
  uint16_t zero2;
};
static_assert(sizeof(HoleStatsBlock) == 32);

struct PlayerState {
  uint16_t flags;
  int16_t totalStrokes;
  int16_t holeStrokes;
  Vec3 ball;
  int32_t viewMode;  // the player's own 1-3
  int32_t swingLevel;
  int32_t golfer;  // 0-3
  float powerFactor;
  int32_t reserved;
  int32_t holePutts;
  float holeDrive;
  HoleStatsBlock stats;
};
static_assert(sizeof(PlayerState) == 80);

extern RoundState g_Round;
extern PlayerState g_Players[kRoundPlayers];

// Base carry in yards of each club.
extern const uint8_t ClubDistanceTable[CLUB_COUNT];

// Records and accessors.
void RoundStateInit(RoundState* round);
void RoundReset(RoundState* round, int32_t players);
void RoundResetPlayers(RoundState* round, int32_t players);
void RoundSetupPlayers();
void RoundSetPlayerType(int32_t player);
void RoundSetPlayerSlotUsed(int32_t player, int32_t used);
int32_t RoundCountPlayers();
void RoundReadHoleCount();
int32_t RoundGetHolesToPlay();
int32_t RoundGetCurrentHole();
int32_t RoundGetCurrentPlayer();
LPCWSTR RoundGetCurrentPlayerName();
PlayerState* RoundGetCurrentPlayerState();
PlayerState* RoundGetPlayerState(int32_t player);
int32_t RoundGetCurrentSwingLevel();
float RoundGetCurrentPowerFactor();
int32_t RoundIsCurrentNotLocal();
int32_t RoundGetViewMode();
int32_t RoundIsNetworkGame();
int32_t RoundIsTurnOpen();
void RoundSetLocalTurn();
void RoundSetTourGame();
void RoundClearNetworkGame();
int32_t RoundIsGreenView();
int32_t RoundIsPlayerSlotUsed(int32_t player);
void RoundSetPlayerFlagWord(int32_t player, int32_t on);

void PlayerStateInit(PlayerState* player);
void PlayerStateReset(PlayerState* player);
void PlayerStartHole(PlayerState* player, const Vec3* tee);
void PlayerAddStroke(PlayerState* player);
float PlayerClubDistance(const PlayerState* player, int32_t club);
void PlayerSetHolePar(PlayerState* player, int32_t hole, int32_t par);
void PlayerRecordDrive(PlayerState* player, int32_t hole, int32_t fairway, float yards);
void PlayerRecordGreenReached(PlayerState* player, int32_t hole, int32_t strokes);
void PlayerMarkHole(PlayerState* player, int32_t hole, uint8_t bits);
void PlayerAddPutts(PlayerState* player, int32_t n);

// Result text of a hole (at most kHoleResultChars - 1 characters) and strokes - par of the
// current hole.
constexpr int32_t kHoleResultChars = 32;
int32_t HoleResultWord(WCHAR* out, int32_t strokes, int32_t* parOut);
// The same against a given par.
int32_t HoleResultWordFor(WCHAR* out, int32_t strokes, int32_t par);
void PlayLandingSound(int32_t lie);
void PlaySoundId(int32_t id);
void RandomSeed();
int32_t RandomInt(int32_t n);  // 0 for n <= 0

// Turn and hole flow.
void RoundLoadCourseTextures(RoundState* round);
// 1 when the hole loaded; 0 after "Can't Load Hole" (the set-up then stops).
int32_t RoundLoadHole(RoundState* round);
void RoundSetupHole(RoundState* round);
void RoundResetTeeOrder(RoundState* round);
int32_t RoundPickNextPlayer(RoundState* round, int32_t peek);
int32_t RoundPeekNextPlayer();
void RoundStartTurn(RoundState* round);
void RoundSetupTurn(RoundState* round);
void RoundPlaceBallForTurn(RoundState* round);
int32_t RoundGetPlayerViewMode();
void RoundBeginTurn(RoundState* round);
void RoundSetPlayerMayAct(RoundState* round, int32_t on);
void RoundSetRemoteTurn(RoundState* round, int32_t on);
void RoundHoleOut(RoundState* round);
void RoundNextTurn(RoundState* round);
// Payload {Vec3 aim point, i32 club}.
struct NetAimPayload {
  Vec3 aim;
  int32_t club;
};
static_assert(sizeof(NetAimPayload) == 16);
void RoundApplyNetAim(const NetAimPayload* aim);
int32_t RoundApplyNetEnvironment(const EnvironmentInfo* env);
// Swing accuracy zones (degrees) of a swing level.
void RoundSwingZones(int32_t swingLevel, int32_t* inner, int32_t* outer);
