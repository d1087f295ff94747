// The connection layer: socket, receive ring, notify windows, reply waits.
#include <cstring>

#include "net/netclient.h"
#include "net/netsocket.h"
#include "round/gametimer.h"
#include "round/playscreen.h"

// Optional links to the game: the functions below test each one before use and have a fallback or
// do nothing.
NetGameLinks g_netGame;

HINSTANCE NetInstance() {
  if (g_netGame.instance) return g_netGame.instance;
  return reinterpret_cast<HINSTANCE>(GetModuleHandleW(u"ostrilan2"));
}

HWND NetMainWindow() { return g_netGame.mainWindow ? g_netGame.mainWindow : g_hwndMain; }

// The setTimer hook takes precedence and gets even a null window; the game timer is set only for a
// real one.
void NetSetPollTimer(HWND window) {
  if (g_netGame.setTimer) g_netGame.setTimer(window, NET_TIMER_POLL, NET_POLL_PERIOD);
  else if (window) GameTimerSet(window, NET_TIMER_POLL, NET_POLL_PERIOD);
}

void NetKillPollTimer() {
  if (g_netGame.killTimer) g_netGame.killTimer(NET_TIMER_POLL);
  else GameTimerKill(NET_TIMER_POLL);
}

void NetPlaySound(int id) {
  if (g_netGame.playSound) g_netGame.playSound(id);
}

// Puts every field back to its starting value. A connected socket must be disconnected beforehand,
// because the handle is overwritten here and not closed.
void CNetConnection::Init() {
  readPos = writePos = 0;
  sock = INVALID_SOCKET;
  std::memset(ring, 0, sizeof ring);
  std::memset(messageCopy, 0, sizeof messageCopy);
  current = nullptr;
  queued = 0;
  notifyDepth = 0;
  std::memset(notifyWindows, 0, sizeof notifyWindows);
  std::memset(notifyMessages, 0, sizeof notifyMessages);
  lastResult = errorCode = 0;
  if (event) CloseHandle(event);
  // Manual reset: once signalled it stays so until Send is called with flag 1.
  event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  consumed = arrived = 0;
  awaitedId = awaitedSubId = 0;
  waitMode = NET_WAIT_EVENT;
  pendingHave_ = 0;
  pendingHeld_ = false;
}

void CNetConnection::Close() {
  if (event) CloseHandle(event);
  event = nullptr;
  sock = INVALID_SOCKET;
  notifyDepth = 0;
}

namespace {
// networkAddress must already be in network byte order, while port is in host order and converted
// here.
sockaddr_in Address(ULONG networkAddress, WORD port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = networkAddress;
  return a;
}
}  // namespace

// Each success is balanced by one WSACleanup, either on a failure path of the connect functions or
// in Disconnect.
bool CNetConnection::StartSockets() {
  if (NetStartupWinsock()) return true;
  errorCode = NETERR_WINSOCK;
  return false;
}

int CNetConnection::ConnectHost(const char* host, WORD port) {
  if (!StartSockets()) return 0;
  sockaddr_in a = Address(inet_addr(host ? host : ""), port);
  // INADDR_NONE means the text is no dotted address, so it is looked up as a host name.
  if (a.sin_addr.s_addr == INADDR_NONE) {
    hostent* h = host ? gethostbyname(host) : nullptr;
    // Only a four-byte IPv4 address fits the memcpy below; the first one listed is used.
    if (!h || !h->h_addr_list || !h->h_addr_list[0] || h->h_length != 4) {
      errorCode = NETERR_ADDRESS;
      WSACleanup();
      return 0;
    }
    std::memcpy(&a.sin_addr.s_addr, h->h_addr_list[0], 4);
  }
  return ConnectSockaddr(&a);
}

// Does no name lookup, so the caller must have checked the text, as NetConnectServer does.
int CNetConnection::ConnectDotted(const char* dotted, WORD port) {
  if (!StartSockets()) return 0;
  sockaddr_in a = Address(inet_addr(dotted), port);
  return ConnectSockaddr(&a);
}

