// The client object: network start and stop, error texts, reliable send.
#include "net/netclient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/registry.h"
#include "net/exchange.h"
#include "net/netdialogs.h"
#include "net/eventlog.h"
#include "renderer/util.h"
#include "shell/scorecard.h"
#include "shell/settings.h"

CNetClient g_netClient;

// Resets the connection and session first, then the game fields; turnOwner -1 means no member,
// since 0 is a valid member index.
void CNetClient::Init() {
  CNetSession::Init();
  turnOwner = -1;
  localPlayer = 0;
  playerCount = 0;
  lastApplied = 0;
  eventReady = 0;
}

WORD CNetClient::CommandReplyId(WORD subId) {
  return subId < NET_PRIVATE_REPLY_FIRST ? CSM_CHANNEL_COMMAND : CSM_PRIVATE_COMMAND;
}

// Clears MEMBER_DONE everywhere, then sets it for the members from whom no reply is awaited: the
// local player and active local or computer players. SendReliable then waits for the rest.
void CNetClient::MarkMembersForWait() {
  MemberFlags(MEMBER_OP_ALL | MEMBER_OP_CLEAR, 0, MEMBER_DONE);
  MemberFlags(MEMBER_OP_SET, localPlayer, MEMBER_DONE);
  for (int i = 0; i < memberCount; ++i) {
    if (!(members[i] & MEMBER_ACTIVE)) continue;
    int type = ScoreCardPlayerType(i);
    if (type == PLAYER_LOCAL || type == PLAYER_COMPUTER) members[i] |= MEMBER_DONE;
  }
}

// Repeats send and wait. Without RELF_NO_LIMIT it gives up after the sixth wait; RELF_WAIT_FIRST
// makes the first round a wait only, so at most five sends remain. A subId of 0 sends nothing and
// just waits.
int CNetClient::SendReliable(const NetReliableCommand* command) {
  int sendNow = (command->flags & RELF_WAIT_FIRST) ? 0 : 1;
  if (command->flags & RELF_ALL_MEMBERS) MarkMembersForWait();
  const WORD replyId = CommandReplyId(command->replySubId);
  for (int tries = 0;;) {
    if (command->subId != 0 && sendNow) {
      if (command->flags & (RELF_EXCLUSIVE | RELF_WAIT_FIRST))
        SendRequest(CSM_EXCLUSIVE_CHANNEL_COMMAND, command->subId, ownId, command->target, command->length,
                    command->data);
      else
        SendCommand(command->target, command->subId, command->length, command->data);
    }
    // A reply makes the next round wait without sending again; only a timeout causes a resend.
    sendNow = WaitReply(replyId, command->replySubId, WAITF_NO_BOX | 1, command->tryTimeout) ? 0 : 1;
    // Tested after every wait, timed out or not, because the bits cover all members and one reply
    // need not complete them.
    if ((command->flags & RELF_ALL_MEMBERS) && MemberFlags(MEMBER_OP_ALL | MEMBER_OP_TEST, 0, MEMBER_DONE) == 1)
      return 1;
    if (command->flags & RELF_NO_LIMIT) continue;
    if (++tries > 5) return 0;
  }
}

// The NETERR_RESPONSE text lives in the static buffer and is overwritten by the next such call;
// lastResult is used for that code alone.
const char* NetErrorText(int code, int lastResult) {
  static char text[128];
  switch (code) {
    case NETERR_OVERFLOW: return "Data Buffer Overflow";
    case NETERR_BROKEN: return "Connection Broken";
    case NETERR_CLOSED: return "Connection Closed";
    case NETERR_SOCKET: return "Can't Create Socket";
    case NETERR_CONNECT: return "Can't Connect Server";
    case NETERR_ADDRESS: return "Unknown Address";
    case NETERR_WINSOCK: return "Can't WSU initialize";
    case NETERR_CHANNEL_TYPE: return "Undefined ChannelType";
    case NETERR_MEMORY: return "Memory Error";
    case NETERR_SEND: return "Can't Send Data";
    case NETERR_TIMEOUT: return "Network Timeout";
    case NETERR_DISCONNECTED: return "Disconnected";
    case NETERR_RESPONSE:
      std::snprintf(text, sizeof text, "Invalid Response [%s]", NetResultText(lastResult));
      return text;
    default: return "Unknown Error";
  }
}

