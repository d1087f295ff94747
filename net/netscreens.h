// The network screens the game's command dispatcher opens.
#pragma once

#include "platform/ui.h"

HWND NetOpenLobby();
// 0: the host's room for the game just created; 1: a guest's room.
HWND NetOpenGameRoom(int guest);
// 1 when the networked round can start (score card, players and event log set).
int NetStartGame();
HWND NetOpenTourLobby();
