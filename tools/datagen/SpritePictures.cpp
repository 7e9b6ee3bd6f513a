// The 100x70 sprite: a small ringed planet. One picture holds its mask
// (bright where it is solid, soft at the rim), the other its colours.
#include <cmath>

#include "DetMath.h"
#include "Pictures.h"

namespace datagen {

namespace {

constexpr double Cx = 50.0, Cy = 35.0;  // planet centre
constexpr double Radius = 24.0;
constexpr double Tilt = -0.28;  // ring tilt, radians
constexpr double RingInner = 31.0, RingOuter = 47.0, RingFlat = 0.27;

struct SpritePoint {
  double Planet;  // coverage of the planet
  double Ring;    // coverage of the ring in front of or beside the planet
  double RingR;   // distance along the ring plane, for its bands
  double Nx, Ny;  // planet surface point, -1..1
};

SpritePoint Sample(double x, double y) {
  SpritePoint s{};
  const double dx = x - Cx, dy = y - Cy;
  const double d = std::sqrt(dx * dx + dy * dy);
  s.Planet = CoverFromDistance(d - Radius, 1.1);
  s.Nx = dx / Radius;
  s.Ny = dy / Radius;
  // Ring: an ellipse in the tilted frame.
  const double cs = Cosine(Tilt), sn = Sine(Tilt);
  const double u = dx * cs + dy * sn;
  const double v = (-dx * sn + dy * cs) / RingFlat;
  const double r = std::sqrt(u * u + v * v);
  s.RingR = r;
  const double band = CoverFromDistance(RingInner - r, 1.2) * CoverFromDistance(r - RingOuter, 1.2);
  // A dark gap (the division) two thirds of the way out.
  const double gap = 1.0 - 0.85 * (1.0 - Clamp(std::fabs(r - 41.0) / 1.2, 0.0, 1.0));
  // Behind the planet (the upper half of the ellipse) the ring is hidden.
  const bool behind = v < 0;
  s.Ring = band * gap * (behind ? 1.0 - s.Planet : 1.0);
  return s;
}

}  // namespace

Canvas PaintSpriteMask() {
  Canvas c(SpriteSize.Width, SpriteSize.Height);
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const SpritePoint s = Sample(x + 0.5, y + 0.5);
      // The ring is a little translucent, the planet solid.
      const double a = Clamp(s.Planet + s.Ring * 0.8 * (1.0 - s.Planet), 0.0, 1.0);
      c.Ref(x, y) = Rgb{a, a, a};
    }
  }
  return c;
}

Canvas PaintSpriteColours() {
  Canvas c(SpriteSize.Width, SpriteSize.Height);
  const Rgb bands[4] = {HexRgb(0x2fb3c4), HexRgb(0x1f6f9a), HexRgb(0xe8c27a), HexRgb(0x2a8fb0)};
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const SpritePoint s = Sample(x + 0.5, y + 0.5);
      Rgb colour{0, 0, 0};
      if (s.Planet > 0) {
        // Banded gas, bent a little by noise, lit from the upper left.
        const double lat = s.Ny + 0.12 * s.Nx + (Fbm(x / 9.0, y / 3.0, 3, 51U) - 0.5) * 0.25;
        const double t = (lat + 1.0) * 3.5;
        const int i = static_cast<int>(std::floor(t));
        Rgb gas = MixRgb(bands[((i % 4) + 4) % 4], bands[(((i + 1) % 4) + 4) % 4],
                         SmoothStep(0.3, 0.7, t - i));
        const double nz = std::sqrt(Clamp(1.0 - s.Nx * s.Nx - s.Ny * s.Ny, 0.0, 1.0));
        const double light = Clamp(-0.55 * s.Nx - 0.45 * s.Ny + 0.7 * nz, 0.0, 1.0);
        gas = ScaleRgb(gas, 0.25 + 0.95 * light);
        const double l2 = light * light, l4 = l2 * l2;
        gas = MixRgb(gas, Rgb{1, 1, 1}, 0.35 * l4 * l4);
        colour = gas;
      }
      if (s.Ring > 0) {
        const double stripe = 0.75 + 0.25 * Sine(s.RingR * 1.9);
        Rgb ring = ScaleRgb(MixRgb(HexRgb(0xf6e2b0), HexRgb(0xc08a50),
                                   (s.RingR - RingInner) / (RingOuter - RingInner)),
                            stripe);
        colour = MixRgb(colour, ring, s.Planet > 0 ? s.Ring : 1.0);
      }
      c.Ref(x, y) = colour;
    }
  }
  return c;
}

}  // namespace datagen
