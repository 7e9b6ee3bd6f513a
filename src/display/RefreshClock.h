#pragma once
// The program's own retrace timing: refresh k begins at epoch + k periods,
// with each start computed from the epoch (absolute deadlines, so a long run
// does not drift).
#include <chrono>
#include <cstdint>

// Nanoseconds from the epoch to the start of refresh `index` at `rateMilliHz`.
std::int64_t RefreshStartNs(std::uint64_t index, std::uint32_t rateMilliHz);
// Index of the refresh that is running `sinceEpochNs` after the epoch.
std::uint64_t RefreshIndexAt(std::int64_t sinceEpochNs, std::uint32_t rateMilliHz);
// How long before each refresh the display-frame callback runs: a
// sixteenth of the period.
inline std::int64_t CallbackLeadNs(std::uint32_t rateMilliHz) {
  return RefreshStartNs(1, rateMilliHz) / 16;
}

// The one epoch of the program's retrace timing, fixed at its first use. The
// window's retrace waits and the sound kit's display-frame timer both count
// their refreshes from it, so the timer's callback runs just before the
// retrace that the show waits for, as it did on the real display.
std::chrono::steady_clock::time_point RetraceEpoch();

class CRefreshClock {
 public:
  explicit CRefreshClock(std::uint32_t rateMilliHz);
  std::uint64_t CurrentRefresh() const;
  // Sleeps until the next refresh begins; returns its index.
  std::uint64_t WaitForNextRefresh() const;

 private:
  std::chrono::steady_clock::time_point Epoch;
  std::uint32_t Rate;
};
