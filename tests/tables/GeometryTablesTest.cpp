// The ring, disc and blur tables: examples, ranges and the shape of the
// mapped areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "BuiltTables.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

namespace {

// Reads back the ring, disc and blur tables that BuildAllTables fills and checks them by range, by
// shape and by single points. The six ring and disc tables are 192 by 192 and stored column by
// column, so At(95, 175) is 95 * 192 + 175 = 18415; the blur table is stored row by row instead.
// In the radius and angle tables -1 marks a point outside the shape, while the shade tables hold 0
// there. The tests change no table, so they can run in any order or alone.
int At(int column, int row) { return column * GeometrySize + row; }

class GeometryTables : public testing::Test {
 protected:
  // gtest calls this once before the first test of the suite, so a single test picked by a filter
  // still finds filled tables.
  static void SetUpTestSuite() { BuildAllTables(); }
};

// Needs no fixture, because sizeof is known without building anything. A colour table is 65536
// colours * 64 levels * 2 bytes = 8388608, a geometry table 192 * 192 * 4 = 147456, and the
// remaining 640000 bytes are the blur table: 200 * 200 points * 4 samples * 4 bytes.
TEST(Tables, TakeTheirStaticSizes) {
  const std::size_t colour =
      sizeof(ShadeToWhiteTable) + sizeof(ShadeToBlackTable) + sizeof(IntensityTable);
  const std::size_t geometry = sizeof(RingAngleTable) + sizeof(RingRadiusTable) +
                               sizeof(RingShadeTable) + sizeof(PolarRadiusTable) +
                               sizeof(PolarAngleTable) + sizeof(PolarShadeTable);
  EXPECT_EQ(colour, 3u * 8388608u);
  EXPECT_EQ(geometry, 6u * 147456u);
  EXPECT_EQ(colour + geometry + sizeof(BlurSampleTable), 26690560u);
}

TEST_F(GeometryTables, BuildersPrintTheirProgressLines) {
  const BuilderLines& lines = BuildAllTables();
  EXPECT_EQ(lines.Polar, "Converting-" + std::string(24, '.') + "-done\n");
  EXPECT_EQ(lines.Ring, "Converting-" + std::string(24, '.') + "-done\n");
  EXPECT_EQ(lines.Blur, "Blurring-" + std::string(25, '.') + "-done\n");
}

TEST_F(GeometryTables, RingIsEmptyAtTheCentreAndCorners) {
  for (int i : {At(95, 95), At(0, 0), At(191, 0), At(0, 191), At(191, 191)}) {
    EXPECT_EQ(RingAngleTable[i], -1) << i;
    EXPECT_EQ(RingRadiusTable[i], -1) << i;
    EXPECT_EQ(RingShadeTable[i], 0) << i;
  }
}

TEST_F(GeometryTables, RingEntriesStayInRangeAndInsideTheirBox) {
  // The minima start above the largest index and the maxima below the smallest, so the first
  // mapped point sets all four.
  int minColumn = GeometrySize, maxColumn = -1, minRow = GeometrySize, maxRow = -1;
  for (int column = 0; column < GeometrySize; ++column) {
    for (int row = 0; row < GeometrySize; ++row) {
      const int i = At(column, row);
      // Angle and radius must be unmapped together, so that testing one of them is enough. The
      // shade cannot serve for that test, as 0 is also a valid shade inside the ring.
      ASSERT_EQ(RingAngleTable[i] == -1, RingRadiusTable[i] == -1) << column << " " << row;
      if (RingRadiusTable[i] == -1) {
        ASSERT_EQ(RingShadeTable[i], 0);
        continue;
      }
      ASSERT_GE(RingAngleTable[i], 0);
      ASSERT_LE(RingAngleTable[i], 511);
      ASSERT_GE(RingRadiusTable[i], 0);
      ASSERT_LE(RingRadiusTable[i], 31);
      ASSERT_GE(RingShadeTable[i], 0);
      ASSERT_LT(RingShadeTable[i], 63);
      minColumn = std::min(minColumn, column);
      maxColumn = std::max(maxColumn, column);
      minRow = std::min(minRow, row);
      maxRow = std::max(maxRow, row);
    }
  }
  // The box is not centred in the table: its middle is column 111.5 and row 117.5, and it touches
  // the last row, 191.
  EXPECT_EQ(minColumn, 37);
  EXPECT_EQ(maxColumn, 186);
  EXPECT_EQ(minRow, 44);
  EXPECT_EQ(maxRow, 191);
}

TEST_F(GeometryTables, RingShadeIsBrightestBelowTheCentreAndZeroAtTheTop) {
  // Straight below the centre (angle near 0, a near pi) the shade is high;
  // straight above it (|A| near pi) it is 0.
  const int below = At(95, 175);
  const int above = At(95, 50);
  ASSERT_NE(RingRadiusTable[below], -1);
  ASSERT_NE(RingRadiusTable[above], -1);
  EXPECT_GE(RingShadeTable[below], 60);
  EXPECT_EQ(RingShadeTable[above], 0);
}

TEST_F(GeometryTables, DiscHasItsPointCountAndRanges) {
  int inside = 0;
  for (int i = 0; i < GeometryPoints; ++i) {
    ASSERT_EQ(PolarRadiusTable[i] == -1, PolarAngleTable[i] == -1) << i;
    if (PolarRadiusTable[i] == -1) {
      ASSERT_EQ(PolarShadeTable[i], 0) << i;
      continue;
    }
    ++inside;
    ASSERT_GE(PolarRadiusTable[i], 0);
    ASSERT_LE(PolarRadiusTable[i], 127);
    ASSERT_GE(PolarAngleTable[i], 0);
    ASSERT_LE(PolarAngleTable[i], 255);
    ASSERT_GE(PolarShadeTable[i], 0);
    ASSERT_LE(PolarShadeTable[i], 63);
  }
  // A disc of radius 96 has an area of about 28953, which is close to this count of grid points; a
  // change of centre or radius shows up here first.
  EXPECT_EQ(inside, 28968);
}

// The angle goes through a 32-bit float before it is scaled; on the
// diagonals that decides the entry.
TEST_F(GeometryTables, DiscAnglesOnTheDiagonalsFollowTheFloatRounding) {
  // The centre is at 95.5, between four points. (95, 95) is offset by -0.5 both ways, so its angle
  // is -3/4 pi + pi = pi/4, an eighth of 256 steps, or 32. (96, 96) lies opposite at 5/4 pi,
  // exactly 160 on paper, but the rounded angle falls just short and truncates to 159.
  EXPECT_EQ(PolarRadiusTable[At(95, 95)], 0);
  EXPECT_EQ(PolarAngleTable[At(95, 95)], 32);
  EXPECT_EQ(PolarAngleTable[At(96, 96)], 159);
  int changedWithoutRounding = 0;
  for (int column = 0; column < GeometrySize; ++column) {
    // The second row is the mirrored diagonal. As the size is even the two diagonals share no
    // point, so nothing is counted twice.
    for (int row : {column, GeometrySize - 1 - column}) {
      const int i = At(column, row);
      if (PolarAngleTable[i] == -1) continue;
      const double angle = std::atan2(column - 95.5, row - 95.5) + 3.141592653589793;
      changedWithoutRounding +=
          static_cast<int>(256 * angle * 0.15915494309189535) != PolarAngleTable[i];
    }
  }
  // Each of the four diagonal arms has 68 points inside the disc, all at one angle, so an arm
  // changes as a whole: 136 is two arms.
  EXPECT_EQ(changedWithoutRounding, 136);
}

// Whole value ranges (each scale reaches its last texture column or row)
// and a few points worked out by hand from the formulas, to pin the scales,
// the orientation and the shade ramps.
TEST_F(GeometryTables, EntriesSpanTheirRangesAndMatchWorkedPoints) {
  // Skips -1, so the low end comes from mapped points in the angle and radius tables. In the shade
  // tables the points outside hold 0 and are counted too. A table with nothing mapped would give a
  // high of -1 and fail.
  auto range = [](const std::int32_t* table) {
    int low = 1 << 30, high = -1;
    for (int i = 0; i < GeometryPoints; ++i)
      if (table[i] != -1) low = std::min(low, table[i]), high = std::max(high, table[i]);
    return std::pair{low, high};
  };
  EXPECT_EQ(range(RingAngleTable), std::pair(0, 511));
  EXPECT_EQ(range(RingRadiusTable), std::pair(0, 31));
  EXPECT_EQ(range(RingShadeTable), std::pair(0, 62));
  EXPECT_EQ(range(PolarRadiusTable), std::pair(0, 127));
  EXPECT_EQ(range(PolarAngleTable), std::pair(0, 255));
  EXPECT_EQ(range(PolarShadeTable), std::pair(0, 63));

  struct Point {
    int Column, Row, RingAngle, RingRadius, RingShade, PolarRadius, PolarAngle, PolarShade;
  };
  // For (20, 60) the offsets from 95.5 are -75.5 and -35.5, a distance of 83.43. Times 128 / 96
  // that gives the disc radius 111, times 64 / 96 the shade 55, and the angle 1.131 times 256 / (2
  // pi) gives 46.
  const Point points[] = {
      {95, 175, 251, 19, 61, 106, 127, 53}, {95, 50, 35, 25, 0, 60, 0, 30},
      {40, 130, 167, 28, 36, 87, 86, 43},   {150, 120, -1, -1, 0, 79, 174, 39},
      {20, 60, -1, -1, 0, 111, 46, 55},     {95, 100, -1, -1, 0, 6, 123, 3},
  };
  for (const Point& p : points) {
    const int i = At(p.Column, p.Row);
    EXPECT_EQ(RingAngleTable[i], p.RingAngle) << p.Column << " " << p.Row;
    EXPECT_EQ(RingRadiusTable[i], p.RingRadius) << p.Column << " " << p.Row;
    EXPECT_EQ(RingShadeTable[i], p.RingShade) << p.Column << " " << p.Row;
    EXPECT_EQ(PolarRadiusTable[i], p.PolarRadius) << p.Column << " " << p.Row;
    EXPECT_EQ(PolarAngleTable[i], p.PolarAngle) << p.Column << " " << p.Row;
    EXPECT_EQ(PolarShadeTable[i], p.PolarShade) << p.Column << " " << p.Row;
  }
}

TEST_F(GeometryTables, BlurSamplesWalkTowardsTheCentre) {
  // At the centre (100, 100) there is no way left to walk, so all samples are the same offset, 100
  // * 160 + 100.
  for (int s = 0; s < BlurSamples; ++s)
    EXPECT_EQ(BlurSampleTable[(100 * 200 + 100) * 4 + s], 16100);
  // From the corner each sample goes a further sixteenth of the way to (100, 100), which is 6.25
  // in both directions: floors of 6, 12 and 18 times 161 give 966, 1932 and 2898.
  EXPECT_EQ(BlurSampleTable[0], 0);
  EXPECT_EQ(BlurSampleTable[1], 966);
  EXPECT_EQ(BlurSampleTable[2], 1932);
  EXPECT_EQ(BlurSampleTable[3], 2898);
  for (int row = 0; row < BlurSize; ++row) {
    for (int column = 0; column < BlurSize; ++column) {
      // The samples of one point lie side by side. Points are stored in rows of 200, while the
      // offsets kept in them use a row step of 160.
      const int* samples = &BlurSampleTable[(row * BlurSize + column) * BlurSamples];
      for (int s = 0; s < BlurSamples; ++s) {
        const int y = static_cast<int>(std::floor(row - s * (row - 100) / 16.0));
        const int x = static_cast<int>(std::floor(column - s * (column - 100) / 16.0));
        ASSERT_EQ(samples[s], y * 160 + x) << row << " " << column << " " << s;
      }
    }
  }
}

}  // namespace
