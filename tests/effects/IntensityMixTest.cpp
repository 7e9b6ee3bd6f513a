// The computed mix against the table mix it replaces.
#include <gtest/gtest.h>

#include <vector>

#include "BuiltTables.h"
#include "effects/IntensityMix.h"

namespace {

class IntensityMix : public testing::Test {
 protected:
  static void SetUpTestSuite() { BuildAllTables(); }
};

// Each instruction-set form of the row mix gets the same checks.
class RowMix : public testing::TestWithParam<MixInstructions> {
 protected:
  static void SetUpTestSuite() { BuildAllTables(); }
  void Mix(const Pixel16* a, const Pixel16* b, const std::uint8_t* levels, Pixel16* out, int count,
           int multiplier, bool inverted) {
    MixRowByLevelsWith(GetParam(), a, b, levels, out, count, multiplier, inverted);
  }
};
INSTANTIATE_TEST_SUITE_P(EveryForm, RowMix,
                         testing::Values(MixInstructions::Widest, MixInstructions::Sse2,
                                         MixInstructions::Scalar));

// Both forms are a pack of independent channels, so every pair of channel
// values at every weight covers every pair of colours.
TEST_F(IntensityMix, ChannelFormMatchesTheTableForEveryChannelPairAndWeight) {
  struct Field {
    int Shift, Max;
  };
  for (Field f : {Field{11, 31}, Field{5, 63}, Field{0, 31}}) {
    for (int va = 0; va <= f.Max; ++va) {
      for (int vb = 0; vb <= f.Max; ++vb) {
        const auto a = static_cast<Pixel16>(va << f.Shift), b = static_cast<Pixel16>(vb << f.Shift);
        for (int k = 0; k <= 31; ++k)
          ASSERT_EQ(MixByChannels(a, b, k), MixByTable(a, b, k)) << a << " " << b << " " << k;
      }
    }
  }
}

// The row mix against the table for every first colour, with second colours
// whose channels run through all their values. The weight of a pixel comes
// from the red and green of its first colour (71 R + G mod 32: for a fixed
// value of one field the other runs through all 32 weights), so for every channel every value of
// the first colour meets every value of the second at every weight; the row is long enough to leave
// a tail after the last whole register.
TEST_P(RowMix, MatchesTheTableForEveryColour) {
  constexpr int Count = 65536 + 13;
  std::vector<Pixel16> a(Count), b(Count), out(Count);
  std::vector<std::uint8_t> k(Count);
  for (int i = 0; i < Count; ++i) a[i] = static_cast<Pixel16>(i);
  for (int partner = 0; partner < 64; ++partner) {
    const auto second =
        static_cast<Pixel16>((partner % 32) << 11 | partner << 5 | ((partner * 5 + 3) % 32));
    std::fill(b.begin(), b.end(), second);
    for (int i = 0; i < Count; ++i)
      k[i] = static_cast<std::uint8_t>(((a[i] >> 11) * 71 + ((a[i] >> 5) & 63) + partner) & 31);
    Mix(a.data(), b.data(), k.data(), out.data(), Count, 32, false);
    for (int i = 0; i < Count; ++i)
      ASSERT_EQ(out[i], MixByTable(a[i], second, k[i])) << i << " " << partner;
  }
}

TEST_P(RowMix, MayWriteOverItsInput) {
  std::vector<Pixel16> a(21), b(21, 0xFFFF), expected(21);
  std::vector<std::uint8_t> k(21, 16);
  for (int i = 0; i < 21; ++i) a[i] = static_cast<Pixel16>(i * 3001);
  for (int i = 0; i < 21; ++i) expected[i] = MixByTable(a[i], b[i], 16);
  Mix(a.data(), b.data(), k.data(), a.data(), 21, 32, false);
  EXPECT_EQ(a, expected);
}

// The weights the row mix works out, for every level (also those above 31
// that callers should not pass) and multiplier, against the one-pixel rule.
TEST_P(RowMix, WeightsMatchTheOnePixelRule) {
  std::vector<std::uint8_t> levels(256);
  for (int l = 0; l < 256; ++l) levels[l] = static_cast<std::uint8_t>(l);
  const std::vector<Pixel16> a(256, 0x1234), b(256, 0xFEDC);
  std::vector<Pixel16> out(256);
  for (bool inverted : {false, true}) {
    for (int multiplier = 0; multiplier < 256; ++multiplier) {
      Mix(a.data(), b.data(), levels.data(), out.data(), 256, multiplier, inverted);
      for (int l = 0; l < 256; ++l)
        ASSERT_EQ(out[l], MixByTable(0x1234, 0xFEDC, WeightOf(l, multiplier, inverted)))
            << l << " " << multiplier;
    }
  }
  // Within the callers' ranges the rule is the plain product and shift.
  for (int l = 0; l <= 31; ++l) {
    for (int m = 0; m <= 32; ++m) ASSERT_EQ(WeightOf(l, m, false), std::min((m * l) >> 5, 31));
    for (int progress = 32; progress <= 63; ++progress)
      ASSERT_EQ(WeightOf(l, 63 - progress, true), ((31 - l) * (63 - progress)) >> 5);
  }
}

}  // namespace
