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

// Both forms are a pack of independent channels, so every pair of channel
// values at every weight covers every pair of colours.
TEST_F(IntensityMix, ChannelFormMatchesTheTableForEveryChannelPairAndWeight) {
    struct Field { int Shift, Max; };
    for (Field f : {Field{11, 31}, Field{5, 63}, Field{0, 31}}) {
        for (int va = 0; va <= f.Max; ++va) {
            for (int vb = 0; vb <= f.Max; ++vb) {
                const auto a = static_cast<Pixel16>(va << f.Shift), b = static_cast<Pixel16>(vb << f.Shift);
                for (int k = 0; k <= 31; ++k) ASSERT_EQ(MixByChannels(a, b, k), MixByTable(a, b, k)) << a << " " << b << " " << k;
            }
        }
    }
}

// The eight-wide row mix against the table for every first colour, with
// second colours whose channels run through all their values, the weight
// changing from pixel to pixel, and a row length that leaves a tail.
TEST_F(IntensityMix, RowMixMatchesTheTableForEveryColour) {
    constexpr int Count = 65536 + 5;
    std::vector<Pixel16> a(Count), b(Count), out(Count);
    std::vector<std::uint8_t> k(Count);
    for (int i = 0; i < Count; ++i) a[i] = static_cast<Pixel16>(i);
    for (int partner = 0; partner < 64; ++partner) {
        const auto second = static_cast<Pixel16>((partner % 32) << 11 | partner << 5 | ((partner * 5 + 3) % 32));
        std::fill(b.begin(), b.end(), second);
        for (int shift = 0; shift < 32; ++shift) {
            for (int i = 0; i < Count; ++i) k[i] = static_cast<std::uint8_t>((i + shift + partner) & 31);
            MixRow(a.data(), b.data(), k.data(), out.data(), Count);
            for (int i = 0; i < Count; ++i) ASSERT_EQ(out[i], MixByTable(a[i], second, k[i])) << i << " " << partner;
        }
    }
}

TEST_F(IntensityMix, RowMixMayWriteOverItsInput) {
    std::vector<Pixel16> a(21), b(21, 0xFFFF), expected(21);
    std::vector<std::uint8_t> k(21, 16);
    for (int i = 0; i < 21; ++i) a[i] = static_cast<Pixel16>(i * 3001);
    for (int i = 0; i < 21; ++i) expected[i] = MixByTable(a[i], b[i], 16);
    MixRow(a.data(), b.data(), k.data(), a.data(), 21);
    EXPECT_EQ(a, expected);
}

}  // namespace
