/*
 * Converts between refresh numbers and times since a shared epoch in integer arithmetic, and
 * sleeps up to refresh starts computed that way.
 */
#include "display/RefreshClock.h"

#include <thread>

namespace {
constexpr std::int64_t NsPerMilliHzPeriod = 1'000'000'000'000;  // 1 s in ns, times 1000
}

std::int64_t RefreshStartNs(std::uint64_t index, std::uint32_t rateMilliHz) {
  if (rateMilliHz == 0) rateMilliHz = 70000;
  // The product needs 128 bits: index times 10^12 passes 64 bits after about 18.4 million
  // refreshes, some 73 hours at 70 Hz.
  return static_cast<std::int64_t>(static_cast<unsigned __int128>(index) * NsPerMilliHzPeriod /
                                   rateMilliHz);
}

// Starts are rounded down, so the division can land one short. At 70 Hz refresh 1 starts at
// 14285714 ns, where the division gives 0 and the first loop raises it to 1.
std::uint64_t RefreshIndexAt(std::int64_t sinceEpochNs, std::uint32_t rateMilliHz) {
  if (sinceEpochNs <= 0) return 0;
  if (rateMilliHz == 0) rateMilliHz = 70000;
  // The largest k whose start is at or before the given time.
  std::uint64_t k = static_cast<std::uint64_t>(static_cast<unsigned __int128>(sinceEpochNs) *
                                               rateMilliHz / NsPerMilliHzPeriod);
  while (RefreshStartNs(k + 1, rateMilliHz) <= sinceEpochNs) ++k;
  while (k > 0 && RefreshStartNs(k, rateMilliHz) > sinceEpochNs) --k;
  return k;
}

std::chrono::steady_clock::time_point RetraceEpoch() {
  // Initialised once, by whichever thread calls first; later calls return the same instant.
  static const std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
  return epoch;
}

CRefreshClock::CRefreshClock(std::uint32_t rateMilliHz)
    : Epoch(RetraceEpoch()), Rate(rateMilliHz == 0 ? 70000 : rateMilliHz) {}

std::uint64_t CRefreshClock::CurrentRefresh() const {
  const auto since = std::chrono::steady_clock::now() - Epoch;
  return RefreshIndexAt(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count(), Rate);
}

std::uint64_t CRefreshClock::WaitForNextRefresh() const {
  const std::uint64_t next = CurrentRefresh() + 1;
  std::this_thread::sleep_until(Epoch + std::chrono::nanoseconds(RefreshStartNs(next, Rate)));
  return next;
}
