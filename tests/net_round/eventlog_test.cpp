// The event log on its own: entry sizes, acknowledgement masks, the trim of
// fully acknowledged entries and a full log.
#include <gtest/gtest.h>

#include <cstring>

#include "net/eventlog.h"

namespace {

// Copies the head out of the raw bytes instead of casting the pointer, so an entry may start at
// any address in a byte buffer.
NetEventEntryHead HeadOf(const uint8_t* entry) {
  NetEventEntryHead h;
  std::memcpy(&h, entry, sizeof h);
  return h;
}

// The seven listed values are followed by zeros up to 32 bytes, enough for the largest event
// appended here. The third byte is 5, so a zero after a two-byte event shows padding and not a
// copy that ran on.
const uint8_t kData[32] = {7, 6, 5, 4, 3, 2, 1};

}  // namespace

TEST(EventLog, EntriesAreRoundedToFourAndNumberedFromOne) {
  struct Case {
    // An entry is a 12-byte head plus the data, rounded up to four: 2 bytes give 14, stored as 16,
    // while 28 bytes give exactly 40.
    uint32_t type, size, entry;
  } cases[] = {{2, 2, 16}, {5, 8, 20}, {1, 16, 28}, {3, 28, 40}, {4, 32, 44}};
  CEventLog log;
  ASSERT_EQ(log.Create(2), 1);
  EXPECT_EQ(log.allMask, 3u);
  uint32_t used = 0, seq = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(NetEventDataSize(c.type), c.size);
    EXPECT_EQ(log.Append(c.type, c.size, kData, 0), seq++);
    used += c.entry;
    EXPECT_EQ(log.used, used) << "type " << c.type;
  }
  EXPECT_EQ(log.count, 5);
  EXPECT_TRUE(log.IsNextSequence(6));
  // The stored entry keeps its data and zero padding.
  uint8_t out[NET_EVENT_ENTRY_MAX];
  // Player 0 has applied nothing (0), so the entry after that is the oldest, sequence 1. Its data
  // starts at byte 12, behind the head.
  ASSERT_EQ(log.NextFor(out, 0, 0), 1);
  NetEventEntryHead h = HeadOf(out);
  EXPECT_EQ(h.entrySize, 16u);
  EXPECT_EQ(h.sequence, 1u);
  EXPECT_EQ(h.type, 2);
  EXPECT_EQ(out[12], 7);
  EXPECT_EQ(out[13], 6);
  EXPECT_EQ(out[14], 0);
  EXPECT_EQ(out[15], 0);
}

TEST(EventLog, AcknowledgedEntriesAreTrimmedOnePerCall) {
  CEventLog log;
  ASSERT_EQ(log.Create(3), 1);
  for (int i = 0; i < 3; ++i) log.Append(5, 8, kData, 0);
  // Player 1 has the first two; player 2 the first three; player 0 none.
  EXPECT_EQ(log.NextFor(nullptr, 1, 2), 1);
  EXPECT_EQ(log.NextFor(nullptr, 2, 3), 0);  // nothing later for it
  log.TrimAcknowledged();
  EXPECT_EQ(log.count, 3) << "player 0 still lacks the oldest";
  uint8_t out[NET_EVENT_ENTRY_MAX];
  // The last argument acknowledges entries 1 and 2 for player 0. Entry 1 then has all three marks
  // and goes; entry 2 is just as complete but waits for the next trim.
  ASSERT_EQ(log.Fetch(out, 0, 2), 1);  // applied up to 2: the next is 3
  EXPECT_EQ(HeadOf(out).sequence, 3u);
  EXPECT_EQ(log.count, 2) << "one entry per call";
  log.TrimAcknowledged();
  EXPECT_EQ(log.count, 1);
  // Entry 3 has only player 2's mark, since player 0 has acknowledged no further than 2 and player
  // 1 likewise.
  log.TrimAcknowledged();
  EXPECT_EQ(log.count, 1) << "player 1 lacks the third";
  EXPECT_EQ(HeadOf(log.buffer).sequence, 3u);
  // A dropped player is no longer awaited.
  log.RemovePlayer(1);
  // With player 1 out of the mask, player 0's acknowledgement of 3 was the last one missing, so
  // this fetch empties the log.
  EXPECT_EQ(log.Fetch(out, 0, 3), 0);
  EXPECT_EQ(log.count, 0);
  EXPECT_EQ(log.used, 0u);
}

TEST(EventLog, PlayerIndexesAboveSevenAndEmptyLogsYieldNothing) {
  CEventLog log;
  EXPECT_EQ(log.Append(5, 8, kData, 0), 0u) << "no buffer before Create";
  ASSERT_EQ(log.Create(4), 1);
  EXPECT_EQ(log.NextFor(nullptr, 0, 0), 0);
  log.Append(5, 8, kData, 0);
  EXPECT_EQ(log.NextFor(nullptr, 8, 0), 0);
  EXPECT_EQ(log.NextFor(nullptr, -1, 0), 0);
  EXPECT_EQ(log.NextFor(nullptr, 7, 0), 1);
  EXPECT_EQ(log.Append(5, 40, kData, 0), 0u) << "larger than any event";
}

TEST(EventLog, AFullLogRefusesTheEntryAndKeepsItsSequence) {
  CEventLog log;
  ASSERT_EQ(log.Create(2), 1);
  const uint32_t fit = NET_EVENT_LOG_CAPACITY / 44;  // ball stops
  for (uint32_t i = 1; i <= fit; ++i) ASSERT_EQ(log.Append(4, 32, kData, 0), i);
  EXPECT_EQ(log.Append(4, 32, kData, 0), 0u);
  EXPECT_EQ(log.count, int32_t(fit));
  EXPECT_TRUE(log.IsNextSequence(fit + 1));
  // The refused ball stop used up no number, so the next entry gets fit + 1. It needs 16 bytes,
  // which must be left over after the 44-byte entries.
  EXPECT_EQ(log.Append(2, 2, kData, 0), fit + 1) << "a smaller entry still fits";
  log.DecrementPending();
  EXPECT_EQ(log.pending, 0u);
}

TEST(EventLog, ReceivedEventsWaitOnlyForTheLocalPlayer) {
  CEventLog log;
  ASSERT_EQ(log.Create(3), 1);
  const NetEventHead head{8, 1, 0, 5};
  EXPECT_EQ(log.AppendReceived(head, kData, 1), 1u);
  // The entry starts with every player marked except local player 1: 0b111 without bit 1 is 0b101.
  EXPECT_EQ(HeadOf(log.buffer).ackMask, 0b101);
  uint8_t out[NET_EVENT_ENTRY_MAX];
  EXPECT_EQ(log.Fetch(out, 0, 0), 0) << "player 0 has it";
  EXPECT_EQ(log.Fetch(out, 1, 0), 1);
  EXPECT_EQ(log.count, 1);
  EXPECT_EQ(log.Fetch(out, 1, 1), 0);  // applied: marked and trimmed
  EXPECT_EQ(log.count, 0);
}
