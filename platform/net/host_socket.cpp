// The host side of the socket layer: POSIX calls only, none of the platform's
// names.
#include "platform/net/host_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace plat::net::host {
namespace {

// Wraps the POSIX socket, poll and name calls so that a result is one number: a descriptor, a
// count or zero on success, the negated errno on failure, with separate codes for the resolver.
// Addresses go to the host through ToHost and come back through FromHost, their bytes staying in
// network order throughout. Option values that are plain integers go through OptionLevel, while
// SetOption and GetOption pack and unpack the ones the host keeps in structures. No state is kept
// between calls, so errno has to be read before another host call can overwrite it.
int Fail() { return errno > 0 ? -errno : -EIO; }

// Both sides hold network order, so the fields are copied unswapped; clearing the record first
// keeps stray stack bytes out of its padding.
sockaddr_in ToHost(Address a) {
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = a.port;
  sa.sin_addr.s_addr = a.addr;
  return sa;
}

// Writes the address only on success, which is why Accept and ReceiveFrom put zeros there
// themselves when this fails.
int FromHost(const sockaddr_storage& ss, socklen_t len, Address* a) {
  if (ss.ss_family != AF_INET || len < (socklen_t)sizeof(sockaddr_in)) return -EAFNOSUPPORT;
  const sockaddr_in* sa = reinterpret_cast<const sockaddr_in*>(&ss);
  a->addr = sa->sin_addr.s_addr;
  a->port = sa->sin_port;
  return 0;
}

// Retries a call interrupted by a signal.
template <typename F>
auto Retry(F f) {
  for (;;) {
    auto r = f();
    // errno is tested straight after the call. A transfer that has already moved bytes returns
    // their count instead of EINTR, so repeating sends nothing twice.
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Linger and the two time-outs are absent because their host values are structures; callers handle
// those first, or they get false here.
bool OptionLevel(Option o, int* level, int* name) {
  *level = SOL_SOCKET;
  switch (o) {
    case Option::ReuseAddr: *name = SO_REUSEADDR; return true;
    case Option::KeepAlive: *name = SO_KEEPALIVE; return true;
    case Option::Broadcast: *name = SO_BROADCAST; return true;
    case Option::DontRoute: *name = SO_DONTROUTE; return true;
    case Option::OobInline: *name = SO_OOBINLINE; return true;
    case Option::AcceptConn: *name = SO_ACCEPTCONN; return true;
    case Option::SendBuffer: *name = SO_SNDBUF; return true;
    case Option::ReceiveBuffer: *name = SO_RCVBUF; return true;
    case Option::Error: *name = SO_ERROR; return true;
    case Option::Type: *name = SO_TYPE; return true;
    case Option::NoDelay: *level = IPPROTO_TCP; *name = TCP_NODELAY; return true;
    default: return false;
  }
}

}  // namespace

int Socket(int type, int protocol) {
  // 1 and 2 are the platform's stream and datagram types; other values are refused before a
  // descriptor exists.
  int hostType = type == 1 ? SOCK_STREAM : type == 2 ? SOCK_DGRAM : -1;
  if (hostType < 0) return -ESOCKTNOSUPPORT;
  // Close-on-exec is set in the same call, so a program started from another thread cannot inherit
  // the descriptor in between.
  int fd = ::socket(AF_INET, hostType | SOCK_CLOEXEC, protocol);
  return fd < 0 ? Fail() : fd;
}

// An interrupted close counts as done: Linux has already released the descriptor, and a second
// close could hit a socket another thread just got under that number.
int Close(int fd) { return ::close(fd) < 0 && errno != EINTR ? Fail() : 0; }

int Shutdown(int fd, int how) { return ::shutdown(fd, how) < 0 ? Fail() : 0; }

int Bind(int fd, Address a) {
  sockaddr_in sa = ToHost(a);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 ? Fail() : 0;
}

int Listen(int fd, int backlog) { return ::listen(fd, backlog) < 0 ? Fail() : 0; }

int Accept(int fd, Address* peer) {
  sockaddr_storage ss;
  socklen_t len = sizeof ss;
  int r = Retry([&] { return ::accept4(fd, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC); });
  if (r < 0) return Fail();
  // The connection is accepted even when the peer's address cannot be expressed; it then reads as
  // zero.
  if (peer && FromHost(ss, len, peer) < 0) *peer = Address{0, 0};
  return r;
}

int Connect(int fd, Address a) {
  sockaddr_in sa = ToHost(a);
  int r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  // Connect is not wrapped in Retry, because a second connect on the same socket would report
  // EALREADY instead of the outcome.
  if (r < 0 && errno == EINTR) {
    // The connection goes on in the background; wait for its outcome.
    pollfd p{fd, POLLOUT, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    // Once the socket is writable, SO_ERROR holds the result of the attempt: 0 when connected,
    // otherwise the errno to negate.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    return err ? -err : 0;
  }
  return r < 0 ? Fail() : 0;
}

long Send(int fd, const void* buf, size_t length, int flags) {
  // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE would end the
  // process by default.
  long r = Retry([&] { return (long)::send(fd, buf, length, flags | MSG_NOSIGNAL); });
  return r < 0 ? Fail() : r;
}

long Receive(int fd, void* buf, size_t length, int flags) {
  long r = Retry([&] { return (long)::recv(fd, buf, length, flags); });
  return r < 0 ? Fail() : r;
}

long SendTo(int fd, const void* buf, size_t length, int flags, Address to) {
  sockaddr_in sa = ToHost(to);
  long r = Retry([&] {
    return (long)::sendto(fd, buf, length, flags | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  });
  return r < 0 ? Fail() : r;
}

long ReceiveFrom(int fd, void* buf, size_t length, int flags, Address* from) {
  sockaddr_storage ss;
  socklen_t len = sizeof ss;
  long r = Retry([&] { return (long)::recvfrom(fd, buf, length, flags, reinterpret_cast<sockaddr*>(&ss), &len); });
  if (r < 0) return Fail();
  if (from && FromHost(ss, len, from) < 0) *from = Address{0, 0};
  return r;
}

int LocalAddress(int fd, Address* a) {
  sockaddr_storage ss;
  socklen_t len = sizeof ss;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) < 0) return Fail();
  return FromHost(ss, len, a);
}

int PeerAddress(int fd, Address* a) {
  sockaddr_storage ss;
  socklen_t len = sizeof ss;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) < 0) return Fail();
  return FromHost(ss, len, a);
}

