// The acknowledged event log of a networked round: entries back to back,
// oldest first, each with the mask of the players that have it.
#pragma once

#include <cstdint>

#include "net/protocol.h"

constexpr uint32_t NET_EVENT_LOG_CAPACITY = 2048;
// Largest event data (the ball stop) and the largest entry.
constexpr uint32_t NET_EVENT_DATA_MAX = 32;
constexpr uint32_t NET_EVENT_ENTRY_MAX = sizeof(NetEventEntryHead) + NET_EVENT_DATA_MAX;

// The data size of an event type; 0 for an unknown type.
uint32_t NetEventDataSize(uint32_t type);
// Entry size of an event with n data bytes: n + 12 rounded up to 4.
inline uint32_t NetEventEntrySize(uint32_t n) { return (n + uint32_t(sizeof(NetEventEntryHead)) + 3u) & ~3u; }

class CEventLog {
 public:
  CEventLog() = default;
  ~CEventLog();
  CEventLog(const CEventLog&) = delete;
  CEventLog& operator=(const CEventLog&) = delete;

  int Create(uint32_t players, uint32_t capacity = NET_EVENT_LOG_CAPACITY);
  // The entry's sequence; 0 when the event is malformed or does not fit.
  uint32_t Append(uint32_t type, uint32_t size, const void* data, uint16_t mask);
  uint32_t AppendReceived(const NetEventHead& head, const void* data, int localPlayer);
  bool IsNextSequence(uint32_t sequence) const { return sequence == nextSequence; }
  // Marks every entry up to sequence as had by the player and copies out
  // (NET_EVENT_ENTRY_MAX bytes at most) the first later one it lacks.
  int NextFor(uint8_t* out, int player, uint32_t sequence);
  void TrimAcknowledged();
  int Fetch(uint8_t* out, int player, uint32_t sequence);
  void RemovePlayer(int player);
  void DecrementPending();
  void Reset(uint32_t sequence);
  void Free();
  bool Exists() const { return buffer != nullptr; }

  uint8_t* buffer = nullptr;
  uint32_t allMask = 255;
  uint32_t used = 0;
  uint32_t capacity = NET_EVENT_LOG_CAPACITY;
  int32_t count = 0;
  uint32_t players = 0;
  uint32_t nextSequence = 1;
  uint32_t pending = 0;
  // Called with every event before it is stored (the sync log).
  void (*observer)(uint32_t type, uint32_t size, const void* data, uint32_t mask, uint32_t sequence) = nullptr;
};

// The networked round's log, next to the network client.
CEventLog& NetEventLog();
