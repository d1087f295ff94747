/*
 * Keeps the round record and the four player records and gives checked access to them. A static
 * object puts both in a known state before the program's entry; RoundSetupPlayers later fills the
 * player records from the score card. Getters for the current player share one range check, so a
 * current player of -1 comes out as null or a neutral default. The Player functions build up one
 * statistics byte per hole, which PlayerSetHolePar has to start before the others add bits to it.
 */
#include "round/roundstate.h"

#include <cstdlib>
#include <cstring>

#include "library/recordpack.h"
#include "library/ssound.h"
#include "renderer/util.h"
#include "round/objy10.h"
#include "round/playscreen.h"
#include "shell/scorecard.h"

RoundState g_Round;
PlayerState g_Players[kRoundPlayers];

const uint8_t ClubDistanceTable[CLUB_COUNT] = {230, 220, 210, 200, 190, 190, 180, 170, 160,
                                               150, 140, 130, 120, 110, 90,  70,  70,  30};

namespace {

bool ValidPlayer(int32_t i) { return i >= 0 && i < kRoundPlayers; }
bool ValidHole(int32_t hole) { return hole >= 1 && hole <= kScoreCardHoles; }

// Constructed before the program's entry, like the other module singletons.
struct RoundStatics {
  // RoundStateInit resets with 0 players and so touches no player record, which is why each one is
  // set up here.
  RoundStatics() {
    RoundStateInit(&g_Round);
    for (PlayerState& p : g_Players) PlayerStateInit(&p);
  }
} g_roundStatics;

}  // namespace

void RoundStateInit(RoundState* round) {
  std::memset(round, 0, sizeof(*round));
  RoundReset(round, 0);
}

// Leaves the round's flags, view mode and camera as they are; callers change the flags themselves,
// as RoundSetupPlayers does for RF_NET_GAME.
void RoundReset(RoundState* round, int32_t players) {
  round->currentHole = 1;
  round->currentPlayer = 0;
  round->holesToPlay = kScoreCardHoles;
  std::memset(round->teeOrder, 0, sizeof(round->teeOrder));
  RoundResetPlayers(round, players);
}

void RoundResetPlayers(RoundState* round, int32_t players) {
  if (players < 0) players = 0;
  if (players > kRoundPlayers) players = kRoundPlayers;
  round->playerCount = int8_t(players);
  for (int32_t k = 0; k < players; ++k) {
    // Stored as k + 1 because a picked entry is negated, and 0 would look the same either way.
    round->teeOrder[k] = int8_t(k + 1);
    PlayerStateReset(&g_Players[k]);
  }
}

void RoundSetupPlayers() {
  const int32_t n = RoundCountPlayers();
  RoundResetPlayers(&g_Round, n);
  // Cleared before the loop because RoundSetPlayerType sets it again for each remote or net
  // computer player.
  g_Round.flags &= ~RF_NET_GAME;
  for (int32_t i = 0; i < n; ++i) {
    const GolferInfo* golfer = ScoreCardGolfer(i);
    PlayerState& p = g_Players[i];
    p.flags = 0;
    p.golfer = ScoreCardGolferIndex(golfer);
    RoundSetPlayerType(i);
    // Comes to 0.9 + 0.135 * power, so a power of 2 gives 1.17.
    p.powerFactor = (float(golfer->power) * 0.135f - 0.2f) + 1.1f;
    p.swingLevel = golfer->swingLevel;
  }
  for (int32_t i = n; i < kRoundPlayers; ++i) g_Players[i].flags |= PF_SLOT_UNUSED;
}

void RoundSetPlayerType(int32_t i) {
  if (!ValidPlayer(i)) return;
  PlayerState& p = g_Players[i];
  p.flags &= uint16_t(~PF_TYPE_MASK);
  switch (ScoreCardPlayerType(i)) {
    case PLAYER_COMPUTER:
      p.flags |= PLAYER_COMPUTER;
      break;
    case PLAYER_REMOTE:
      p.flags |= PLAYER_REMOTE;
      g_Round.flags |= RF_NET_GAME;
      break;
    case PLAYER_NET_COMPUTER:
      p.flags |= PLAYER_NET_COMPUTER;
      g_Round.flags |= RF_NET_GAME;
      break;
    default:
      break;
  }
}

