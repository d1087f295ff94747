/*
 * Plays the far end of a TCP connection for a test. The constructor binds, listens and starts a
 * thread that waits up to 20 seconds for a client, then passes the accepted descriptor to the
 * script, which sends and reads through the static helpers. The destructor joins that thread, so a
 * script that never returns would hang it.
 */
#include "tests/net_client/raw_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

struct RawPeer::Impl {
  int listen = -1, fd = -1;
  uint16_t port = 0;
  std::thread thread;
};

RawPeer::RawPeer(std::function<void(int fd)> script, const char* address) : impl_(std::make_unique<Impl>()) {
  Impl* p = impl_.get();
  p->listen = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(p->listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, address, &a.sin_addr);
  bind(p->listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(p->listen, 4);
  socklen_t n = sizeof a;
  // The port was left 0, so the kernel picked a free one, and it is read back here before the
  // client needs it.
  getsockname(p->listen, reinterpret_cast<sockaddr*>(&a), &n);
  p->port = ntohs(a.sin_port);
  p->thread = std::thread([p, script] {
    pollfd w{p->listen, POLLIN, 0};
    if (poll(&w, 1, 20000) <= 0) return;
    p->fd = accept(p->listen, nullptr, nullptr);
    if (p->fd >= 0 && script) script(p->fd);
  });
}

RawPeer::~RawPeer() {
  // Wakes a thread still in poll; its accept then fails and the script is skipped. Descriptors are
  // closed only after the join.
  shutdown(impl_->listen, SHUT_RDWR);
  impl_->thread.join();
  if (impl_->fd >= 0) close(impl_->fd);
  close(impl_->listen);
}

uint16_t RawPeer::port() const { return impl_->port; }

void RawPeer::CloseConnection() {
  if (impl_->fd >= 0) shutdown(impl_->fd, SHUT_RDWR);
}

std::vector<uint8_t> RawPeer::Message(uint16_t id, uint16_t sub, size_t n, uint8_t seed) {
  std::vector<uint8_t> m(8 + n);
  std::memcpy(m.data(), &id, 2);
  std::memcpy(m.data() + 2, &sub, 2);
  uint16_t len = (uint16_t)n;
  // Bytes 4 and 5 stay zero; the payload starts at 8.
  std::memcpy(m.data() + 6, &len, 2);
  for (size_t i = 0; i < n; ++i) m[8 + i] = (uint8_t)(seed + i);
  return m;
}

void RawPeer::Put(int fd, const std::vector<uint8_t>& bytes) { PutBytes(fd, bytes.data(), bytes.size()); }

void RawPeer::PutBytes(int fd, const uint8_t* data, size_t n) { send(fd, data, n, MSG_NOSIGNAL); }

void RawPeer::ShutdownWrite(int fd) { shutdown(fd, SHUT_WR); }

bool RawPeer::RecvExact(int fd, uint8_t* buffer, size_t n) {
  return recv(fd, buffer, n, MSG_WAITALL) == (ssize_t)n;
}

void RawPeer::Drain(int fd, int waitMs) {
  uint8_t chunk[1024];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, waitMs) > 0 && recv(fd, chunk, sizeof chunk, 0) > 0) {}
}
