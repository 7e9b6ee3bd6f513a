// The colour tables: the worked examples and whole-table properties.
#include <gtest/gtest.h>

#include "BuiltTables.h"
#include "tables/ColourTables.h"

namespace {

int Red(int c) { return c >> 11; }
int Green(int c) { return (c >> 5) & 63; }
int Blue(int c) { return c & 31; }
int Pack(int r, int g, int b) { return r * 2048 + g * 32 + b; }

class ColourTables : public testing::Test {
 protected:
  static void SetUpTestSuite() { BuildAllTables(); }
};

TEST_F(ColourTables, BuildersPrintTheirProgressLines) {
  const BuilderLines& lines = BuildAllTables();
  const std::string dots32(32, '.');
  EXPECT_EQ(lines.ShadeToWhite, "Shading-" + dots32 + "-done\n");
  EXPECT_EQ(lines.ShadeToBlack, "Shading-" + dots32 + "-done\n");
  EXPECT_EQ(lines.Intensity, "Intensity-" + dots32 + "-done\n");
}

TEST_F(ColourTables, WorkedExamples) {
  EXPECT_EQ(ShadeToWhiteTable[0x0000][0], 0xFFFF);
  EXPECT_EQ(ShadeToWhiteTable[0x0000][32], 0x7BEF);
  EXPECT_EQ(ShadeToWhiteTable[0xF800][32], 0xFBEF);
  EXPECT_EQ(ShadeToBlackTable[0xFFFF][32], 0x7BEF);
  EXPECT_EQ(IntensityTable[0x0000][32], 0x0040);
  EXPECT_EQ(IntensityTable[0xF800][32], 0xF840);
  EXPECT_EQ(IntensityTable[0xFFFF][32], 0xFFFF);
}

TEST_F(ColourTables, EndLevelsHoldForEveryColour) {
  for (int c = 0; c < ColourCount; ++c) {
    ASSERT_EQ(ShadeToWhiteTable[c][63], c) << c;
    ASSERT_EQ(ShadeToWhiteTable[c][0], 0xFFFF) << c;
    ASSERT_EQ(ShadeToBlackTable[c][0], c) << c;
    ASSERT_EQ(ShadeToBlackTable[c][63], 0) << c;
    ASSERT_EQ(IntensityTable[c][31], c) << c;
    ASSERT_EQ(IntensityTable[c][0], 0) << c;
    ASSERT_EQ(IntensityTable[c][63], 0xFFFF) << c;
  }
}

// Every entry against the channel formulas written out with plain integer
// floors (the black shade is built with a double reciprocal instead).
TEST_F(ColourTables, EveryEntryFollowsTheChannelFormulas) {
  for (int c = 0; c < ColourCount; ++c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    for (int l = 0; l < LevelCount; ++l) {
      const int white = Pack(r + (31 - r) * (63 - l) / 63, g + (63 - g) * (63 - l) / 63,
                             b + (31 - b) * (63 - l) / 63);
      const int black = Pack(r * (63 - l) / 63, g * (63 - l) / 63, b * (63 - l) / 63);
      int intensity;
      if (l <= 31) {
        intensity = Pack(r * l / 31, g * l / 31, b * l / 31);
      } else {
        const int k = 63 - l;
        intensity = Pack(31 - (32 - r) * k / 32, 63 - (63 - g) * k / 32, 31 - (32 - b) * k / 32);
      }
      ASSERT_EQ(ShadeToWhiteTable[c][l], white) << c << " " << l;
      ASSERT_EQ(ShadeToBlackTable[c][l], black) << c << " " << l;
      ASSERT_EQ(IntensityTable[c][l], intensity) << c << " " << l;
    }
  }
}

// A blend adds IntensityTable[a][31 - k] and IntensityTable[b][k] as plain
// 16-bit numbers; no channel may overflow into its neighbour. The entries
// are packs of independent channels (checked above), so checking every
// pair of channel values covers every pair of colours.
TEST_F(ColourTables, BlendSumsNeverCarryBetweenFields) {
  struct Field {
    int Shift, Max;
  };
  for (Field f : {Field{11, 31}, Field{5, 63}, Field{0, 31}}) {
    for (int va = 0; va <= f.Max; ++va) {
      for (int vb = 0; vb <= f.Max; ++vb) {
        const int a = va << f.Shift, b = vb << f.Shift;
        for (int k = 0; k <= 31; ++k) {
          const int sum = IntensityTable[a][31 - k] + IntensityTable[b][k];
          ASSERT_EQ(sum & ~(f.Max << f.Shift), 0) << va << " " << vb << " " << k;
        }
      }
    }
  }
}

}  // namespace
