// Two handhelds' event logs through a round of 18 holes and two players:
// per stroke a new owner, a shot and a ball stop, per hole the environment.
// The owner stores and applies its events, the receiver stores, acknowledges
// and applies them, and both trim what everyone has. Reports events per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "net/eventlog.h"

namespace {

void PassEvent(CEventLog& owner, CEventLog& receiver, uint32_t type, uint32_t size, const uint8_t* data,
               uint32_t* ownerApplied, uint32_t* receiverApplied) {
  uint8_t entry[NET_EVENT_ENTRY_MAX];
  const uint32_t seq = owner.Append(type, size, data, 0);
  const NetEventHead head{size, seq, 0, uint16_t(type)};
  const uint32_t stored = receiver.AppendReceived(head, data, 1);
  owner.NextFor(nullptr, 1, stored);  // the acknowledgement
  if (receiver.Fetch(entry, 1, *receiverApplied)) {
    std::memcpy(receiverApplied, entry + 4, 4);
  }
  if (owner.Fetch(entry, 0, *ownerApplied)) {
    std::memcpy(ownerApplied, entry + 4, 4);
  }
}

void BM_TwoPlayerRoundEvents(benchmark::State& state) {
  uint8_t data[NET_EVENT_DATA_MAX] = {1, 2, 3, 4};
  int64_t events = 0;
  for (auto _ : state) {
    CEventLog owner, receiver;
    owner.Create(2);
    receiver.Create(2);
    uint32_t ownerApplied = 0, receiverApplied = 0;
    for (int hole = 0; hole < 18; ++hole) {
      PassEvent(owner, receiver, 1, 16, data, &ownerApplied, &receiverApplied);
      for (int stroke = 0; stroke < 10; ++stroke) {
        PassEvent(owner, receiver, 2, 2, data, &ownerApplied, &receiverApplied);
        PassEvent(owner, receiver, 3, 28, data, &ownerApplied, &receiverApplied);
        PassEvent(owner, receiver, 4, 32, data, &ownerApplied, &receiverApplied);
        events += 3;
      }
      ++events;
    }
    benchmark::DoNotOptimize(owner.count + receiver.count);
  }
  state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoPlayerRoundEvents);

}  // namespace

BENCHMARK_MAIN();
