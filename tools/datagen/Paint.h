#pragma once
// Brushes shared by the picture painters: skies, clouds, stars, glows and
// set text with outline, shadow and glow.
#include <cstdint>
#include <string>

#include "Canvas.h"
#include "TextSetter.h"

namespace datagen {

// Vertical gradient through three colours (the middle one at `mid`, 0..1).
void PaintSky(Canvas& c, Rgb top, Rgb middle, Rgb bottom, double mid = 0.5);
// Soft clouds of a colour where the noise rises above `threshold`.
void PaintClouds(Canvas& c, Rgb colour, double scale, double threshold, double opacity,
                 std::uint32_t seed, double stretchX = 1.0);
// Small stars, brighter ones with a faint halo, above row `bottom` only.
void PaintStars(Canvas& c, int count, int bottom, std::uint32_t seed);
// A radial glow: full colour at the centre, gone at `radius`.
void PaintGlow(Canvas& c, double cx, double cy, double radius, Rgb colour, double strength);
// Darkens the corners.
void PaintVignette(Canvas& c, double strength);
// A solid disc with a soft edge.
void PaintDisc(Canvas& c, double cx, double cy, double radius, Rgb colour, double opacity = 1.0);

struct TextStyle {
  Rgb Top;     // fill at the top of the letters
  Rgb Bottom;  // fill at the baseline
  Rgb Outline{0, 0, 0};
  int OutlineWidth = 0;  // 0: none
  Rgb Glow{0, 0, 0};
  double GlowStrength = 0;  // 0: none
  int GlowRadius = 5;
  double ShadowStrength = 0;
  int ShadowOffset = 2;
  int Spacing = 0;  // extra pixels between letters
};

// A caption: the fill and a one-pixel drop shadow.
TextStyle CaptionStyle(Rgb top, Rgb bottom, double shadow, int spacing);
// A headline: the fill, an outline, a glow behind and a drop shadow.
TextStyle HeadlineStyle(Rgb top, Rgb bottom, Rgb outline, int outlineWidth, Rgb glow,
                        double glowStrength, double shadow, int spacing);

// Sets one line with its baseline at y; x < 0 centres it on the canvas.
// Returns the left edge used.
int PaintText(Canvas& c, CTextSetter& font, int size, const std::string& utf8, int x, int y,
              const TextStyle& style);

}  // namespace datagen
