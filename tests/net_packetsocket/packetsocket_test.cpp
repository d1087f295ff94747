// The packet socket over loopback: wire forms of both headers, assembly of
// split packets, the request's waits, cancel and errors, the receive ring.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "library/packetsocket.h"

namespace {

// A listening packet socket on loopback and a peer thread that serves one
// accepted connection with raw socket calls.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WSAStartup(0x0101, &wsa_), 0);
    ASSERT_EQ(listener_.Bind(0), 1);
    ASSERT_EQ(listener_.Listen(), 1);
    sockaddr_in a{};
    int len = sizeof a;
    ASSERT_EQ(getsockname(listener_.socket, (sockaddr*)&a, &len), 0);
    port_ = ntohs(a.sin_port);
  }
  void TearDown() override {
    if (peer_.joinable()) peer_.join();
    delete accepted_;
    listener_.Close();
    WSACleanup();
  }
  // Runs body on the accepted connection in a thread of its own.
  void Serve(std::function<void(SOCKET)> body) {
    peer_ = std::thread([this, body] {
      accepted_ = listener_.Accept();
      if (accepted_) body(accepted_->socket);
    });
  }
  void Connect(CPacketSocket& s) { ASSERT_EQ(s.Connect("127.0.0.1", port_), 0); }
  static std::vector<BYTE> ReadExactly(SOCKET s, size_t n) {
    std::vector<BYTE> out(n);
    size_t got = 0;
    while (got < n) {
      int r = recv(s, (char*)out.data() + got, (int)(n - got), 0);
      if (r <= 0) break;
      got += (size_t)r;
    }
    out.resize(got);
    return out;
  }
  static void SendPieces(SOCKET s, const std::vector<std::vector<BYTE>>& pieces) {
    for (const auto& p : pieces) {
      send(s, (const char*)p.data(), (int)p.size(), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let each piece travel alone
    }
  }

  WSADATA wsa_;
  CPacketSocket listener_;
  CPacketSocket* accepted_ = nullptr;
  std::thread peer_;
  WORD port_ = 0;
};

TEST_F(Loopback, BothHeaderFormsGoOnTheWireAsSpecified) {
  struct Case {
    DWORD headerSize;
    WORD type;
    std::vector<BYTE> wire;
  } cases[] = {
      {4, 0x0102, {0x01, 0x02, 0x00, 0x03, 'a', 'b', 'c'}},
      {8, 100, {0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 'a', 'b', 'c'}},
  };
  std::vector<std::vector<BYTE>> seen;
  Serve([&](SOCKET s) {
    seen.push_back(ReadExactly(s, 7));
    seen.push_back(ReadExactly(s, 11));
  });
  CPacketSocket c;
  Connect(c);
  for (const Case& k : cases) {
    c.headerSize = k.headerSize;
    std::memset(c.packet, 0, 8);
    c.packet[0] = (BYTE)k.type;
    c.packet[1] = (BYTE)(k.type >> 8);
    c.SetPayloadLength(3);
    std::memcpy(c.Payload(), "abc", 3);
    EXPECT_EQ(c.Send(), (int)k.wire.size());
    EXPECT_EQ(c.PacketType(), k.type);  // the buffer keeps host order
  }
  peer_.join();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], cases[0].wire);
  EXPECT_EQ(seen[1], cases[1].wire);
}

TEST_F(Loopback, PacketsSplitAnywhereAreAssembledInOrder) {
  // A 4-byte header in two pieces, then a payload in three.
  Serve([&](SOCKET s) {
    SendPieces(s, {{0x01}, {0x02, 0x00, 0x06}, {'o', 'n'}, {'e', 't'}, {'w', 'o'}});
    // An 8-byte header with a payload in three pieces.
    SendPieces(s, {{0xc8, 0, 0, 0, 0, 0, 5, 0, 'x'}, {'y', 'z'}, {'!', '?'}});
  });
  CPacketSocket c;
  Connect(c);
  ASSERT_EQ(c.Receive(), 10);
  EXPECT_EQ(c.PacketType(), 0x0102);
  EXPECT_EQ(c.PayloadLength(), 6);
  EXPECT_EQ(std::memcmp(c.Payload(), "onetwo", 6), 0);
  c.headerSize = 8;
  ASSERT_EQ(c.Receive(), 13);
  EXPECT_EQ(c.PacketType(), 200);
  EXPECT_EQ(std::memcmp(c.Payload(), "xyz!?", 5), 0);
  EXPECT_EQ(c.lastError, 0);
}

TEST_F(Loopback, RequestGetsItsReplyOrTellsWhyNot) {
  Serve([&](SOCKET s) {
    // 1: the reply it waits for, 2: a reply of another type.
    for (BYTE reply : {201, 204}) {
      auto req = ReadExactly(s, 8 + 4);
      BYTE out[10] = {reply, 0, 0, 0, 0, 0, 2, 0, req[8], 0};
      send(s, (const char*)out, 10, 0);
    }
    // 3: the header, then the peer closes.
    ReadExactly(s, 8 + 4);
    BYTE head[8] = {201, 0, 0, 0, 0, 0, 2, 0};
    send(s, (const char*)head, 8, 0);
    shutdown(s, SD_BOTH);
  });
  CPacketSocket c;
  c.headerSize = 8;
  Connect(c);
  EXPECT_EQ(c.Request(101, "ping", 4, 201, 5, nullptr), 0);
  EXPECT_EQ(c.Payload()[0], 'p');
  EXPECT_EQ(c.Request(101, "ping", 4, 201, 5, nullptr), -1);
  EXPECT_EQ(c.lastError, -1);
  EXPECT_EQ(c.PacketType(), 204);  // the other reply stays in the buffer
  EXPECT_EQ(c.Request(101, "ping", 4, 201, 5, nullptr), PSE_IO);
  EXPECT_EQ(c.Receive(), -1);
  EXPECT_EQ(c.lastError, PSE_CLOSED);
}

