// The socket functions over loopback: a packet sent whole and read back.
#include <gtest/gtest.h>

#include <vector>

#include "net/netsocket.h"

// The counters are compared with exact totals, so they must stand at 0 when this test begins and
// the one packet below must be all that is counted.
TEST(NetSocket, PacketTravelsOverLoopbackAndIsCounted) {
  ASSERT_EQ(NetStartupWinsock(), 1);
  EXPECT_EQ(NetBytesSent(), 0u);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(listener, INVALID_SOCKET);
  // Port 0 lets the system pick a free port; getsockname then reads it back in network byte order,
  // which is why ntohs is applied before connecting.
  ASSERT_EQ(NetBindAddress(listener, 0, INADDR_LOOPBACK), 1);
  ASSERT_EQ(listen(listener, 1), 0);
  sockaddr_in a{};
  int len = sizeof a;
  ASSERT_EQ(getsockname(listener, (sockaddr*)&a, &len), 0);

  SOCKET client = NetOpenConnection(INADDR_LOOPBACK, ntohs(a.sin_port));
  ASSERT_NE(client, INVALID_SOCKET);
  SOCKET server = NetAccept(listener);
  ASSERT_NE(server, INVALID_SOCKET);
  // Nothing has been sent yet, so a wait of 0 ms gives 3; once data or a close is there to be
  // read, the same call gives 0.
  EXPECT_EQ(NetWaitReadable(server, 0), 3);

  NetPacket p;
  ASSERT_TRUE(NetBuildLogin(&p, "golfer", "pw"));
  ASSERT_EQ(PacketSend(&p, client), 56);
  EXPECT_EQ(NetBytesSent(), 56u);
  ASSERT_EQ(NetWaitReadable(server, 2000), 0);
  std::vector<BYTE> got;
  BYTE buffer[NET_PACKET_SIZE];
  // TCP keeps no packet boundaries, so the 56 bytes may come in several reads. The loop gathers
  // them and gives up once 2000 ms pass with nothing new.
  while (got.size() < 56 && NetWaitReadable(server, 2000) == 0) {
    int n = NetRecv(server, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    got.insert(got.end(), buffer, buffer + n);
  }
  EXPECT_EQ(NetBytesReceived(), 56u);
  NetMessage m;
  ASSERT_TRUE(NetMessageFromBytes(got.data(), got.size(), &m));
  NetLoginRequest login;
  ASSERT_TRUE(NetReadLogin(m, &login));
  EXPECT_STREQ(login.userId, "golfer");

  // The peer's close reads as 0 bytes; closing twice is harmless.
  NetCloseSocket(&client);
  EXPECT_EQ(client, INVALID_SOCKET);
  NetCloseSocket(&client);
  ASSERT_EQ(NetWaitReadable(server, 2000), 0);
  EXPECT_EQ(NetRecv(server, buffer, sizeof buffer), 0);
  NetCloseSocket(&server);
  NetCloseSocket(&listener);
  WSACleanup();
}

TEST(NetSocket, ConnectionRefusedGivesInvalidSocket) {
  ASSERT_EQ(NetStartupWinsock(), 1);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(NetBindAddress(s, 0, INADDR_LOOPBACK), 1);
  sockaddr_in a{};
  int len = sizeof a;
  ASSERT_EQ(getsockname(s, (sockaddr*)&a, &len), 0);
  // Bound but not listening: nothing accepts on that port.
  EXPECT_EQ(NetOpenConnection(INADDR_LOOPBACK, ntohs(a.sin_port)), INVALID_SOCKET);
  NetCloseSocket(&s);
  WSACleanup();
}
