/*
 * Forwards calls from the network code to the round's own functions and keeps no state.
 * ApplyEnvironment and ApplyAim differ in first turning raw payload bytes into a typed local,
 * whose address the round receives for the length of the call.
 */
#include "net/roundlink.h"

#include <cstring>

#include "round/roundstate.h"

namespace netlink {
int32_t TurnOpen() { return RoundIsTurnOpen(); }
int32_t CurrentPlayer() { return RoundGetCurrentPlayer(); }
LPCWSTR CurrentPlayerName() { return RoundGetCurrentPlayerName(); }
int32_t IsNetworkGame() { return RoundIsNetworkGame(); }
void ClearNetworkGame() { RoundClearNetworkGame(); }
void SetLocalTurn() { RoundSetLocalTurn(); }
int32_t PeekNextPlayer() { return RoundPeekNextPlayer(); }
void SetPlayerType(int32_t player) { RoundSetPlayerType(player); }
void SetPlayerSlotUsed(int32_t player, int32_t used) { RoundSetPlayerSlotUsed(player, used); }
int32_t ApplyEnvironment(const void* data) {
  EnvironmentInfo e;
  // Copying instead of casting lets data sit at any alignment. No length is passed, so the caller
  // must supply at least sizeof e bytes.
  std::memcpy(&e, data, sizeof e);
  return RoundApplyNetEnvironment(&e);
}
void ApplyAim(const void* data) {
  NetAimPayload a;
  std::memcpy(&a, data, sizeof a);
  RoundApplyNetAim(&a);
}
int32_t Random(int32_t n) { return RandomInt(n); }
void SetupPlayers() { RoundSetupPlayers(); }
void SetTourGame() { RoundSetTourGame(); }
}  // namespace netlink