int CNetConnection::ConnectServerInfo(const ServerInfo* info) {
  if (!StartSockets()) return 0;
  // info->address is in host order and needs htonl, unlike the result of inet_addr.
  sockaddr_in a = Address(htonl(info->address), info->port);
  return ConnectSockaddr(&a);
}

// Expects sockets to be started and takes over that start: failure releases it here, success
// leaves it to Disconnect.
int CNetConnection::ConnectSockaddr(const sockaddr_in* address) {
  sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (sock == INVALID_SOCKET) {
    errorCode = NETERR_SOCKET;
    WSACleanup();  // every caller started sockets
    return 0;
  }
  if (connect(sock, reinterpret_cast<const sockaddr*>(address), sizeof(sockaddr_in)) == SOCKET_ERROR) {
    NetCloseSocket(&sock);
    errorCode = NETERR_CONNECT;
    WSACleanup();
    return 0;
  }
  // Game messages are small and answered at once: each goes out as it is
  // sent, not held back for the acknowledgement of the one before.
  const int one = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  // Part of a message left from an earlier connection would otherwise be read as the start of this
  // stream.
  pendingHave_ = 0;
  pendingHeld_ = false;
  return 1;
}

// The early return keeps WSACleanup from running twice for one connection. Messages already in the
// ring stay readable, and errorCode is kept for the caller to show.
void CNetConnection::Disconnect() {
  if (sock == INVALID_SOCKET) return;
  NetCloseSocket(&sock);
  pendingHave_ = 0;
  pendingHeld_ = false;
  WSACleanup();
}

// Returns the readiness bits, 0 when the time ran out and -1 on failure. Without NET_SEL_TIMEOUT
// it blocks until something is ready; with it and 0 seconds it only polls.
int CNetConnection::Select(int mode, int seconds) {
  if (sock == INVALID_SOCKET) return -1;
  fd_set r, w, e;
  FD_ZERO(&r);
  FD_ZERO(&w);
  FD_ZERO(&e);
  if (mode & NET_SEL_READ) FD_SET(sock, &r);
  if (mode & NET_SEL_WRITE) FD_SET(sock, &w);
  if (mode & NET_SEL_EXCEPT) FD_SET(sock, &e);
  timeval tv{seconds, 0};
  int n = select(0, (mode & NET_SEL_READ) ? &r : nullptr, (mode & NET_SEL_WRITE) ? &w : nullptr,
                 (mode & NET_SEL_EXCEPT) ? &e : nullptr, (mode & NET_SEL_TIMEOUT) ? &tv : nullptr);
  if (n == SOCKET_ERROR) return -1;
  int bits = 0;
  if ((mode & NET_SEL_READ) && FD_ISSET(sock, &r)) bits |= NET_SEL_READ;
  if ((mode & NET_SEL_WRITE) && FD_ISSET(sock, &w)) bits |= NET_SEL_WRITE;
  if ((mode & NET_SEL_EXCEPT) && FD_ISSET(sock, &e)) bits |= NET_SEL_EXCEPT;
  return bits;
}

// The event is reset before sending, so a signal for the reply cannot be wiped out by a later
// reset.
int CNetConnection::Send(NetPacket* packet, DWORD flags) {
  if ((flags & 1) && event) ResetEvent(event);
  if (sock == INVALID_SOCKET) return SOCKET_ERROR;
  return PacketSend(packet, sock);
}

// The windows form a stack whose top gets the messages. Pushing also switches waits to polling,
// and popping does not switch back. Returns 0 when all five places are taken.
int CNetConnection::PushNotifyWindow(HWND hwnd, UINT messageId) {
  if (notifyDepth >= NET_NOTIFY_DEPTH) return 0;
  notifyWindows[notifyDepth] = hwnd;
  notifyMessages[notifyDepth] = messageId;
  ++notifyDepth;
  waitMode = NET_WAIT_POLL;
  return 1;
}

