/*
 * Scales a picture in two independent directions. BuildRowStretch works out, for each shown row,
 * which two source rows to mix and in what proportion; BlendRow does that mixing on 32-bit pixels,
 * and RepeatPixels widens a line by whole-number repetition.
 */
#include "display/RowStretch.h"

#include <algorithm>
#include <cstring>

std::vector<StretchedRow> BuildRowStretch(int sourceRows, int shownRows, int repeat) {
  std::vector<StretchedRow> rows;
  if (sourceRows <= 0 || shownRows <= 0 || repeat <= 0) return rows;
  rows.reserve(static_cast<std::size_t>(shownRows));
  const int sharpRows = sourceRows * repeat;
  for (int y = 0; y < shownRows; ++y) {
    // The centre of shown row y on the repeated rows, in 1/256 of a row
    // (integer only, so every machine gives the same picture).
    const std::int64_t centre =
        ((2 * std::int64_t{y} + 1) * sharpRows * 256) / (2 * std::int64_t{shownRows}) - 128;
    // Centres beyond the first or last row are held at the edge. For 200 rows shown as 240 with
    // repeat 1, y = 0 gives 106 - 128 = -22, held at 0; y = 1 gives 320 - 128 = 192, a quarter of
    // row 0 and three quarters of row 1.
    const std::int64_t at = std::clamp<std::int64_t>(centre, 0, (sharpRows - 1) * 256);
    const int sharp = static_cast<int>(at / 256);
    const int next = std::min(sharp + 1, sharpRows - 1);
    StretchedRow row{static_cast<std::uint16_t>(sharp / repeat),
                     static_cast<std::uint16_t>(next / repeat),
                     static_cast<std::uint16_t>(at % 256)};
    if (row.Weight == 0) row.Lower = row.Upper;
    // With repeat above 1, neighbouring repeated rows often come from one source row; weight 0
    // then lets BlendRow copy instead of mix.
    if (row.Upper == row.Lower) row.Weight = 0;
    rows.push_back(row);
  }
  return rows;
}

void BlendRow(const std::uint32_t* upper, const std::uint32_t* lower, int weight, int count,
              std::uint32_t* out) {
  if (weight <= 0) {
    std::memcpy(out, upper, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
    return;
  }
  const std::uint32_t w = static_cast<std::uint32_t>(std::min(weight, 256));
  for (int i = 0; i < count; ++i) {
    // Red and blue in one step, green in another; each channel stays below 2^16.
    const std::uint32_t a = upper[i], b = lower[i];
    // A channel's sum is at most 255 * 256 = 65280, so blue cannot carry into red, which starts at
    // bit 16.
    const std::uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8;
    const std::uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w) >> 8;
    // The masks drop the fraction bits that the shift left below red and green.
    out[i] = (rb & 0xFF00FF) | (g & 0x00FF00);
  }
}

namespace {
template <int Times>
void RepeatEach(const std::uint32_t* line, int count, std::uint32_t* out) {
  for (int x = 0; x < count; ++x, out += Times)
    for (int k = 0; k < Times; ++k) out[k] = line[x];
}
}  // namespace

void RepeatPixels(const std::uint32_t* line, int count, int times, std::uint32_t* out) {
  switch (times) {  // the usual window sizes, unrolled
    case 1:
      std::memcpy(out, line, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
      return;
    case 2:
      RepeatEach<2>(line, count, out);
      return;
    case 3:
      RepeatEach<3>(line, count, out);
      return;
    case 4:
      RepeatEach<4>(line, count, out);
      return;
    // A count of zero or less writes nothing.
    default:
      for (int x = 0; x < count; ++x)
        for (int k = 0; k < times; ++k) *out++ = line[x];
  }
}
