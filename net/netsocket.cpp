// Socket functions of the network client.
#include "net/netsocket.h"

#include <atomic>

namespace {

// Wraps the Winsock calls under the server connection and turns their results into the small codes
// the client tests. NetStartupWinsock must succeed before the rest is used. Traffic through
// NetSend and NetRecv, including what PacketSend writes, is added to two process-wide counters,
// which are atomic so that threads can send and receive at the same time.
std::atomic<DWORD> g_bytesSent{0};
std::atomic<DWORD> g_bytesReceived{0};

sockaddr_in MakeAddress(WORD port, DWORD address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  return a;
}

}  // namespace

int NetStartupWinsock() {
  g_bytesSent = 0;
  g_bytesReceived = 0;
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return 0;
  if (data.wVersion != MAKEWORD(1, 1)) {
    // WSAStartup succeeded, so turning the version down still needs its matching cleanup.
    WSACleanup();
    return 0;
  }
  return 1;
}

int NetSend(SOCKET socket, const void* data, int n) {
  int result = send(socket, static_cast<const char*>(data), n, 0);
  // SOCKET_ERROR is -1; added as a DWORD it would lower the total by one.
  if (result != SOCKET_ERROR) g_bytesSent += (DWORD)result;
  return result;
}

int NetRecv(SOCKET socket, void* buffer, int n) {
  int result = recv(socket, static_cast<char*>(buffer), n, 0);
  if (result != SOCKET_ERROR) g_bytesReceived += (DWORD)result;
  return result;
}

DWORD NetBytesSent() { return g_bytesSent; }
DWORD NetBytesReceived() { return g_bytesReceived; }

void NetCloseSocket(SOCKET* field) {
  if (*field == INVALID_SOCKET) return;
  shutdown(*field, SD_BOTH);
  closesocket(*field);
  *field = INVALID_SOCKET;
}

int NetBindAddress(SOCKET socket, WORD port, DWORD address) {
  sockaddr_in a = MakeAddress(port, address);
  return bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 1 : 0;
}

int NetBindAny(SOCKET socket, WORD port) { return NetBindAddress(socket, port, INADDR_ANY); }

SOCKET NetAccept(SOCKET socket) { return accept(socket, nullptr, nullptr); }

int NetConnectAddress(SOCKET socket, WORD port, DWORD address) {
  sockaddr_in a = MakeAddress(port, address);
  return connect(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 1 : 0;
}

SOCKET NetOpenConnection(DWORD address, WORD port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  if (!NetConnectAddress(s, port, address)) {
    // The caller never sees this socket, so it has to be closed here.
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

int NetWaitReadable(SOCKET socket, DWORD milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval tv;
  // Splits the time into whole seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
  tv.tv_sec = (long)(milliseconds / 1000);
  tv.tv_usec = (long)(milliseconds % 1000) * 1000;
  // Winsock ignores the first argument of select.
  int result = select(0, &set, nullptr, nullptr, &tv);
  if (result == 0) return 3;
  if (result == SOCKET_ERROR) return 2;
  return FD_ISSET(socket, &set) ? 0 : 1;
}

int NetStartThread(LPTHREAD_START_ROUTINE procedure, LPVOID argument) {
  HANDLE thread = CreateThread(nullptr, 0, procedure, argument, 0, nullptr);
  if (!thread) return 0;
  // Closing the handle does not stop the thread; it only means that nobody can wait for it through
  // this handle.
  CloseHandle(thread);
  return 1;
}

int PacketSend(const NetPacket* packet, SOCKET socket) {
  // Checked before sending, since a larger length would make the loop read past the packet's
  // payload.
  if (packet->header.length > NET_MAX_PAYLOAD) return SOCKET_ERROR;
  const BYTE* data = reinterpret_cast<const BYTE*>(packet);
  int total = (int)PacketSize(packet);
  int sent = 0;
  while (sent < total) {
    int n = NetSend(socket, data + sent, total - sent);
    // Zero is treated as an error as well, otherwise the loop could repeat without progress.
    if (n == SOCKET_ERROR || n == 0) return SOCKET_ERROR;
    sent += n;
  }
  return sent;
}
