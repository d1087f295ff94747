#include "net/exchange.h"

#include <cstring>
#include <new>

#include "library/packetsocket.h"
#include "library/registry.h"

namespace {

const WCHAR kGameKey[] = u"Software\\Apps\\Zentrik Ulmex";
constexpr size_t kTextMax = 128;  // characters read from an entry field

// The text cut to 128 characters, trimmed.
void TrimmedCopy(WCHAR (&out)[kTextMax + 1], const WCHAR* text) {
  size_t n = 0;
  while (text && n < kTextMax && text[n]) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
  TrimBlanks(out);
}

// Waits in one-second selects for flag, checking the cancel flag between
// them: 0 ready, 257 failed or out of steps, 258 cancelled.
int WaitReady(CPacketSocket& s, DWORD flag, volatile int* cancel) {
  for (DWORD step = 0; step < NET_EXCHANGE_WAIT_STEPS; ++step) {
    if (cancel && *cancel) return NET_EXCHANGE_CANCELLED;
    int ready = s.Select(flag | PSS_TIMEOUT, 1);
    if (ready < 0) return NET_EXCHANGE_FAILED;
    if (ready & (int)flag) return NET_EXCHANGE_OK;
  }
  return cancel && *cancel ? NET_EXCHANGE_CANCELLED : NET_EXCHANGE_FAILED;
}

int Exchange(CPacketSocket& s, WORD requestId, const void* data, DWORD length, WORD replyId, volatile int* cancel,
             const char* host, WORD* result) {
  if (!host || !result || length > NET_MAX_PAYLOAD || (length && !data)) return NET_EXCHANGE_FAILED;
  s.headerSize = NET_HEADER_SIZE;
  if (s.Connect(host, NET_PORT_REGISTRATION) != 0) return NET_EXCHANGE_FAILED;
  if (cancel && *cancel) return NET_EXCHANGE_CANCELLED;
  NetServiceHeader service = NetServiceHeaderMake();
  if (s.Request(CSM_CHECK_SERVICE, &service, sizeof service, CSM_CHECK_SERVICE_RESULT, NET_SERVICE_WAIT_STEPS,
                nullptr) != 0)
    return NET_EXCHANGE_FAILED;
  if (cancel && *cancel) return NET_EXCHANGE_CANCELLED;
  NetPacketHeader header{requestId, 0, 0, (WORD)length};
  std::memcpy(s.packet, &header, sizeof header);
  if (length) std::memcpy(s.packet + NET_HEADER_SIZE, data, length);
  int rc = WaitReady(s, PSS_WRITE, cancel);
  if (rc) return rc;
  if (s.Send() < 0) return NET_EXCHANGE_FAILED;
  rc = WaitReady(s, PSS_READ, cancel);
  if (rc) return rc;
  if (s.Receive() < 0 || s.PacketType() != replyId || s.PayloadLength() < 2) return NET_EXCHANGE_FAILED;
  *result = (WORD)(s.packet[NET_HEADER_SIZE] | (s.packet[NET_HEADER_SIZE + 1] << 8));
  return NET_EXCHANGE_OK;
}

// Runs one exchange with sockets started around it.
int ExchangeWithServer(WORD requestId, const void* data, DWORD length, WORD replyId, WORD* result) {
  char host[256];
  if (!NetReadServerHost(host, sizeof host)) return NET_EXCHANGE_FAILED;
  WSADATA wsa;
  if (WSAStartup(0x0101, &wsa) != 0) return NET_EXCHANGE_FAILED;
  int cancel = 0;
  int rc = NetExchangeRequest(requestId, data, length, replyId, &cancel, host, result);
  WSACleanup();
  return rc;
}

}  // namespace

int NetExchangeRequest(WORD requestId, const void* data, DWORD length, WORD replyId, volatile int* cancel,
                       const char* host, WORD* result) {
  CPacketSocket* s = new (std::nothrow) CPacketSocket;
  if (!s) return NET_EXCHANGE_FAILED;
  int rc = Exchange(*s, requestId, data, length, replyId, cancel, host, result);
  s->Close();
  delete s;
  return rc;
}

void TrimBlanks(WCHAR* text) {
  if (!text) return;
  auto blank = [](WCHAR c) { return c == u' ' || c == u'\t'; };
  size_t start = 0;
  while (blank(text[start])) ++start;
  size_t n = 0;
  while (text[start + n]) {
    text[n] = text[start + n];
    ++n;
  }
  while (n > 0 && blank(text[n - 1])) --n;
  text[n] = 0;
}

int IsEightBitText(const WCHAR* text) {
  for (; text && *text; ++text)
    if (*text > 255) return 0;
  return 1;
}

void WideToNarrowLow(char* out, const WCHAR* text, size_t n) {
  size_t i = 0;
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
  form.userId[NET_USERID_SIZE - 1] = 0;
  form.password[NET_USERID_SIZE - 1] = 0;
  form.email[sizeof form.email - 1] = 0;
  std::memcpy(out, &form, sizeof form);
  if (size) *size = sizeof form;
  return out;
}

bool NetReadServerHost(char* out, size_t size) {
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
  char id[NET_USERID_SIZE] = {};
  WideToNarrowLow(id, trimmed, NET_USERID_SIZE - 1);
  WORD result = 0;
  int rc = ExchangeWithServer(CSM_CHECK_USERID, id, sizeof id, CSM_CHECK_USERID_RESULT, &result);
  return rc == NET_EXCHANGE_OK && result == CSM_ERR_NOT_REGISTERED;
}

int NetSubmitRegistration(const RegistrationTexts& texts) {
  size_t size = 0;
  BYTE* form = BuildRegUserForm(&size, texts);
  if (!form) return 0;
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
  return RegWriteValue(HKEY_LOCAL_MACHINE, kGameKey, u"NetworkUser", REG_SZ, trimmed, (DWORD)((n + 1) * 2));
}
