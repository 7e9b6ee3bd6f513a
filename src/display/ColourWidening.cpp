/*
 * Converts 5:6:5 pixels to 8 bits per channel by lookup. The table has an entry for each of the
 * 65536 pixel values and is computed at compile time, so each conversion below is one load, plus
 * shifts where separate bytes are wanted.
 */
#include "display/ColourWidening.h"

#include <array>

namespace {

// Expects v in 0 to 31: 16 gives 128 | 4 = 132, and 31 gives 248 | 7 = 255.
constexpr std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
constexpr std::uint8_t Widen6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// Kept as (red << 16) | (green << 8) | blue: one load per pixel for the
// window and the encoder, which take that layout as it is.
constexpr std::array<std::uint32_t, 65536> BuildTable() {
  std::array<std::uint32_t, 65536> table{};
  // p stays below 65536, so p >> 11 is already five bits and needs no mask, unlike green and blue.
  for (unsigned p = 0; p < 65536; ++p)
    table[p] = (std::uint32_t{Widen5(p >> 11)} << 16) |
               (std::uint32_t{Widen6((p >> 5) & 63)} << 8) | Widen5(p & 31);
  return table;
}

constexpr std::array<std::uint32_t, 65536> Table = BuildTable();

}  // namespace

const std::uint32_t* WideColourTable() { return Table.data(); }

WideColour WidenPixel16(Pixel16 pixel) {
  const std::uint32_t c = Table[pixel];
  return WideColour{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                    static_cast<std::uint8_t>(c)};
}

void WidenToRgb24(const Pixel16* source, int count, std::uint8_t* rgb) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t c = Table[source[i]];
    rgb[0] = static_cast<std::uint8_t>(c >> 16);
    rgb[1] = static_cast<std::uint8_t>(c >> 8);
    rgb[2] = static_cast<std::uint8_t>(c);
    rgb += 3;
  }
}

void WidenToXrgb32(const Pixel16* source, int count, std::uint32_t* xrgb) {
  for (int i = 0; i < count; ++i) xrgb[i] = Table[source[i]];
}
