// Windows Sockets 1.1/2 over the host's sockets: the one header game and
// desktop code include for network calls.
//
// The host's <sys/select.h> is part of nearly every C++ translation unit (the
// standard library pulls it in), so this header includes it first and then
// replaces its names: fd_set is renamed to the platform's set (a count and an
// array of SOCKET), the FD_* macros are redefined over it, and select() is an
// overload over the platform's sets. timeval is the host's structure, which has
// the platform's fields. The other socket names (sockaddr, hostent, socket(),
// ...) are declared here only; host socket headers must not be included in the
// same translation unit.
#pragma once

#include <sys/select.h>
#include <sys/time.h>

#include "platform/base/types.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

// ---------------------------------------------------------------------------
// Start-up.

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

// Versions 1.0 to 2.2; the version granted is the one asked for, at most 2.2.
int WSAStartup(WORD versionRequested, LPWSADATA data);
// The last WSACleanup of the process closes the sockets still open.
int WSACleanup();
int WSAGetLastError();  // per thread
void WSASetLastError(int error);

// ---------------------------------------------------------------------------
// Addresses. Records have the platform's layout; ports and addresses are in
// network byte order.

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK ((ULONG)0x7f000001)
#define INADDR_BROADCAST ((ULONG)0xffffffff)
#define INADDR_NONE ((ULONG)0xffffffff)

struct in_addr {
  union {
    struct {
      UCHAR s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      USHORT s_w1, s_w2;
    } S_un_w;
    ULONG S_addr;
  } S_un;
};
#define s_addr S_un.S_addr

struct sockaddr {
  USHORT sa_family;
  CHAR sa_data[14];
};

struct sockaddr_in {
  SHORT sin_family;
  USHORT sin_port;
  struct in_addr sin_addr;
  CHAR sin_zero[8];
};
static_assert(sizeof(in_addr) == 4);
static_assert(sizeof(sockaddr) == 16);
static_assert(sizeof(sockaddr_in) == 16);

typedef sockaddr SOCKADDR;
typedef sockaddr* PSOCKADDR;
typedef sockaddr* LPSOCKADDR;
typedef sockaddr_in SOCKADDR_IN;
typedef sockaddr_in* PSOCKADDR_IN;
typedef sockaddr_in* LPSOCKADDR_IN;
typedef in_addr IN_ADDR;

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};
#define h_addr h_addr_list[0]
typedef hostent HOSTENT;
typedef hostent* LPHOSTENT;

constexpr USHORT htons(USHORT v) { return (USHORT)((v >> 8) | (v << 8)); }
constexpr USHORT ntohs(USHORT v) { return htons(v); }
constexpr ULONG htonl(ULONG v) {
  return (v >> 24) | ((v >> 8) & 0x0000ff00u) | ((v << 8) & 0x00ff0000u) | (v << 24);
}
constexpr ULONG ntohl(ULONG v) { return htonl(v); }

// Dotted address to a network-order address; INADDR_NONE when it is not one.
// Accepts the platform's forms: a.b.c.d, a.b.c, a.b and a, each part decimal,
// octal (leading 0) or hexadecimal (0x).
ULONG inet_addr(const char* text);
// The dotted form in a per-thread buffer, valid until the thread's next call.
char* inet_ntoa(struct in_addr address);
// IPv4 look-up of a name or dotted address. The result lives in a per-thread
// buffer, valid until the thread's next call. NULL with WSAHOST_NOT_FOUND.
struct hostent* gethostbyname(const char* name);
int gethostname(char* name, int length);

// ---------------------------------------------------------------------------
// Sockets.

#define SOMAXCONN 0x7fffffff
#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER ((int)(~SO_LINGER))
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005  // DWORD milliseconds
#define SO_RCVTIMEO 0x1006  // DWORD milliseconds
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001

struct linger {
  USHORT l_onoff;
  USHORT l_linger;
};

#define FIONREAD 0x4004667FL
#define FIONBIO 0x8004667EL

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
int bind(SOCKET s, const struct sockaddr* name, int nameLength);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, struct sockaddr* address, int* addressLength);
int connect(SOCKET s, const struct sockaddr* name, int nameLength);
int send(SOCKET s, const char* buf, int length, int flags);
int recv(SOCKET s, char* buf, int length, int flags);
int sendto(SOCKET s, const char* buf, int length, int flags, const struct sockaddr* to, int toLength);
int recvfrom(SOCKET s, char* buf, int length, int flags, struct sockaddr* from, int* fromLength);
int getsockname(SOCKET s, struct sockaddr* name, int* nameLength);
int getpeername(SOCKET s, struct sockaddr* name, int* nameLength);
int setsockopt(SOCKET s, int level, int name, const char* value, int valueLength);
int getsockopt(SOCKET s, int level, int name, char* value, int* valueLength);
int ioctlsocket(SOCKET s, long command, unsigned long* argument);  // FIONBIO, FIONREAD
int ioctlsocket(SOCKET s, long command, ULONG* argument);

// ---------------------------------------------------------------------------
// select over the platform's socket sets.

#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define fd_set OX_fd_set
#define FD_SETSIZE 64

struct fd_set {
  UINT fd_count;
  SOCKET fd_array[FD_SETSIZE];
};

namespace plat::net {
inline void FdClear(SOCKET s, fd_set* set) {
  for (UINT i = 0; i < set->fd_count; i++) {
    if (set->fd_array[i] == s) {
      for (; i + 1 < set->fd_count; i++) set->fd_array[i] = set->fd_array[i + 1];
      set->fd_count--;
      return;
    }
  }
}
inline void FdSet(SOCKET s, fd_set* set) {
  UINT i = 0;
  while (i < set->fd_count && set->fd_array[i] != s) i++;
  if (i == set->fd_count && set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = s;
}
inline int FdIsSet(SOCKET s, const fd_set* set) {
  for (UINT i = 0; i < set->fd_count; i++) {
    if (set->fd_array[i] == s) return 1;
  }
  return 0;
}
}  // namespace plat::net

#define FD_CLR(fd, set) ::plat::net::FdClear((SOCKET)(fd), (set))
#define FD_SET(fd, set) ::plat::net::FdSet((SOCKET)(fd), (set))
#define FD_ISSET(fd, set) ::plat::net::FdIsSet((SOCKET)(fd), (set))
#define FD_ZERO(set) ((void)((set)->fd_count = 0))

// nfds is ignored. A NULL time-out blocks; {0, 0} polls. Returns the number of
// sockets ready over all sets (the sets keep only the ready ones), 0 on
// time-out, SOCKET_ERROR (WSAEINVAL when every set is empty or missing,
// WSAENOTSOCK for a set holding something that is not a socket).
int select(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const struct timeval* timeout);

// ---------------------------------------------------------------------------
// Error codes (WSAGetLastError).

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAEDISCON 10101
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004
