// Host socket calls with plain types. Only host_socket.cpp includes the host's
// socket headers; socket.cpp, which defines the platform's names, calls these.
// Failures return the negated host errno (or kResolveFailed and kResolveAgain
// from the resolver).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::net::host {

struct Address {
  uint32_t addr;  // network order
  uint16_t port;  // network order
};

enum class Option {
  ReuseAddr,
  KeepAlive,
  Broadcast,
  DontRoute,
  OobInline,
  AcceptConn,
  Linger,  // value: on flag in the low 16 bits, seconds in the high 16 bits
  SendBuffer,
  ReceiveBuffer,
  SendTimeoutMs,
  ReceiveTimeoutMs,
  Error,  // a host errno
  Type,
  NoDelay,
};

constexpr int kResolveFailed = -100000;
constexpr int kResolveAgain = -100001;

int Socket(int type, int protocol);  // AF_INET; the descriptor
int Close(int fd);
int Shutdown(int fd, int how);
int Bind(int fd, Address a);
int Listen(int fd, int backlog);
int Accept(int fd, Address* peer);
int Connect(int fd, Address a);
long Send(int fd, const void* buf, size_t length, int flags);
long Receive(int fd, void* buf, size_t length, int flags);
long SendTo(int fd, const void* buf, size_t length, int flags, Address to);
long ReceiveFrom(int fd, void* buf, size_t length, int flags, Address* from);
int LocalAddress(int fd, Address* a);
int PeerAddress(int fd, Address* a);
int SetOption(int fd, Option option, int value);
int GetOption(int fd, Option option, int* value);
int SetNonBlocking(int fd, bool on);
int BytesReadable(int fd, int* count);
bool IsSocket(int fd);

struct PollEntry {
  int fd;
  bool wantRead, wantWrite, wantExcept;
  bool readable, writable, error, hangup, urgent, invalid;
};
// Waits at most timeoutMs (negative: without limit); the number of entries
// with an event.
int Poll(PollEntry* entries, size_t count, int timeoutMs);

// IPv4 addresses of a name (network order), at most max; canonical name into
// canon. The number of addresses, or kResolveFailed / kResolveAgain.
int Resolve(const char* name, uint32_t* addresses, int max, char* canon, size_t canonSize);
int HostName(char* buf, size_t size);

}  // namespace plat::net::host