int SetOption(int fd, Option option, int value) {
  // The flag and the seconds share one int: lingering for 5 seconds is 0x50001, which unpacks to 1
  // and 5.
  if (option == Option::Linger) {
    ::linger l{value & 0xffff ? 1 : 0, (value >> 16) & 0xffff};
    return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) < 0 ? Fail() : 0;
  }
  if (option == Option::SendTimeoutMs || option == Option::ReceiveTimeoutMs) {
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. Zero means no
    // time-out to the host.
    timeval tv{value / 1000, (value % 1000) * 1000};
    int name = option == Option::SendTimeoutMs ? SO_SNDTIMEO : SO_RCVTIMEO;
    return ::setsockopt(fd, SOL_SOCKET, name, &tv, sizeof tv) < 0 ? Fail() : 0;
  }
  int level, name;
  if (!OptionLevel(option, &level, &name)) return -ENOPROTOOPT;
  return ::setsockopt(fd, level, name, &value, sizeof value) < 0 ? Fail() : 0;
}

int GetOption(int fd, Option option, int* value) {
  if (option == Option::Linger) {
    ::linger l{};
    socklen_t len = sizeof l;
    if (::getsockopt(fd, SOL_SOCKET, SO_LINGER, &l, &len) < 0) return Fail();
    *value = (l.l_onoff ? 1 : 0) | ((l.l_linger & 0xffff) << 16);
    return 0;
  }
  // The reverse of SetOption's split, dropping any fraction of a millisecond.
  if (option == Option::SendTimeoutMs || option == Option::ReceiveTimeoutMs) {
    timeval tv{};
    socklen_t len = sizeof tv;
    int name = option == Option::SendTimeoutMs ? SO_SNDTIMEO : SO_RCVTIMEO;
    if (::getsockopt(fd, SOL_SOCKET, name, &tv, &len) < 0) return Fail();
    *value = (int)(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    return 0;
  }
  int level, name;
  if (!OptionLevel(option, &level, &name)) return -ENOPROTOOPT;
  socklen_t len = sizeof *value;
  if (::getsockopt(fd, level, name, value, &len) < 0) return Fail();
  // Turns the host's type constants back into the 1 and 2 that Socket accepts.
  if (option == Option::Type) *value = *value == SOCK_STREAM ? 1 : *value == SOCK_DGRAM ? 2 : *value;
  if (option == Option::SendBuffer || option == Option::ReceiveBuffer) *value /= 2;  // the host doubles it
  return 0;
}

int SetNonBlocking(int fd, bool on) {
  // The current flags are read first so that changing O_NONBLOCK leaves the others as they were.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return Fail();
  flags = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return ::fcntl(fd, F_SETFL, flags) < 0 ? Fail() : 0;
}

int BytesReadable(int fd, int* count) { return ::ioctl(fd, FIONREAD, count) < 0 ? Fail() : 0; }

bool IsSocket(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

int Poll(PollEntry* entries, size_t count, int timeoutMs) {
  std::vector<pollfd> fds(count);
  for (size_t i = 0; i < count; i++) {
    short ev = 0;
    if (entries[i].wantRead) ev |= POLLIN;
    if (entries[i].wantWrite) ev |= POLLOUT;
    // Only these three events are requested; error, hang-up and invalid descriptor are reported by
    // poll whether asked for or not.
    if (entries[i].wantExcept) ev |= POLLPRI;
    fds[i] = pollfd{entries[i].fd, ev, 0};
  }
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, on a clock that does not jump. It is not consulted for a negative
  // time-out.
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int wait = timeoutMs;
  int r;
  for (;;) {
    r = ::poll(fds.data(), fds.size(), wait);
    if (r >= 0 || errno != EINTR) break;
    // After a signal only the remainder is waited for: 500 ms interrupted after 200 continues with
    // 300. Starting over each time would let repeated signals stretch the wait without end.
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      wait = left > 0 ? (int)left : 0;
    }
  }
  if (r < 0) return Fail();
  for (size_t i = 0; i < count; i++) {
    short re = fds[i].revents;
    entries[i].readable = re & POLLIN;
    entries[i].writable = re & POLLOUT;
    entries[i].urgent = re & POLLPRI;
    entries[i].error = re & POLLERR;
    entries[i].hangup = re & POLLHUP;
    entries[i].invalid = re & POLLNVAL;
  }
  return r;
}

int Resolve(const char* name, uint32_t* addresses, int max, char* canon, size_t canonSize) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int r = ::getaddrinfo(name, nullptr, &hints, &list);
  // Only EAI_AGAIN is worth another try later, so it alone gets its own code.
  if (r != 0) return r == EAI_AGAIN ? kResolveAgain : kResolveFailed;
  int n = 0;
  if (canonSize) {
    const char* c = list && list->ai_canonname ? list->ai_canonname : name;
    std::strncpy(canon, c, canonSize - 1);
    // strncpy leaves no terminator when the name fills the space, so the last byte is set by hand.
    canon[canonSize - 1] = 0;
  }
  for (addrinfo* p = list; p && n < max; p = p->ai_next) {
    if (p->ai_family != AF_INET || p->ai_addrlen < sizeof(sockaddr_in)) continue;
    uint32_t a = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    // Repeated addresses are dropped by scanning those already stored, which keeps the resolver's
    // order.
    for (int i = 0; i < n; i++) seen |= addresses[i] == a;
    if (!seen) addresses[n++] = a;
  }
  ::freeaddrinfo(list);
  return n > 0 ? n : kResolveFailed;
}

int HostName(char* buf, size_t size) { return ::gethostname(buf, size) < 0 ? Fail() : 0; }

}  // namespace plat::net::host
