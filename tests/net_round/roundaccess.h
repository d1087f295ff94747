// Sets the round's state for the sync tests (the round's header cannot sit
// beside the wire protocol's).
#pragma once

#include <cstdint>

namespace roundaccess {
void Reset(int players);
void SetTurnOpen(bool on);
void SetWaitEnvironment(bool on);
void SetCurrentPlayer(int p);
void SetNetworkGame(bool on);
bool NetworkGame();
bool LocalTurn();
bool WaitingForEnvironment();
bool SlotUsed(int p);
int32_t WindSpeed();
}  // namespace roundaccess
