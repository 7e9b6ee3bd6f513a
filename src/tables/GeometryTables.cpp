// Builders of the ring, disc and blur geometry tables. The floating-point
// steps round to 32-bit floats exactly where the original computation did
// (the `Single` calls): entries near an integer depend on it.
#include "tables/GeometryTables.h"

#include <cmath>
#include <numbers>

#include "base/ProgressLine.h"

std::int32_t RingAngleTable[GeometryPoints];
std::int32_t RingRadiusTable[GeometryPoints];
std::int32_t RingShadeTable[GeometryPoints];
std::int32_t PolarRadiusTable[GeometryPoints];
std::int32_t PolarAngleTable[GeometryPoints];
std::int32_t PolarShadeTable[GeometryPoints];
std::int32_t BlurSampleTable[BlurSize * BlurSize * BlurSamples];

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double OneOverTwoPi = 0.15915494309189535;
constexpr double OneOverPi = 0.3183098861837907;
constexpr double OneOver96Half = 0.005208333333333334;  // 1/192

double Single(double value) { return static_cast<double>(static_cast<float>(value)); }
std::int32_t Trunc(double value) { return static_cast<std::int32_t>(value); }

}  // namespace

void BuildRingTables(int angleScale, int /*unused*/) {
  const CProgressLine line("Converting-");
  const double rowScale = static_cast<float>(1.0 / 192.0);
  for (int row = 0; row < GeometrySize; ++row) {
    for (int column = 0; column < GeometrySize; ++column) {
      const int i = column * GeometrySize + row;
      const double x = column - 95.5;
      const double y = row - 95.5;
      // How far down the slanted ring the row lies: just above 0 at
      // the top, just below 1 at the bottom.
      const double h = Single(y * rowScale) + 0.5;
      const double ringX = x / (0.5 + 0.5 * h) - 50.0 * (1.0 - h);
      const double ringY = y / (0.4 + 0.6 * h);
      const double angle = std::atan2(ringX, ringY);  // 0 straight below the centre
      const double distance = std::sqrt(ringX * ringX + ringY * ringY);
      if (distance >= 96.0 || distance < 64.0) {
        RingAngleTable[i] = -1;
        RingRadiusTable[i] = -1;
        continue;
      }
      const double a = Single(angle + Pi);
      RingAngleTable[i] = Trunc(angleScale * a * OneOverTwoPi);
      RingRadiusTable[i] = Trunc(distance - 64.0);
      // Full shade below the centre, fading to 0 towards the top.
      double shade = Single((1.0 - std::fabs(a - Pi) * OneOverPi) * 1.2 - 0.2);
      if (shade < 0.0) shade = 0.0;
      RingShadeTable[i] = Trunc(63.0 * shade);
    }
    if (row % 8 == 0) line.Mark('.');
  }
  line.End("-done");
}

void BuildPolarTables(int radiusScale, int angleScale) {
  const CProgressLine line("Converting-");
  for (int row = 0; row < GeometrySize; ++row) {
    for (int column = 0; column < GeometrySize; ++column) {
      const int i = column * GeometrySize + row;
      const double x = column - 95.5;
      const double y = row - 95.5;
      const double angle = std::atan2(x, y);
      const double distance = std::sqrt(x * x + Single(y * y));
      if (distance >= 96.0) {
        PolarRadiusTable[i] = -1;
        PolarAngleTable[i] = -1;
        continue;
      }
      const double a = Single(angle + Pi);
      const double d = Single(distance);
      PolarRadiusTable[i] = Trunc(radiusScale * d * 2.0 * OneOver96Half);
      PolarAngleTable[i] = Trunc(angleScale * a * OneOverTwoPi);
      PolarShadeTable[i] = Trunc(OneOver96Half * 2.0 * (d * 64.0));
    }
    if (row % 8 == 0) line.Mark('.');
  }
  line.End("-done");
}

void BuildBlurSampleTable() {
  const CProgressLine line("Blurring-");
  for (int row = 0; row < BlurSize; ++row) {
    for (int column = 0; column < BlurSize; ++column) {
      for (int s = 0; s < BlurSamples; ++s) {
        // 16.16 fixed point, 1/16 of the way to the centre per sample.
        const int y = (row * 65536 - s * ((row - 100) * 4096)) >> 16;
        const int x = (column * 65536 - s * ((column - 100) * 4096)) >> 16;
        BlurSampleTable[(row * BlurSize + column) * BlurSamples + s] = y * BlurSourceWidth + x;
      }
    }
    if (row % 8 == 0) line.Mark('.');
  }
  line.End("-done");
}
