// Socket calls over loopback: connections, select with time-outs, errors.
#include "platform/net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Exercises socket calls over real loopback connections: data transfer, readiness, time-outs and
// error codes. The fixture starts the library before each test and cleans up after it. Listen
// hands out a port in network order, which Loopback puts unchanged into the address to connect to,
// and SelectRead waits on a single socket. The start-up test stands outside the fixture because it
// needs a library that has not been started.
class Sockets : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  }
  void TearDown() override { WSACleanup(); }

  // A listening socket on a free loopback port.
  SOCKET Listen(USHORT* port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    // Port 0 lets the system pick a free one. getsockname below reads back which it was, so tests
    // do not depend on a fixed port.
    a.sin_port = 0;
    EXPECT_EQ(bind(s, (sockaddr*)&a, sizeof a), 0);
    EXPECT_EQ(listen(s, 5), 0);
    int len = sizeof a;
    EXPECT_EQ(getsockname(s, (sockaddr*)&a, &len), 0);
    *port = a.sin_port;
    return s;
  }
  static sockaddr_in Loopback(USHORT port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = port;
    return a;
  }
  static int SelectRead(SOCKET s, long sec, long usec) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{sec, usec};
    int r = select(0, &set, nullptr, nullptr, &tv);
    // select rewrites the set to hold the ready sockets, so after a time-out the socket must be
    // gone from it. The set is therefore rebuilt on each call.
    EXPECT_EQ(r > 0, FD_ISSET(s, &set) != 0);
    return r;
  }
};

