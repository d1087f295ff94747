// A listening loopback socket whose one accepted connection runs a script on
// a thread of its own (host sockets, kept out of the platform's socket header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RawPeer {
 public:
  explicit RawPeer(std::function<void(int fd)> script, const char* address = "127.0.0.1");
  ~RawPeer();
  uint16_t port() const;
  void CloseConnection();

  // One message with a payload of n bytes, each byte (seed + i).
  static std::vector<uint8_t> Message(uint16_t id, uint16_t sub, size_t n, uint8_t seed);
  static void Put(int fd, const std::vector<uint8_t>& bytes);
  static void PutBytes(int fd, const uint8_t* data, size_t n);
  static void ShutdownWrite(int fd);
  static bool RecvExact(int fd, uint8_t* buffer, size_t n);
  // Reads until the peer closes or nothing comes for waitMs.
  static void Drain(int fd, int waitMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
