// Requests to the game server's registration port.
#include "coursemanager/online.h"

#include <cstring>
#include <memory>
#include <new>

#include "coursemanager/devicelink_shared.h"
#include "library/packetsocket.h"
#include "net/protocol.h"

namespace harblin {

static_assert(sizeof(REGUSERFORM) == REGUSERFORM_BYTES, "REGUSERFORM is 472 bytes");
static_assert(sizeof(NetCredentials) == LOGINCHECKFORM_BYTES, "LOGINCHECKFORM is 32 bytes");
static_assert(EXCHANGE_MAX_PAYLOAD == PACKET_BUFFER_SIZE - NET_HEADER_SIZE, "payload limit");

namespace {

void PutU16(BYTE* at, WORD v) {
  at[0] = BYTE(v);
  at[1] = BYTE(v >> 8);
}

// Copies at most n - 1 bytes and zero-fills the rest of the n-byte field.
void CopyField(BYTE* field, LPCSTR text, size_t n) {
  std::memset(field, 0, n);
  size_t len = text ? std::strlen(text) : 0;
  if (len > n - 1) len = n - 1;
  if (len) std::memcpy(field, text, len);
}

void CopyWideField(BYTE* field, LPCSTR text, size_t chars) {
  std::unique_ptr<WCHAR[]> wide(new WCHAR[chars]);
  CopyAnsiToWide(text, wide.get(), chars);
  std::memset(field, 0, chars * 2);
  for (size_t i = 0; i < chars && wide[i]; ++i) PutU16(field + 2 * i, wide[i]);
}

// Waits in one-second selects for flag, testing the cancel flag before each:
// 0 ready, else the exchange's failure.
int WaitReady(CPacketSocket& s, DWORD flag, const std::atomic<bool>& cancel) {
  for (DWORD step = 0; step < REQUEST_WAIT_STEPS; ++step) {
    if (cancel.load()) return EXCHANGE_CANCELLED;
    int ready = s.Select(flag | PSS_TIMEOUT, 1);
    if (ready < 0) return EXCHANGE_NETWORK_ERROR;
    if (ready & int(flag)) return 0;
  }
  return cancel.load() ? EXCHANGE_CANCELLED : EXCHANGE_NETWORK_ERROR;
}

int Exchange(CPacketSocket& s, WORD requestId, const void* payload, DWORD length, WORD replyId,
             const std::atomic<bool>& cancel, LPCSTR host, WORD* result) {
  if (!host || length > EXCHANGE_MAX_PAYLOAD || (length && !payload)) return EXCHANGE_NETWORK_ERROR;
  s.headerSize = NET_HEADER_SIZE;
  if (s.Connect(host, NET_PORT_REGISTRATION) != 0) return EXCHANGE_NETWORK_ERROR;
  if (cancel.load()) return EXCHANGE_CANCELLED;
  // The service check runs to its end whatever the cancel flag says.
  NetServiceHeader service{};
  std::memcpy(service.magic, "KRDV", 4);
  service.version = KRDV_VERSION;
  if (s.Request(CSM_CHECK_SERVICE, &service, sizeof service, CSM_CHECK_SERVICE_RESULT, SERVICE_WAIT_STEPS,
                nullptr) != 0)
    return EXCHANGE_NETWORK_ERROR;
  if (cancel.load()) return EXCHANGE_CANCELLED;
  NetPacketHeader header{requestId, 0, 0, WORD(length)};
  std::memcpy(s.packet, &header, sizeof header);
  if (length) std::memcpy(s.packet + NET_HEADER_SIZE, payload, length);
  int rc = WaitReady(s, PSS_WRITE, cancel);
  if (rc) return rc;
  if (s.Send() < 0) return EXCHANGE_NETWORK_ERROR;
  if (cancel.load()) return EXCHANGE_CANCELLED;
  rc = WaitReady(s, PSS_READ, cancel);
  if (rc) return rc;
  if (s.Receive() < 0 || s.PacketType() != replyId || s.PayloadLength() < 2) return EXCHANGE_NETWORK_ERROR;
  *result = WORD(s.packet[NET_HEADER_SIZE] | (s.packet[NET_HEADER_SIZE + 1] << 8));
  return 0;
}

// One exchange with sockets started for version 1.1 around it: the reply's
// result code, or the exchange's failure.
int RequestWithSockets(LPCSTR host, WORD requestId, const void* payload, DWORD length, WORD replyId,
                       const std::atomic<bool>& cancel) {
  WSADATA wsa;
  if (WSAStartup(0x0101, &wsa) != 0) return EXCHANGE_NETWORK_ERROR;
  int rc = EXCHANGE_CANCELLED;
  WORD result = 0;
  if (!cancel.load()) rc = NetExchangeRequest(requestId, payload, length, replyId, cancel, host, &result);
  WSACleanup();
  return rc == 0 ? int(result) : rc;
}
}  // namespace

int NetExchangeRequest(WORD requestId, const void* payload, DWORD length, WORD replyId,
                       const std::atomic<bool>& cancel, LPCSTR host, WORD* result) {
  std::unique_ptr<CPacketSocket> s(new (std::nothrow) CPacketSocket);
  if (!s) return EXCHANGE_NETWORK_ERROR;
  int rc = Exchange(*s, requestId, payload, length, replyId, cancel, host, result);
  s->Close();
  return rc;
}

void CopyAnsiToWide(LPCSTR text, WCHAR* field, size_t n) {
  if (n == 0) return;
  WCHAR* wide = AnsiToWide(text ? text : "");
  size_t i = 0;
  for (; wide && i + 1 < n && wide[i]; ++i) field[i] = wide[i];
  field[i] = 0;
  delete[] wide;
}

void BuildRegUserForm(BYTE out[REGUSERFORM_BYTES], const RegistrationFields& f) {
  std::memset(out, 0, REGUSERFORM_BYTES);
  PutU16(out, REGUSERFORM_BYTES);
  PutU16(out + 2, 1);
  out[4] = 'N';
  CopyField(out + 8, f.userId, 16);
  CopyField(out + 24, f.password, 16);
  CopyWideField(out + 40, f.name, 24);
  CopyField(out + 88, f.email, 128);
  CopyWideField(out + 216, f.comment, 128);
}

void BuildLoginCheckForm(BYTE out[LOGINCHECKFORM_BYTES], LPCSTR userId, LPCSTR password) {
  CopyField(out, userId, 16);
  CopyField(out + 16, password, 16);
}

int RequestCheckUserId(LPCSTR host, LPCSTR userId, const std::atomic<bool>& cancel) {
  BYTE id[16];
  CopyField(id, userId, sizeof id);
  int r = RequestWithSockets(host, CSM_CHECK_USERID, id, sizeof id, CSM_CHECK_USERID_RESULT, cancel);
  return r == CSM_ERR_ALREADY_REGISTERED ? 1 : r;
}

int RequestCheckLogin(LPCSTR host, LPCSTR userId, LPCSTR password, const std::atomic<bool>& cancel) {
  BYTE form[LOGINCHECKFORM_BYTES];
  BuildLoginCheckForm(form, userId, password);
  return RequestWithSockets(host, CSM_CHECK_LOGIN, form, sizeof form, CSM_CHECK_LOGIN_RESULT, cancel);
}

int RequestRegister(LPCSTR host, const RegistrationFields& f, const std::atomic<bool>& cancel) {
  std::unique_ptr<BYTE[]> form(new BYTE[REGUSERFORM_BYTES]);
  BuildRegUserForm(form.get(), f);
  return RequestWithSockets(host, CSM_REGISTER_USER, form.get(), REGUSERFORM_BYTES, CSM_REGISTER_USER_RESULT, cancel);
}

int RequestUpload(LPCSTR host, const BYTE* form, DWORD size, const std::atomic<bool>& cancel) {
  return RequestWithSockets(host, CSM_UPDATE_OFFLINESCORE, form, size, CSM_UPDATE_OFFLINESCORE_RESULT, cancel);
}

int CheckUserIdOutcome(int result, const char** text) {
  switch (result) {
    case CSM_ERR_NOT_REGISTERED:
      *text = nullptr;
      return 1;
    case 1:
    case 2:
      *text = RegistrationResultText(result);
      return 0;
    case EXCHANGE_CANCELLED:
      *text = "User Cancelled Conversation";
      return 0;
    default:
      *text = "Network Error";
      return 0;
  }
}

int CheckLoginOutcome(int result, const char** text) {
  switch (result) {
    case 0:
      *text = nullptr;
      return 1;
    case 1:
    case CSM_ERR_DB:
      *text = "Internal Server Error";
      return 0;
    case CSM_ERR_WRONG_PASSWORD:
      *text = "Wrong Password";
      return 0;
    case CSM_ERR_NOT_REGISTERED:
      *text = "Invalid User ID";
      return 0;
    case EXCHANGE_CANCELLED:
      *text = "User Cancelled Conversation";
      return 0;
    default:
      *text = "Network Error";
      return 0;
  }
}

const char* RegistrationResultText(int result) {
  if (result == 1) return "User Not Identical. Try Another UserID!";
  if (result == 2) return "Internal Server Error";
  return nullptr;
}

const char* UploadResultText(int result) {
  if (result == 2) return "Invalid User ID";
  if (result == 3) return "Wrong Password";
  return nullptr;
}

void TrimText(char* text) {
  if (!text) return;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t start = 0;
  while (blank(text[start])) ++start;
  size_t n = std::strlen(text + start);
  std::memmove(text, text + start, n + 1);
  while (n > 0 && blank(text[n - 1])) text[--n] = 0;
}

}  // namespace harblin
