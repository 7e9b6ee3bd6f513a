#include "display/Yuv420.h"

#include "display/ColourWidening.h"

namespace {

std::uint8_t Luma(int r, int g, int b) {
  return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

}  // namespace

void ConvertToYuv420(const Pixel16* frame, std::uint8_t* yuv) {
  std::uint8_t* y = yuv;
  std::uint8_t* u = yuv + FramePixels;
  std::uint8_t* v = u + FramePixels / 4;
  for (int row = 0; row < ScreenHeight; row += 2) {
    const Pixel16* top = frame + row * ScreenWidth;
    const Pixel16* bottom = top + ScreenWidth;
    for (int x = 0; x < ScreenWidth; x += 2) {
      const Pixel16* block[4] = {top + x, top + x + 1, bottom + x, bottom + x + 1};
      std::uint8_t* luma[4] = {y + row * ScreenWidth + x, y + row * ScreenWidth + x + 1,
                               y + (row + 1) * ScreenWidth + x, y + (row + 1) * ScreenWidth + x + 1};
      int r = 0, g = 0, b = 0;
      for (int i = 0; i < 4; ++i) {
        const WideColour c = WidenPixel16(*block[i]);
        *luma[i] = Luma(c.Red, c.Green, c.Blue);
        r += c.Red;
        g += c.Green;
        b += c.Blue;
      }
      // The block's mean colour, kept in quarters until the final shift.
      const int at = (row / 2) * (ScreenWidth / 2) + x / 2;
      u[at] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
      v[at] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
    }
  }
}
