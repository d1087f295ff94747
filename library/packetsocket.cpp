/*
 * Moves packets between a TCP socket, one packet buffer and a byte ring. Send, Receive and
 * QueuePop share that buffer, so a packet must be used or queued before the next one replaces it.
 * Pump receives what is ready, copies it to the ring and messages the top window; Next hands out
 * ring packets before it reads the socket. headerSize tells these steps where the length lies, so
 * it must not change while the ring holds packets. A server calls Bind, Listen and Accept in that
 * order.
 */
#include "library/packetsocket.h"

#include <cstring>

namespace {

// Built byte by byte, so alignment and host byte order do not matter: bytes 34 12 read as 0x1234.
WORD Load16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
void Store16(BYTE* p, WORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}
void Swap16(BYTE* p) {
  BYTE t = p[0];
  p[0] = p[1];
  p[1] = t;
}

}  // namespace

CPacketSocket::CPacketSocket() {
  std::memset(ring, 0, sizeof ring);
  std::memset(packet, 0, sizeof packet);
}

CPacketSocket::~CPacketSocket() { Close(); }

WORD CPacketSocket::PacketType() const { return Load16(packet); }
// The length sits at offset 2 of a 4-byte header and at offset 6 of an 8-byte one.
WORD CPacketSocket::PayloadLength() const { return Load16(packet + headerSize - 2); }
void CPacketSocket::SetPayloadLength(WORD length) { Store16(packet + headerSize - 2, length); }

int CPacketSocket::Connect(const char* host, DWORD port) {
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    lastError = PSE_SOCKET;
    return -1;
  }
  sockaddr_in a{};
  if (port == 0xFFFFFFFFu) {
    std::memcpy(&a, host, sizeof a);
  } else {
    a.sin_family = AF_INET;
    a.sin_port = htons((USHORT)port);
    // inet_addr yields INADDR_NONE for text that is not a dotted address, which sends a host name
    // on to the lookup below.
    a.sin_addr.s_addr = host ? inet_addr(host) : INADDR_NONE;
    if (a.sin_addr.s_addr == INADDR_NONE) {
      hostent* h = host ? gethostbyname(host) : nullptr;
      if (!h || !h->h_addr_list || !h->h_addr_list[0] || h->h_length != 4) {
        closesocket(s);
        lastError = PSE_CONNECT;
        return -1;
      }
      std::memcpy(&a.sin_addr, h->h_addr_list[0], 4);
    }
  }
  address = a;
  if (connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    closesocket(s);
    lastError = PSE_CONNECT;
    return -1;
  }
  socket = s;
  readPos = writePos = queued = 0;
  return 0;
}

void CPacketSocket::CloseSocket() {
  if (socket != INVALID_SOCKET) {
    // Runs only while the socket is valid, so closing a child twice lowers the count once. The
    // parent is reached through a plain pointer and must outlive its accepted children.
    if (parent && parent->childCount) parent->childCount--;
    closesocket(socket);
    socket = INVALID_SOCKET;
  }
}

void CPacketSocket::Close() {
  CloseSocket();
  readPos = writePos = queued = 0;
}

void CPacketSocket::SwapHeader() {
  if (headerSize == 4) {
    Swap16(packet);
    Swap16(packet + 2);
  }
}

int CPacketSocket::Send() {
  if (socket == INVALID_SOCKET) return -1;
  // Read before SwapHeader, because afterwards the length of a 4-byte header is big-endian.
  DWORD length = PayloadLength();
  if (headerSize + length > PACKET_BUFFER_SIZE) {
    lastError = PSE_IO;
    return -1;
  }
  DWORD total = headerSize + length;
  SwapHeader();
  DWORD sent = 0;
  while (sent < total) {
    int n = send(socket, reinterpret_cast<const char*>(packet + sent), (int)(total - sent), 0);
    if (n <= 0) break;
    sent += (DWORD)n;
  }
  // Swapping again undoes the first swap, also after a failed send, so the header accessors still
  // work on the buffer.
  SwapHeader();
  if (sent != total) {
    lastError = PSE_IO;
    return -1;
  }
  return (int)total;
}

