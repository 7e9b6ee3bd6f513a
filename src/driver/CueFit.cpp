#include "driver/CueFit.h"

#include <algorithm>
#include <memory>

namespace {

static_assert(std::is_sorted(std::begin(StopTimes), std::end(StopTimes)));

// The first stop after `time`; 0 when there is none.
std::uint32_t StopAfter(std::uint32_t time) {
  for (const std::uint32_t stop : StopTimes)
    if (stop > time) return stop;
  return 0;
}

std::unique_ptr<CCueFit> TheFit;

}  // namespace

CCueFit::CCueFit(const std::vector<std::uint32_t>& orderRows) {
  RowsBefore.reserve(orderRows.size() + 1);
  std::uint64_t rows = 0;
  RowsBefore.push_back(0);
  for (const std::uint32_t r : orderRows) RowsBefore.push_back(rows += r);
}

std::uint32_t CCueFit::FittedTime(SongPlace song) const {
  const std::uint64_t total = RowsBefore.back();
  if (total == 0) return 0;
  const std::size_t orders = RowsBefore.size() - 1;
  if (song.Position >= orders) return FitSpan;
  const std::uint64_t before = RowsBefore[song.Position];
  const std::uint64_t rows = RowsBefore[song.Position + 1] - before;
  const std::uint64_t row = before + std::min<std::uint64_t>(song.Row, rows);
  // At most 2^32 orders of 2^32 rows would overflow; the player's lists
  // are far shorter (the product stays below 2^64 for any list of fewer
  // than 2^52 rows).
  return static_cast<std::uint32_t>(row * FitSpan / total);
}

SongPlace CCueFit::Next(SongPlace song) {
  const std::uint32_t target = FittedTime(song);
  std::uint32_t time = target;
  const std::uint32_t last = Last.load();
  if (target > last) {
    const std::uint32_t stop = StopAfter(last);
    if (stop != 0 && stop < target) time = stop;
  }
  Last.store(time);
  return {PositionOf(time), time % RowsPerPosition};
}

void FitCuesToSong(const std::vector<std::uint32_t>& orderRows) {
  TheFit = std::make_unique<CCueFit>(orderRows);
}

SongPlace FittedMusicPlace(SongPlace song) { return TheFit ? TheFit->Next(song) : song; }
