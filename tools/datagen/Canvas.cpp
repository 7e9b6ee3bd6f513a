/*
 * Does the pixel work for painted pictures. Shapes start as coverage masks, which may be widened
 * or blurred, and are then laid over a canvas pixel by pixel through Over. Colours stay in doubles
 * until ToRaw24 turns the finished canvas into bytes, so rounding happens once, at the end.
 */
#include "Canvas.h"

#include <cmath>

#include "DetMath.h"

namespace datagen {

Rgb MixRgb(Rgb a, Rgb b, double t) {
  return Rgb{Mix(a.R, b.R, t), Mix(a.G, b.G, t), Mix(a.B, b.B, t)};
}

Rgb ScaleRgb(Rgb a, double s) { return Rgb{a.R * s, a.G * s, a.B * s}; }

Rgb HexRgb(std::uint32_t rrggbb) {
  return Rgb{((rrggbb >> 16) & 0xFF) / 255.0, ((rrggbb >> 8) & 0xFF) / 255.0,
             (rrggbb & 0xFF) / 255.0};
}

double Luma(Rgb c) { return 0.299 * c.R + 0.587 * c.G + 0.114 * c.B; }

Mask::Mask(int width, int height)
    : Width(width), Height(height), Cover(static_cast<std::size_t>(width) * height, 0.0) {}

double Mask::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return 0.0;
  return Cover[static_cast<std::size_t>(y) * Width + x];
}

namespace {

Mask BoxPass(const Mask& m, int radius, bool horizontal) {
  Mask out(m.Width, m.Height);
  // Divides by the full window even at the border, where the missing neighbours count as 0, so
  // coverage fades there: with radius 1 an edge pixel of a full mask drops to 2/3.
  const double norm = 1.0 / (2 * radius + 1);
  for (int y = 0; y < m.Height; ++y) {
    for (int x = 0; x < m.Width; ++x) {
      double sum = 0.0;
      for (int k = -radius; k <= radius; ++k) sum += horizontal ? m.At(x + k, y) : m.At(x, y + k);
      out.Ref(x, y) = sum * norm;
    }
  }
  return out;
}

}  // namespace

// Each round blurs along rows and then columns, which equals a square box at less cost. Coverage
// spreads up to 3 * radius pixels, so a shape needs that much margin in its mask or its glow is
// cut off.
Mask BlurMask(const Mask& m, int radius) {
  Mask out = m;
  for (int pass = 0; pass < 3; ++pass) out = BoxPass(BoxPass(out, radius, true), radius, false);
  return out;
}

Mask DilateMask(const Mask& m, int radius) {
  Mask out(m.Width, m.Height);
  for (int y = 0; y < m.Height; ++y) {
    for (int x = 0; x < m.Width; ++x) {
      double best = 0.0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          // Keeps the window round: with radius 2, (1, 1) counts but (2, 1) does not, as 5 > 4.
          if (dx * dx + dy * dy > radius * radius) continue;
          const double v = m.At(x + dx, y + dy);
          if (v > best) best = v;
        }
      }
      out.Ref(x, y) = best;
    }
  }
  return out;
}

Canvas::Canvas(int width, int height, Rgb fill)
    : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height, fill) {}

void Canvas::Over(int x, int y, Rgb c, double alpha) {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return;
  Rgb& p = Ref(x, y);
  p = MixRgb(p, c, Clamp(alpha, 0.0, 1.0));
}

void PaintMask(Canvas& canvas, const Mask& mask, int x, int y, Rgb colour, double opacity) {
  PaintMaskWith(
      canvas, mask, x, y, [&](int, int) { return colour; }, opacity);
}

double CoverFromDistance(double distance, double softness) {
  // The edge itself gets 0.5. With softness 0.75 coverage is full at -0.75 and gone at +0.75;
  // softness must be above 0.
  return Clamp(0.5 - distance / (2.0 * softness), 0.0, 1.0);
}

std::vector<std::uint8_t> ToRaw24(const Canvas& canvas, bool dither) {
  static const int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<std::uint8_t> out;
  out.reserve(canvas.Pixels.size() * 3);
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) {
      const Rgb& p = canvas.At(x, y);
      // A threshold in [0, 1): adding it times the step before the show's
      // truncation keeps the average level right.
      const double t = (Bayer[y & 3][x & 3] + 0.5) / 16.0;
      // The show keeps 5 bits of red and blue and 6 of green: steps of 8 and 4.
      const double steps[3] = {8.0, 4.0, 8.0};
      const double values[3] = {p.R, p.G, p.B};
      for (int c = 0; c < 3; ++c) {
        double v = Clamp(values[c], 0.0, 1.0) * 255.0;
        // A red of 100 lies halfway between the steps 96 and 104. Half of the 16 thresholds add at
        // least 4 and lift it to 104, so the area still averages 100. Without dither, 0.5 is added
        // instead to round to the nearest byte.
        v = dither ? v + t * steps[c] : v;
        const double q = std::floor(Clamp(v, 0.0, 255.0) + (dither ? 0.0 : 0.5));
        out.push_back(static_cast<std::uint8_t>(q > 255.0 ? 255.0 : q));
      }
    }
  }
  return out;
}

}  // namespace datagen
