/*
 * Tests the parts that time sound against the display: splitting a rate into whole periods,
 * finding the play position for an audio frame, and the timer that calls back. The first two are
 * plain calls with exact answers. The timer's callbacks run beside the test, so they report
 * through atomics, which the tests poll for up to 20 seconds. Nothing resets these counters, so
 * each timer test has its own.
 */
#include "display/RefreshClock.h"
#include "driver/sound/PeriodSplitter.h"
#include "driver/sound/PositionRing.h"
#include "driver/sound/RefreshTimer.h"

#include <array>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(PeriodSplitter, PeriodsAddUpExactly) {
  // Rates are in thousandths of a hertz: 5994 periods at 59940 last 100 seconds, hence 4410000
  // units at 44100 a second.
  struct Case {
    std::uint64_t units;
    std::uint32_t rate;
    int periods;
    std::uint64_t total;
  } cases[] = {
      {48000, 70000, 70, 48000},           {48000, 70000, 7000, 4800000},
      {1000000000, 70000, 70, 1000000000}, {44100, 59940, 5994, 4410000},
      {48000, 60000, 60, 48000},
  };
  for (const Case& c : cases) {
    CPeriodSplitter split(c.units, c.rate);
    std::uint64_t sum = 0;
    std::uint64_t shortest = ~0ull, longest = 0;
    for (int i = 0; i < c.periods; ++i) {
      std::uint64_t p = split.Next();
      sum += p;
      shortest = std::min(shortest, p);
      longest = std::max(longest, p);
    }
    EXPECT_EQ(sum, c.total) << c.units << "/" << c.rate;
    // 48000 units at 70 Hz is 685.71 a period, so periods may only be 685 or 686.
    EXPECT_LE(longest - shortest, 1u);
    EXPECT_LE(longest, split.MaxPeriod());
  }
}

TEST(PositionRing, FindsTheChunkThatHoldsAFrame) {
  CPositionRing ring;
  PlayMarker m;
  EXPECT_FALSE(ring.Lookup(0, m));
  for (int i = 0; i < 100; ++i) {
    PlayPosition p;
    p.Row = static_cast<std::uint32_t>(i);
    ring.Push({1000 + i * 128, p});
  }
  // Row 90's chunk starts at frame 12520; 12525 lies inside it.
  ASSERT_TRUE(ring.Lookup(1000 + 90 * 128 + 5, m));
  EXPECT_EQ(m.Position.Row, 90u);
  ASSERT_TRUE(ring.Lookup(1000 + 99 * 128, m));
  EXPECT_EQ(m.Position.Row, 99u);
  ASSERT_TRUE(ring.Lookup(1 << 30, m));
  EXPECT_EQ(m.Position.Row, 99u);
  // Older than every marker kept: the oldest one (the ring holds 64).
  ASSERT_TRUE(ring.Lookup(0, m));
  // 100 pushes into 64 places drop rows 0 to 35.
  EXPECT_EQ(m.Position.Row, 36u);
  ring.Clear();
  EXPECT_FALSE(ring.Lookup(5000, m));
}

namespace {
std::atomic<int> TimerCalls{0};
std::atomic<int> OrderErrors{0};
// Goes 0, 1, 2 and back to 0 in each round; a callback skipped, repeated or out of turn finds the
// wrong value.
std::atomic<int> Phase{0};
void Before() {
  if (Phase.exchange(1) != 0) ++OrderErrors;
  ++TimerCalls;
}
void At() {
  if (Phase.exchange(2) != 1) ++OrderErrors;
}
void After() {
  if (Phase.exchange(0) != 2) ++OrderErrors;
}
}  // namespace

TEST(RefreshTimer, CallsInOrderUntilStopped) {
  CRefreshTimer timer;
  ASSERT_TRUE(timer.Start(1000000, &Before, &At, &After));  // 1000 Hz
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (TimerCalls.load() < 5 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  timer.Stop();
  EXPECT_FALSE(timer.Running());
  int calls = TimerCalls.load();
  EXPECT_GE(calls, 5);
  // Long enough for about 20 more calls if the timer were still running.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(TimerCalls.load(), calls);
  EXPECT_EQ(OrderErrors.load(), 0);
  timer.Stop();  // twice is harmless
}

namespace {
constexpr int PhaseSamples = 24;
std::atomic<int> PhaseCount{0};
std::array<std::atomic<std::int64_t>, PhaseSamples> PhaseTimes{};
void RecordPhase() {
  // Each call takes its own slot, and calls beyond the last are only counted. The count rises
  // before the time is stored, so the times are read after Stop.
  const int i = PhaseCount.fetch_add(1);
  if (i >= PhaseSamples) return;
  PhaseTimes[i] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - RetraceEpoch())
                      .count();
}
}  // namespace

// The callback runs just before a retrace of the window's retrace clock: its
// wake-ups share the clock's epoch, so they fall in the last sixteenth of a
// refresh (or a little later, when the machine is busy), never in the middle.
TEST(RefreshTimer, RunsJustBeforeTheRetracesOfTheDisplayClock) {
  CRefreshTimer timer;
  ASSERT_TRUE(timer.Start(70000, &RecordPhase, nullptr, nullptr));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (PhaseCount.load() < PhaseSamples && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  timer.Stop();
  ASSERT_GE(PhaseCount.load(), PhaseSamples);
  const std::int64_t lead = RefreshStartNs(1, 70000) / 16;
  int beforeRetrace = 0;
  for (const auto& t : PhaseTimes) {
    // With a refresh of 14.29 ms the lead is 0.89 ms. A wake-up at 13.6 ms is carried into refresh
    // 1, which starts later, and counts; one at 14.5 ms finds that same start already past.
    const std::int64_t next = RefreshStartNs(RefreshIndexAt(t.load() + lead, 70000), 70000);
    if (next > t.load()) ++beforeRetrace;  // ran before that retrace began
  }
  EXPECT_GT(beforeRetrace, 0);
}
