/*
 * Paints onto a canvas in place, either by evaluating a formula at each pixel or by scattering
 * small marks from hashed positions. The same arguments and seed give the same picture, since the
 * noise depends on nothing else. The two style builders only fill a TextStyle; PaintText turns the
 * line into one mask and derives glow, shadow and outline from it. Order of calls matters, because
 * each brush works on what the earlier ones left.
 */
#include "Paint.h"

#include <cmath>

#include "DetMath.h"

namespace datagen {

void PaintSky(Canvas& c, Rgb top, Rgb middle, Rgb bottom, double mid) {
  for (int y = 0; y < c.Height; ++y) {
    // A single-row canvas would divide by zero here, so it takes the top colour's end.
    const double t = c.Height > 1 ? static_cast<double>(y) / (c.Height - 1) : 0.0;
    const Rgb colour = t < mid ? MixRgb(top, middle, SmoothStep(0.0, mid, t))
                               : MixRgb(middle, bottom, SmoothStep(mid, 1.0, t));
    for (int x = 0; x < c.Width; ++x) c.Ref(x, y) = colour;
  }
}

void PaintClouds(Canvas& c, Rgb colour, double scale, double threshold, double opacity,
                 std::uint32_t seed, double stretchX) {
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      // Stretching divides x only: scale 30 with stretch 3 gives noise cells 90 pixels wide and 30
      // high.
      const double n = Fbm(x / (scale * stretchX), y / scale, 5, seed);
      // Clouds fade in over 0.25 of noise: at threshold 0.6 they reach full opacity at 0.85.
      const double a = SmoothStep(threshold, threshold + 0.25, n);
      if (a > 0) c.Over(x, y, colour, a * opacity);
    }
  }
}

void PaintStars(Canvas& c, int count, int bottom, std::uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    // The second hash argument, 1 to 4, separates position, brightness and tint for one star.
    // Width and `bottom` must be above zero, as both are divisors.
    const int x = static_cast<int>(Hash3(i, 1, seed) % static_cast<std::uint32_t>(c.Width));
    const int y = static_cast<int>(Hash3(i, 2, seed) % static_cast<std::uint32_t>(bottom));
    const double b = 0.35 + 0.65 * HashUnit(i, 3, seed);
    const Rgb tint =
        MixRgb(Rgb{1, 1, 1}, HashUnit(i, 4, seed) < 0.5 ? HexRgb(0xaac8ff) : HexRgb(0xffe2b0), 0.4);
    c.Over(x, y, tint, b);
    // Brightness runs from 0.35 to 1, so a hash above about 0.77 earns the halo.
    if (b > 0.85) {
      for (int k = 0; k < 4; ++k) {
        static const int dx[4] = {1, -1, 0, 0};
        static const int dy[4] = {0, 0, 1, -1};
        c.Over(x + dx[k], y + dy[k], tint, 0.35);
      }
    }
  }
}

void PaintGlow(Canvas& c, double cx, double cy, double radius, Rgb colour, double strength) {
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius;
      if (d >= 1.0) continue;
      // Squared falloff: halfway out, a quarter of the strength is left.
      const double a = (1.0 - d) * (1.0 - d) * strength;
      Rgb& p = c.Ref(x, y);
      // Light is added, not blended, so channels can pass 1 here; nothing clamps them.
      p = Rgb{p.R + colour.R * a, p.G + colour.G * a, p.B + colour.B * a};
    }
  }
}

void PaintVignette(Canvas& c, double strength) {
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const double dx = (x - (c.Width - 1) / 2.0) / (c.Width / 2.0);
      const double dy = (y - (c.Height - 1) / 2.0) / (c.Height / 2.0);
      // The squared distance is about 1 at mid-edge and 2 in a corner, so full darkening arrives
      // before the corner.
      const double v = 1.0 - strength * SmoothStep(0.4, 1.5, dx * dx + dy * dy);
      c.Ref(x, y) = ScaleRgb(c.At(x, y), v);
    }
  }
}

void PaintDisc(Canvas& c, double cx, double cy, double radius, Rgb colour, double opacity) {
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      // Negative inside the disc, zero on its rim.
      const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - radius;
      const double a = CoverFromDistance(d);
      if (a > 0) c.Over(x, y, colour, a * opacity);
    }
  }
}

// Outline width and glow strength stay zero, so PaintText skips both passes.
TextStyle CaptionStyle(Rgb top, Rgb bottom, double shadow, int spacing) {
  TextStyle s;
  s.Top = top;
  s.Bottom = bottom;
  s.ShadowStrength = shadow;
  s.ShadowOffset = 1;
  s.Spacing = spacing;
  return s;
}

// Glow radius and shadow offset keep their defaults; callers change them on the result.
TextStyle HeadlineStyle(Rgb top, Rgb bottom, Rgb outline, int outlineWidth, Rgb glow,
                        double glowStrength, double shadow, int spacing) {
  TextStyle s;
  s.Top = top;
  s.Bottom = bottom;
  s.Outline = outline;
  s.OutlineWidth = outlineWidth;
  s.Glow = glow;
  s.GlowStrength = glowStrength;
  s.ShadowStrength = shadow;
  s.Spacing = spacing;
  return s;
}

int PaintText(Canvas& c, CTextSetter& font, int size, const std::string& utf8, int x, int y,
              const TextStyle& style) {
  // The size must be set before measuring, drawing or asking for the cap height, and the font
  // keeps it afterwards.
  font.SetSize(size);
  const std::u32string text = Utf32(utf8);
  const int width = font.MeasureSpaced(text, style.Spacing);
  const int left = x < 0 ? (c.Width - width) / 2 : x;
  // The mask matches the canvas in size, so layers line up without an offset.
  Mask letters(c.Width, c.Height);
  font.Draw(letters, text, left, y, style.Spacing);
  const int cap = font.CapHeight();

  if (style.GlowStrength > 0) {
    const Mask glow = BlurMask(DilateMask(letters, 2), style.GlowRadius);
    for (int py = 0; py < c.Height; ++py) {
      for (int px = 0; px < c.Width; ++px) {
        const double a = glow.At(px, py) * style.GlowStrength;
        if (a <= 0) continue;
        Rgb& p = c.Ref(px, py);
        p = Rgb{p.R + style.Glow.R * a, p.G + style.Glow.G * a, p.B + style.Glow.B * a};
      }
    }
  }
  if (style.ShadowStrength > 0) {
    // Widened by the outline first, so the shadow follows the outlined shape.
    const Mask shadow = BlurMask(DilateMask(letters, style.OutlineWidth), 2);
    PaintMask(c, shadow, style.ShadowOffset, style.ShadowOffset, Rgb{0, 0, 0},
              style.ShadowStrength);
  }
  if (style.OutlineWidth > 0)
    PaintMask(c, DilateMask(letters, style.OutlineWidth), 0, 0, style.Outline);
  // With baseline 128 and cap height 56, the gradient runs from row 72 to 128; descenders clamp to
  // the bottom colour.
  const double top = y - cap;
  PaintMaskWith(c, letters, 0, 0, [&](int, int py) {
    return MixRgb(style.Top, style.Bottom, Clamp((py - top) / (cap > 0 ? cap : 1), 0.0, 1.0));
  });
  return left;
}

}  // namespace datagen
