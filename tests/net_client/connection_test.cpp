// The connection layer against scripted loopback peers: the receive ring
// (wrap, a split header, a full ring holding messages back), partial frames,
// broken connections, the notify stack and the reply wait; connecting by
// address and by name; the silent server of a network start.
#include <gtest/gtest.h>

#include "tests/net_client/client_fixture.h"

namespace {

class Connection : public NetFixture {
 protected:
  // Connects a fresh session to the peer on 127.0.0.1.
  void Connect(CNetSession* s, WORD port) {
    s->Init();
    s->waitMode = NET_WAIT_POLL;
    ASSERT_EQ(s->ConnectDotted("127.0.0.1", port), 1);
  }
  // Pumps until n messages are queued (wall-time bound).
  static bool PumpUntilQueued(CNetSession* s, int n) {
    return WaitFor([&] {
      s->Pump(FALSE);
      return s->queued >= n;
    });
  }
  // Takes the oldest message and checks it is exactly the one sent.
  static void ExpectNext(CNetSession* s, const std::vector<BYTE>& sent) {
    const NetPacketHeader* m = s->GetMessage(TRUE);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(NET_HEADER_SIZE + m->length, sent.size());
    EXPECT_EQ(std::memcmp(m, sent.data(), sent.size()), 0);
  }
};

TEST_F(Connection, RingWrapsAtItsEndAndMessagesReadBackWhole) {
  struct Case {
    const char* name;
    size_t first, second, third;  // payload lengths
    DWORD writeAfterTwo;          // write position once the first two are queued
  } cases[] = {
      {"second ends exactly at the end", 504, 504, 92, 1024},
      {"third's header split by the end", 504, 500, 40, 1020},
      {"third's payload split by the end", 504, 400, 300, 920},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto m1 = RawPeer::Message(441, 1, k.first, 1), m2 = RawPeer::Message(500, 0, k.second, 50),
         m3 = RawPeer::Message(502, 7, k.third, 99);
    std::atomic<bool> more{false};
    RawPeer peer([&](int fd) {
      RawPeer::Put(fd, m1);
      RawPeer::Put(fd, m2);
      WaitFor([&] { return more.load(); });
      RawPeer::Put(fd, m3);
      RawPeer::Drain(fd, 2000);
    });
    CNetSession s;
    Connect(&s, peer.port());
    ASSERT_TRUE(PumpUntilQueued(&s, 2));
    EXPECT_EQ(s.writePos, k.writeAfterTwo);
    ExpectNext(&s, m1);
    more = true;
    ASSERT_TRUE(PumpUntilQueued(&s, 2));
    EXPECT_LT(s.writePos, s.readPos);  // the third went to the ring's start
    ExpectNext(&s, m2);
    ExpectNext(&s, m3);
    EXPECT_EQ(s.GetMessage(TRUE), nullptr);
    EXPECT_EQ(s.errorCode, 0);
    s.Disconnect();
    peer.CloseConnection();
  }
}

TEST_F(Connection, FullRingHoldsTheNextMessageBackUntilThereIsRoom) {
  std::vector<std::vector<BYTE>> sent;
  for (int i = 0; i < 6; ++i) sent.push_back(RawPeer::Message(441, 1, 292, (BYTE)(i * 17)));  // 300 bytes each
  RawPeer peer([&](int fd) {
    for (const auto& m : sent) RawPeer::Put(fd, m);
    RawPeer::Drain(fd, 3000);
  });
  CNetSession s;
  Connect(&s, peer.port());
  ASSERT_TRUE(PumpUntilQueued(&s, 3));
  // With the read position at 0 nothing can wrap: the fourth waits outside the ring.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Pump(FALSE), 0);
  EXPECT_EQ(s.queued, 3);
  size_t taken = 0;
  while (taken < sent.size()) {
    ExpectNext(&s, sent[taken++]);
    if (taken < sent.size()) {
      ASSERT_TRUE(PumpUntilQueued(&s, 1));
    }
  }
  EXPECT_NE(s.errorCode, NETERR_OVERFLOW);
  EXPECT_EQ(s.queued, 0);
}

TEST_F(Connection, FramesArrivingInPiecesAreQueuedOnlyWhenWhole) {
  auto m1 = RawPeer::Message(500, 0, 120, 3), m2 = RawPeer::Message(443, 1, 16, 60);
  std::vector<BYTE> all = m1;
  all.insert(all.end(), m2.begin(), m2.end());
  std::atomic<int> step{0};
  RawPeer peer([&](int fd) {
    // 3 header bytes, the rest of the header, half the payload, the rest.
    const size_t cuts[] = {3, 8, 68, all.size()};
    size_t at = 0;
    for (size_t c : cuts) {
      RawPeer::PutBytes(fd, all.data() + at, c - at);
      at = c;
      int expect = step.load() + 1;
      WaitFor([&] { return step.load() >= expect; });
    }
    RawPeer::Drain(fd, 2000);
  });
  CNetSession s;
  Connect(&s, peer.port());
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    s.Pump(FALSE);
    EXPECT_EQ(s.queued, 0) << "piece " << i;
    ++step;
  }
  ++step;
  ASSERT_TRUE(PumpUntilQueued(&s, 2));
  ExpectNext(&s, m1);
  ExpectNext(&s, m2);
}

