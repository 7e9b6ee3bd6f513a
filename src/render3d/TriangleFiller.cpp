#include "render3d/TriangleFiller.h"

#include <algorithm>
#include <utility>

// The edge arithmetic is that of 32-bit registers: products, sums and
// quotients wrap modulo 2^32. It is done here in unsigned or 64-bit types and
// brought back to 32 bits, so that no value can overflow a signed type.
namespace {

std::int32_t Wrap32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// x * 65536 as a 32-bit register holds it.
std::int32_t ToFixed(std::int32_t x) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << 16);
}

// ((x1 - x0) * 65536) / (y1 - y0) with 32-bit wrapping; y1 != y0 as 32-bit
// values. The one quotient that does not fit (-2^31 / -1) wraps to -2^31.
std::int32_t EdgeStep(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  const std::int32_t numerator = ToFixed(Wrap32(static_cast<std::int64_t>(x1) - x0));
  const std::int32_t height = Wrap32(static_cast<std::int64_t>(y1) - y0);
  return Wrap32(static_cast<std::int64_t>(numerator) / height);
}

// position + steps * step, modulo 2^32.
std::int32_t Advance(std::int32_t position, std::int64_t steps, std::int32_t step) {
  const std::uint32_t moved = static_cast<std::uint32_t>(position) +
                              static_cast<std::uint32_t>(steps) * static_cast<std::uint32_t>(step);
  return static_cast<std::int32_t>(moved);
}

struct Point {
  std::int32_t X;
  std::int32_t Y;
};

}  // namespace

void FillTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                  std::int32_t x2, std::int32_t y2, std::int32_t colour, Pixel16* target) {
  Point a{x0, y0};
  Point b{x1, y1};
  Point c{x2, y2};
  if (a.Y > b.Y) std::swap(a, b);
  if (a.Y > c.Y) std::swap(a, c);
  if (b.Y > c.Y) std::swap(b, c);

  const int lastRow = std::min(c.Y, ScreenHeight - 1);
  if (a.Y > lastRow) return;

  const std::int32_t longStep = c.Y != a.Y ? EdgeStep(a.X, a.Y, c.X, c.Y) : 0;
  const std::int32_t upperStep = b.Y != a.Y ? EdgeStep(a.X, a.Y, b.X, b.Y) : 0;
  const bool bends = b.Y != c.Y;  // the short edge turns at row b.Y
  const std::int32_t lowerStep = bends ? EdgeStep(b.X, b.Y, c.X, c.Y) : 0;

  std::int32_t longEdge = ToFixed(a.X);
  std::int32_t shortEdge = b.Y != a.Y ? ToFixed(a.X) : ToFixed(b.X);
  std::int32_t shortStep = upperStep;

  // Rows above the frame are stepped through without drawing: jump over them
  // at once, with the short edge turning on the way when b lies among them.
  std::int64_t y = a.Y;
  if (y < 0) {
    const std::int64_t firstShown = std::min<std::int64_t>(0, std::int64_t{lastRow} + 1);
    longEdge = Advance(longEdge, firstShown - y, longStep);
    if (bends && b.Y < firstShown) {
      shortEdge = Advance(shortEdge, std::int64_t{b.Y} - y, upperStep);
      shortEdge = Advance(shortEdge, firstShown - b.Y, lowerStep);
      shortStep = lowerStep;
    } else {
      shortEdge = Advance(shortEdge, firstShown - y, upperStep);
    }
    y = firstShown;
  }

  const Pixel16 pixel = static_cast<Pixel16>(colour);
  for (; y <= lastRow; ++y) {
    if (bends && y == b.Y) shortStep = lowerStep;
    int left = std::min(longEdge, shortEdge) >> 16;
    int right = std::max(longEdge, shortEdge) >> 16;
    right = std::min(right, ScreenWidth - 1);
    left = std::max(left, 0);
    if (left <= right) {
      Pixel16* row = target + y * ScreenWidth;
      std::fill(row + left, row + right + 1, pixel);
    }
    longEdge = Advance(longEdge, 1, longStep);
    shortEdge = Advance(shortEdge, 1, shortStep);
  }
}
