#include "effects/TextWriter.h"

#include <algorithm>
#include <cstring>

int DrawGlyph(int code, int x, int y, const Pixel16* font, Pixel16* strip) {
  const int glyph = GlyphCodeOf(code);
  const int advance = GlyphAdvance(glyph);
  const int left = GlyphX[static_cast<std::size_t>(glyph)];
  if (left < 0) return advance;  // a space or a code without a glyph
  // Only the strip columns 0..511 are written; rows are kept inside the
  // strip as well so that a bad y cannot write past it.
  const int first = static_cast<int>(std::clamp<long long>(-static_cast<long long>(x), 0, advance));
  const int last = static_cast<int>(
      std::clamp<long long>(TextStripWidth - static_cast<long long>(x), 0, advance));
  if (first >= last) return advance;
  for (int row = 0; row < FontPictureHeight; ++row) {
    const int stripRow = y + row;
    if (stripRow < 0 || stripRow >= TextStripHeight) continue;
    std::memcpy(strip + stripRow * TextStripWidth + x + first,
                font + row * FontPictureWidth + left + first,
                static_cast<std::size_t>(last - first) * sizeof(Pixel16));
  }
  return advance;
}

void DrawText(const char* text, int x, int y, const Pixel16* font, Pixel16* strip) {
  for (const char* c = text; *c != '\0'; ++c)
    x += DrawGlyph(static_cast<unsigned char>(*c), x, y, font, strip);
}