TEST_F(Sockets, LoopbackPairExchangesDataThroughSelect) {
  USHORT port;
  SOCKET server = Listen(&port);
  SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = Loopback(port);
  // The connection completes against the listen queue, so a blocking connect returns before accept
  // is called on this same thread.
  ASSERT_EQ(connect(client, (sockaddr*)&to, sizeof to), 0);
  ASSERT_EQ(SelectRead(server, 1, 0), 1);  // a connection waits
  sockaddr_in peer{};
  int peerLen = sizeof peer;
  SOCKET conn = accept(server, (sockaddr*)&peer, &peerLen);
  ASSERT_NE(conn, INVALID_SOCKET);
  // 16 is the size of sockaddr_in.
  EXPECT_EQ(peerLen, 16);
  EXPECT_EQ(peer.sin_family, AF_INET);
  EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

  // Nothing sent yet: a poll and a short wait both time out, and the wait waits.
  EXPECT_EQ(SelectRead(conn, 0, 0), 0);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(SelectRead(conn, 0, 120000), 0);
  // The wait asked for is 120 ms, and the check at 100 ms leaves room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));

  // Both ends writable; data travels each way.
  fd_set wr;
  FD_ZERO(&wr);
  FD_SET(client, &wr);
  FD_SET(conn, &wr);
  timeval zero{0, 0};
  // The result counts ready sockets, here both ends.
  EXPECT_EQ(select(0, nullptr, &wr, nullptr, &zero), 2);
  EXPECT_EQ(send(client, "hello", 5, 0), 5);
  ASSERT_EQ(SelectRead(conn, 2, 0), 1);
  char buf[16] = {};
  EXPECT_EQ(recv(conn, buf, 2, MSG_PEEK), 2);
  // The peek left its two bytes in place, so this read still gets all five.
  EXPECT_EQ(recv(conn, buf, sizeof buf, 0), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(send(conn, "ok", 2, 0), 2);
  ASSERT_EQ(SelectRead(client, 2, 0), 1);
  ULONG pending = 0;
  EXPECT_EQ(ioctlsocket(client, FIONREAD, &pending), 0);
  EXPECT_EQ(pending, 2u);
  EXPECT_EQ(recv(client, buf, sizeof buf, 0), 2);

  // A peer that shuts down and closes: readable, then recv gives 0.
  EXPECT_EQ(shutdown(client, SD_BOTH), 0);
  EXPECT_EQ(closesocket(client), 0);
  ASSERT_EQ(SelectRead(conn, 2, 0), 1);
  EXPECT_EQ(recv(conn, buf, sizeof buf, 0), 0);
  EXPECT_EQ(closesocket(conn), 0);
  EXPECT_EQ(closesocket(server), 0);
}

TEST_F(Sockets, SelectKeepsOnlyReadySocketsOfEachSet) {
  USHORT port;
  SOCKET server = Listen(&port);
  SOCKET a = socket(AF_INET, SOCK_STREAM, 0), b = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = Loopback(port);
  ASSERT_EQ(connect(a, (sockaddr*)&to, sizeof to), 0);
  // Each connection is accepted before the next is made, which pairs ca with a and cb with b.
  SOCKET ca = accept(server, nullptr, nullptr);
  ASSERT_EQ(connect(b, (sockaddr*)&to, sizeof to), 0);
  SOCKET cb = accept(server, nullptr, nullptr);
  ASSERT_NE(ca, INVALID_SOCKET);
  ASSERT_NE(cb, INVALID_SOCKET);
  ASSERT_EQ(send(b, "x", 1, 0), 1);

  fd_set rd, wr;
  FD_ZERO(&rd);
  FD_SET(ca, &rd);
  FD_SET(cb, &rd);
  FD_SET(cb, &rd);  // a second FD_SET of one socket is ignored
  EXPECT_EQ(rd.fd_count, 2u);
  FD_ZERO(&wr);
  FD_SET(ca, &wr);
  timeval tv{2, 0};
  // The count runs over both sets: cb is readable because b sent a byte, and ca is writable, which
  // makes 2. ca has received nothing and drops out of the read set.
  EXPECT_EQ(select(0, &rd, &wr, nullptr, &tv), 2);
  EXPECT_EQ(rd.fd_count, 1u);
  EXPECT_FALSE(FD_ISSET(ca, &rd));
  EXPECT_TRUE(FD_ISSET(cb, &rd));
  EXPECT_TRUE(FD_ISSET(ca, &wr));
}

TEST_F(Sockets, NonBlockingConnectShowsWritableOrException) {
  USHORT port;
  SOCKET server = Listen(&port);
  SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
  ULONG on = 1;
  ASSERT_EQ(ioctlsocket(c, FIONBIO, &on), 0);
  sockaddr_in to = Loopback(port);
  int r = connect(c, (sockaddr*)&to, sizeof to);
  // Over loopback the attempt may finish at once or still be under way, and both are accepted.
  if (r == SOCKET_ERROR) {
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  }
  fd_set wr, ex;
  FD_ZERO(&wr);
  FD_SET(c, &wr);
  FD_ZERO(&ex);
  FD_SET(c, &ex);
  timeval tv{2, 0};
  // The 1 also shows that the socket is not in the exception set, since it would be counted there
  // too.
  EXPECT_EQ(select(0, nullptr, &wr, &ex, &tv), 1);
  EXPECT_TRUE(FD_ISSET(c, &wr));
  char b;
  EXPECT_EQ(recv(c, &b, 1, 0), SOCKET_ERROR);  // nothing yet, not blocking
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  // A port nobody listens on: the attempt fails in the exception set.
  closesocket(server);
  SOCKET d = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(ioctlsocket(d, FIONBIO, &on), 0);
  r = connect(d, (sockaddr*)&to, sizeof to);
  if (r == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
    // Both sets were overwritten by the earlier select and must be filled again.
    FD_ZERO(&wr);
    FD_SET(d, &wr);
    FD_ZERO(&ex);
    FD_SET(d, &ex);
    EXPECT_EQ(select(0, nullptr, &wr, &ex, &tv), 1);
    EXPECT_TRUE(FD_ISSET(d, &ex));
    EXPECT_FALSE(FD_ISSET(d, &wr));
    int err = 0, len = sizeof err;
    EXPECT_EQ(getsockopt(d, SOL_SOCKET, SO_ERROR, (char*)&err, &len), 0);
    EXPECT_EQ(err, WSAECONNREFUSED);
  } else {
    // The refusal may also come straight from connect, and the code must then be the same.
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  }
  // Blocking: refused at once.
  SOCKET e = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(e, (sockaddr*)&to, sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
}

TEST_F(Sockets, ReceiveTimeOutAndErrorsUseThePlatformCodes) {
  USHORT port;
  SOCKET server = Listen(&port);
  SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = Loopback(port);
  ASSERT_EQ(connect(c, (sockaddr*)&to, sizeof to), 0);
  // Winsock takes this time-out as a DWORD of milliseconds, not as a timeval.
  DWORD ms = 50;
  ASSERT_EQ(setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, (const char*)&ms, sizeof ms), 0);
  DWORD got = 0;
  int len = sizeof got;
  ASSERT_EQ(getsockopt(c, SOL_SOCKET, SO_RCVTIMEO, (char*)&got, &len), 0);
  EXPECT_EQ(got, 50u);
  char b;
  EXPECT_EQ(recv(c, &b, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);

  int type = 0;
  len = sizeof type;
  EXPECT_EQ(getsockopt(c, SOL_SOCKET, SO_TYPE, (char*)&type, &len), 0);
  EXPECT_EQ(type, SOCK_STREAM);
  // Two bytes are too few for the int result, so the call must fail and not write part of it.
  len = 2;
  EXPECT_EQ(getsockopt(c, SOL_SOCKET, SO_TYPE, (char*)&type, &len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

  // Sending after the own shutdown; closing twice; sets without sockets.
  EXPECT_EQ(shutdown(c, SD_SEND), 0);
  EXPECT_EQ(send(c, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
  EXPECT_EQ(closesocket(c), 0);
  EXPECT_EQ(closesocket(c), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(recv((SOCKET)0, &b, 1, 0), SOCKET_ERROR);  // standard input is no socket
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  fd_set empty;
  FD_ZERO(&empty);
  timeval tv{0, 0};
  EXPECT_EQ(select(0, &empty, nullptr, nullptr, &tv), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  fd_set stale;
  FD_ZERO(&stale);
  // c was closed above, so the set holds a number that no longer names a socket. Unlike the empty
  // set, this gives WSAENOTSOCK.
  FD_SET(c, &stale);
  EXPECT_EQ(select(0, &stale, nullptr, nullptr, &tv), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  sockaddr_in small{};
  // The length of 8 is shorter than the 16 bytes of a sockaddr_in.
  EXPECT_EQ(connect(server, (sockaddr*)&small, 8), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(socket(AF_INET, 99, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);
}

TEST(SocketStartup, CallsNeedStartupAndLastCleanupClosesSockets) {
  // This holds only while no start-up is outstanding, so tests that run earlier in the same
  // process must have paired each WSAStartup with a WSACleanup.
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  WSADATA d;
  // Version 0.9 is too low. The failed call must not count as a start-up: otherwise the two
  // clean-ups below would leave one open and the socket would survive.
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &d), WSAVERNOTSUPPORTED);
  ASSERT_EQ(WSAStartup(MAKEWORD(3, 0), &d), 0);
  // A request above the highest supported version succeeds and is given 2.2.
  EXPECT_EQ(d.wVersion, MAKEWORD(2, 2));
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &d), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(WSACleanup(), 0);  // one start-up left: the socket stays
  ULONG n;
  EXPECT_EQ(ioctlsocket(s, FIONREAD, &n), 0);
  EXPECT_EQ(WSACleanup(), 0);
  // Started again so that the next error concerns the socket itself. Without this the call would
  // fail with WSANOTINITIALISED and say nothing about whether the last clean-up closed it.
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &d), 0);
  EXPECT_EQ(ioctlsocket(s, FIONREAD, &n), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(WSACleanup(), 0);
}

}  // namespace