void CNetConnection::PopNotifyWindow() {
  if (notifyDepth > 0) --notifyDepth;
}

HWND CNetConnection::GetNotifyWindow() const { return notifyDepth > 0 ? notifyWindows[notifyDepth - 1] : nullptr; }

// Searches from the top, so the uppermost entry counts if a window was pushed twice. The bottom
// entry has nothing below it, hence i > 0.
HWND CNetConnection::GetNotifyWindowBelow(HWND hwnd) const {
  for (int i = notifyDepth - 1; i > 0; --i)
    if (notifyWindows[i] == hwnd) return notifyWindows[i - 1];
  return nullptr;
}

// Appends without ever letting a wrapped write position reach the read position: a gap of at least
// two bytes keeps a full ring distinct from an empty one. With readPos 100 and writePos 1000, 60
// bytes go 24 to the end and 36 to the start; 130 bytes would give newWrite 106 and are refused.
// writePos may rest at 1024 itself, and the next append then wraps.
bool CNetConnection::RingAppend(const BYTE* data, DWORD n) {
  if (n == 0 || n > NET_RING_SIZE) return false;
  if (writePos >= readPos && writePos + n <= NET_RING_SIZE) {
    std::memcpy(ring + writePos, data, n);
    writePos += n;
  } else {
    DWORD newWrite;
    if (writePos >= readPos) {
      newWrite = writePos + n - NET_RING_SIZE;
      if (newWrite + 2 > readPos) return false;
      DWORD first = NET_RING_SIZE - writePos;
      std::memcpy(ring + writePos, data, first);
      std::memcpy(ring, data + first, n - first);
    } else {
      newWrite = writePos + n;
      if (newWrite + 2 > readPos) return false;
      std::memcpy(ring + writePos, data, n);
    }
    writePos = newWrite;
  }
  ++queued;
  return true;
}

// Collects one message in pending_ across calls, first the header and then the payload. It never
// reads past the message's end, so pending_ holds no bytes of the next one.
int CNetConnection::ReceiveMessage() {
  if (pendingHeld_) return RingAppend(pending_, pendingHave_) ? (pendingHeld_ = false, pendingHave_ = 0, 1) : 3;
  DWORD want = NET_HEADER_SIZE;
  if (pendingHave_ >= NET_HEADER_SIZE) {
    WORD length;
    std::memcpy(&length, pending_ + 6, 2);
    want = NET_HEADER_SIZE + length;
  }
  // want exceeds pendingHave_ here: a message without payload is already finished when its header
  // completes, so a return of 0 is not caused by asking for 0 bytes.
  int n = NetRecv(sock, pending_ + pendingHave_, (int)(want - pendingHave_));
  if (n == 0) {
    errorCode = NETERR_CLOSED;
    return 0;
  }
  if (n < 0) {
    errorCode = NETERR_BROKEN;
    return -1;
  }
  pendingHave_ += (DWORD)n;
  // The header has just become complete, so its length is checked before any payload is read into
  // pending_.
  if (pendingHave_ == NET_HEADER_SIZE) {
    WORD length;
    std::memcpy(&length, pending_ + 6, 2);
    if (length > NET_MAX_PAYLOAD) {  // no message of the protocol is longer: the stream cannot be trusted
      errorCode = NETERR_BROKEN;
      return -1;
    }
    want = NET_HEADER_SIZE + length;
  }
  if (pendingHave_ < want) return 2;
  if (!RingAppend(pending_, pendingHave_)) {
    pendingHeld_ = true;  // kept until the ring has room; the socket is not read meanwhile
    return 3;
  }
  pendingHave_ = 0;
  return 1;
}