TEST_F(Connection, BrokenConnectionClosesTheSocketAndTheNextPumpCannotPoll) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    int error;
  } cases[] = {
      {"peer closes", {}, NETERR_CLOSED},
      {"payload longer than any message", RawPeer::Message(500, 0, 0, 0), NETERR_BROKEN},
  };
  cases[1].bytes[6] = 0x01;  // length 513
  cases[1].bytes[7] = 0x02;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RawPeer peer([&](int fd) {
      if (!k.bytes.empty()) RawPeer::Put(fd, k.bytes);
      RawPeer::ShutdownWrite(fd);
      RawPeer::Drain(fd, 2000);
    });
    CNetSession s;
    Connect(&s, peer.port());
    int r = 1;
    ASSERT_TRUE(WaitFor([&] {
      r = s.Pump(FALSE);
      return s.sock == INVALID_SOCKET;
    }));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s.errorCode, k.error);
    EXPECT_EQ(s.sock, INVALID_SOCKET);
    EXPECT_EQ(s.Pump(FALSE), -1);
  }
}

TEST_F(Connection, NotifyStackHoldsFiveWindowsAndPostsQueuedMessagesToTheTop) {
  CNetSession s;
  s.Init();
  HWND w[6];
  for (int i = 0; i < 6; ++i)
    w[i] = CreateWindowExW(0, u"NetTestMain", u"w", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.PushNotifyWindow(w[i], NET_WM_NET_MESSAGES), 1);
  EXPECT_EQ(s.waitMode, NET_WAIT_POLL);
  EXPECT_EQ(s.PushNotifyWindow(w[5], NET_WM_NET_MESSAGES), 0);
  EXPECT_EQ(s.notifyDepth, 5);
  EXPECT_EQ(s.GetNotifyWindow(), w[4]);
  EXPECT_EQ(s.GetNotifyWindowBelow(w[4]), w[3]);
  EXPECT_EQ(s.GetNotifyWindowBelow(w[0]), nullptr);
  EXPECT_EQ(s.GetNotifyWindowBelow(w[5]), nullptr);
  for (int i = 0; i < 7; ++i) s.PopNotifyWindow();
  EXPECT_EQ(s.notifyDepth, 0);
  EXPECT_EQ(s.GetNotifyWindow(), nullptr);
  for (HWND h : w) DestroyWindow(h);
}

TEST_F(Connection, WaitReplyMatchesTheIdWithAnySubIdUnlessOneIsAwaited) {
  auto other = RawPeer::Message(443, 1, 16, 65), reply = RawPeer::Message(502, 77, 20, 9);
  RawPeer peer([&](int fd) {
    RawPeer::Put(fd, other);
    RawPeer::Put(fd, reply);
    RawPeer::Drain(fd, 3000);
  });
  CNetSession s;
  Connect(&s, peer.port());
  // Awaiting sub-id 78: no match within the wait, and the messages stay queued (no window, no discard).
  EXPECT_EQ(s.WaitReply(502, 78, WAITF_NO_BOX, 300), nullptr);
  EXPECT_EQ(s.awaitedId, 0);
  // Sub-id 0 takes the reply; discarding drops what no window takes.
  const NetPacketHeader* m = s.WaitReply(502, 0, WAITF_NO_BOX | WAITF_DISCARD, 3000);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->id, 502);
  EXPECT_EQ(m->subId, 77);
  EXPECT_EQ(std::memcmp(m, reply.data(), reply.size()), 0);
  EXPECT_EQ(s.queued, 0);
}

