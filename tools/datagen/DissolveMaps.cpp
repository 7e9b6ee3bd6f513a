// The three dissolve maps. Each is grey; the show turns its brightness into
// a level 0..31 per pixel, and a dissolve moves bright pixels first.
#include <cmath>

#include "DetMath.h"
#include "Pictures.h"

namespace datagen {

namespace {

Rgb Grey(double v) {
  v = Clamp(v, 0.0, 1.0);
  return Rgb{v, v, v};
}

// Turbulence: a sum of folded noise octaves, in [0, 1).
double Turbulence(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0.0;
  double weight = 0.5;
  double total = 0.0;
  for (int o = 0; o < octaves; ++o) {
    const double n = ValueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 77U);
    sum += (n > 0.5 ? n - 0.5 : 0.5 - n) * 2.0 * weight;
    total += weight;
    x = x * 2.0 + 5.0;
    y = y * 2.0 + 11.0;
    weight *= 0.5;
  }
  return sum / total;
}

}  // namespace

Canvas PaintRadialMap() {
  Canvas c(FrameSize.Width, FrameSize.Height);
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const double dx = (x - 159.5) / 188.0;
      const double dy = (y - 99.5) / 188.0;
      const double d = std::sqrt(dx * dx + dy * dy);  // 0 .. 1 at the corners
      const double clouds = Fbm(x / 38.0, y / 38.0, 5, 101U) - 0.5;
      // A slow spiral in the noise keeps the rim from looking like a plain circle.
      const double swirl = Sine(Atan2(dy, dx) * 5.0 + d * 14.0) * 0.05 * SmoothStep(0.05, 0.35, d);
      c.Ref(x, y) = Grey(0.95 - d * 0.95 + clouds * 0.36 + swirl);
    }
  }
  return c;
}

Canvas PaintDiagonalMap() {
  Canvas c(FrameSize.Width, FrameSize.Height);
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const double along =
          (x / 319.0 + y / 199.0) * 0.5;  // 0 at the top left, 1 at the bottom right
      // Turbulence in a frame turned with the wipe, stretched along its front,
      // so that the front tears into tongues rather than stripes.
      const double u = (x - y) * 0.7071, v = (x + y) * 0.7071;
      const double t = Turbulence(u / 70.0, v / 28.0, 5, 202U);
      const double grain = Fbm(x / 9.0, y / 9.0, 2, 203U) - 0.5;
      c.Ref(x, y) = Grey(1.12 - along * 1.24 + (t - 0.45) * 0.42 + grain * 0.06);
    }
  }
  return c;
}

Canvas PaintCellMap() {
  Canvas c(FrameSize.Width, FrameSize.Height);
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const CellSample s = Worley(x / 36.0, y / 36.0, 303U);
      const double cellLevel = (s.Id >> 8) / 16777216.0;      // one brightness per cell
      const double rim = SmoothStep(0.0, 0.22, s.F2 - s.F1);  // dark seams between cells
      const double glow = Clamp(1.0 - s.F1 * 1.3, 0.0, 1.0);  // cells light up from their hearts
      const double grain = (HashUnit(x, y, 304U) - 0.5) * 0.05;
      c.Ref(x, y) = Grey(0.04 + (0.62 * cellLevel + 0.30 * glow) * rim + grain);
    }
  }
  return c;
}

}  // namespace datagen
