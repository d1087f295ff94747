// The networked round's client calls, as the round reaches them.
#pragma once

#include <cstdint>

#include "platform/ui.h"

struct NetAimInfo;

// Event types the round sends.
constexpr int32_t NET_EVENT_ENVIRONMENT = 1;
constexpr int32_t NET_EVENT_NEW_OWNER = 2;
constexpr int32_t NET_EVENT_SHOT = 3;
constexpr int32_t NET_EVENT_BALL_STOP = 4;
constexpr int32_t NET_EVENT_PENALTY = 5;

// Only the turn owner's sends go out.
void NetSendEvent(int32_t type, int32_t size, const void* data);
void NetClaimTurn();
void NetSetEventReady(int32_t ready);
void NetPoll();
// Sends a chat line (ending in its kind digit) to the channel.
int NetSendChat(LPCWSTR text);
void NetSendAim(NetAimInfo* aim);
void NetStop();
