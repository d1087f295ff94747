// The game's one-shot exchanges with the server's registration port (4000):
// the user ID check and the registration, the registration record built from
// the entered texts, and the text helpers its fields need.
#pragma once

#include "net/protocol.h"
#include "net/serverexchange.h"
#include "platform/base.h"

// NetServerExchange for a request that fits a game packet: 0 with the reply's
// result code in *result; 257 when the exchange failed (no server, no or short
// answer, an answer of another id); 258 when *cancel became nonzero. The
// caller has started sockets.
int NetExchangeRequest(WORD requestId, const void* data, DWORD length, WORD replyId, volatile int* cancel,
                       const char* host, WORD* result);

// Removes leading and trailing blanks and tabs in place.
void TrimBlanks(WCHAR* text);
// 1 when no character is above 255.
int IsEightBitText(const WCHAR* text);
// The low byte of at most n characters, then a NUL (out holds n + 1).
void WideToNarrowLow(char* out, const WCHAR* text, size_t n);

// The registration form's entered texts, as typed.
struct RegistrationTexts {
  const WCHAR* userId;
  const WCHAR* password;
  const WCHAR* name;
  const WCHAR* email;
  const WCHAR* comment;
};
// A new 472-byte REGUSERFORM (delete[] by the caller) from the texts, each
// cut to 128 characters and trimmed; *size = 472. NULL when out of memory.
BYTE* BuildRegUserForm(size_t* size, const RegistrationTexts& texts);

// The registry value "Server" of the game's key as 8-bit text (false when
// missing or empty).
bool NetReadServerHost(char* out, size_t size);
// 1 when the server answers 33 ("user not registered") for the trimmed,
// 15-character ID; 0 for a taken ID, a missing "Server" or a failed exchange.
int NetCheckUserIdFree(const WCHAR* userId);
// 1 when the server registered the user (result 0).
int NetSubmitRegistration(const RegistrationTexts& texts);
// Writes the ID the server keeps (trimmed, cut to 15 characters) to
// "NetworkUser"; 1 when written.
int NetStoreNetworkUser(const WCHAR* userId);
