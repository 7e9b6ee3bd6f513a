/*
 * Supplies trigonometry, powers, hashes and noise built from plain arithmetic. The only library
 * calls are floor, sqrt and ldexp, whose results do not vary between math libraries as those of
 * sin or pow can. The noise functions rest on one another: Hash32 feeds Hash3, HashUnit scales
 * that to a fraction, and ValueNoise, Fbm and Worley read it at grid points. Nothing keeps state,
 * so equal arguments and seeds repeat the same value.
 */
#include "DetMath.h"

#include <cmath>

namespace datagen {

namespace {

// sin on [-pi/2, pi/2] by its Taylor series up to x^15 (error below 1e-12).
double SineCore(double x) {
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 7; ++n) {
    term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum = sum + term;
  }
  return sum;
}

}  // namespace

double Sine(double x) {
  const double twoPi = 2.0 * Pi;
  double r = x - std::floor(x / twoPi + 0.5) * twoPi;  // r in [-pi, pi]
  // Folds the outer quarters back with sin(pi - r) = sin r, as SineCore is accurate only up to
  // pi/2: 3.0 becomes 0.1416.
  if (r > Pi / 2) r = Pi - r;
  if (r < -Pi / 2) r = -Pi - r;
  return SineCore(r);
}

double Cosine(double x) { return Sine(x + Pi / 2); }

namespace {

// atan on [0, 1]: above tan(pi/8) the identity atan x = pi/4 + atan((x-1)/(x+1))
// brings the argument below 0.415, where the series converges fast.
double AtanUnit(double x) {
  double base = 0.0;
  if (x > 0.41421356237309503) {
    base = Pi / 4;
    x = (x - 1.0) / (x + 1.0);
  }
  const double x2 = x * x;
  double power = x;
  double sum = 0.0;
  for (int n = 0; n < 16; ++n) {
    const double term = power / (2 * n + 1);
    sum = (n & 1) ? sum - term : sum + term;
    power = power * x2;
  }
  return base + sum;
}

}  // namespace

double Atan2(double y, double x) {
  // Without this, both being zero would divide 0 by 0 below.
  if (x == 0.0 && y == 0.0) return 0.0;
  const double ax = x < 0 ? -x : x;
  const double ay = y < 0 ? -y : y;
  // Dividing the smaller by the larger keeps the argument within AtanUnit's [0, 1]. The signs come
  // back afterwards: for (1, -1) pi/4 becomes pi - pi/4 = 3/4 pi.
  double a = ax >= ay ? AtanUnit(ay / ax) : Pi / 2 - AtanUnit(ax / ay);
  if (x < 0) a = Pi - a;
  return y < 0 ? -a : a;
}

// Splits off the whole power of two, which ldexp applies exactly. For -1.5 the parts are -2 and
// 0.5, giving 1.41421 / 4 = 0.35355.
double Exp2(double x) {
  const double whole = std::floor(x);
  const double frac = x - whole;  // in [0, 1)
  // e^(frac ln 2) by its series; 20 terms are far more than needed on [0, ln 2).
  const double y = frac * 0.69314718055994530942;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n < 20; ++n) {
    term = term * y / n;
    sum = sum + term;
  }
  return std::ldexp(sum, static_cast<int>(whole));
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

double Mix(double a, double b, double t) { return a + (b - a) * t; }

double SmoothStep(double edge0, double edge1, double x) {
  const double t = Clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Each step can be undone, so different inputs never share a result; 0 stays 0.
std::uint32_t Hash32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Mixes x in before y, so swapping them gives another value. Negative coordinates wrap to
// unsigned, which is well defined.
std::uint32_t Hash3(int x, int y, std::uint32_t seed) {
  std::uint32_t h = Hash32(seed ^ 0x9e3779b9U);
  h = Hash32(h ^ static_cast<std::uint32_t>(x));
  h = Hash32(h ^ (static_cast<std::uint32_t>(y) * 0x85ebca6bU));
  return h;
}

double HashUnit(int x, int y, std::uint32_t seed) {
  // The top 24 bits over 2^24 stay below 1.
  return static_cast<double>(Hash3(x, y, seed) >> 8) / 16777216.0;
}

double ValueNoise(double x, double y, std::uint32_t seed) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  // Floor, not truncation, keeps cells even across zero: -0.3 lies in cell -1 at 0.7.
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const double tx = SmoothStep(0.0, 1.0, x - fx);
  const double ty = SmoothStep(0.0, 1.0, y - fy);
  const double a = HashUnit(ix, iy, seed);
  const double b = HashUnit(ix + 1, iy, seed);
  const double c = HashUnit(ix, iy + 1, seed);
  const double d = HashUnit(ix + 1, iy + 1, seed);
  return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

double Fbm(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0.0;
  double weight = 0.5;
  double total = 0.0;
  for (int o = 0; o < octaves; ++o) {
    sum = sum + ValueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101U) * weight;
    total = total + weight;
    x = x * 2.0 + 17.0;
    y = y * 2.0 + 31.0;
    weight = weight * 0.5;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that keeps the result in the range
  // of a single one. At least one octave is needed.
  return sum / total;
}

CellSample Worley(double x, double y, std::uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  CellSample s;
  s.F1 = 1e9;
  s.F2 = 1e9;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = ix + dx;
      const int cy = iy + dy;
      // Each cell owns one point, kept 0.1 away from its sides. It depends only on cell and seed,
      // so neighbouring samples agree on it.
      const double px = cx + 0.1 + 0.8 * HashUnit(cx, cy, seed);
      const double py = cy + 0.1 + 0.8 * HashUnit(cx, cy, seed + 7U);
      const double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
      if (d < s.F1) {
        // The old nearest becomes the second nearest, so F1 <= F2 holds throughout, and Id stays
        // that of the nearest point's cell.
        s.F2 = s.F1;
        s.F1 = d;
        s.Id = Hash3(cx, cy, seed + 13U);
      } else if (d < s.F2) {
        s.F2 = d;
      }
    }
  }
  return s;
}

}  // namespace datagen
