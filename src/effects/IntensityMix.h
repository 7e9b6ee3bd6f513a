#pragma once
// Mixing two colours with a weight k in 0..31 (0 = all of the first, 31 = all
// of the second) the way the blends do it:
//     IntensityTable[a][31 - k] + IntensityTable[b][k].
// The table's levels 0..31 are floor(v * level / 31) per channel, so the
// mix can also be computed directly, eight pixels at a time, without
// touching the 8 MB table; the tests compare both forms for every pair of
// channel values and weight.
#include <cstdint>

#include "images/Pixel.h"

// The mix read from IntensityTable (which has to be built).
Pixel16 MixByTable(Pixel16 a, Pixel16 b, int k);

// The same mix computed per channel.
constexpr Pixel16 MixByChannels(Pixel16 a, Pixel16 b, int k) {
    const int ik = 31 - k;
    const int red = (a >> 11) * ik / 31 + (b >> 11) * k / 31;
    const int green = ((a >> 5) & 63) * ik / 31 + ((b >> 5) & 63) * k / 31;
    const int blue = (a & 31) * ik / 31 + (b & 31) * k / 31;
    return static_cast<Pixel16>(red << 11 | green << 5 | blue);
}

// out[i] = MixByChannels(a[i], b[i], k[i]) for i < count, every k in 0..31.
// `out` may be `a` or `b`.
void MixRow(const Pixel16* a, const Pixel16* b, const std::uint8_t* k, Pixel16* out, int count);
