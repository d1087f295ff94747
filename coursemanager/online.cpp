// Requests to the game server's registration port.
#include "coursemanager/online.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "coursemanager/devicelink_shared.h"
#include "net/serverexchange.h"
#include "platform/net.h"

namespace harblin {

// Builds the fixed-size payloads for the game server, sends each in one exchange, and turns the
// reply into a decision and a text. The four request functions fill their record and pass it to
// one helper, which starts sockets, runs the exchange and closes sockets again. One int carries
// the outcome back: the server's own code when the exchange worked, else 100 for a network failure
// or 101 for a cancel. The outcome and text functions read that int, and since a code's meaning
// depends on the request, each result must go to its own function.
static_assert(sizeof(REGUSERFORM) == REGUSERFORM_BYTES, "REGUSERFORM is 472 bytes");
static_assert(sizeof(NetCredentials) == LOGINCHECKFORM_BYTES, "LOGINCHECKFORM is 32 bytes");
static_assert(EXCHANGE_MAX_PAYLOAD == NET_EXCHANGE_MAX_REQUEST, "payload limit");

namespace {

// Copies at most n - 1 bytes and zero-fills the rest of the n-byte field.
void CopyField(char* field, LPCSTR text, size_t n) {
  // Clearing the whole field first supplies the terminator and leaves no stray bytes in a payload.
  // With n = 4, "abcdef" becomes "abc" and a zero; a null text leaves all zeros.
  std::memset(field, 0, n);
  size_t len = text ? std::strlen(text) : 0;
  if (len > n - 1) len = n - 1;
  if (len) std::memcpy(field, text, len);
}

// One exchange with sockets started for version 1.1 around it: the reply's
// result code, or the exchange's failure.
int RequestWithSockets(LPCSTR host, WORD requestId, const void* payload, DWORD length, WORD replyId,
                       const std::atomic<bool>& cancel) {
  WSADATA wsa;
  // WSACleanup must pair with a successful start only, so this failure returns before it.
  if (WSAStartup(0x0101, &wsa) != 0) return EXCHANGE_NETWORK_ERROR;
  int rc = EXCHANGE_CANCELLED;
  WORD result = 0;
  if (!cancel.load()) rc = NetExchangeRequest(requestId, payload, length, replyId, cancel, host, &result);
  WSACleanup();
  // A finished exchange returns the server's code even when that code reports an error; rc counts
  // only when no reply was obtained.
  return rc == 0 ? int(result) : rc;
}
}  // namespace

int NetExchangeRequest(WORD requestId, const void* payload, DWORD length, WORD replyId,
                       const std::atomic<bool>& cancel, LPCSTR host, WORD* result) {
  // The lambda reads the caller's flag afresh at each call, so a cancel set from another thread
  // during the exchange can be seen.
  const int rc =
      NetServerExchange(requestId, payload, length, replyId, [&cancel] { return cancel.load(); }, host, result);
  if (rc == NET_EXCHANGE_OK) return 0;
  // Every failure other than a cancel is folded into the one network error code.
  return rc == NET_EXCHANGE_CANCELLED ? EXCHANGE_CANCELLED : EXCHANGE_NETWORK_ERROR;
}

void CopyAnsiToWide(LPCSTR text, WCHAR* field, size_t n) {
  // n counts characters, not bytes. With n = 0 even the terminator below would be written outside
  // the field.
  if (n == 0) return;
  WCHAR* wide = AnsiToWide(text ? text : "");
  size_t i = 0;
  // The test i + 1 < n keeps one place for the terminator: with n = 4, "abcdef" stops at i = 3 and
  // field[3] gets the zero. A null conversion result gives an empty field.
  for (; wide && i + 1 < n && wide[i]; ++i) field[i] = wide[i];
  field[i] = 0;
  delete[] wide;
}

void BuildRegUserForm(BYTE out[REGUSERFORM_BYTES], const RegistrationFields& f) {
  // CopyAnsiToWide writes nothing after its terminator, so this zeroing is what defines the rest
  // of the two wide fields before the record is sent.
  REGUSERFORM form{};
  form.size = REGUSERFORM_SIZE;
  form.version = REGUSERFORM_VERSION;
  form.letter = 'N';
  CopyField(form.userId, f.userId, sizeof form.userId);
  CopyField(form.password, f.password, sizeof form.password);
  CopyAnsiToWide(f.name, form.name, std::size(form.name));
  CopyField(form.email, f.email, sizeof form.email);
  CopyAnsiToWide(f.comment, form.comment, std::size(form.comment));
  std::memcpy(out, &form, sizeof form);
}

void BuildLoginCheckForm(BYTE out[LOGINCHECKFORM_BYTES], LPCSTR userId, LPCSTR password) {
  NetCredentials form{};
  CopyField(form.userId, userId, sizeof form.userId);
  CopyField(form.password, password, sizeof form.password);
  std::memcpy(out, &form, sizeof form);
}

int RequestCheckUserId(LPCSTR host, LPCSTR userId, const std::atomic<bool>& cancel) {
  // The full array is sent whatever the ID's length, so the payload size is constant.
  char id[NET_USERID_SIZE];
  CopyField(id, userId, sizeof id);
  int r = RequestWithSockets(host, CSM_CHECK_USERID, id, sizeof id, CSM_CHECK_USERID_RESULT, cancel);
  // The value 1 is what CheckUserIdOutcome and RegistrationResultText take as an ID in use.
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
    // Success is inverted here: the ID is free when the server does not know it. A result without
    // a case, 0 included, reads as a network error.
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
    // The same code that means success in CheckUserIdOutcome is a failure for a login.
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
  // Code 2 names a bad user ID here, but a server error in RegistrationResultText.
  if (result == 2) return "Invalid User ID";
  if (result == 3) return "Wrong Password";
  return nullptr;
}

void TrimText(char* text) {
  if (!text) return;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t start = 0;
  while (blank(text[start])) ++start;
  // The loop above stops at the terminator, which is not blank. For " ab " start is 1 and n is 3;
  // four bytes move down, terminator included, and the last loop cuts the end to "ab". Text of
  // blanks only gives n = 0, so text[-1] is not read.
  size_t n = std::strlen(text + start);
  std::memmove(text, text + start, n + 1);
  while (n > 0 && blank(text[n - 1])) text[--n] = 0;
}

}  // namespace harblin
