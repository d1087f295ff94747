// Windows Sockets calls over the host's sockets (through host_socket.h, so that
// this file sees only the platform's names). A SOCKET is the host descriptor;
// the table of open sockets keeps calls on other descriptors out and holds the
// state the platform reports differently from the host.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/net.h"
#include "platform/net/host_socket.h"

namespace h = plat::net::host;

namespace {

// Implements the platform's socket calls: each checks its arguments, looks the SOCKET up in a
// table, calls the host layer and turns a negated errno into a WSA code kept per thread.
// WSAStartup has to succeed first, since the table answers nothing while the start count is zero.
// One mutex guards the table and the count and is released before any host call, so a blocked
// receive cannot stall other threads. Calls therefore work on a copy of the socket's state and
// write changes back through Update. A non-blocking connect is marked there and resolved later by
// select.
struct SocketState {
  // Follows FIONBIO, or the listening socket for an accepted one; ReceiveError needs it to tell
  // "would block" from an expired time-out.
  bool nonBlocking = false;
  bool connecting = false;  // a non-blocking connect is under way
  // Set by shutdown for the sending side, so that SendError can tell the program's own shutdown
  // from a connection closed by the peer.
  bool sendShut = false;
  DWORD sendTimeoutMs = 0;  // as set: the host rounds its own value
  // Both time-outs serve only getsockopt; the waiting itself is done by the host with the value
  // given to SetOption.
  DWORD receiveTimeoutMs = 0;
};

std::mutex g_lock;
std::unordered_map<int, SocketState> g_sockets;
// Successful WSAStartup calls not yet matched by WSACleanup. Guarded by g_lock, like g_sockets.
int g_startups = 0;

// Successful calls leave this as it was, so it means something only right after a failure.
thread_local int t_lastError = 0;

// Takes a positive errno, so callers negate the host layer's result first. Codes the platform does
// not separate share a case, and an unlisted errno becomes WSAEINVAL.
int ErrorFromHost(int err) {
  switch (err) {
    case EINTR: return WSAEINTR;
    // The host answers EBADF when another thread closes the socket between the table look-up and
    // the host call.
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    // A connect under way and a call that would block are the same answer on this platform;
    // connect picks out EINPROGRESS before it gets here.
    case EAGAIN: case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETOOMANYREFS: return WSAETOOMANYREFS;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

// Returns SOCKET_ERROR so that int calls can end with it. Functions returning a SOCKET or a
// pointer use it only to store the code.
int Fail(int wsaError) {
  t_lastError = wsaError;
  return SOCKET_ERROR;
}

// For calls that have no socket to look up. It takes g_lock, which is not recursive, so it must
// not be called with the lock held.
bool Started() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_startups > 0;
}

// With g_lock held: the table entry of `s`, or the end (with the error set)
// for anything else or before start-up.
std::unordered_map<int, SocketState>::iterator TableEntry(SOCKET s) {
  // Tested before the look-up so that a call made too early reports the missing start-up, not a
  // bad socket.
  if (g_startups <= 0) {
    t_lastError = WSANOTINITIALISED;
    return g_sockets.end();
  }
  // A SOCKET can be wider than int. Without the range test, INVALID_SOCKET or another large value
  // would be cut down by the cast and could match a real descriptor.
  auto it = s <= (SOCKET)INT_MAX ? g_sockets.find((int)s) : g_sockets.end();
  if (it == g_sockets.end()) t_lastError = WSAENOTSOCK;
  return it;
}

// The descriptor and state of an open socket; false (with the error set) for
// anything else or before start-up.
bool Find(SOCKET s, int* fd, SocketState* state = nullptr) {
  std::lock_guard<std::mutex> l(g_lock);
  auto it = TableEntry(s);
  if (it == g_sockets.end()) return false;
  *fd = it->first;
  // The caller gets a copy, which another thread may outdate as soon as the lock is released.
  if (state) *state = it->second;
  return true;
}

// Runs f on the live entry with g_lock held, so f must not call Find, Started or Update. A socket
// closed in the meantime is skipped without an error.
template <typename F>
void Update(int fd, F f) {
  std::lock_guard<std::mutex> l(g_lock);
  auto it = g_sockets.find(fd);
  if (it != g_sockets.end()) f(it->second);
}

bool ReadAddress(const sockaddr* name, int length, h::Address* a) {
  if (!name || length < (int)sizeof(sockaddr_in)) {
    t_lastError = WSAEFAULT;
    return false;
  }
  sockaddr_in in;
  // Copied rather than cast, because the caller's buffer need not be aligned for a sockaddr_in.
  std::memcpy(&in, name, sizeof in);
  if (in.sin_family != AF_INET) {
    t_lastError = WSAEAFNOSUPPORT;
    return false;
  }
  a->addr = in.sin_addr.s_addr;
  a->port = in.sin_port;
  return true;
}

// Fills an optional address out-parameter; false (WSAEFAULT) when it is too small.
bool CheckAddressOut(const sockaddr* name, const int* length) {
  // A null name means the caller does not want the address. accept and recvfrom test this before
  // the host call, so a bad buffer does not cost a connection or a datagram.
  if (name && (!length || *length < (int)sizeof(sockaddr_in))) {
    t_lastError = WSAEFAULT;
    return false;
  }
  return true;
}

// Relies on CheckAddressOut having passed: with a name present, length is not null and the buffer
// holds at least 16 bytes.
void WriteAddress(h::Address a, sockaddr* name, int* length) {
  if (!name) return;
  sockaddr_in in;
  std::memset(&in, 0, sizeof in);
  in.sin_family = AF_INET;
  in.sin_port = a.port;
  in.sin_addr.s_addr = a.addr;
  std::memcpy(name, &in, sizeof in);
  *length = sizeof in;
}

SOCKET Register(int fd, SocketState state) {
  std::lock_guard<std::mutex> l(g_lock);
  // Assignment, not insertion, so a descriptor number the host reuses starts with fresh state.
  g_sockets[fd] = state;
  return (SOCKET)fd;
}

// The flags go to the host unchanged, which works because these three have the same values there.
// Other bits could mean something else to the host and are refused.
bool ValidFlags(int flags) { return (flags & ~(MSG_OOB | MSG_PEEK | MSG_DONTROUTE)) == 0; }

// What is wrong with the buffer and flags of a send or receive; 0 when nothing.
int TransferError(const char* buf, int length, int flags) {
  // A null buffer is accepted when the length is zero.
  if (length < 0 || (!buf && length > 0)) return WSAEFAULT;
  if (!ValidFlags(flags)) return WSAEOPNOTSUPP;
  return 0;
}

// The receive error as the platform reports it: a blocking socket whose
// receive time-out ran out answers WSAETIMEDOUT.
int ReceiveError(long r, const SocketState& st) {
  int e = ErrorFromHost((int)-r);
  // The host answers EAGAIN both for an empty non-blocking socket and for a blocking one whose
  // time-out expired; only the stored mode tells them apart.
  if (e == WSAEWOULDBLOCK && !st.nonBlocking) e = WSAETIMEDOUT;
  return e;
}

int SendError(long r, const SocketState& st) {
  // EPIPE after the program's own shutdown is WSAESHUTDOWN; otherwise it falls through to
  // WSAECONNRESET. An expired send time-out becomes WSAETIMEDOUT by the same route as for
  // receives.
  if (st.sendShut && (-r == EPIPE)) return WSAESHUTDOWN;
  return ReceiveError(r, st);
}

// Storage behind the hostent that gethostbyname returns. entry and list point into the same
// object, so a copy would still refer to the original. list has one slot more than addresses for
// its closing null.
struct HostBuffer {
  hostent entry;
  char name[256];
  char* aliases[1];
  char* list[9];
  ULONG addresses[8];
};
thread_local HostBuffer t_host;
thread_local char t_dotted[16];

// One part of a dotted address: decimal, octal (leading 0) or hexadecimal (0x).
bool ParsePart(const char** p, unsigned long long* value) {
  const char* s = *p;
  int base = 10;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s += 2;
  } else if (s[0] == '0') {
    // The leading 0 is not skipped; it is read again as a digit, so a lone "0" is a valid part and
    // "010" gives 8.
    base = 8;
  }
  unsigned long long v = 0;
  const char* start = s;
  for (;; s++) {
    int d;
    char c = *s;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // Refuses 8 and 9 in an octal part, so "09" is no address.
    if (d >= base) return false;
    v = v * base + d;
    // Checked after every digit, so v stays below 2^32 before the next multiplication and cannot
    // overflow 64 bits.
    if (v > 0xffffffffull) return false;
  }
  // Refuses an empty part, as in "1..2", and a bare "0x". An octal part has at least its leading
  // 0.
  if (s == start && base != 8) return false;
  *p = s;
  *value = v;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

int WSAStartup(WORD versionRequested, LPWSADATA data) {
  // The major version is in the low byte: 0x0102 asks for 2.1.
  const int major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
  if (!data) return WSAEFAULT;
  WORD granted = versionRequested;
  // A request above 2.2, such as 3.0, is lowered to 2.2 instead of refused.
  if (major > 2 || (major == 2 && minor > 2)) granted = MAKEWORD(2, 2);
  std::memset(data, 0, sizeof *data);
  data->wVersion = granted;
  data->wHighVersion = MAKEWORD(2, 2);
  std::snprintf(data->szDescription, sizeof data->szDescription, "Sockets over the host");
  std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
  data->iMaxSockets = 32767;
  data->iMaxUdpDg = 65467;
  // Major version 0 fails only after the record is filled in, and without raising the count, so it
  // needs no WSACleanup. Errors here are returned directly and do not reach WSAGetLastError.
  if (major < 1) return WSAVERNOTSUPPORTED;
  std::lock_guard<std::mutex> l(g_lock);
  g_startups++;
  return 0;
}

int WSACleanup() {
  std::vector<int> toClose;
  {
    std::lock_guard<std::mutex> l(g_lock);
    if (g_startups <= 0) return Fail(WSANOTINITIALISED);
    // Only the call that brings the count to zero empties the table. The descriptors are gathered
    // under the lock and closed after it, since closing can take time.
    if (--g_startups == 0) {
      for (auto& [fd, st] : g_sockets) toClose.push_back(fd);
      g_sockets.clear();
    }
  }
  for (int fd : toClose) h::Close(fd);
  return 0;
}

int WSAGetLastError() { return t_lastError; }
void WSASetLastError(int error) { t_lastError = error; }

// ---------------------------------------------------------------------------

ULONG inet_addr(const char* text) {
  if (!text) return INADDR_NONE;
  unsigned long long parts[4];
  int n = 0;
  const char* p = text;
  for (;;) {
    // The count is tested first, so a fifth part is refused before it could be written past the
    // array.
    if (n == 4 || !ParsePart(&p, &parts[n])) return INADDR_NONE;
    n++;
    if (*p != '.') break;
    p++;
  }
  // Text after a space or tab is ignored; any other trailing character makes the address invalid.
  if (*p != 0 && *p != ' ' && *p != '\t') return INADDR_NONE;
  for (int i = 0; i < n - 1; i++) {
    if (parts[i] > 0xff) return INADDR_NONE;
  }
  // The last part fills all the bytes the earlier ones leave: 32 bits when alone, 24 after one
  // part, 16 after two, 8 after three.
  const unsigned long long lastMax[4] = {0xffffffffull, 0xffffffull, 0xffffull, 0xffull};
  if (parts[n - 1] > lastMax[n - 1]) return INADDR_NONE;
  ULONG host = 0;
  // "10.1.2" puts 10 in the top byte, 1 in the next and 2 in the low 16 bits, giving 10.1.0.2.
  for (int i = 0; i < n - 1; i++) host |= (ULONG)parts[i] << (24 - 8 * i);
  host |= (ULONG)parts[n - 1];
  return htonl(host);
}

char* inet_ntoa(struct in_addr address) {
  // Converted to host order so that the first part is the top byte: 0x7f000001 prints as
  // 127.0.0.1.
  const ULONG a = ntohl(address.s_addr);
  std::snprintf(t_dotted, sizeof t_dotted, "%u.%u.%u.%u", (a >> 24) & 0xff, (a >> 16) & 0xff, (a >> 8) & 0xff,
                a & 0xff);
  return t_dotted;
}

struct hostent* gethostbyname(const char* name) {
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return nullptr;
  }
  char local[256];
  // A null name asks for this machine's own addresses.
  if (!name) {
    if (h::HostName(local, sizeof local) < 0) {
      Fail(WSANO_RECOVERY);
      return nullptr;
    }
    name = local;
  }
  HostBuffer& b = t_host;
  // Wipes the thread's previous result and supplies the nulls that end the alias and address
  // lists.
  std::memset(&b, 0, sizeof b);
  int n;
  ULONG dotted = inet_addr(name);
  if (dotted != INADDR_NONE || std::strcmp(name, "255.255.255.255") == 0) {
    b.addresses[0] = dotted;
    std::snprintf(b.name, sizeof b.name, "%s", name);
    n = 1;
  } else {
    uint32_t found[8];
    // The limit of 8 matches the address array and leaves the ninth list slot null.
    n = h::Resolve(name, found, 8, b.name, sizeof b.name);
    if (n < 0) {
      Fail(n == h::kResolveAgain ? WSATRY_AGAIN : WSAHOST_NOT_FOUND);
      return nullptr;
    }
    for (int i = 0; i < n; i++) b.addresses[i] = found[i];
  }
  for (int i = 0; i < n; i++) b.list[i] = reinterpret_cast<char*>(&b.addresses[i]);
  b.entry.h_name = b.name;
  b.entry.h_aliases = b.aliases;
  b.entry.h_addrtype = AF_INET;
  b.entry.h_length = 4;
  b.entry.h_addr_list = b.list;
  return &b.entry;
}

int gethostname(char* name, int length) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  char buf[256];
  if (h::HostName(buf, sizeof buf) < 0) return Fail(WSAENETDOWN);
  // The terminator has to fit too: a name of 3 characters needs a length of at least 4.
  if (!name || length <= (int)std::strlen(buf)) return Fail(WSAEFAULT);
  std::memcpy(name, buf, std::strlen(buf) + 1);
  return 0;
}