// 1 whole, 0 the peer closed, -1 failed.
int CPacketSocket::RecvAll(BYTE* at, DWORD n) {
  DWORD got = 0;
  while (got < n) {
    int r = recv(socket, reinterpret_cast<char*>(at + got), (int)(n - got), 0);
    if (r == 0) return 0;
    if (r < 0) return -1;
    got += (DWORD)r;
  }
  return 1;
}

int CPacketSocket::Receive() {
  if (socket == INVALID_SOCKET) {
    lastError = PSE_CLOSED;
    return -1;
  }
  int r = RecvAll(packet, headerSize);
  if (r <= 0) {
    lastError = r == 0 ? PSE_CLOSED : PSE_IO;
    return -1;
  }
  SwapHeader();
  DWORD length = PayloadLength();
  // With a 4-byte header the longest payload is 8196 bytes, since 4 + 8196 = 8200.
  if (headerSize + length > PACKET_BUFFER_SIZE) {
    lastError = PSE_IO;  // no room for it: the stream cannot be followed further
    return -1;
  }
  // An empty payload succeeds: RecvAll returns 1 for zero bytes without calling recv.
  r = RecvAll(packet + headerSize, length);
  if (r <= 0) {
    lastError = r == 0 ? PSE_CLOSED : PSE_IO;
    return -1;
  }
  lastError = 0;
  return (int)(headerSize + length);
}

int CPacketSocket::Select(DWORD flags, DWORD seconds) {
  if (socket == INVALID_SOCKET) return -1;
  fd_set r, w, e;
  FD_ZERO(&r);
  FD_ZERO(&w);
  FD_ZERO(&e);
  FD_SET(socket, &r);
  FD_SET(socket, &w);
  FD_SET(socket, &e);
  timeval t{(long)seconds, 0};
  // Without PSS_TIMEOUT the null timeval makes the call block until the socket is ready; with it
  // and 0 seconds the call only polls.
  int n = select(0, (flags & PSS_READ) ? &r : nullptr, (flags & PSS_WRITE) ? &w : nullptr,
                 (flags & PSS_EXCEPT) ? &e : nullptr, (flags & PSS_TIMEOUT) ? &t : nullptr);
  if (n == SOCKET_ERROR) return -1;
  if (n == 0) return 0;
  int bits = 0;
  if ((flags & PSS_READ) && FD_ISSET(socket, &r)) bits |= PSS_READ;
  if ((flags & PSS_WRITE) && FD_ISSET(socket, &w)) bits |= PSS_WRITE;
  if ((flags & PSS_EXCEPT) && FD_ISSET(socket, &e)) bits |= PSS_EXCEPT;
  return bits;
}

// 0 ready, else the error code.
int CPacketSocket::WaitSteps(DWORD flag, DWORD waitSteps, volatile int* cancel) {
  // Waiting in one-second selects lets a cancel be noticed within about a second. With waitSteps 0
  // the socket is not tested at all and the result is PSE_TIMEOUT or PSE_CANCELLED.
  for (DWORD step = 0; step < waitSteps; ++step) {
    if (cancel && *cancel) return PSE_CANCELLED;
    int ready = Select(flag | PSS_TIMEOUT, 1);
    if (ready < 0) return PSE_IO;
    if (ready & (int)flag) return 0;
  }
  // Catches a cancel raised during the last step, which would otherwise be reported as a time-out.
  if (cancel && *cancel) return PSE_CANCELLED;
  return PSE_TIMEOUT;
}

