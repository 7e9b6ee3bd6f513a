#include "render3d/Projection.h"

#include <cmath>

namespace {

// A value rounded to a 32-bit float and widened again for the next step. The
// volatile round trip keeps the rounding: GCC 12's vectoriser drops a float
// conversion whose result is widened again straight away.
double RoundToSingle(double value) {
  volatile float rounded = static_cast<float>(value);
  return rounded;
}

}  // namespace

// Every step works in double and rounds to a 32-bit float only where the
// result is stored: the rotated X and Y, the depth and the screen position.
void ProjectVertices(Vertex3* out, const Vertex3* in, int count, float angleA, float angleB,
                     float offsetX, float offsetY, float offsetZ) {
  const double cA = std::cos(static_cast<double>(angleA));
  const double sA = std::sin(static_cast<double>(angleA));
  const double cB = std::cos(static_cast<double>(angleB));
  const double sB = std::sin(static_cast<double>(angleB));
  const double scale = ProjectionScale;
  const double distance = PerspectiveDistance;
  const double extra = PerspectiveExtra;
  for (int i = 0; i < count; ++i) {
    const double x = in[i].X;
    const double y = in[i].Y;
    const double z = in[i].Z;
    const double rotatedX = RoundToSingle(y * cA - x * sA);
    const double rotatedY = RoundToSingle(-x * cA * cB - y * sA * cB + z * sB);
    const double xs = scale * rotatedX + offsetX;
    const double zc = -x * cA * sB - y * sA * sB - z * cB + offsetZ;
    const double ys = scale * rotatedY + offsetY;
    const double divisor = zc + distance + extra;
    out[i].X = static_cast<float>(xs * distance / divisor + xs + ScreenCentreX);
    out[i].Y = static_cast<float>(ys * distance / divisor + ys + ScreenCentreY);
    out[i].Z = static_cast<float>(zc);
  }
}
