/*
 * Checks a user ID, registers a user and records the chosen ID in the registry. Entered texts are
 * trimmed and cut, narrowed into fixed-size records and sent by ExchangeWithServer, which looks up
 * the host, starts sockets, runs one request and stops them again. The two server calls report
 * plain success or failure, so their callers cannot tell a refusal from a lost connection.
 */
#include "net/exchange.h"

#include <cstring>
#include <new>

#include "library/registry.h"
#include "platform/net.h"

namespace {

const WCHAR kGameKey[] = u"Software\\Apps\\Zentrik Ulmex";
constexpr size_t kTextMax = 128;  // characters read from an entry field

// The text cut to 128 characters, trimmed.
void TrimmedCopy(WCHAR (&out)[kTextMax + 1], const WCHAR* text) {
  // A null text gives an empty string.
  size_t n = 0;
  while (text && n < kTextMax && text[n]) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
  TrimBlanks(out);
}

// Runs one exchange with sockets started around it.
int ExchangeWithServer(WORD requestId, const void* data, DWORD length, WORD replyId, WORD* result) {
  char host[256];
  // Read first, so a missing host costs no socket start.
  if (!NetReadServerHost(host, sizeof host)) return NET_EXCHANGE_FAILED;
  WSADATA wsa;
  if (WSAStartup(0x0101, &wsa) != 0) return NET_EXCHANGE_FAILED;
  // Stays 0, so exchanges started here cannot be cancelled by the user.
  int cancel = 0;
  int rc = NetExchangeRequest(requestId, data, length, replyId, &cancel, host, result);
  WSACleanup();
  return rc;
}

}  // namespace

int NetExchangeRequest(WORD requestId, const void* data, DWORD length, WORD replyId, volatile int* cancel,
                       const char* host, WORD* result) {
  if (length > NET_MAX_PAYLOAD) return NET_EXCHANGE_FAILED;
  // The lambda reads *cancel afresh at each call; a null cancel means never.
  return NetServerExchange(requestId, data, length, replyId, [cancel] { return cancel && *cancel; }, host, result);
}

void TrimBlanks(WCHAR* text) {
  if (!text) return;
  auto blank = [](WCHAR c) { return c == u' ' || c == u'\t'; };
  size_t start = 0;
  while (blank(text[start])) ++start;
  // Shifts the text down over its leading blanks, then cuts the tail: "  ab " becomes "ab " and
  // then "ab". A text of blanks ends up empty.
  size_t n = 0;
  while (text[start + n]) {
    text[n] = text[start + n];
    ++n;
  }
  while (n > 0 && blank(text[n - 1])) --n;
  text[n] = 0;
}

// Null and empty texts pass.
int IsEightBitText(const WCHAR* text) {
  for (; text && *text; ++text)
    if (*text > 255) return 0;
  return 1;
}

void WideToNarrowLow(char* out, const WCHAR* text, size_t n) {
  size_t i = 0;
  // Characters above 255 lose their high byte: 0x0141 becomes 0x41, "A". IsEightBitText tells
  // beforehand whether that would happen.
  for (; text && i < n && text[i]; ++i) out[i] = (char)(text[i] & 0xff);
  out[i] = 0;
}

BYTE* BuildRegUserForm(size_t* size, const RegistrationTexts& texts) {
  if (size) *size = 0;
  BYTE* out = new (std::nothrow) BYTE[sizeof(REGUSERFORM)];
  if (!out) return nullptr;
  WCHAR id[kTextMax + 1], password[kTextMax + 1], name[kTextMax + 1], email[kTextMax + 1], comment[kTextMax + 1];
  TrimmedCopy(id, texts.userId);
  TrimmedCopy(password, texts.password);
  TrimmedCopy(name, texts.name);
  TrimmedCopy(email, texts.email);
  TrimmedCopy(comment, texts.comment);
  REGUSERFORM form = NetMakeRegUserForm(id, password, name, email, comment);
  // Forces an end on these fields even when the text fills them.
  form.userId[NET_USERID_SIZE - 1] = 0;
  form.password[NET_USERID_SIZE - 1] = 0;
  form.email[sizeof form.email - 1] = 0;
  std::memcpy(out, &form, sizeof form);
  if (size) *size = sizeof form;
  return out;
}

bool NetReadServerHost(char* out, size_t size) {
  // Needs room for one character and the NUL.
  if (!out || size < 2) return false;
  DWORD type = 0, bytes = 0;
  BYTE* value = RegReadValue(HKEY_LOCAL_MACHINE, kGameKey, u"Server", &type, &bytes);
  if (!value) return false;
  // The buffer always ends in two zero bytes after the value.
  WideToNarrowLow(out, reinterpret_cast<const WCHAR*>(value), size - 1);
  delete[] value;
  return out[0] != 0;
}

int NetCheckUserIdFree(const WCHAR* userId) {
  WCHAR trimmed[kTextMax + 1];
  TrimmedCopy(trimmed, userId);
  // Zero-filled because the whole field is sent, including the bytes after a short ID.
  char id[NET_USERID_SIZE] = {};
  WideToNarrowLow(id, trimmed, NET_USERID_SIZE - 1);
  WORD result = 0;
  int rc = ExchangeWithServer(CSM_CHECK_USERID, id, sizeof id, CSM_CHECK_USERID_RESULT, &result);
  // Success here is the server's "not registered" answer; any other result code counts as not
  // free.
  return rc == NET_EXCHANGE_OK && result == CSM_ERR_NOT_REGISTERED;
}

int NetSubmitRegistration(const RegistrationTexts& texts) {
  size_t size = 0;
  BYTE* form = BuildRegUserForm(&size, texts);
  if (!form) return 0;
  // Starts as a failure code, so only a real CSM_OK from the server passes.
  WORD result = 1;
  int rc = ExchangeWithServer(CSM_REGISTER_USER, form, (DWORD)size, CSM_REGISTER_USER_RESULT, &result);
  delete[] form;
  return rc == NET_EXCHANGE_OK && result == CSM_OK;
}

int NetStoreNetworkUser(const WCHAR* userId) {
  WCHAR trimmed[kTextMax + 1];
  TrimmedCopy(trimmed, userId);
  trimmed[NET_USERID_SIZE - 1] = 0;  // the 15 characters the server keeps
  size_t n = 0;
  while (trimmed[n]) ++n;
  // The size is in bytes and includes the NUL: "abc" takes (3 + 1) * 2 = 8.
  return RegWriteValue(HKEY_LOCAL_MACHINE, kGameKey, u"NetworkUser", REG_SZ, trimmed, (DWORD)((n + 1) * 2));
}