int CPacketSocket::SendWhenWritable(WORD type, const void* data, DWORD length, DWORD waitSteps,
                                    volatile int* cancel) {
  int rc = WaitSteps(PSS_WRITE, waitSteps, cancel);
  // Up to 8200 - 8 = 8192 payload bytes fit; a null data pointer is accepted only with length 0.
  if (rc == 0 && (length > PACKET_BUFFER_SIZE - 8 || (length && !data))) rc = PSE_IO;
  if (rc == 0) {
    // headerSize stays 8 after the send, so Request reads the reply with the same header form and
    // without swapping.
    headerSize = 8;
    std::memset(packet, 0, 8);
    Store16(packet, type);
    Store16(packet + 6, (WORD)length);
    if (length) std::memcpy(packet + 8, data, length);
    if (Send() < 0) rc = PSE_IO;
  }
  lastError = rc;
  return rc;
}

int CPacketSocket::ReceiveWhenReadable(DWORD waitSteps, volatile int* cancel) {
  int rc = WaitSteps(PSS_READ, waitSteps, cancel);
  if (rc == 0 && Receive() < 0) rc = lastError == PSE_CLOSED ? PSE_CLOSED : PSE_IO;
  lastError = rc;
  return rc;
}

int CPacketSocket::Request(WORD type, const void* data, DWORD length, WORD replyType, DWORD waitSteps,
                           volatile int* cancel) {
  int rc = SendWhenWritable(type, data, length, waitSteps, cancel);
  if (rc) return rc;
  rc = ReceiveWhenReadable(waitSteps, cancel);
  if (rc == PSE_CLOSED) rc = PSE_IO;  // the request failed on the wire
  if (rc) {
    lastError = rc;
    return rc;
  }
  if (PacketType() != replyType) {
    lastError = -1;
    return -1;
  }
  return 0;
}

int CPacketSocket::Bind(DWORD port) {
  if (socket != INVALID_SOCKET) return 1;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    lastError = PSE_SOCKET;
    return 0;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons((USHORT)port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    closesocket(s);
    lastError = PSE_BIND;
    return 0;
  }
  // The object takes the socket only after bind succeeded, so a failure changes nothing but
  // lastError.
  address = a;
  socket = s;
  return 1;
}

int CPacketSocket::Listen() {
  if (socket == INVALID_SOCKET) return 0;
  if (listen(socket, 5) != 0) {
    Close();
    return 0;
  }
  return 1;
}

CPacketSocket* CPacketSocket::Accept() {
  if (socket == INVALID_SOCKET) return nullptr;
  sockaddr_in peer{};
  int len = sizeof peer;
  SOCKET s = accept(socket, reinterpret_cast<sockaddr*>(&peer), &len);
  if (s == INVALID_SOCKET) {
    // A failed accept ends the listening side too: the socket is closed and the ring emptied.
    Close();
    return nullptr;
  }
  CPacketSocket* child = new CPacketSocket;
  child->socket = s;
  child->address = peer;
  // The child reads packets in the listener's header form, but starts with no windows and no
  // notify message. The caller owns it.
  child->headerSize = headerSize;
  child->parent = this;
  childCount++;
  return child;
}

int CPacketSocket::PushWindow(HWND hwnd) {
  // A refused window is not on the stack, so the caller must not pop for it.
  if (windowCount >= PACKET_MAX_WINDOWS) return 0;
  windows[windowCount++] = hwnd;
  return 1;
}

void CPacketSocket::PopWindow() {
  if (windowCount) windowCount--;
}

void CPacketSocket::RingWrite(const BYTE* data, DWORD n) {
  // Splits the copy where the ring ends: with writePos 16400 and n 20, 8 bytes go to the end and
  // 12 to the start, and writePos becomes 12. The caller must have made room first.
  DWORD first = n < PACKET_QUEUE_SIZE - writePos ? n : PACKET_QUEUE_SIZE - writePos;
  std::memcpy(ring + writePos, data, first);
  std::memcpy(ring, data + first, n - first);
  writePos = (writePos + n) % PACKET_QUEUE_SIZE;
  queued += n;
}

