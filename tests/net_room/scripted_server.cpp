/*
 * Plays the server's end of one loopback connection. The peer's thread reads an 8-byte header,
 * takes the payload length from its last two bytes, reads that payload and passes the whole
 * message to the script, until stop is set or a read fails. Script and test may both send, so one
 * lock keeps their messages from mixing.
 */
#include "tests/net_room/scripted_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <mutex>

#include "tests/net_client/raw_peer.h"

struct ScriptedServer::Impl {
  std::mutex sendLock;
  std::atomic<int> fd{-1};
  std::atomic<bool> stop{false}, connected{false};
  std::unique_ptr<RawPeer> peer;
};

ScriptedServer::ScriptedServer(Script script, Hooks hooks) : impl_(std::make_unique<Impl>()) {
  Impl* p = impl_.get();
  p->peer = std::make_unique<RawPeer>([this, p, script, hooks](int fd) {
    // Each message goes out at once: a test on the driven clock would
    // otherwise take a small answer held back for the previous one's
    // acknowledgement as an answer that never came.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The descriptor is stored before connected is set, so once WaitConnected returns true, attach
    // has run and Send has a socket to write to.
    p->fd = fd;
    if (hooks.attach) hooks.attach();
    p->connected = true;
    for (;;) {
      pollfd w{fd, POLLIN, 0};
      // With an idle hook the poll returns at once and the hook does the waiting; otherwise 20 ms
      // bounds how late stop is noticed.
      const int r = poll(&w, 1, hooks.idle ? 0 : 20);
      if (p->stop) break;
      if (r <= 0) {
        if (hooks.idle) hooks.idle();
        continue;
      }
      std::vector<uint8_t> m(8);
      if (!RawPeer::RecvExact(fd, m.data(), 8)) break;
      uint16_t length;
      std::memcpy(&length, m.data() + 6, 2);
      m.resize(8 + size_t(length));
      if (length && !RawPeer::RecvExact(fd, m.data() + 8, length)) break;
      if (script) script(m, *this);
    }
    if (hooks.detach) hooks.detach();
  });
}

ScriptedServer::~ScriptedServer() {
  impl_->stop = true;
  impl_->peer->CloseConnection();
  impl_->peer.reset();
}

uint16_t ScriptedServer::port() const { return impl_->peer->port(); }

bool ScriptedServer::WaitConnected(int ms) {
  for (int i = 0; i < ms && !impl_->connected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return impl_->connected;
}

void ScriptedServer::Send(const void* data, size_t n) {
  std::lock_guard<std::mutex> l(impl_->sendLock);
  if (impl_->fd >= 0) RawPeer::PutBytes(impl_->fd, static_cast<const uint8_t*>(data), n);
}

void ScriptedServer::Close() { impl_->peer->CloseConnection(); }