// ---------------------------------------------------------------------------

SOCKET socket(int af, int type, int protocol) {
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  if (af != AF_INET) {
    Fail(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  if (type != SOCK_STREAM && type != SOCK_DGRAM) {
    Fail(WSAESOCKTNOSUPPORT);
    return INVALID_SOCKET;
  }
  // Zero lets the host choose; otherwise the protocol has to be the one belonging to the type.
  if (protocol != 0 && protocol != (type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP)) {
    Fail(WSAEPROTONOSUPPORT);
    return INVALID_SOCKET;
  }
  int fd = h::Socket(type, protocol);
  if (fd < 0) {
    Fail(ErrorFromHost(-fd));
    return INVALID_SOCKET;
  }
  return Register(fd, SocketState{});
}

int closesocket(SOCKET s) {
  int fd;
  {
    std::lock_guard<std::mutex> l(g_lock);
    auto it = TableEntry(s);
    if (it == g_sockets.end()) return SOCKET_ERROR;
    fd = it->first;
    // The entry goes before the descriptor is closed. In the other order, another thread could be
    // given the same number for a new socket and lose its entry here.
    g_sockets.erase(it);
  }
  h::Close(fd);
  return 0;
}

int shutdown(SOCKET s, int how) {
  int fd;
  if (!Find(s, &fd)) return SOCKET_ERROR;
  // The platform's values 0 to 2 equal the host's, so how is passed on as it is.
  if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
  int r = h::Shutdown(fd, how);
  if (r < 0) return Fail(ErrorFromHost(-r));
  if (how != SD_RECEIVE) Update(fd, [](SocketState& st) { st.sendShut = true; });
  return 0;
}

int bind(SOCKET s, const struct sockaddr* name, int nameLength) {
  int fd;
  h::Address a;
  if (!Find(s, &fd) || !ReadAddress(name, nameLength, &a)) return SOCKET_ERROR;
  int r = h::Bind(fd, a);
  return r < 0 ? Fail(ErrorFromHost(-r)) : 0;
}

int listen(SOCKET s, int backlog) {
  int fd;
  if (!Find(s, &fd)) return SOCKET_ERROR;
  h::Address local;
  // The host would pick a port by itself for an unbound socket, while the platform demands bind
  // first; port 0 shows that it has not happened.
  if (h::LocalAddress(fd, &local) < 0 || local.port == 0) return Fail(WSAEINVAL);  // not bound
  if (backlog < 1) backlog = 1;
  // Brings SOMAXCONN, 0x7fffffff, down to a modest queue; zero and negative values were raised to
  // 1 above.
  if (backlog > 4096) backlog = 4096;
  int r = h::Listen(fd, backlog);
  return r < 0 ? Fail(ErrorFromHost(-r)) : 0;
}

SOCKET accept(SOCKET s, struct sockaddr* address, int* addressLength) {
  int fd;
  SocketState st;
  if (!Find(s, &fd, &st) || !CheckAddressOut(address, addressLength)) return INVALID_SOCKET;
  h::Address peer{0, 0};
  int r = h::Accept(fd, &peer);
  if (r < 0) {
    Fail(ErrorFromHost(-r));
    return INVALID_SOCKET;
  }
  // An accepted socket takes the listening socket's blocking mode.
  SocketState child;
  child.nonBlocking = st.nonBlocking;
  // Linux does not pass the non-blocking mode on to accepted sockets, so it is set again here.
  if (st.nonBlocking) h::SetNonBlocking(r, true);
  WriteAddress(peer, address, addressLength);
  return Register(r, child);
}

int connect(SOCKET s, const struct sockaddr* name, int nameLength) {
  int fd;
  SocketState st;
  h::Address a;
  if (!Find(s, &fd, &st) || !ReadAddress(name, nameLength, &a)) return SOCKET_ERROR;
  // Linux would take the zero address as the local machine; the platform refuses it, and port 0 as
  // well.
  if (a.addr == INADDR_ANY || a.port == 0) return Fail(WSAEADDRNOTAVAIL);
  int r = h::Connect(fd, a);
  if (r == -EINPROGRESS) {
    // Leaves the outcome to select, which reports success in the write set and failure in the
    // exception set.
    Update(fd, [](SocketState& x) { x.connecting = true; });
    return Fail(WSAEWOULDBLOCK);
  }
  return r < 0 ? Fail(ErrorFromHost(-r)) : 0;
}

int send(SOCKET s, const char* buf, int length, int flags) {
  int fd;
  SocketState st;
  if (!Find(s, &fd, &st)) return SOCKET_ERROR;
  if (int e = TransferError(buf, length, flags)) return Fail(e);
  long r = h::Send(fd, buf, (size_t)length, flags);
  // The count cannot exceed length, so it fits an int.
  return r < 0 ? Fail(SendError(r, st)) : (int)r;
}

int recv(SOCKET s, char* buf, int length, int flags) {
  int fd;
  SocketState st;
  if (!Find(s, &fd, &st)) return SOCKET_ERROR;
  if (int e = TransferError(buf, length, flags)) return Fail(e);
  long r = h::Receive(fd, buf, (size_t)length, flags);
  return r < 0 ? Fail(ReceiveError(r, st)) : (int)r;
}

int sendto(SOCKET s, const char* buf, int length, int flags, const struct sockaddr* to, int toLength) {
  int fd;
  SocketState st;
  if (!Find(s, &fd, &st)) return SOCKET_ERROR;
  if (int e = TransferError(buf, length, flags)) return Fail(e);
  long r;
  // Without a destination this is a plain send, which needs a connected socket.
  if (!to) {
    r = h::Send(fd, buf, (size_t)length, flags);
  } else {
    h::Address a;
    if (!ReadAddress(to, toLength, &a)) return SOCKET_ERROR;
    r = h::SendTo(fd, buf, (size_t)length, flags, a);
  }
  return r < 0 ? Fail(SendError(r, st)) : (int)r;
}

int recvfrom(SOCKET s, char* buf, int length, int flags, struct sockaddr* from, int* fromLength) {
  int fd;
  SocketState st;
  if (!Find(s, &fd, &st) || !CheckAddressOut(from, fromLength)) return SOCKET_ERROR;
  if (int e = TransferError(buf, length, flags)) return Fail(e);
  h::Address a{0, 0};
  long r = h::ReceiveFrom(fd, buf, (size_t)length, flags, &a);
  if (r < 0) return Fail(ReceiveError(r, st));
  WriteAddress(a, from, fromLength);
  return (int)r;
}

namespace {

// One end of a socket's connection into `name`: the local end, which must be
// bound, or the peer.
int NameOf(SOCKET s, struct sockaddr* name, int* nameLength, bool local) {
  int fd;
  if (!Find(s, &fd)) return SOCKET_ERROR;
  // Unlike accept and recvfrom, the address is the whole point here, so a null name is an error.
  if (!name || !CheckAddressOut(name, nameLength)) return Fail(WSAEFAULT);
  h::Address a;
  int r = local ? h::LocalAddress(fd, &a) : h::PeerAddress(fd, &a);
  if (r < 0) return Fail(ErrorFromHost(-r));
  // Both have to be zero: a socket bound to every interface has address 0 but a real port.
  if (local && a.port == 0 && a.addr == 0) return Fail(WSAEINVAL);  // not bound
  WriteAddress(a, name, nameLength);
  return 0;
}

}  // namespace

int getsockname(SOCKET s, struct sockaddr* name, int* nameLength) { return NameOf(s, name, nameLength, true); }

int getpeername(SOCKET s, struct sockaddr* name, int* nameLength) { return NameOf(s, name, nameLength, false); }

namespace {

bool MapOption(int level, int name, h::Option* o) {
  // The level is decided first because option numbers repeat between levels: TCP_NODELAY and
  // SO_DEBUG are both 1.
  if (level == IPPROTO_TCP) {
    if (name != TCP_NODELAY) return false;
    *o = h::Option::NoDelay;
    return true;
  }
  switch (name) {
    case SO_REUSEADDR: *o = h::Option::ReuseAddr; return true;
    case SO_KEEPALIVE: *o = h::Option::KeepAlive; return true;
    case SO_BROADCAST: *o = h::Option::Broadcast; return true;
    case SO_DONTROUTE: *o = h::Option::DontRoute; return true;
    case SO_OOBINLINE: *o = h::Option::OobInline; return true;
    case SO_ACCEPTCONN: *o = h::Option::AcceptConn; return true;
    case SO_LINGER: *o = h::Option::Linger; return true;
    case SO_SNDBUF: *o = h::Option::SendBuffer; return true;
    case SO_RCVBUF: *o = h::Option::ReceiveBuffer; return true;
    case SO_SNDTIMEO: *o = h::Option::SendTimeoutMs; return true;
    case SO_RCVTIMEO: *o = h::Option::ReceiveTimeoutMs; return true;
    case SO_ERROR: *o = h::Option::Error; return true;
    case SO_TYPE: *o = h::Option::Type; return true;
    default: return false;
  }
}

}  // namespace

int setsockopt(SOCKET s, int level, int name, const char* value, int valueLength) {
  int fd;
  if (!Find(s, &fd)) return SOCKET_ERROR;
  if (level != SOL_SOCKET && level != IPPROTO_TCP) return Fail(WSAEINVAL);
  if (!value || valueLength < 1) return Fail(WSAEFAULT);
  h::Option o;
  int v = 0;
  // The inverse of SO_LINGER, given as a flag and not a structure. It is handled here alone, so
  // getsockopt does not know it.
  if (level == SOL_SOCKET && name == SO_DONTLINGER) {
    o = h::Option::Linger;
    std::memcpy(&v, value, valueLength < 4 ? valueLength : 4);
    v = v ? 0 : 1;  // linger on, zero seconds, when not "don't linger"
  } else {
    if (!MapOption(level, name, &o)) return Fail(WSAENOPROTOOPT);
    // These can only be read.
    if (o == h::Option::Error || o == h::Option::Type || o == h::Option::AcceptConn) return Fail(WSAENOPROTOOPT);
    if (o == h::Option::Linger) {
      if (valueLength < (int)sizeof(linger)) return Fail(WSAEFAULT);
      linger l;
      std::memcpy(&l, value, sizeof l);
      // Packs the structure the way the host layer expects: on with 5 seconds is 0x50001.
      v = (l.l_onoff ? 1 : 0) | (l.l_linger << 16);
    } else {
      // BOOL and integer options: a shorter value is taken as its low bytes.
      std::memcpy(&v, value, valueLength < 4 ? valueLength : 4);
      if (o == h::Option::SendTimeoutMs || o == h::Option::ReceiveTimeoutMs) {
        // An endless wait given as 0xffffffff arrives as -1; zero is the host's way to say no
        // time-out.
        if (v < 0) v = 0;
      }
    }
  }
  int r = h::SetOption(fd, o, v);
  if (r < 0) return Fail(ErrorFromHost(-r));
  // Stored only after the host accepted it, so getsockopt never returns a refused value.
  if (o == h::Option::SendTimeoutMs) Update(fd, [v](SocketState& st) { st.sendTimeoutMs = (DWORD)v; });
  if (o == h::Option::ReceiveTimeoutMs) Update(fd, [v](SocketState& st) { st.receiveTimeoutMs = (DWORD)v; });
  return 0;
}

int getsockopt(SOCKET s, int level, int name, char* value, int* valueLength) {
  int fd;
  SocketState st;
  if (!Find(s, &fd, &st)) return SOCKET_ERROR;
  if (level != SOL_SOCKET && level != IPPROTO_TCP) return Fail(WSAEINVAL);
  h::Option o;
  if (!MapOption(level, name, &o)) return Fail(WSAENOPROTOOPT);
  // Checked before the host is asked, because reading SO_ERROR clears the pending error and a
  // short buffer would lose it.
  const int need = o == h::Option::Linger ? (int)sizeof(linger) : 4;
  if (!value || !valueLength || *valueLength < need) return Fail(WSAEFAULT);
  int v = 0;
  if (o == h::Option::SendTimeoutMs || o == h::Option::ReceiveTimeoutMs) {
    v = (int)(o == h::Option::SendTimeoutMs ? st.sendTimeoutMs : st.receiveTimeoutMs);
  } else {
    int r = h::GetOption(fd, o, &v);
    if (r < 0) return Fail(ErrorFromHost(-r));
  }
  if (o == h::Option::Linger) {
    linger l{(USHORT)(v & 1), (USHORT)((v >> 16) & 0xffff)};
    std::memcpy(value, &l, sizeof l);
  } else {
    // The option's value is itself a host errno: ECONNREFUSED is handed over as WSAECONNREFUSED,
    // 10061. Zero, no error, stays zero.
    if (o == h::Option::Error && v != 0) v = ErrorFromHost(v);
    std::memcpy(value, &v, 4);
  }
  *valueLength = need;
  return 0;
}

int ioctlsocket(SOCKET s, long command, ULONG* argument) {
  int fd;
  if (!Find(s, &fd)) return SOCKET_ERROR;
  if (!argument) return Fail(WSAEFAULT);
  if (command == FIONBIO) {
    const bool on = *argument != 0;
    int r = h::SetNonBlocking(fd, on);
    if (r < 0) return Fail(ErrorFromHost(-r));
    // Keeps the table in step with the host; otherwise ReceiveError would report a time-out where
    // the socket would only block.
    Update(fd, [on](SocketState& st) { st.nonBlocking = on; });
    return 0;
  }
  if (command == FIONREAD) {
    int n = 0;
    int r = h::BytesReadable(fd, &n);
    if (r < 0) return Fail(ErrorFromHost(-r));
    *argument = (ULONG)n;
    return 0;
  }
  return Fail(WSAEINVAL);
}

int ioctlsocket(SOCKET s, long command, unsigned long* argument) {
  // The socket is still looked up, so a bad one is reported ahead of the null argument, as in the
  // ULONG version.
  if (!argument) {
    int fd;
    if (!Find(s, &fd)) return SOCKET_ERROR;
    return Fail(WSAEFAULT);
  }
  // unsigned long can be wider than ULONG on the host, so the value passes through a ULONG and is
  // written back only on success.
  ULONG v = (ULONG)*argument;
  int r = ioctlsocket(s, command, &v);
  if (r == 0) *argument = v;
  return r;
}

// ---------------------------------------------------------------------------

int select(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const struct timeval* timeout) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  fd_set* sets[3] = {readSet, writeSet, exceptSet};
  struct Entry {
    SOCKET s;
    int fd;
    SocketState st;
  };
  std::vector<Entry> entries;
  std::vector<h::PollEntry> polls;
  for (int k = 0; k < 3; k++) {
    fd_set* set = sets[k];
    if (!set) continue;
    if (set->fd_count > FD_SETSIZE) return Fail(WSAEINVAL);
    for (UINT i = 0; i < set->fd_count; i++) {
      const SOCKET s = set->fd_array[i];
      // entries and polls share their indexes, and a socket present in several sets gets one entry
      // with several wants.
      size_t j = 0;
      while (j < entries.size() && entries[j].s != s) j++;
      if (j == entries.size()) {
        Entry e{s, -1, {}};
        // Leaves before waiting, with Find's error set and the caller's sets unchanged.
        if (!Find(s, &e.fd, &e.st)) return SOCKET_ERROR;
        entries.push_back(e);
        polls.push_back(h::PollEntry{e.fd, false, false, false, false, false, false, false, false, false});
      }
      (k == 0 ? polls[j].wantRead : k == 1 ? polls[j].wantWrite : polls[j].wantExcept) = true;
    }
  }
  if (entries.empty()) return Fail(WSAEINVAL);
  int ms = -1;
  if (timeout) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return Fail(WSAEINVAL);
    // Microseconds are rounded up, so 1 µs waits 1 ms instead of turning into a poll: 2 s and 1500
    // µs give 2002.
    long long total = (long long)timeout->tv_sec * 1000 + (timeout->tv_usec + 999) / 1000;
    ms = total > INT_MAX ? INT_MAX : (int)total;
  }
  int r = h::Poll(polls.data(), polls.size(), ms);
  if (r < 0) return Fail(ErrorFromHost(-r));

  // Readiness as the platform reports it: a connection attempt that failed
  // shows in the exception set only; a closed or failed connection is readable
  // (the receive then reports it).
  std::vector<bool> ready[3];
  for (int k = 0; k < 3; k++) ready[k].assign(entries.size(), false);
  for (size_t j = 0; j < entries.size(); j++) {
    const h::PollEntry& p = polls[j];
    const bool failed = p.error || p.hangup;
    if (entries[j].st.connecting) {
      // Tested before writable, because the host also marks a failed attempt as writable.
      if (failed) {
        ready[2][j] = true;
        Update(entries[j].fd, [](SocketState& st) { st.connecting = false; });
      } else if (p.writable) {
        ready[1][j] = true;
        // The attempt is settled, so later calls judge the socket by the ordinary rules below.
        Update(entries[j].fd, [](SocketState& st) { st.connecting = false; });
      }
    } else {
      ready[0][j] = p.readable || failed;
      ready[1][j] = p.writable;
      ready[2][j] = p.urgent;
    }
  }
  int count = 0;
  for (int k = 0; k < 3; k++) {
    fd_set* set = sets[k];
    if (!set) continue;
    // The set is compacted in place; kept never passes i, so no unread socket is overwritten.
    // After a time-out nothing is ready and every set ends up empty.
    UINT kept = 0;
    for (UINT i = 0; i < set->fd_count; i++) {
      // This search needs no bound: the first pass made an entry for each socket in the sets.
      size_t j = 0;
      while (entries[j].s != set->fd_array[i]) j++;
      const bool wanted = k == 0 ? polls[j].wantRead : k == 1 ? polls[j].wantWrite : polls[j].wantExcept;
      if (wanted && ready[k][j]) set->fd_array[kept++] = set->fd_array[i];
    }
    set->fd_count = kept;
    // A socket ready in two sets counts twice.
    count += (int)kept;
  }
  return count;
}
