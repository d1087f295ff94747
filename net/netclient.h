// The game's one network client, g_netClient: the connection to the game
// server with its receive ring and notify windows (CNetConnection), the
// session requests and the course file transfer (CNetSession), and the start
// and stop of network play with the reliable command send (CNetClient).
// Everything runs on the game's thread; reception is polled.
#pragma once

#include "net/netgame.h"
#include "net/protocol.h"
#include "platform/base.h"
#include "platform/net.h"
#include "platform/ui.h"

// Client error codes.
enum NetError : int {
  NETERR_NONE = 0,
  NETERR_OVERFLOW = 1,
  NETERR_BROKEN = 2,
  NETERR_CLOSED = 3,
  NETERR_SOCKET = 4,
  NETERR_CONNECT = 5,
  NETERR_ADDRESS = 6,
  NETERR_WINSOCK = 7,
  NETERR_CHANNEL_TYPE = 8,
  NETERR_MEMORY = 9,
  NETERR_SEND = 10,
  NETERR_TIMEOUT = 11,
  NETERR_DISCONNECTED = 12,
  NETERR_RESPONSE = 13,
};

// WaitReply flags (1 is passed by callers and has no effect).
constexpr DWORD WAITF_NO_BOX = 2;
constexpr DWORD WAITF_DISCARD = 4;

constexpr int NET_WAIT_EVENT = 0;
constexpr int NET_WAIT_POLL = 1;

constexpr DWORD NET_RING_SIZE = 1024;
constexpr int NET_NOTIFY_DEPTH = 5;
constexpr DWORD NET_POLL_INTERVAL = 40;
constexpr DWORD NET_REPLY_TIMEOUT = 10000;
constexpr DWORD NET_EVENT_TIMEOUT = 10000;

// Select modes and readiness bits.
constexpr int NET_SEL_READ = 1;
constexpr int NET_SEL_WRITE = 2;
constexpr int NET_SEL_EXCEPT = 4;
constexpr int NET_SEL_TIMEOUT = 8;

class CNetConnection {
 public:
  virtual ~CNetConnection() = default;
  virtual void Init();
  virtual void Close();

  int ConnectHost(const char* host, WORD port);
  int ConnectDotted(const char* dotted, WORD port);
  int ConnectServerInfo(const ServerInfo* info);
  int ConnectSockaddr(const sockaddr_in* address);
  void Disconnect();
  int Select(int mode, int seconds);
  int Send(NetPacket* packet, DWORD flags);

  int PushNotifyWindow(HWND hwnd, UINT messageId);
  void PopNotifyWindow();
  HWND GetNotifyWindow() const;
  HWND GetNotifyWindowBelow(HWND hwnd) const;

  // Messages appended to the ring by this call; -1 when the socket cannot be
  // polled; 0 when the connection broke (it is then closed).
  int Pump(BOOL post);
  // The oldest queued message, contiguous (valid until the next call); NULL
  // when the ring is empty.
  const NetPacketHeader* GetMessage(BOOL pop);
  // Waits for the reply `id` (of any sub-id when subId is 0): the reply, or
  // NULL when none came. A wait that runs inside another (a handler of the
  // outer wait's messages waiting for a reply of its own) gives the outer one
  // back what it awaits when it ends.
  const NetPacketHeader* WaitReply(WORD id, WORD subId, DWORD flags, DWORD timeoutMs);
  // WaitReply for `id`, then the reply's WORD at offset against expected: 0
  // when equal, 1 without a reply, 2 otherwise (lastResult holds it).
  int WaitResult(WORD id, DWORD flags, DWORD timeoutMs, WORD expected, size_t offset);
  int WaitResultOk(WORD id, DWORD flags, DWORD timeoutMs, WORD expected, size_t offset);
  int WaitEvent(HANDLE event, DWORD ms);

  // The current message as a checked view; false before any message.
  bool CurrentMessage(NetMessage* out) const;

  // Fields.
  DWORD readPos = 0;
  DWORD writePos = 0;
  SOCKET sock = INVALID_SOCKET;
  BYTE ring[NET_RING_SIZE] = {};
  BYTE messageCopy[NET_RING_SIZE] = {};
  const NetPacketHeader* current = nullptr;
  int queued = 0;
  int notifyDepth = 0;
  HWND notifyWindows[NET_NOTIFY_DEPTH] = {};
  UINT notifyMessages[NET_NOTIFY_DEPTH] = {};
  int lastResult = 0;
  int errorCode = 0;
  HANDLE event = nullptr;
  int consumed = 0;
  // The reply the running WaitReply awaits, and whether it came.
  int arrived = 0;
  WORD awaitedId = 0;
  WORD awaitedSubId = 0;
  int waitMode = NET_WAIT_EVENT;

 protected:
  // Starts sockets; false with NETERR_WINSOCK.
  bool StartSockets();
  // Ring append; false (nothing written) when the message does not fit.
  bool RingAppend(const BYTE* data, DWORD n);

 private:
  // 1 a whole message appended, 2 bytes read but the message not yet whole,
  // 3 a whole message held back because the ring is full, 0 closed, -1 broken.
  int ReceiveMessage();
  // WaitReply's work for the reply set in the awaited fields.
  const NetPacketHeader* AwaitReply(DWORD flags, DWORD timeoutMs);
  BYTE pending_[NET_PACKET_SIZE] = {};
  DWORD pendingHave_ = 0;
  bool pendingHeld_ = false;
};

// Session states.
constexpr BYTE NET_STATE_NONE = 0;
constexpr BYTE NET_STATE_LOGGED_IN = 2;
constexpr BYTE NET_STATE_IN_CHANNEL = 3;