void NetShowError(int code) {
  if (code == 0) code = g_netClient.errorCode;
  UtilMessagef("%s", NetErrorText(code, g_netClient.lastResult));
}

namespace {

// The leading decimal number of the text (0 when it starts otherwise).
long LeadingNumber(const char* s) { return (s[0] >= '0' && s[0] <= '9') ? std::strtol(s, nullptr, 10) : 0; }

// Accepts PortNum as a DWORD or as text and leaves *port untouched on failure. Valid ports are 1
// to 65535.
bool ReadPort(WORD* port) {
  DWORD type = 0, size = 0;
  BYTE* data = RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, u"PortNum", &type, &size);
  if (!data) return false;
  long value = -1;
  if (type == REG_DWORD && size >= 4) {
    DWORD v;
    std::memcpy(&v, data, 4);
    // A DWORD too large for a port fails the range check below, whether the cast makes it negative
    // or not.
    value = (long)v;
  } else if (type == REG_SZ) {
    char digits[16] = {};
    const WCHAR* w = reinterpret_cast<const WCHAR*>(data);
    // size counts bytes, hence size / 2 characters. At most 15 are copied, so the zeroed last
    // element ends the string even when the registry data has no terminator.
    for (DWORD i = 0; i < size / 2 && i < sizeof digits - 1 && w[i]; ++i) digits[i] = (char)w[i];
    char* end = nullptr;
    value = std::strtol(digits, &end, 10);
    // No digits at all means failure, while trailing text is ignored: "7000x" gives 7000.
    if (end == digits) value = -1;
  }
  delete[] data;
  if (value <= 0 || value > 0xFFFF) return false;
  *port = (WORD)value;
  return true;
}

}  // namespace

int NetConnectServer(const char* server, WORD port) {
  // A dotted address starts with a number of 1 or more; a text that does
  // only that but is no address is looked up by name after all.
  if (LeadingNumber(server) >= 1 && inet_addr(server) != INADDR_NONE) return g_netClient.ConnectDotted(server, port);
  return g_netClient.ConnectHost(server, port);
}

// Connects twice: the first server only supplies the ServerInfo of the main server, and the login
// dialog runs on the second connection.
int NetStart(HWND parent) {
  g_netClient.Init();
  g_netClient.AllocMembers(4);
  ErrorHWND = parent;
  WORD port = 0;
  char server[256];
  if (!ReadPort(&port) || !NetReadServerHost(server, sizeof server)) {
    UtilMessageBoxA(parent, "Can't Find Server Location", "Error");
    return 0;
  }
  if (!NetConnectServer(server, port)) {
    NetShowError(0);
    return 0;
  }
  HWND main = NetMainWindow() ? NetMainWindow() : parent;
  NetSetPollTimer(main);
  // Init chose event mode, and no notify window has been pushed yet to switch it, so polling must
  // be set before the first query waits.
  g_netClient.waitMode = NET_WAIT_POLL;
  ServerInfo info{};
  if (!g_netClient.CheckService() || !g_netClient.QueryServerInfo(&info)) {
    NetStop();
    NetShowError(0);
    return 0;
  }
  // Closes the first socket and releases its Winsock start; ConnectServerInfo starts sockets
  // again.
  g_netClient.Disconnect();
  if (!g_netClient.ConnectServerInfo(&info)) {
    NetShowError(0);
    return 0;
  }
  INT_PTR r = DialogBoxParamW(NetInstance(), MAKEINTRESOURCEW(IDD_LOGIN), main, LoginDlgProc,
                              (LPARAM)&g_netClient);
  if (r == 1) {
    ErrorHWND = main;
    return 1;
  }
  // Cancelling the login sets errorCode to 0, so no box appears then.
  if (g_netClient.errorCode != 0) NetShowError(0);
  NetStop();
  return 0;
}

// Can also be called without a connection, since Disconnect returns at once when there is no
// socket.
void NetStop() {
  NetEventLog().Free();
  g_netClient.Disconnect();
  NetKillPollTimer();
}

void NetPollTimer() { g_netClient.Pump(TRUE); }