void CPacketSocket::RingRead(DWORD at, BYTE* out, DWORD n) const {
  // Callers may pass a position past the end, such as readPos + headerSize. Nothing is consumed
  // here; readPos and queued are the caller's to move.
  at %= PACKET_QUEUE_SIZE;
  DWORD first = n < PACKET_QUEUE_SIZE - at ? n : PACKET_QUEUE_SIZE - at;
  std::memcpy(out, ring + at, first);
  std::memcpy(out + first, ring, n - first);
}

int CPacketSocket::QueuePush() {
  DWORD n = PacketBytes();
  if (n > PACKET_BUFFER_SIZE || n > PACKET_QUEUE_SIZE) return 0;
  if (queued + n > PACKET_QUEUE_SIZE) {
    if (!overwrite) return 0;
    // Whole packets are dropped, each sized from its own header, so readPos keeps pointing at the
    // start of a packet.
    while (queued + n > PACKET_QUEUE_SIZE) {  // drop the oldest packets
      BYTE head[8];
      RingRead(readPos, head, headerSize);
      DWORD old = headerSize + Load16(head + headerSize - 2);
      readPos = (readPos + old) % PACKET_QUEUE_SIZE;
      queued -= old;
    }
  }
  RingWrite(packet, n);
  return 1;
}

int CPacketSocket::QueuePop() {
  if (queued < headerSize) return 0;
  RingRead(readPos, packet, headerSize);
  DWORD n = headerSize + PayloadLength();
  RingRead(readPos + headerSize, packet + headerSize, n - headerSize);
  readPos = (readPos + n) % PACKET_QUEUE_SIZE;
  queued -= n;
  // Starting again at 0 keeps the next packets in one piece; readPos == writePos alone could mean
  // full or empty, so queued decides.
  if (queued == 0) readPos = writePos = 0;
  return (int)n;
}

void CPacketSocket::QueueEndMarker() {
  // Builds the marker in the shared buffer, so the packet that was there is lost.
  std::memset(packet, 0, headerSize);
  Store16(packet, PACKET_END_MARKER);
  DWORD keep = overwrite;
  overwrite = 1;  // the end must be seen even when the ring is full
  QueuePush();
  overwrite = keep;
}

int CPacketSocket::Next() {
  int n = QueuePop();
  if (n > 0) {
    // Both tests are needed: a packet of type 0xFFFF that has a payload is passed on as ordinary
    // data.
    if (PacketType() == PACKET_END_MARKER && PayloadLength() == 0) {
      lastError = PSE_CLOSED;
      return -1;
    }
    return n;
  }
  return Receive();
}

int CPacketSocket::Pump(DWORD seconds) {
  if (socket == INVALID_SOCKET) return -1;
  HWND top = windowCount ? windows[windowCount - 1] : nullptr;
  if (!top) {
    CloseSocket();  // the queued packets stay readable before the marker
    QueueEndMarker();
    return -1;
  }
  int count = 0;
  DWORD wait = seconds;
  while (Select(PSS_READ | PSS_TIMEOUT, wait) > 0) {
    // Only the first select waits; later rounds poll, so the loop ends once the socket has nothing
    // more ready.
    wait = 0;
    if (Receive() < 0) {
      CloseSocket();
      QueueEndMarker();
      SendMessageW(top, notifyMessage, (WPARAM)count, (LPARAM)this);
      return -1;
    }
    if (!QueuePush()) {
      BYTE saved[PACKET_BUFFER_SIZE];
      DWORD n = PacketBytes();
      // SendMessageW returns only after the window has handled the message, which gives it the
      // chance to pop packets and free ring space before the second push.
      std::memcpy(saved, packet, n);  // the window's pops reuse the buffer
      SendMessageW(top, notifyMessage, (WPARAM)count, (LPARAM)this);
      std::memcpy(packet, saved, n);
      if (!QueuePush()) continue;  // nothing was consumed: the packet is lost
    }
    count++;
  }
  // Posted, so the window handles it after Pump has returned; the message carries this object's
  // address, which must still be valid then.
  if (count) PostMessageW(top, notifyMessage, (WPARAM)count, (LPARAM)this);
  return count;
}
