#pragma once
// The 4:3 stretch of the rows done on the processor, for renderers without
// a graphics card behind them: 200 rows become `shownRows`, as if each row
// had first been repeated a whole number of times and the result then
// scaled smoothly to the shown height. Most shown rows are a copy of one
// row; only the rows on a seam between two rows are a blend of both, so
// pixels stay sharp and rows stay even.
#include <cstdint>
#include <vector>

struct StretchedRow {
  std::uint16_t Upper;   // source row
  std::uint16_t Lower;   // the row below it (the same row when not a seam)
  std::uint16_t Weight;  // share of Lower, 0..256
  bool operator==(const StretchedRow&) const = default;
};

// `repeat`: how many times each row is repeated before the smooth scaling.
std::vector<StretchedRow> BuildRowStretch(int sourceRows, int shownRows, int repeat);
// One shown row of xrgb words from the two rows it takes.
void BlendRow(const std::uint32_t* upper, const std::uint32_t* lower, int weight, int count,
              std::uint32_t* out);
// Each of `count` pixels `times` times side by side.
void RepeatPixels(const std::uint32_t* line, int count, int times, std::uint32_t* out);
