// A blocking test client of the game server over host sockets: sends built
// packets or raw bytes and reads whole messages back (each wait bounded so a
// missing answer fails the test instead of hanging it).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/protocol.h"

class TestClient {
 public:
  TestClient(const std::string& address, uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~TestClient() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool ok() const { return fd_ >= 0; }

  bool SendRaw(const void* data, size_t n) {
    return fd_ >= 0 && send(fd_, data, n, MSG_NOSIGNAL) == (ssize_t)n;
  }
  bool Send(const NetPacket& p) { return SendRaw(&p, PacketSize(&p)); }

  // The next whole message; false when none comes within the wait or the
  // server closed the connection (closed() tells which).
  bool Next(NetMessage* m, int waitMs = 5000) {
    if (have_) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + (ptrdiff_t)(NET_HEADER_SIZE + last_));
      have_ = false;
    }
    for (;;) {
      if (buffer_.size() >= NET_HEADER_SIZE) {
        size_t length = buffer_[6] | (buffer_[7] << 8);
        if (buffer_.size() >= NET_HEADER_SIZE + length) {
          std::memcpy(&m->id, buffer_.data(), 2);
          std::memcpy(&m->subId, buffer_.data() + 2, 2);
          std::memcpy(&m->reserved, buffer_.data() + 4, 2);
          m->length = (WORD)length;
          m->payload = buffer_.data() + NET_HEADER_SIZE;
          have_ = true;
          last_ = length;
          return true;
        }
      }
      pollfd p{fd_, POLLIN, 0};
      if (fd_ < 0 || poll(&p, 1, waitMs) <= 0) return false;
      uint8_t chunk[4096];
      ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        closed_ = true;
        return false;
      }
      buffer_.insert(buffer_.end(), chunk, chunk + n);
    }
  }
  // The next message's result code when its id is the one given, else -1.
  int Result(WORD id) {
    NetMessage m;
    WORD code;
    if (!Next(&m) || m.id != id || !NetReadResult(m, &code)) return -1;
    return code;
  }
  // Asks for the current channel's record (CSM_QUERY_CHANNELINFO).
  bool QueryChannelInfo(ChannelInfo* out) {
    NetPacket p;
    NetBuildEmpty(&p, CSM_QUERY_CHANNELINFO);
    NetMessage m;
    return Send(p) && Next(&m) && NetReadChannelInfo(m, CSM_CHANNELINFO, out);
  }
  // True when the server closes the connection (without sending anything more).
  bool ClosedByServer() {
    NetMessage m;
    return !Next(&m) && closed_;
  }

 private:
  int fd_ = -1;
  std::vector<uint8_t> buffer_;
  bool have_ = false;
  size_t last_ = 0;
  bool closed_ = false;
};
