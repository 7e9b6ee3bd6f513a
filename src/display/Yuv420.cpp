/*
 * Turns a frame into three planes laid end to end, looking colours up instead of computing them
 * per pixel where it can. Brightness comes from a table built on the first call and kept; the two
 * chroma planes are worked out per 2x2 block from the widened colours.
 */
#include "display/Yuv420.h"

#include <array>
#include <memory>

#include "display/ColourWidening.h"

namespace {

// Luma of every 5:6:5 pixel, from its widened colour.
std::unique_ptr<std::array<std::uint8_t, 65536>> BuildLumaTable() {
  auto table = std::make_unique<std::array<std::uint8_t, 65536>>();
  const std::uint32_t* wide = WideColourTable();
  for (unsigned p = 0; p < 65536; ++p) {
    // With r, g and b all 255 the sum is 56228, which shifts to 219 and gives 235; black gives 16.
    const int r = (wide[p] >> 16) & 0xFF, g = (wide[p] >> 8) & 0xFF, b = wide[p] & 0xFF;
    (*table)[p] = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
  }
  return table;
}

}  // namespace

void ConvertToYuv420(const Pixel16* frame, std::uint8_t* yuv) {
  static const std::unique_ptr<std::array<std::uint8_t, 65536>> LumaTable = BuildLumaTable();
  const std::uint8_t* luma = LumaTable->data();
  const std::uint32_t* wide = WideColourTable();
  std::uint8_t* y = yuv;
  std::uint8_t* u = yuv + FramePixels;
  std::uint8_t* v = u + FramePixels / 4;
  for (int i = 0; i < FramePixels; ++i) y[i] = luma[frame[i]];
  for (int row = 0; row < ScreenHeight; row += 2) {
    const Pixel16* top = frame + row * ScreenWidth;
    const Pixel16* bottom = top + ScreenWidth;
    for (int x = 0; x < ScreenWidth; x += 2) {
      // The block's mean colour, kept as a sum of four until the final shift.
      int r = 0, g = 0, b = 0;
      for (const Pixel16 p : {top[x], top[x + 1], bottom[x], bottom[x + 1]}) {
        const std::uint32_t c = wide[p];
        r += (c >> 16) & 0xFF;
        g += (c >> 8) & 0xFF;
        b += c & 0xFF;
      }
      const int at = (row / 2) * (ScreenWidth / 2) + x / 2;
      // Shifting by 10 divides by 256 and by the four pixels at once, with 512 for rounding. Each
      // row of weights adds up to zero, so greys land on 128.
      u[at] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
      v[at] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
    }
  }
}
