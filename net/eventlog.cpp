/*
 * Stores events in one byte buffer until the players have them, so that lost ones can be sent
 * again. Append adds an entry under the next sequence number; Fetch takes a player's
 * acknowledgement, copies out the next entry that player lacks and drops the oldest entry once all
 * have it. Create must run first, since without a buffer Append and Fetch return 0.
 */
#include "net/eventlog.h"

#include <cstring>
#include <new>

uint32_t NetEventDataSize(uint32_t type) {
  switch (type) {
    case 1: return 16;  // environment
    case 2: return 2;   // new owner
    case 3: return 28;  // shot
    case 4: return 32;  // ball stop
    case 5: return 8;   // penalty
    default: return 0;
  }
}

CEventLog& NetEventLog() {
  static CEventLog log;
  return log;
}

CEventLog::~CEventLog() { delete[] buffer; }

int CEventLog::Create(uint32_t n, uint32_t cap) {
  delete[] buffer;
  buffer = new (std::nothrow) uint8_t[cap ? cap : 1];
  used = 0;
  count = 0;
  pending = 0;
  nextSequence = 1;
  if (!buffer) {
    capacity = 0;
    return 0;
  }
  capacity = cap;
  players = n;
  // Four players give 15. A shift by 32 would be undefined, hence the separate case.
  allMask = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
  return 1;
}

uint32_t CEventLog::Append(uint32_t type, uint32_t size, const void* data, uint16_t mask) {
  // Runs ahead of the checks, so the observer also sees events that are then refused.
  if (observer) observer(type, size, data, mask, nextSequence);
  if (!buffer || size > NET_EVENT_DATA_MAX || (size && !data)) return 0;
  const uint32_t entrySize = NetEventEntrySize(size);
  // A full log refuses the event without using up its sequence number.
  if (used + entrySize > capacity) return 0;
  NetEventEntryHead head{entrySize, nextSequence, mask, uint16_t(type)};
  uint8_t* at = buffer + used;
  std::memset(at, 0, entrySize);
  std::memcpy(at, &head, sizeof head);
  if (size) std::memcpy(at + sizeof head, data, size);
  used += entrySize;
  ++count;
  return nextSequence++;
}

uint32_t CEventLog::AppendReceived(const NetEventHead& head, const void* data, int localPlayer) {
  // Everyone but the local player counts as having it: four players with local player 2 give 15 &
  // ~4 = 11.
  const uint16_t mask = uint16_t(allMask & ~(localPlayer >= 0 && localPlayer < 16 ? 1u << localPlayer : 0u));
  return Append(head.type, head.size, data, mask);
}

int CEventLog::NextFor(uint8_t* out, int player, uint32_t sequence) {
  if (!buffer || count <= 0 || player < 0 || player > 7) return 0;
  const uint16_t bit = uint16_t(1u << player);
  for (uint32_t at = 0; at + sizeof(NetEventEntryHead) <= used;) {
    NetEventEntryHead head;
    std::memcpy(&head, buffer + at, sizeof head);
    // A size below the head's would stall the walk, one past used would leave the data.
    if (head.entrySize < sizeof head || at + head.entrySize > used) return 0;
    if (!(head.ackMask & bit)) {
      // Acknowledgement is cumulative: having one sequence implies having the earlier ones.
      if (head.sequence <= sequence) {
        head.ackMask = uint16_t(head.ackMask | bit);
        std::memcpy(buffer + at, &head, sizeof head);
      } else {
        if (out) std::memcpy(out, buffer + at, head.entrySize <= NET_EVENT_ENTRY_MAX ? head.entrySize : NET_EVENT_ENTRY_MAX);
        return 1;
      }
    }
    at += head.entrySize;
  }
  return 0;
}

void CEventLog::TrimAcknowledged() {
  if (!buffer || count <= 0 || used < sizeof(NetEventEntryHead)) return;
  NetEventEntryHead head;
  std::memcpy(&head, buffer, sizeof head);
  // ackMask has 16 bits, so allMask is cut to match. At most one entry goes per call, from the
  // front.
  if ((head.ackMask & allMask) != (allMask & 0xFFFFu) || head.entrySize > used) return;
  std::memmove(buffer, buffer + head.entrySize, used - head.entrySize);
  used -= head.entrySize;
  --count;
}

int CEventLog::Fetch(uint8_t* out, int player, uint32_t sequence) {
  const int found = NextFor(out, player, sequence);
  TrimAcknowledged();
  return found;
}

void CEventLog::RemovePlayer(int player) {
  // Entries waiting only for this player can then be trimmed.
  if (player >= 0 && player < 32) allMask &= ~(1u << player);
}

void CEventLog::DecrementPending() {
  if (pending > 0) --pending;
}

void CEventLog::Reset(uint32_t sequence) {
  // The buffer, player mask and pending count are kept.
  used = 0;
  count = 0;
  nextSequence = sequence;
}

void CEventLog::Free() {
  delete[] buffer;
  buffer = nullptr;
  used = 0;
  count = 0;
  pending = 0;
}