TEST_F(Connection, ChannelInfoRepliesOfAWrongSizeOrTypeAreRefused) {
  ChannelInfo good = NetMakeChannelInfo(u"Range", "ann", CHANNEL_TYPE_CHAT, 0);
  ChannelInfo none = good;
  none.type = 0;
  struct Case {
    const char* name;
    std::vector<BYTE> payload;
    int result;
  } cases[] = {
      {"whole", std::vector<BYTE>((BYTE*)&good, (BYTE*)&good + 112), 1},
      {"111 bytes", std::vector<BYTE>((BYTE*)&good, (BYTE*)&good + 111), 0},
      {"type 0", std::vector<BYTE>((BYTE*)&none, (BYTE*)&none + 112), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto m = RawPeer::Message(CSM_CHANNELINFO, 0, k.payload.size(), 0);
    std::memcpy(m.data() + NET_HEADER_SIZE, k.payload.data(), k.payload.size());
    RawPeer peer([&](int fd) {
      BYTE request[8];
      if (RawPeer::RecvExact(fd, request, 8)) RawPeer::Put(fd, m);
      RawPeer::Drain(fd, 2000);
    });
    CNetSession s;
    Connect(&s, peer.port());
    ChannelInfo out{};
    EXPECT_EQ(s.QueryChannelInfo(&out), k.result);
    if (k.result) {
      EXPECT_EQ(std::u16string(out.name), u"Range");
    }
    s.Disconnect();
  }
}

TEST_F(Connection, ServerTextConnectsByAddressOrByName) {
  struct Case {
    const char* server;
    int connected;
    int error;
  } cases[] = {
      {"127.0.0.1", 1, 0},
      {"localhost", 1, 0},  // a host name is resolved
      {"1nosuchhost.invalid", 0, NETERR_ADDRESS},  // leading digits, no address: looked up by name
      {"0.0.0.1", 0, -1},  // leading number 0: handed to the name lookup, which takes the address
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.server);
    RawPeer peer([](int fd) { RawPeer::Drain(fd, 500); });
    g_netClient.Init();
    EXPECT_EQ(NetConnectServer(k.server, peer.port()), k.connected);
    if (k.error >= 0) {
      EXPECT_EQ(g_netClient.errorCode, k.error);
    }
    g_netClient.Disconnect();
  }
}

class SilentServer : public Connection {
 protected:
  SilentServer() { driven_ = true; }
};

TEST_F(SilentServer, NetworkStartTimesOutWithNetworkTimeout) {
  RawPeer peer([](int fd) { RawPeer::Drain(fd, 20000); });
  SetServer("127.0.0.1", peer.port());
  EXPECT_EQ(NetStart(main_), 0);
  std::vector<std::u16string> boxes = BoxTexts();
  // No notify window is on the stack during the start: only the error text shows.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Network Timeout");
  EXPECT_EQ(plat::testing::MessageBoxes()[0].caption, u"Message");
  EXPECT_GE(plat::testing::Now(), NET_REPLY_TIMEOUT);
  EXPECT_EQ(g_netClient.sock, INVALID_SOCKET);  // network play stopped
  peer.CloseConnection();
}

TEST_F(SilentServer, MissingServerLocationIsReportedWithoutConnecting) {
  EXPECT_EQ(NetStart(main_), 0);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], u"Can't Find Server Location");
  EXPECT_EQ(g_netClient.sock, INVALID_SOCKET);
}

TEST(NetErrors, TextsOfTheClientCodes) {
  struct Case {
    int code, last;
    const char* text;
  } cases[] = {{NETERR_OVERFLOW, 0, "Data Buffer Overflow"}, {NETERR_CLOSED, 0, "Connection Closed"},
               {NETERR_ADDRESS, 0, "Unknown Address"},       {NETERR_TIMEOUT, 0, "Network Timeout"},
               {NETERR_RESPONSE, 51, "Invalid Response [channel full]"}, {99, 0, "Unknown Error"}};
  for (const Case& k : cases) EXPECT_STREQ(NetErrorText(k.code, k.last), k.text);
}

}  // namespace