TEST_F(Loopback, SilentPeerTimesOutAndCancelEndsTheWait) {
  std::atomic<bool> done{false};
  Serve([&](SOCKET) {
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  CPacketSocket c;
  c.headerSize = 8;
  Connect(c);
  EXPECT_EQ(c.Request(104, "id", 2, 204, 1, nullptr), PSE_TIMEOUT);  // one step of one second
  volatile int cancel = 1;
  EXPECT_EQ(c.Request(104, "id", 2, 204, 30, &cancel), PSE_CANCELLED);
  cancel = 0;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = 1;
  });
  EXPECT_EQ(c.Request(104, "id", 2, 204, 30, &cancel), PSE_CANCELLED);
  canceller.join();
  done = true;
}

TEST_F(Loopback, LengthsBeyondTheBufferAreRefused) {
  Serve([&](SOCKET s) {
    BYTE head[4] = {0x00, 0x07, 0xff, 0xff};  // 65535 bytes announced
    send(s, (const char*)head, 4, 0);
  });
  CPacketSocket c;
  Connect(c);
  EXPECT_EQ(c.Receive(), -1);
  EXPECT_EQ(c.lastError, PSE_IO);
  c.headerSize = 8;
  c.SetPayloadLength(8193);
  EXPECT_EQ(c.Send(), -1);
  EXPECT_EQ(c.lastError, PSE_IO);
  std::vector<BYTE> big(8193);
  EXPECT_EQ(c.Request(1, big.data(), (DWORD)big.size(), 2, 1, nullptr), PSE_IO);
}

TEST(PacketSocket, ConnectAndReceiveWithoutAServer) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(0x0101, &wsa), 0);
  CPacketSocket listener;
  ASSERT_EQ(listener.Bind(0), 1);  // bound, never listening: connects are refused
  sockaddr_in a{};
  int len = sizeof a;
  getsockname(listener.socket, (sockaddr*)&a, &len);
  CPacketSocket c;
  EXPECT_EQ(c.Connect("127.0.0.1", ntohs(a.sin_port)), -1);
  EXPECT_EQ(c.lastError, PSE_CONNECT);
  EXPECT_EQ(c.socket, INVALID_SOCKET);
  EXPECT_EQ(c.Receive(), -1);
  EXPECT_EQ(c.lastError, PSE_CLOSED);
  EXPECT_EQ(c.Send(), -1);
  EXPECT_EQ(c.Select(PSS_READ, 0), -1);
  WSACleanup();
}

// Fills the buffer with a packet of the given type and payload size.
void Fill(CPacketSocket& s, WORD type, WORD n) {
  s.packet[0] = (BYTE)type;
  s.packet[1] = (BYTE)(type >> 8);
  s.SetPayloadLength(n);
  for (WORD i = 0; i < n; ++i) s.Payload()[i] = (BYTE)(type + i);
}

TEST(PacketSocket, RingKeepsWholePacketsAcrossItsEnd) {
  CPacketSocket s;
  s.headerSize = 8;
  // 3 packets of 5000 bytes fill most of the ring; the fourth must wrap.
  for (WORD t = 1; t <= 3; ++t) {
    Fill(s, t, 4992);
    ASSERT_EQ(s.QueuePush(), 1);
  }
  Fill(s, 9, 4992);
  EXPECT_EQ(s.QueuePush(), 0);  // full, overwrite off
  ASSERT_EQ(s.QueuePop(), 5000);
  EXPECT_EQ(s.PacketType(), 1);
  Fill(s, 4, 4992);
  ASSERT_EQ(s.QueuePush(), 1);  // crosses the end of the ring
  // With overwrite the oldest packet makes room.
  s.overwrite = 1;
  Fill(s, 5, 4992);
  ASSERT_EQ(s.QueuePush(), 1);
  for (WORD t : {3, 4, 5}) {
    ASSERT_EQ(s.QueuePop(), 5000);
    EXPECT_EQ(s.PacketType(), t);
    bool intact = true;
    for (WORD i = 0; i < 4992; ++i) intact = intact && s.Payload()[i] == (BYTE)(t + i);
    EXPECT_TRUE(intact) << t;
  }
  EXPECT_EQ(s.QueuePop(), 0);
}

TEST_F(Loopback, PumpWithoutAWindowEndsWithTheMarker) {
  Serve([&](SOCKET) {});
  CPacketSocket c;
  Connect(c);
  Fill(c, 7, 3);
  ASSERT_EQ(c.QueuePush(), 1);
  EXPECT_EQ(c.Pump(0), -1);
  EXPECT_EQ(c.socket, INVALID_SOCKET);
  EXPECT_EQ(c.Next(), 7);  // what was queued comes first
  EXPECT_EQ(c.PacketType(), 7);
  EXPECT_EQ(c.Next(), -1);
  EXPECT_EQ(c.lastError, PSE_CLOSED);
}

}  // namespace
