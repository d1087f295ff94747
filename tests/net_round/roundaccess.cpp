/*
 * Puts the global g_Round into the state a test needs and reads parts of it back through plain
 * types. Tests call Reset first and then set flags and the current player on top of it; the flag
 * setters all go through SetFlag, which leaves the other bits alone.
 */
#include "tests/net_round/roundaccess.h"

#include "round/roundstate.h"

namespace roundaccess {
void Reset(int players) {
  RoundStateInit(&g_Round);
  RoundResetPlayers(&g_Round, players);
  for (int i = 0; i < players; ++i) RoundSetPlayerSlotUsed(i, 1);
}
void SetFlag(uint32_t f, bool on) {
  if (on) g_Round.flags |= f;
  else g_Round.flags &= ~f;
}
void SetTurnOpen(bool on) { SetFlag(RF_TURN_OPEN, on); }
void SetWaitEnvironment(bool on) { SetFlag(RF_WAIT_ENVIRONMENT, on); }
void SetCurrentPlayer(int p) { g_Round.currentPlayer = int8_t(p); }
void SetNetworkGame(bool on) { SetFlag(RF_NET_GAME, on); }
bool NetworkGame() { return RoundIsNetworkGame() != 0; }
bool LocalTurn() { return (g_Round.flags & RF_LOCAL_TURN) != 0; }
bool WaitingForEnvironment() { return (g_Round.flags & RF_WAIT_ENVIRONMENT) != 0; }
bool SlotUsed(int p) { return RoundIsPlayerSlotUsed(p) != 0; }
int32_t WindSpeed() { return g_CourseView.environment.windSpeed; }
}  // namespace roundaccess
