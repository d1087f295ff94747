// Address conversions, look-ups and the socket sets; this file includes the
// standard and test headers before the platform's, the other one after.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/net.h"

namespace {

// Checks address parsing, byte order, look-up results and the fd_set macros against the Winsock
// rules. Parsing and sets work without start-up, while the look-up test brackets its calls with
// WSAStartup and WSACleanup.
TEST(SocketAddress, InetAddrAcceptsThePlatformForms) {
  struct Case {
    const char* text;
    ULONG host;  // host order; INADDR_NONE for refused
  } cases[] = {
      {"127.0.0.1", 0x7f000001},   {"10.1", 0x0a000001},      {"10.1.2", 0x0a010002},
      {"3232235777", 0xc0a80101},  {"0x7f.0.0.1", 0x7f000001}, {"012.0.0.1", 0x0a000001},
      {"192.168.1.1 ", 0xc0a80101}, {"0.0.0.0", 0},             {"1.2.3.256", INADDR_NONE},
      {"1.2.3.4.5", INADDR_NONE},  {"", INADDR_NONE},         {"host", INADDR_NONE},
      {"1..2", INADDR_NONE},       {"09.1.1.1", INADDR_NONE}, {"1.2.3.4x", INADDR_NONE},
      {"1.70000", 0x01011170},     {"1.2.70000", INADDR_NONE},
  };
  for (const Case& c : cases) {
    // The last part fills the bytes that are left. In "1.70000" it has 24 bits, and 70000 is
    // 0x11170, giving 0x01011170. In "1.2.70000" it has 16 bits, at most 65535, so it is refused.
    // A leading 0 means octal: 012 is 10, and 09 is invalid. INADDR_NONE is all ones, so ntohl
    // leaves it as it is.
    EXPECT_EQ(ntohl(inet_addr(c.text)), c.host) << c.text;
  }
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
  in_addr a;
  a.s_addr = inet_addr("192.168.10.200");
  EXPECT_STREQ(inet_ntoa(a), "192.168.10.200");
  EXPECT_EQ(a.S_un.S_un_b.s_b1, 192);  // network order in memory
  EXPECT_EQ(a.S_un.S_un_b.s_b4, 200);
  USHORT port = htons(0x1234);
  EXPECT_EQ(((const BYTE*)&port)[0], 0x12);
  EXPECT_EQ(ntohl(htonl(0x01020304)), 0x01020304u);
}

TEST(SocketAddress, LookUpBuffersArePerThread) {
  WSADATA d;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &d), 0);
  hostent* mine = gethostbyname("10.0.0.7");
  ASSERT_NE(mine, nullptr);
  hostent* other = nullptr;
  ULONG otherAddress = 0;
  std::string otherDotted;
  int otherError = 0;
  std::thread t([&] {
    other = gethostbyname("192.168.0.9");
    if (other) otherAddress = *(ULONG*)other->h_addr;
    in_addr a;
    a.s_addr = htonl(0x01020304);
    otherDotted = inet_ntoa(a);
    WSASetLastError(WSAEINTR);
    otherError = WSAGetLastError();
  });
  t.join();
  // The other thread copied its results before it ended, so only its pointer's value is used here,
  // not the buffer behind it.
  EXPECT_NE(other, mine);
  EXPECT_EQ(otherAddress, inet_addr("192.168.0.9"));
  EXPECT_EQ(*(ULONG*)mine->h_addr, inet_addr("10.0.0.7"));
  EXPECT_EQ(mine->h_addrtype, AF_INET);
  EXPECT_EQ(mine->h_length, 4);
  EXPECT_EQ(mine->h_addr_list[1], nullptr);
  EXPECT_EQ(otherDotted, "1.2.3.4");
  EXPECT_EQ(otherError, WSAEINTR);
  WSASetLastError(0);
  EXPECT_EQ(WSAGetLastError(), 0);  // the other thread's code stays there

  hostent* local = gethostbyname("localhost");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(*(ULONG*)local->h_addr, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
  EXPECT_TRUE(WSAGetLastError() == WSAHOST_NOT_FOUND || WSAGetLastError() == WSATRY_AGAIN);
  WSACleanup();
}

TEST(SocketSets, MacrosKeepACountedArrayOfSixtyFour) {
  fd_set s;
  FD_ZERO(&s);
  // Of the 100 sockets offered, 100 to 163 fill the 64 places and the rest are dropped silently.
  for (SOCKET i = 100; i < 200; i++) FD_SET(i, &s);
  EXPECT_EQ(s.fd_count, (UINT)FD_SETSIZE);
  EXPECT_EQ(FD_SETSIZE, 64);
  EXPECT_TRUE(FD_ISSET(163, &s));
  EXPECT_FALSE(FD_ISSET(164, &s));
  FD_CLR(100, &s);
  // The second removal finds nothing and must not lower the count again.
  FD_CLR(100, &s);
  EXPECT_EQ(s.fd_count, 63u);
  // The array closes up after a removal, so 101 moves into the first place.
  EXPECT_EQ(s.fd_array[0], (SOCKET)101);
  EXPECT_FALSE(FD_ISSET(100, &s));
}

}  // namespace
