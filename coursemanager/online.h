// The Course Manager's requests to the game server: the one-shot exchange on
// the registration port with its results, the request records, the four
// request workers and the texts their results are shown with.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/desktop/desktop.h"

namespace harblin {

#define EXCHANGE_NETWORK_ERROR 100
#define EXCHANGE_CANCELLED 101
#define REGUSERFORM_BYTES 472
#define LOGINCHECKFORM_BYTES 32
// Largest request payload: the packet buffer less the header.
#define EXCHANGE_MAX_PAYLOAD 8192

// The server exchange on port 4000 for replyId: 0 with the reply's result
// code, EXCHANGE_NETWORK_ERROR or EXCHANGE_CANCELLED. The caller has started
// sockets.
int NetExchangeRequest(WORD requestId, const void* payload, DWORD length, WORD replyId,
                       const std::atomic<bool>& cancel, LPCSTR host, WORD* result);

// Converts text and copies at most n - 1 characters and a terminator.
void CopyAnsiToWide(LPCSTR text, WCHAR* field, size_t n);

struct RegistrationFields {
  LPCSTR userId, password, name, email, comment;  // trimmed
};
void BuildRegUserForm(BYTE out[REGUSERFORM_BYTES], const RegistrationFields& f);
void BuildLoginCheckForm(BYTE out[LOGINCHECKFORM_BYTES], LPCSTR userId, LPCSTR password);

// The workers' exchanges, each with sockets started around it. A set cancel
// flag gives EXCHANGE_CANCELLED without connecting.
// Check user ID: 1 for an ID already registered, else the server's code.
int RequestCheckUserId(LPCSTR host, LPCSTR userId, const std::atomic<bool>& cancel);
int RequestCheckLogin(LPCSTR host, LPCSTR userId, LPCSTR password, const std::atomic<bool>& cancel);
int RequestRegister(LPCSTR host, const RegistrationFields& f, const std::atomic<bool>& cancel);
int RequestUpload(LPCSTR host, const BYTE* form, DWORD size, const std::atomic<bool>& cancel);

// What a check's result means: 1 (free or accepted) or 0 with the text shown.
int CheckUserIdOutcome(int result, const char** text);
int CheckLoginOutcome(int result, const char** text);
// The text shown for a registration or upload result; NULL for none.
const char* RegistrationResultText(int result);
const char* UploadResultText(int result);

// Trims blanks and tabs at both ends in place.
void TrimText(char* text);

}  // namespace harblin
