#include "display/ColourWidening.h"

#include <array>

namespace {

constexpr std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
constexpr std::uint8_t Widen6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

constexpr std::array<WideColour, 65536> BuildTable() {
  std::array<WideColour, 65536> table{};
  for (unsigned p = 0; p < 65536; ++p)
    table[p] = WideColour{Widen5(p >> 11), Widen6((p >> 5) & 63), Widen5(p & 31)};
  return table;
}

constexpr std::array<WideColour, 65536> Table = BuildTable();

}  // namespace

const WideColour& WidenPixel16(Pixel16 pixel) { return Table[pixel]; }

void WidenToRgb24(const Pixel16* source, int count, std::uint8_t* rgb) {
  for (int i = 0; i < count; ++i) {
    const WideColour& c = Table[source[i]];
    rgb[0] = c.Red;
    rgb[1] = c.Green;
    rgb[2] = c.Blue;
    rgb += 3;
  }
}

void WidenToXrgb32(const Pixel16* source, int count, std::uint32_t* xrgb) {
  for (int i = 0; i < count; ++i) {
    const WideColour& c = Table[source[i]];
    xrgb[i] = (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
  }
}
