// The fit of a song's own layout onto the show's music time (--fit-cues):
// the mapping itself, and the stops that no cue is jumped over at.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "driver/CueFit.h"

namespace {

std::uint32_t TimeOf(SongPlace place) { return MusicTimeAt(place); }

TEST(CueFit, SpreadsTheOrderListOverTheShowByItsRows) {
  struct Case {
    const char* What;
    std::vector<std::uint32_t> Rows;
    SongPlace Song;
    std::uint32_t Time;
  };
  const std::vector<std::uint32_t> twelve64(12, 64);
  const std::vector<std::uint32_t> uneven = {64, 0, 192, 128};  // an order that plays nothing
  const Case cases[] = {
      {"the start", twelve64, {0, 0}, 0},
      {"four show rows a song row", twelve64, {0, 1}, 4},
      {"order 1 is the title's cue", twelve64, {1, 0}, TitleInFrom},
      {"the last row", twelve64, {11, 63}, 3068},
      {"past the list", twelve64, {12, 0}, FitSpan},
      {"a row past its pattern counts as its last", twelve64, {0, 500}, 256},
      {"rows before, not orders before", uneven, {2, 0}, 64 * FitSpan / 384},
      {"an order of no rows", uneven, {1, 7}, 64 * FitSpan / 384},
      {"into the long pattern", uneven, {2, 100}, 164 * FitSpan / 384},
      {"the last order", uneven, {3, 127}, 383 * FitSpan / 384},
      {"a single long pattern", {256}, {0, 100}, 1200},
      {"no rows at all", {0, 0}, {1, 5}, 0},
      {"no orders at all", {}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    const CCueFit fit(c.Rows);
    EXPECT_EQ(fit.FittedTime(c.Song), c.Time) << c.What;
  }
}

TEST(CueFit, LeavesASongOfTheShowsOwnLayoutWhereItIs) {
  // 24 orders of 128 rows: the show's own music time, row for row.
  CCueFit fit(std::vector<std::uint32_t>(24, 128));
  for (std::uint32_t order = 0; order < 24; ++order) {
    for (std::uint32_t row = 0; row < 128; ++row) {
      const SongPlace place = fit.Next({order, row});
      EXPECT_EQ(place.Position, order);
      EXPECT_EQ(place.Row, row);
    }
  }
}

TEST(CueFit, StopsAtEveryCueTimeOnTheWayAndThenCatchesUp) {
  CCueFit fit({256});  // 12 show rows a song row
  EXPECT_EQ(TimeOf(fit.Next({0, 0})), 0u);
  // One refresh jumps from the start to past the scroller's end: every stop
  // in between comes in turn, one refresh each, then the song's place.
  std::vector<std::uint32_t> expected;
  for (const std::uint32_t stop : StopTimes)
    if (stop < 2400) expected.push_back(stop);
  expected.push_back(2400);
  expected.push_back(2400);
  std::vector<std::uint32_t> times;
  while (times.size() < expected.size()) times.push_back(TimeOf(fit.Next({0, 200})));
  EXPECT_EQ(times, expected);
  // A stop that the song's place lands on is no detour.
  CCueFit exact({256});
  EXPECT_EQ(TimeOf(exact.Next({0, 40})), TitleInFrom);
  EXPECT_EQ(TimeOf(exact.Next({0, 40})), 480u);  // the song is at the pulse
  EXPECT_EQ(TimeOf(exact.Next({0, 41})), 492u);  // short of the next stop, 496
}

TEST(CueFit, FollowsASongThatGoesBackAtOnce) {
  CCueFit fit(std::vector<std::uint32_t>(12, 64));
  EXPECT_EQ(TimeOf(fit.Next({5, 0})), TitleInFrom);  // the first stop on the way to 1280
  for (int refresh = 0; refresh < 20; ++refresh) fit.Next({5, 0});
  EXPECT_EQ(TimeOf(fit.Next({5, 0})), 1280u);
  // The song loops back to its start: no stops on the way back, and on the
  // way up again the stops come again.
  EXPECT_EQ(TimeOf(fit.Next({0, 3})), 12u);
  EXPECT_EQ(TimeOf(fit.Next({2, 0})), TitleInFrom);
}

}  // namespace