void RoundSetPlayerSlotUsed(int32_t i, int32_t used) {
  if (!ValidPlayer(i)) return;
  if (used)
    g_Players[i].flags &= uint16_t(~PF_SLOT_UNUSED);
  else
    g_Players[i].flags |= PF_SLOT_UNUSED;
}

// Counts from slot 0 up to the first slot without a name, so a player after a gap is not counted.
int32_t RoundCountPlayers() {
  int32_t n = 0;
  while (n < kRoundPlayers && ScoreCardPlayerName(n)) ++n;
  return n;
}

// Only the chunk's size matters: 4 bytes a hole, so 72 bytes give 18 holes. Without the chunk the
// previous count stays.
void RoundReadHoleCount() {
  DWORD size = 0;
  BYTE* pars = CourseReadChunk(PackId("PARS"), &size);
  if (!pars) return;
  delete[] pars;
  int32_t holes = int32_t(size / 4);
  if (holes < 1) holes = 1;
  if (holes > kScoreCardHoles) holes = kScoreCardHoles;
  g_Round.holesToPlay = holes;
}

int32_t RoundGetHolesToPlay() {
  if (g_Round.flags & RF_TOUR_GAME) return g_NetRoundInfo.tourHoles;
  return g_Round.holesToPlay;
}

int32_t RoundGetCurrentHole() { return g_Round.currentHole; }
int32_t RoundGetCurrentPlayer() { return ValidPlayer(g_Round.currentPlayer) ? g_Round.currentPlayer : -1; }

LPCWSTR RoundGetCurrentPlayerName() {
  const int32_t i = RoundGetCurrentPlayer();
  return i < 0 ? nullptr : ScoreCardPlayerName(i);
}

PlayerState* RoundGetCurrentPlayerState() { return RoundGetPlayerState(RoundGetCurrentPlayer()); }
PlayerState* RoundGetPlayerState(int32_t i) { return ValidPlayer(i) ? &g_Players[i] : nullptr; }

int32_t RoundGetCurrentSwingLevel() {
  const PlayerState* p = RoundGetCurrentPlayerState();
  return p ? p->swingLevel : 1;
}

float RoundGetCurrentPowerFactor() {
  const PlayerState* p = RoundGetCurrentPlayerState();
  return p ? p->powerFactor : 1.0f;
}

int32_t RoundIsCurrentNotLocal() {
  const PlayerState* p = RoundGetCurrentPlayerState();
  return p && (p->flags & PF_TYPE_MASK) != PLAYER_LOCAL ? 1 : 0;
}

int32_t RoundGetViewMode() { return g_Round.viewMode; }
int32_t RoundIsNetworkGame() { return g_Round.flags & RF_NET_GAME ? 1 : 0; }
int32_t RoundIsTurnOpen() { return g_Round.flags & RF_TURN_OPEN ? 1 : 0; }
void RoundSetLocalTurn() { g_Round.flags |= RF_LOCAL_TURN; }
void RoundSetTourGame() { g_Round.flags |= RF_TOUR_GAME; }
void RoundClearNetworkGame() { g_Round.flags &= ~RF_NET_GAME; }
int32_t RoundIsGreenView() { return g_Round.viewMode == VIEW_GREEN ? 1 : 0; }
int32_t RoundIsPlayerSlotUsed(int32_t i) { return ValidPlayer(i) && !(g_Players[i].flags & PF_SLOT_UNUSED) ? 1 : 0; }

// Overwrites the whole word: the hole-out, green and slot marks go along with the old type bits.
void RoundSetPlayerFlagWord(int32_t i, int32_t on) {
  if (ValidPlayer(i)) g_Players[i].flags = on ? 1 : 0;
}

void PlayerStateInit(PlayerState* player) {
  PlayerStateReset(player);
  player->powerFactor = 1.0f;
}

// Leaves powerFactor at 0, which would make every club distance 0; PlayerStateInit or the caller's
// set-up has to give it a usable value.
void PlayerStateReset(PlayerState* player) {
  std::memset(player, 0, sizeof(*player));
  player->viewMode = VIEW_NORMAL;
}

void PlayerStartHole(PlayerState* player, const Vec3* tee) {
  player->ball = *tee;
  player->holeStrokes = 0;
  player->flags &= uint16_t(~(PF_HOLED_OUT | PF_GREEN_REACHED));
}

