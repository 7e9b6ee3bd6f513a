#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "display/RowStretch.h"

namespace {

// Every shown row takes one row or the seam of two neighbours, top to
// bottom; each row is shown whole about 1.2 times its repeat, so the rows
// stay even.
TEST(RowStretch, RowsAreEvenAndOnlySeamsAreBlended) {
  for (const int scale : {1, 2, 3, 4}) {
    const int repeat = scale < 2 ? 2 : scale;
    const std::vector<StretchedRow> rows = BuildRowStretch(200, 240 * scale, repeat);
    ASSERT_EQ(rows.size(), 240u * scale);
    EXPECT_EQ(rows.front().Upper, 0);
    EXPECT_EQ(rows.back().Upper, 199);
    std::vector<int> whole(200, 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
      const StretchedRow& r = rows[y];
      if (r.Upper == r.Lower) {
        EXPECT_EQ(r.Weight, 0);
      } else {
        EXPECT_EQ(r.Lower, r.Upper + 1);
        EXPECT_GT(r.Weight, 0);
        EXPECT_LT(r.Weight, 256);
      }
      if (r.Weight == 0) ++whole[r.Upper];
      if (y > 0) {
        EXPECT_GE(r.Upper, rows[y - 1].Upper);
      }
    }
    // Whole rows: the 1.2 stretch of each repeated row, less its seam.
    for (int s = 1; s < 199; ++s) {
      EXPECT_GE(whole[s], scale == 1 ? 0 : scale - 1) << "scale " << scale << " row " << s;
      EXPECT_LE(whole[s], (12 * scale + 9) / 10) << "scale " << scale << " row " << s;
    }
  }
}

TEST(RowStretch, BlendMixesEachChannelByItsWeight) {
  const std::array<std::uint32_t, 2> upper{0x000000, 0xFF00FF};
  const std::array<std::uint32_t, 2> lower{0xFEFEFE, 0x00FF00};
  std::array<std::uint32_t, 2> out{};
  BlendRow(upper.data(), lower.data(), 128, 2, out.data());
  EXPECT_EQ(out[0], 0x7F7F7Fu);
  EXPECT_EQ(out[1], 0x7F7F7Fu);
  BlendRow(upper.data(), lower.data(), 0, 2, out.data());
  EXPECT_EQ(out, upper);
  BlendRow(upper.data(), lower.data(), 256, 2, out.data());
  EXPECT_EQ(out, lower);
}

TEST(RowStretch, RepeatPutsEachPixelSideBySide) {
  const std::array<std::uint32_t, 3> line{1, 2, 3};
  for (const int times : {1, 2, 3, 4, 5}) {
    std::vector<std::uint32_t> out(3 * times, 0);
    RepeatPixels(line.data(), 3, times, out.data());
    for (int i = 0; i < 3 * times; ++i) EXPECT_EQ(out[i], line[i / times]) << times;
  }
}

}  // namespace
