// One request on the game server's registration port (4000), for the game and
// the Course Manager alike: a connection of its own, the service check, the
// request, one reply, and the connection closed again.
#pragma once

#include <functional>

#include "net/protocol.h"
#include "platform/base.h"

constexpr int NET_EXCHANGE_OK = 0;
constexpr int NET_EXCHANGE_FAILED = 257;
constexpr int NET_EXCHANGE_CANCELLED = 258;
// One-second selects allowed for the service check's halves, and for the
// request's send and reply.
constexpr DWORD NET_SERVICE_WAIT_STEPS = 300;
constexpr DWORD NET_EXCHANGE_WAIT_STEPS = 30;
// The largest request the exchange's packet holds.
constexpr DWORD NET_EXCHANGE_MAX_REQUEST = 8192;

// 0 with the reply's result code in *result; 257 when the exchange failed (no
// server, no or short answer, an answer of another id, a request larger than
// the packet); 258 when cancelled() held before a step. The service check runs
// to its end once begun. The caller has started sockets.
int NetServerExchange(WORD requestId, const void* data, DWORD length, WORD replyId,
                      const std::function<bool()>& cancelled, const char* host, WORD* result);