void PlayerAddStroke(PlayerState* player) { ++player->holeStrokes; }

float PlayerClubDistance(const PlayerState* player, int32_t club) {
  if (club < 0 || club >= CLUB_COUNT) return 0.0f;
  return float(ClubDistanceTable[club]) * (player ? player->powerFactor : 1.0f);
}

void PlayerSetHolePar(PlayerState* player, int32_t hole, int32_t par) {
  // The par class goes in the top two bits as par - 3, so par 5 is 0x80; other pars count as 3.
  // Plain assignment also wipes the hole's earlier strokes and marks, so this has to come before
  // the recording calls for the hole.
  if (ValidHole(hole)) player->stats.holes[hole - 1] = par == 3 ? 0x00 : par == 4 ? 0x40 : par == 5 ? 0x80 : 0x00;
  player->holePutts = 0;
  player->holeDrive = 0.0f;
}

void PlayerRecordDrive(PlayerState* player, int32_t hole, int32_t fairway, float yards) {
  ++player->stats.drives;
  if (fairway && ValidHole(hole)) player->stats.holes[hole - 1] |= HOLE_DRIVE_FAIRWAY;
  player->holeDrive = yards;
  if (yards > player->stats.longestDrive) player->stats.longestDrive = yards;
}

void PlayerRecordGreenReached(PlayerState* player, int32_t hole, int32_t strokes) {
  if (!ValidHole(hole)) return;
  uint8_t& b = player->stats.holes[hole - 1];
  // b >> 6 plus 3 turns the class back into par: 0x40 gives 4, so 3 strokes set the mark and 4 do
  // not.
  if (strokes < (b >> 6) + 3) b |= HOLE_GREEN_UNDER_PAR;
}

void PlayerMarkHole(PlayerState* player, int32_t hole, uint8_t bits) {
  if (ValidHole(hole)) player->stats.holes[hole - 1] |= bits;
}

void PlayerAddPutts(PlayerState* player, int32_t n) {
  player->stats.putts = uint16_t(player->stats.putts + n);
  player->holePutts += n;
}

int32_t HoleResultWordFor(WCHAR* out, int32_t strokes, int32_t par) {
  const int32_t d = strokes - par;
  // Indexed by strokes - par + 2: 3 strokes on a par 4 give -1 and so entry 1, the birdie.
  static const char16_t* const kWords[] = {u"GREAT EAGLE !!", u"GREAT BIRDIE !!", u"NICE PAR !!",
                                           u"BOGEY",          u"DOUBLE BOGEY",    u"TRIPLE BOGEY"};
  const char16_t* word = nullptr;
  // Tested first, since 1 stroke on a par 3 is also -2 and would read as an eagle.
  if (strokes == 1)
    word = u"HOLE IN ONE !!";
  else if (d >= -2 && d <= 3)
    word = kWords[d + 2];
  if (word) {
    int32_t i = 0;
    // Stops at 31 characters to leave room for the terminator, so out must hold kHoleResultChars.
    for (; word[i] && i < kHoleResultChars - 1; ++i) out[i] = word[i];
    out[i] = 0;
  } else {
    StrFormatW(out, u"%d SHOTS IN", strokes);
  }
  return d;
}

int32_t HoleResultWord(WCHAR* out, int32_t strokes, int32_t* parOut) {
  const int32_t hole = g_Round.currentHole;
  const int32_t par = ValidHole(hole) ? g_scoreCard.pars[hole - 1] : 0;
  if (parOut) *parOut = par;
  return HoleResultWordFor(out, strokes, par);
}

void PlayLandingSound(int32_t lie) {
  if (lie >= LIE_BUNKER1 && lie <= LIE_BUNKER3)
    PlaySoundId(SND_BUNKER);
  else if (lie == LIE_WATER)
    PlaySoundId(SND_WATER);
  else if (lie == LIE_IN_CUP)
    PlaySoundId(SND_CUP);
}

void PlaySoundId(int32_t id) {
  if (!g_soundMuted) SoundPlay(g_hInstance, UINT(id));
}

void RandomSeed() { std::srand(unsigned(GetTickCount())); }

// The n > 0 test also keeps the remainder from dividing by zero; the result then runs from 0 to n
// - 1.
int32_t RandomInt(int32_t n) { return n > 0 ? std::rand() % n : 0; }
