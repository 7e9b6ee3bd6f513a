// "font.raw": the scroll font, every glyph in its cell of the glyph table,
// on the colour that the ring leaves transparent.
#include <cmath>

#include "DetMath.h"
#include "FontStrip.h"
#include "effects/GlyphTable.h"

namespace datagen {

namespace {

constexpr int Baseline = 19;
constexpr int GlyphPixels = 21;  // em size: capitals 15 rows high, room for the ring of Å

// Draws one character into a cell-sized mask, narrowed until it fits the
// cell with a pixel to spare on each side for the outline, and centred.
Mask GlyphMask(CTextSetter& font, char32_t ch, int width) {
  double scale = 1.0;
  for (int attempt = 0; attempt < 12; ++attempt, scale *= 0.93) {
    font.SetSize(GlyphPixels, scale);
    Mask wide(64, FontPictureHeight);
    font.Draw(wide, std::u32string(1, ch), 16, Baseline);
    int left = 64, right = -1;
    for (int y = 0; y < wide.Height; ++y) {
      for (int x = 0; x < wide.Width; ++x) {
        if (wide.At(x, y) > 0.0) {
          left = x < left ? x : left;
          right = x > right ? x : right;
        }
      }
    }
    if (right < 0) return Mask(width, FontPictureHeight);
    const int inked = right - left + 1;
    if (inked > width - 2 && attempt < 11) continue;
    Mask cell(width, FontPictureHeight);
    const int shift = left - (width - inked) / 2;
    for (int y = 0; y < cell.Height; ++y) {
      for (int x = 0; x < cell.Width; ++x) cell.Ref(x, y) = wide.At(x + shift, y);
    }
    return cell;
  }
  return Mask(width, FontPictureHeight);
}

}  // namespace

std::vector<std::uint8_t> PaintFontStrip(CTextSetter& font) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(FontPictureWidth) * FontPictureHeight *
                                  3);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    bytes[i] = FontBackground[0];
    bytes[i + 1] = FontBackground[1];
    bytes[i + 2] = FontBackground[2];
  }
  const Rgb outline = HexRgb(0x2a0a24);
  for (const GlyphInfo& g : GlyphTable) {
    const Mask letter = GlyphMask(font, static_cast<char32_t>(g.Code), g.Width);
    const Mask rim = DilateMask(letter, 1);
    for (int y = 0; y < FontPictureHeight; ++y) {
      // Sunset colours down the letter: gold at the top, red at the foot.
      const double t = Clamp((y - 4.0) / 15.0, 0.0, 1.0);
      const Rgb fill = MixRgb(HexRgb(0xffe850), HexRgb(0xe8301c), t);
      for (int x = 0; x < g.Width; ++x) {
        // A pixel belongs to the glyph once its outline covers half of it;
        // everything else stays exactly the transparent colour.
        if (rim.At(x, y) < 0.5) continue;
        const Rgb c = MixRgb(outline, fill, letter.At(x, y));
        const std::size_t at = (static_cast<std::size_t>(y) * FontPictureWidth + g.X + x) * 3;
        bytes[at] = static_cast<std::uint8_t>(std::floor(Clamp(c.R, 0.0, 1.0) * 255.0 + 0.5));
        bytes[at + 1] = static_cast<std::uint8_t>(std::floor(Clamp(c.G, 0.0, 1.0) * 255.0 + 0.5));
        bytes[at + 2] = static_cast<std::uint8_t>(std::floor(Clamp(c.B, 0.0, 1.0) * 255.0 + 0.5));
      }
    }
  }
  return bytes;
}

}  // namespace datagen