// Reads until the socket has nothing more or the ring is full. With post set, the top notify
// window is told how many messages came, or how many still wait when none are new.
int CNetConnection::Pump(BOOL post) {
  int count = 0;
  int sel = 0;
  for (;;) {
    // A held message goes first to keep the order; if the ring still has no room, the loop ends
    // with sel at 0.
    if (pendingHeld_) {
      if (ReceiveMessage() != 1) break;
      ++count;
      continue;
    }
    sel = Select(NET_SEL_READ | NET_SEL_TIMEOUT, 0);
    if (sel <= 0) break;
    int r = ReceiveMessage();
    if (r == 0 || r == -1) {
      // Nothing is posted in this call, but messages read before the break stay queued. The next
      // posting Pump finds no socket, announces them and returns -1.
      Disconnect();
      return 0;
    }
    if (r == 1) ++count;
    if (r == 3) break;
  }
  int result = sel == -1 ? -1 : count;
  if (post) {
    HWND top = GetNotifyWindow();
    if (top && count > 0)
      PostMessageW(top, notifyMessages[notifyDepth - 1], (WPARAM)count, (LPARAM)this);
    else if (top && count == 0 && queued > 0)
      PostMessageW(top, notifyMessages[notifyDepth - 1], (WPARAM)queued, (LPARAM)this);
  }
  return result;
}

// Joins the message from the ring into messageCopy, where it may have wrapped. Without pop it
// stays the oldest message and the next call copies it again. Popping sets consumed, by which
// AwaitReply learns that a handler took it.
const NetPacketHeader* CNetConnection::GetMessage(BOOL pop) {
  if (queued <= 0) return nullptr;
  DWORD r = readPos % NET_RING_SIZE;
  for (DWORD i = 0; i < NET_HEADER_SIZE; ++i) messageCopy[i] = ring[(r + i) % NET_RING_SIZE];
  WORD length;
  std::memcpy(&length, messageCopy + 6, 2);
  DWORD size = NET_HEADER_SIZE + length;
  for (DWORD i = NET_HEADER_SIZE; i < size; ++i) messageCopy[i] = ring[(r + i) % NET_RING_SIZE];
  if (pop) {
    readPos = r + size;
    // Exactly 1024 is kept, matching what RingAppend does with writePos: from 1000, a message of
    // 60 leads to 36, one of 24 to 1024.
    if (readPos > NET_RING_SIZE) readPos -= NET_RING_SIZE;
    --queued;
    consumed = 1;
  }
  current = reinterpret_cast<const NetPacketHeader*>(messageCopy);
  return current;
}

bool CNetConnection::CurrentMessage(NetMessage* out) const {
  if (!current) return false;
  return NetMessageFromBytes(messageCopy, NET_HEADER_SIZE + current->length, out);
}

const NetPacketHeader* CNetConnection::WaitReply(WORD id, WORD subId, DWORD flags, DWORD timeoutMs) {
  // The outer wait's state is kept in locals, so waits can nest to any depth.
  const WORD outerId = awaitedId, outerSubId = awaitedSubId;
  const int outerArrived = arrived;
  awaitedId = id;
  awaitedSubId = subId;
  arrived = 0;
  const NetPacketHeader* reply = AwaitReply(flags, timeoutMs);
  awaitedId = outerId;
  awaitedSubId = outerSubId;
  arrived = outerArrived;
  return reply;
}

