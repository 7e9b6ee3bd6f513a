// Brightness maps, alpha blends, dissolves and the zoom blur.
#include "effects/Compositing.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ProgressLine.h"
#include "effects/IntensityMix.h"

void BuildAlphaChannel(const Pixel16* picture, std::uint8_t* alpha, std::uint16_t width,
                       std::uint16_t height, int mode) {
  // The constants as 32-bit floats, the sums in double, rounded to float
  // where the original rounded: exact thirds fall on the lower side.
  const double oneOver31 = 1.0f / 31.0f;
  const double oneOver63 = 1.0f / 63.0f;
  const double oneThird = 1.0f / 3.0f;
  const CProgressLine line("AlphaChannel-");
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const std::size_t i = static_cast<std::size_t>(row) * width + column;
      const Pixel16 c = picture[i];
      const int red = c >> 11, green = (c >> 5) & 63, blue = c & 31;
      const float t = static_cast<float>(green * oneOver63 + static_cast<float>(blue * oneOver31));
      float v = static_cast<float>((red * oneOver31 + t) * oneThird * 31);
      if (mode != 1) v = static_cast<float>(31 - static_cast<double>(v));
      alpha[i] = static_cast<std::uint8_t>(static_cast<int>(v));
    }
    if (row % 8 == 0) line.Mark('@');
  }
  line.End("-done");
}

void BlendPicture(const Pixel16* background, const Pixel16* picture, const std::uint8_t* alpha,
                  Pixel16* out, int x, int y, int width, int height, std::uint8_t strength) {
  if (width <= 0 || height <= 0) return;
  const int left = std::max(x, 0);
  const int right =
      static_cast<int>(std::min<long long>(static_cast<long long>(x) + width, ScreenWidth));
  const int top = std::max(y, 0);
  const int bottom =
      static_cast<int>(std::min<long long>(static_cast<long long>(y) + height, ScreenHeight));
  if (left >= right || top >= bottom) return;
  for (int frameRow = top; frameRow < bottom; ++frameRow) {
    const long long source = static_cast<long long>(frameRow - y) * width + (left - x);
    const int frame = frameRow * ScreenWidth + left;
    MixRowByLevels(background + frame, picture + source, alpha + source, out + frame, right - left,
                   strength, false);
  }
}

void DissolveScreens(const Pixel16* first, const Pixel16* second, const std::uint8_t* alpha,
                     Pixel16* out, std::uint8_t progress) {
  // Up to 31 the bright pixels move towards the second frame first; from
  // 32 on the mix runs from the second frame back, the dark pixels last.
  // A progress above 63 counts as 63.
  if (progress <= 31) {
    MixRowByLevels(first, second, alpha, out, FramePixels, progress, false);
  } else {
    MixRowByLevels(second, first, alpha, out, FramePixels, 63 - std::min<int>(progress, 63), true);
  }
}

void RadialBlur(const Pixel32* source, int sourceWidth, Pixel32* target, int targetWidth,
                int centreX, int centreY) {
  constexpr int Size = 200;
  constexpr int Samples = 8;
  centreX = std::clamp(centreX, 0, Size - 1);
  centreY = std::clamp(centreY, 0, Size - 1);
  // Sample s of a point lies at floor(p - s * (p - centre) / 128) in each
  // axis (16.16 fixed point, arithmetic shift), so the sample columns
  // depend only on the column and the sample rows only on the row.
  int sampleColumn[Size][Samples];
  for (int x = 0; x < Size; ++x)
    for (int s = 0; s < Samples; ++s)
      sampleColumn[x][s] = (x * 65536 - s * ((x - centreX) * 512)) >> 16;
#if defined(__SSE2__)
  // Four neighbouring points mostly take four neighbouring source pixels
  // for the same sample (the sample columns step by one, now and then by
  // zero); such a sample is one unaligned load of four pixels.
  constexpr int Block = 4;
  bool contiguous[Size / Block][Samples];
  for (int b = 0; b < Size / Block; ++b)
    for (int s = 0; s < Samples; ++s)
      contiguous[b][s] =
          sampleColumn[b * Block + Block - 1][s] == sampleColumn[b * Block][s] + Block - 1;
  const __m128i zero = _mm_setzero_si128();
  const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
#endif
  for (int y = 0; y < Size; ++y) {
    const Pixel32* rows[Samples];
    for (int s = 0; s < Samples; ++s)
      rows[s] = source +
                static_cast<long long>((y * 65536 - s * ((y - centreY) * 512)) >> 16) * sourceWidth;
    Pixel32* out = target + static_cast<long long>(y) * targetWidth;
#if defined(__SSE2__)
    for (int b = 0; b < Size / Block; ++b) {
      const int x = b * Block;
      // Each channel byte widened to 16 bits: eight samples of at most
      // 255 stay far below the lane limit.
      __m128i sumLow = zero, sumHigh = zero;
      for (int s = 0; s < Samples; ++s) {
        const Pixel32* row = rows[s];
        const __m128i pixels =
            contiguous[b][s]
                ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + sampleColumn[x][s]))
                : _mm_setr_epi32(static_cast<int>(row[sampleColumn[x][s]]),
                                 static_cast<int>(row[sampleColumn[x + 1][s]]),
                                 static_cast<int>(row[sampleColumn[x + 2][s]]),
                                 static_cast<int>(row[sampleColumn[x + 3][s]]));
        sumLow = _mm_add_epi16(sumLow, _mm_unpacklo_epi8(pixels, zero));
        sumHigh = _mm_add_epi16(sumHigh, _mm_unpackhi_epi8(pixels, zero));
      }
      const __m128i average =
          _mm_packus_epi16(_mm_srli_epi16(sumLow, 3), _mm_srli_epi16(sumHigh, 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(average, colourBytes));
    }
#else
    for (int x = 0; x < Size; ++x) {
      // Red and blue side by side in one word, green in another: eight
      // bytes of at most 255 each never overflow their 16-bit lane.
      std::uint32_t redBlue = 0, green = 0;
      for (int s = 0; s < Samples; ++s) {
        const std::uint32_t p = rows[s][sampleColumn[x][s]];
        redBlue += p & 0x00FF00FFu;
        green += p & 0x0000FF00u;
      }
      out[x] = ((redBlue >> 3) & 0x00FF00FFu) | ((green >> 3) & 0x0000FF00u);
    }
#endif
  }
}
