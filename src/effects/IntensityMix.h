#pragma once
// Mixing two colours with a weight k in 0..31 (0 = all of the first, 31 = all
// of the second) the way the blends do it:
//     IntensityTable[a][31 - k] + IntensityTable[b][k].
// The table's levels 0..31 are floor(v * level / 31) per channel, so the
// mix can also be computed directly, several pixels at a time, without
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

// The weight of one pixel: its level (above 31 counted as 31), or 31 minus
// it when `inverted`, times `multiplier`, shifted right by 5 and kept at 31
// at most. With multiplier 32 the weight is the level itself.
constexpr int WeightOf(int level, int multiplier, bool inverted) {
  const int l = level < 31 ? level : 31;
  const int k = ((inverted ? 31 - l : l) * multiplier) >> 5;
  return k < 31 ? k : 31;
}

// out[i] = MixByChannels(a[i], b[i], WeightOf(levels[i], multiplier, inverted))
// for i < count; multiplier in 0..255. `out` may be `a` or `b`.
void MixRowByLevels(const Pixel16* a, const Pixel16* b, const std::uint8_t* levels, Pixel16* out,
                    int count, int multiplier, bool inverted);

// The same with a chosen instruction set, so that each form can be checked
// on a processor that has the wider ones: Widest is what MixRowByLevels
// uses, Sse2 stops at 8 pixels per step, Scalar goes one by one. A form the
// build or the processor lacks falls back to the next narrower one.
enum class MixInstructions { Widest, Sse2, Scalar };
void MixRowByLevelsWith(MixInstructions instructions, const Pixel16* a, const Pixel16* b,
                        const std::uint8_t* levels, Pixel16* out, int count, int multiplier,
                        bool inverted);