// Member flags and MemberFlags operations.
constexpr DWORD MEMBER_DONE = 1;
constexpr DWORD MEMBER_ACTIVE = 2;
constexpr int MEMBER_OP_CLEAR = 1;
constexpr int MEMBER_OP_SET = 2;
constexpr int MEMBER_OP_TEST = 3;
constexpr int MEMBER_OP_ALL = 8;

constexpr size_t NET_CHAT_CUT = 235;
constexpr int NET_UPLOAD_SLOTS = 4;

class CNetSession : public CNetConnection {
 public:
  void Init() override;
  void Close() override;

  int CheckService();
  int QueryServerInfo(ServerInfo* out);
  int SendLogin(const char* userId, const char* password);
  int SendCreateChannel(const ChannelInfo* info);
  int SendJoinChannel(const WCHAR* name, const char* password, int type);
  int SendDisjoinChannel(int type);
  int QueryChannelInfo(ChannelInfo* out);
  int QueryUserRecord(const char* from, const char* to, WORD kind, WORD size, void* out);
  int SetChannelLock(WORD lock);
  int SetChannelMaxUser(WORD count);
  int RegisterUser(const char* userId, const char* password, BOOL wait);
  int RegisterUserNoWait(const char* userId, const char* password) { return RegisterUser(userId, password, FALSE); }

  int AllocMembers(int count);
  int Login(const char* userId, const char* password);
  void ForgetLogin();
  int CreateChannel(const ChannelInfo* info);
  int JoinChannel(const WCHAR* name, const char* password, int type);
  int LeaveChannel();
  int LeaveChannelOfType(int type);
  int IsChannelOwner() const;
  int MemberFlags(int op, int member, DWORD bits);

  int SendRequest(WORD id, WORD subId, const char* from, const char* to, WORD length, const void* data);
  bool BuildCommand(NetPacket* packet, WORD subId, const char* from, const char* to, WORD length,
                    const void* data);
  bool BuildCommandFromSelf(NetPacket* packet, const char* to, WORD subId, WORD length, const void* data);
  int SendCommandAs(WORD subId, const char* from, const char* to, WORD length, const void* data);
  int SendCommand(const char* to, WORD subId, WORD length, const void* data);
  int ReplyToSender(const NetPacketHeader* message, WORD subId);
  // The text (cut at 235 characters; the caller's buffer is left alone) to
  // the current channel; 0 outside a channel or when it cannot be sent.
  int SendChat(const WCHAR* text);
  int SendPrivateMessage(const WCHAR* text, const char* to);
  void NotifyWaitDialog(int code);

  // Guest side of a course transfer. The file arrives as "<name>.part" in the
  // folder and gets its own name only when the host reports the end.
  int RequestCourseFile(const WCHAR* fileName, const WCHAR* folder);
  int ReceiveCourseBlock();
  // Closes the download; complete renames it into place, else it is deleted.
  void CloseDownload(BOOL complete = FALSE);
  // Host side: `served` is the room's course file, the only name answered.
  int OpenCourseUpload(const WCHAR* folder, const NetPacketHeader* request, int slot, const WCHAR* served);
  int SendCourseBlock(const NetPacketHeader* request);
  void CloseUpload(int slot);

  char ownId[NET_USERID_SIZE] = {};
  BYTE state = NET_STATE_NONE;
  ChannelInfo channel = {};
  int waitDialogOpen = 0;
  NetFileTicket transfer = {};
  HANDLE downloadFile = INVALID_HANDLE_VALUE;
  int blockBusy = 0;
  HANDLE uploadFiles[NET_UPLOAD_SLOTS] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
                                          INVALID_HANDLE_VALUE};
  int memberCount = 0;
  int playersInGame = 0;
  DWORD* members = nullptr;
  int waitCountdown = 0;

 private:
  int SendAndWaitResult(NetPacket* packet, WORD replyId, DWORD flags, WORD expected);
  WCHAR downloadPart_[MAX_PATH] = {};
  WCHAR downloadName_[MAX_PATH] = {};
};

// Reliable send flags.
constexpr DWORD RELF_NO_LIMIT = 1;
constexpr DWORD RELF_ALL_MEMBERS = 2;
constexpr DWORD RELF_EXCLUSIVE = 16;
constexpr DWORD RELF_WAIT_FIRST = 32;

struct NetReliableCommand {
  WORD subId;
  WORD replySubId;
  WORD length;
  const void* data;
  DWORD tryTimeout;
  DWORD flags;
  const char* target;
};

class CNetClient : public CNetSession {
 public:
  void Init() override;
  // The message id a game command's reply of that sub-id comes in.
  static WORD CommandReplyId(WORD subId);
  void MarkMembersForWait();
  int SendReliable(const NetReliableCommand* command);

  int turnOwner = -1;
  int localPlayer = 0;
  int playerCount = 0;
  DWORD lastApplied = 0;
  int eventReady = 0;
};

extern CNetClient g_netClient;

// Network play from the title screen: connection server, service check, main
// server, login. 1 when the user logged in.
int NetStart(HWND parent);
// Connects g_netClient to the "Server" text: by address when it is a dotted
// address starting with a number of 1 or more, else by name.
int NetConnectServer(const char* server, WORD port);
void NetStop();
// The main window's TIMER_NET_POLL handler: pumps the connection and offers
// what arrived to the top notify window.
void NetPollTimer();
// The text of a client error code; 0 shows the client's current one.
void NetShowError(int code);
// The text NetShowError shows for a code (static buffer).
const char* NetErrorText(int code, int lastResult);
