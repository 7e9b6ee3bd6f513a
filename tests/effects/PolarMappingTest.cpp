// The ring and disc mappings and the wave-stretched rows.
#include <gtest/gtest.h>

#include <vector>

#include "BuiltTables.h"
#include "effects/PolarMapping.h"
#include "effects/TextWriter.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

namespace {

using Frame = std::vector<Pixel16>;
// Marks the frame pixels that no drawing has reached.
constexpr Pixel16 Sentinel = 0x1234;

// Each test starts with an untouched frame and with fully transparent sources, so it sets only the
// source pixels it needs. The geometry tables are built once for the suite.
class PolarMapping : public testing::Test {
 protected:
  static void SetUpTestSuite() { BuildAllTables(); }
  Frame frame_ = Frame(FramePixels, Sentinel);
  Frame strip_ = Frame(TextStripWidth * TextStripHeight, RingTransparent);
  Frame texture_ = Frame(DiscTextureWidth * DiscTextureHeight, DiscTransparent);
  Pixel16 FrameAt(int x, int y) const { return frame_[y * ScreenWidth + x]; }
};

// The geometry tables run column by column, while the frame runs row by row; swapping the
// arguments would read the mirrored entry.
int At(int column, int row) { return column * GeometrySize + row; }

TEST_F(PolarMapping, TransparentSourcesLeaveTheFrame) {
  DrawRingMap(frame_.data(), strip_.data(), 60, 0, 0);
  DrawPolarMap(frame_.data(), texture_.data(), 60, 0, 0);
  EXPECT_EQ(frame_, Frame(FramePixels, Sentinel));
}

TEST_F(PolarMapping, WhiteStripMakesEveryRingPixelWhite) {
  std::fill(strip_.begin(), strip_.end(), 0xFFFF);
  DrawRingMap(frame_.data(), strip_.data(), 100, 4, 0);
  for (int c = 0; c < GeometrySize; ++c) {
    for (int r = 0; r < GeometrySize; ++r) {
      // A radius of -1 marks a place outside the ring. Inside it the shade does not matter here,
      // as white must stay white at every shade.
      const Pixel16 expected = RingRadiusTable[At(c, r)] == -1 ? Sentinel : 0xFFFF;
      ASSERT_EQ(FrameAt(100 + c, 4 + r), expected) << c << " " << r;
    }
  }
}

TEST_F(PolarMapping, RingShadesEachStripPixelByItsTableEntry) {
  // Each strip pixel names its row and column, none is transparent.
  for (int row = 0; row < TextStripHeight; ++row)
    for (int column = 0; column < TextStripWidth; ++column)
      strip_[row * TextStripWidth + column] = static_cast<Pixel16>(row << 9 | column);
  DrawRingMap(frame_.data(), strip_.data(), 0, 0, 7);
  int whiteAtShadeZero = 0, checked = 0;
  for (int c = 0; c < GeometrySize; ++c) {
    for (int r = 0; r < GeometrySize; ++r) {
      const int i = At(c, r);
      if (RingRadiusTable[i] == -1) {
        ASSERT_EQ(FrameAt(c, r), Sentinel);
        continue;
      }
      // The turn is taken modulo 511, not 512, so strip column 511 is never reached: angle 510
      // with offset 7 gives 517 % 511 = 6.
      const int column = (RingAngleTable[i] + 7) % 511;
      const Pixel16 p = strip_[RingRadiusTable[i] * TextStripWidth + column];
      ASSERT_EQ(FrameAt(c, r), ShadeToWhiteTable[p][RingShadeTable[i]]) << c << " " << r;
      whiteAtShadeZero += RingShadeTable[i] == 0 && FrameAt(c, r) == 0xFFFF;
      checked += RingShadeTable[i] == 0;
    }
  }
  // Without this, the next check would also pass if no entry had shade 0.
  EXPECT_GT(checked, 0);
  EXPECT_EQ(whiteAtShadeZero, checked);
}

TEST_F(PolarMapping, LastStripColumnAndTextureRowAreNeverRead) {
  // Only the last strip column and the last texture row get a colour, so any read of them would
  // show in the frame.
  for (int row = 0; row < TextStripHeight; ++row) strip_[row * TextStripWidth + 511] = 0x0001;
  for (int column = 0; column < DiscTextureWidth; ++column)
    texture_[255 * DiscTextureWidth + column] = 0x0001;
  DrawRingMap(frame_.data(), strip_.data(), 60, 0, 0);
  DrawPolarMap(frame_.data(), texture_.data(), 60, 0, 0);
  EXPECT_EQ(frame_, Frame(FramePixels, Sentinel));
}

TEST_F(PolarMapping, DiscCopiesTexturePixelsUnchanged) {
  // Adding 1 keeps every value above 0, and each texture pixel gets a value of its own.
  for (int row = 0; row < DiscTextureHeight; ++row)
    for (int column = 0; column < DiscTextureWidth; ++column)
      texture_[row * DiscTextureWidth + column] = static_cast<Pixel16>(1 + (row << 7 | column));
  texture_[5 * DiscTextureWidth + 9] = DiscTransparent;
  DrawPolarMap(frame_.data(), texture_.data(), 60, 0, 300);
  int drawn = 0;
  for (int c = 0; c < GeometrySize; ++c) {
    for (int r = 0; r < GeometrySize; ++r) {
      const int i = At(c, r);
      Pixel16 expected = Sentinel;
      if (PolarRadiusTable[i] != -1) {
        // For the disc, the angle picks the texture row, modulo 255, and the radius picks the
        // column. Angle 0 with offset 300 reads row 45.
        const Pixel16 p =
            texture_[(PolarAngleTable[i] + 300) % 255 * DiscTextureWidth + PolarRadiusTable[i]];
        if (p != DiscTransparent) expected = p;
      }
      ASSERT_EQ(FrameAt(60 + c, r), expected) << c << " " << r;
      drawn += expected != Sentinel;
    }
  }
  // The count passes over pixels that show the transparent texture pixel, and those that show row
  // 36, column 51, whose value 1 + (36 << 7 | 51) equals Sentinel. The 200 leaves room for them.
  EXPECT_GE(drawn, 28968 - 200);
}

TEST_F(PolarMapping, OffsetsTurnByWholeTurnsAndNegativeOnesWrap) {
  std::fill(strip_.begin(), strip_.end(), 0x0000);
  // With every third column red, a turn that is wrong by a single column puts red in other places.
  for (int row = 0; row < TextStripHeight; ++row)
    for (int column = 0; column < 511; column += 3) strip_[row * TextStripWidth + column] = 0xF800;
  Frame turned = frame_, negative = frame_;
  DrawRingMap(frame_.data(), strip_.data(), 0, 0, 1);
  // One turn is 511 columns, so 512 and -510 both come to an offset of 1.
  DrawRingMap(turned.data(), strip_.data(), 0, 0, 512);
  DrawRingMap(negative.data(), strip_.data(), 0, 0, -510);
  EXPECT_EQ(turned, frame_);
  EXPECT_EQ(negative, frame_);
  Frame largest = Frame(FramePixels, Sentinel), reduced = largest;
  // The largest int leaves 15 after whole turns. Adding a table angle to it before reducing it
  // would overflow, so the offset has to be reduced first.
  DrawRingMap(largest.data(), strip_.data(), 0, 0, 2147483647);
  DrawRingMap(reduced.data(), strip_.data(), 0, 0, 2147483647 % 511);
  EXPECT_EQ(largest, reduced);
}

TEST_F(PolarMapping, AreasOverTheFrameEdgeAreClipped) {
  std::fill(strip_.begin(), strip_.end(), 0xFFFF);
  std::fill(texture_.begin(), texture_.end(), 0x0001);
  // The scene's ring at x = 130 reaches two columns past the edge, where
  // the ring has no pixels; areas further out are cut at the edge.
  DrawRingMap(frame_.data(), strip_.data(), 130, 8, 0);
  DrawRingMap(frame_.data(), strip_.data(), 250, 150, 0);
  DrawRingMap(frame_.data(), strip_.data(), -100, -60, 0);
  DrawPolarMap(frame_.data(), texture_.data(), 200, 100, 0);
  DrawPolarMap(frame_.data(), texture_.data(), -150, -150, 0);
  EXPECT_EQ(FrameAt(319, 199), 0x0001);
  EXPECT_EQ(FrameAt(0, 0), 0x0001);
  const Frame before = frame_;
  // The smallest int is written as a difference because 2147483648 does not fit an int literal. At
  // both extremes, adding an area's size or column to the position can overflow, so the clipping
  // must not depend on such a sum.
  for (int far : {-2147483647 - 1, 2147483647, 320, -192}) {
    DrawRingMap(frame_.data(), strip_.data(), far, 0, 0);
    DrawPolarMap(frame_.data(), texture_.data(), 0, far, 0);
  }
  EXPECT_EQ(frame_, before);
}

class StretchRows : public testing::Test {
 protected:
  // Each source pixel holds its row above the low seven bits and its column in them. The largest
  // value, 255 << 7 | 127 = 32767, can't be taken for Untouched.
  StretchRows()
      : source_(DiscTextureWidth * DiscTextureHeight), target_(source_.size(), Untouched) {
    for (int row = 0; row < DiscTextureHeight; ++row)
      for (int column = 0; column < DiscTextureWidth; ++column)
        source_[row * DiscTextureWidth + column] = static_cast<Pixel16>(row << 7 | column);
  }
  // The target is not cleared between calls, so a test that expects a shorter row after a longer
  // one must refill it first.
  void Stretch(float base, const WaveParams& w1, const WaveParams& w2, const WaveParams& w3,
               float time = 0) {
    StretchRowsByWaves(source_.data(), target_.data(), time, base, &w1, &w2, &w3);
  }
  // How many pixels of a row were written (they are written from column 0).
  int Written(int row) const {
    int n = 0;
    while (n < DiscTextureWidth && target_[row * DiscTextureWidth + n] != Untouched) ++n;
    return n;
  }
  Pixel16 SourceColumnAt(int row, int column) const {
    return target_[row * DiscTextureWidth + column] & 127;
  }
  static constexpr Pixel16 Untouched = 0xFFFF;
  static constexpr WaveParams Flat{0, 0, 0, 0};
  // The order matters: target_ takes its size from source_, and members are initialised in the
  // order of declaration.
  std::vector<Pixel16> source_, target_;
};

TEST_F(StretchRows, ShortRowsSqueezeTheWholeSourceRow) {
  Stretch(64, Flat, Flat, Flat);
  for (int row = 0; row < DiscTextureHeight; ++row) {
    ASSERT_EQ(Written(row), 64);
    // The step is 127 / 64 columns, so the last pixel, k = 63, reads column 8001 / 64, cut to 125.
    for (int k = 0; k < 64; ++k) ASSERT_EQ(SourceColumnAt(row, k), k * 127 / 64);
    ASSERT_EQ(target_[row * DiscTextureWidth] >> 7, row);
  }
}

TEST_F(StretchRows, LongRowsStretchTheirStartAndNeverReadTheLastColumn) {
  Stretch(200, Flat, Flat, Flat);
  EXPECT_EQ(Written(3), 128);
  EXPECT_EQ(SourceColumnAt(3, 127), 127 * 127 / 200);
  Stretch(128, Flat, Flat, Flat);
  // Even at full width the last pixel reads 127 * 127 / 128 = 126, so column 127 is not reached.
  for (int k = 0; k < 128; ++k) ASSERT_EQ(SourceColumnAt(7, k), k * 127 / 128);
  // This length is far beyond the int range; the step becomes so small that even pixel 127 still
  // reads column 0.
  Stretch(1e12f, Flat, Flat, Flat);
  EXPECT_EQ(SourceColumnAt(7, 127), 0);
}

TEST_F(StretchRows, RowsWithoutLengthStayUntouched) {
  // 0.9 is cut to a length of 0, and negative lengths, even those below the int range, must write
  // nothing either.
  for (float base : {0.0f, 0.9f, -5.0f, -1e12f}) {
    Stretch(base, Flat, Flat, Flat);
    EXPECT_EQ(target_, std::vector<Pixel16>(target_.size(), Untouched)) << base;
  }
}

TEST_F(StretchRows, WavesSetEachRowLength) {
  // (sin(2u) + 1) * (sin(0) + 1) * 10 with u = row * pi / 256: 10 at row 0,
  // 20 at row 64 and 10 again at row 128.
  const WaveParams wave{10, 0, 0, 1};
  // The wave's height adds to the base of 30, so row 64 comes to 30 + 20 = 50 pixels.
  Stretch(30, wave, Flat, Flat);
  EXPECT_EQ(Written(0), 40);
  EXPECT_EQ(Written(64), 50);
  EXPECT_EQ(Written(128), 40);
  // The phase moves with time: a quarter turn at time 1 shifts row 0 to 20.
  std::fill(target_.begin(), target_.end(), Untouched);
  const WaveParams moving{10, 0, 1.5707963267948966f, 1};
  Stretch(30, Flat, moving, Flat, 1.0f);
  EXPECT_EQ(Written(0), 49);  // sin of the float quarter turn stays just below 1
}

// The rows take pixel i from the sum of i float steps; multiplying instead
// must give the same column for every length.
TEST(StretchSteps, ProductEqualsTheRunningSum) {
  auto check = [](int length) {
    // A float has 24 significant bits, and a factor of at most 127 adds 7. The 31 bits fit the 53
    // of a double, so neither the sums nor the products are rounded. Keeping the step a double
    // would lose this.
    const double step = static_cast<float>(127.0 / length);
    double sum = 0;
    for (int i = 0; i < std::min(length, 128); ++i, sum += step)
      ASSERT_EQ(sum, i * step) << length << " " << i;
  };
  for (int length = 1; length <= 100000; ++length) check(length);
  for (int length : {1 << 20, 123456789, 2147483647}) check(length);
}

// At row 1 this wave gives 18.9999999..., which only the third wave rounds
// up to 19 before the sum.
TEST_F(StretchRows, OnlyTheThirdWaveIsRoundedToFloat) {
  const WaveParams wave{18.544885635375977f, 0, 0, 1};
  // Rounded to float the wave is 19, and 30 + 19 gives 49 pixels. Left as a double, the sum stays
  // just below 49 and is cut to 48.
  Stretch(30, Flat, Flat, wave);
  EXPECT_EQ(Written(1), 49);
  // Without the refill, pixel 48 of the earlier, longer row would remain and Written would count
  // 49 again.
  std::fill(target_.begin(), target_.end(), Untouched);
  Stretch(30, wave, Flat, Flat);
  EXPECT_EQ(Written(1), 48);
  std::fill(target_.begin(), target_.end(), Untouched);
  Stretch(30, Flat, wave, Flat);
  EXPECT_EQ(Written(1), 48);
}

}  // namespace