// Poll mode pumps the socket and hands each message to the top notify window until the awaited one
// has passed. Event mode waits on the event instead and uses neither flags nor timeoutMs.
const NetPacketHeader* CNetConnection::AwaitReply(DWORD flags, DWORD timeoutMs) {
  if (waitMode == NET_WAIT_EVENT) {
    if (!WaitEvent(event, NET_EVENT_TIMEOUT)) return nullptr;
    if (current) return current;
  } else {
    DWORD start = GetTickCount();
    for (;;) {
      // Pump does not post here, since the messages are delivered directly below. A broken
      // connection gives 0 first, so messages already queued are still handled before the next
      // round ends with -1.
      if (Pump(FALSE) == -1) break;
      bool stop = false;
      while (queued > 0) {
        const NetPacketHeader* m = GetMessage(FALSE);
        if (!m) return nullptr;
        if (m->id == awaitedId && (awaitedSubId == 0 || m->subId == awaitedSubId)) arrived = 1;
        HWND top = GetNotifyWindow();
        if (top) {
          consumed = 0;
          // The handler sees the message at the read position; keep the
          // reply's copy for the caller when the handler pops past it.
          BYTE keep[NET_PACKET_SIZE];
          DWORD size = NET_HEADER_SIZE + m->length;
          bool isReply = arrived && m->id == awaitedId;
          if (isReply) std::memcpy(keep, m, size);
          // Synchronous, with wParam 1 for the one message on offer; the handler is expected to
          // pop it with GetMessage(TRUE).
          SendMessageW(top, notifyMessages[notifyDepth - 1], 1, (LPARAM)this);
          // Pops what the handler left, otherwise the same message would be offered again and
          // again.
          if (!consumed) GetMessage(TRUE);
          if (isReply) {
            std::memcpy(messageCopy, keep, size);
            current = reinterpret_cast<const NetPacketHeader*>(messageCopy);
          }
        } else if (flags & WAITF_DISCARD) {
          // Without a window, messages are dropped up to the reply, whose copy stays in
          // messageCopy after the pop.
          bool isReply = arrived && m->id == awaitedId;
          GetMessage(TRUE);
          if (isReply) break;
        } else {
          // With neither a window nor WAITF_DISCARD the message stays in the ring, even when it is
          // the reply.
          stop = true;
          break;
        }
        if (arrived) break;
      }
      if (arrived) break;
      (void)stop;
      // The unsigned difference stays right when the tick count wraps. The test follows the pump,
      // so a timeout of 0 still polls once.
      if (GetTickCount() - start > timeoutMs) break;
      Sleep(NET_POLL_INTERVAL);
    }
    HWND top = GetNotifyWindow();
    // Messages behind the reply were not offered in this wait, so the window is told about them
    // now.
    if (queued > 0 && top) PostMessageW(top, notifyMessages[notifyDepth - 1], (WPARAM)queued, (LPARAM)this);
    if (arrived && current) return current;
  }
  HWND top = GetNotifyWindow();
  if (top && !(flags & WAITF_NO_BOX)) MessageBoxW(top, u"Server doesn't reply ..", u"", MB_OK);
  return nullptr;
}

int CNetConnection::WaitResult(WORD id, DWORD flags, DWORD timeoutMs, WORD expected, size_t offset) {
  const NetPacketHeader* m = WaitReply(id, 0, flags, timeoutMs);
  if (!m) return 1;
  // A reply too short to hold the WORD counts as code 0xFFFF. offset is measured from the start of
  // the payload, after the header.
  WORD code = 0xFFFF;
  if (m->length >= offset + 2) std::memcpy(&code, reinterpret_cast<const BYTE*>(m) + NET_HEADER_SIZE + offset, 2);
  if (code == expected) return 0;
  lastResult = code;
  return 2;
}

// Turns WaitResult's 0, 1 and 2 into success, NETERR_TIMEOUT and NETERR_RESPONSE; for the last,
// lastResult supplies the detail in NetErrorText.
int CNetConnection::WaitResultOk(WORD id, DWORD flags, DWORD timeoutMs, WORD expected, size_t offset) {
  errorCode = 0;
  lastResult = 0;
  int r = WaitResult(id, flags, timeoutMs, expected, offset);
  if (r == 0) return 1;
  errorCode = r == 1 ? NETERR_TIMEOUT : NETERR_RESPONSE;
  return 0;
}

int CNetConnection::WaitEvent(HANDLE ev, DWORD ms) {
  if (!ev) return 0;
  return WaitForSingleObject(ev, ms) == WAIT_OBJECT_0 ? 1 : 0;
}
