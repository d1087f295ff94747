// The round's state as the network round sees it. The round's own header
// shares names with the wire protocol's, so the calls pass through here.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace netlink {
int32_t TurnOpen();
int32_t CurrentPlayer();
LPCWSTR CurrentPlayerName();
int32_t IsNetworkGame();
void ClearNetworkGame();
void SetLocalTurn();
int32_t PeekNextPlayer();
void SetPlayerType(int32_t player);
void SetPlayerSlotUsed(int32_t player, int32_t used);
// 16 bytes: wind direction, wind speed, slope direction, slope strength.
int32_t ApplyEnvironment(const void* data);
// 16 bytes: aim point, club.
void ApplyAim(const void* data);
int32_t Random(int32_t n);
void SetupPlayers();
void SetTourGame();
}  // namespace netlink
