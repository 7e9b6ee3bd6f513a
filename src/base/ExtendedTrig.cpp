// sin and cos of an extended number, worked out in double-double arithmetic
// (about 100 correct bits) and rounded once to the 64-bit significand. Only
// additions, subtractions, multiplications and divisions of doubles are
// used, each rounded as IEEE 754 says, so every machine gets the same bits
// (this file is compiled without fused multiply-adds).
#include <cmath>

#include "base/Extended80.h"

namespace {

struct DoubleDouble {
  double Hi;
  double Lo;
};

DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DoubleDouble QuickTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

DoubleDouble Split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

DoubleDouble TwoProduct(double a, double b) {
  const double p = a * b;
  const DoubleDouble x = Split(a), y = Split(b);
  return {p, ((x.Hi * y.Hi - p) + x.Hi * y.Lo + x.Lo * y.Hi) + x.Lo * y.Lo};
}

DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  DoubleDouble s = TwoSum(a.Hi, b.Hi);
  const DoubleDouble t = TwoSum(a.Lo, b.Lo);
  s.Lo += t.Hi;
  s = QuickTwoSum(s.Hi, s.Lo);
  s.Lo += t.Lo;
  return QuickTwoSum(s.Hi, s.Lo);
}

DoubleDouble Negate(DoubleDouble a) { return {-a.Hi, -a.Lo}; }

DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  DoubleDouble p = TwoProduct(a.Hi, b.Hi);
  p.Lo += a.Hi * b.Lo + a.Lo * b.Hi;
  return QuickTwoSum(p.Hi, p.Lo);
}

DoubleDouble Divide(DoubleDouble a, double d) {
  const double q1 = a.Hi / d;
  const DoubleDouble p = TwoProduct(q1, d);
  DoubleDouble r = TwoSum(a.Hi, -p.Hi);
  r.Lo -= p.Lo;
  r.Lo += a.Lo;
  const double q2 = (r.Hi + r.Lo) / d;
  return QuickTwoSum(q1, q2);
}

// pi/2 as the sum of three doubles (about 160 bits).
constexpr double HalfPi1 = 1.5707963267948966;
constexpr double HalfPi2 = 6.123233995736766e-17;
constexpr double HalfPi3 = -1.4973849048591698e-33;
constexpr double TwoOverPi = 0.6366197723675814;

// The exact value of x as a double-double (64 bits fit in 53 + 53).
DoubleDouble Exactly(const CExtended80& x) {
  const double hi = static_cast<double>(x);
  const double lo = static_cast<double>(x - CExtended80(hi));
  return {hi, lo};
}

CExtended80 Rounded(DoubleDouble v) { return CExtended80(v.Hi) + CExtended80(v.Lo); }

// sin and cos of r, |r| <= about pi/4, by their Taylor series.
DoubleDouble SinSeries(DoubleDouble r) {
  const DoubleDouble r2 = Multiply(r, r);
  DoubleDouble term = r, sum = r;
  for (int n = 1; n < 40; ++n) {
    term = Negate(Divide(Multiply(term, r2), static_cast<double>((2 * n) * (2 * n + 1))));
    sum = Add(sum, term);
    if (std::fabs(term.Hi) < std::fabs(sum.Hi) * 1e-36) break;
  }
  return sum;
}

DoubleDouble CosSeries(DoubleDouble r) {
  const DoubleDouble r2 = Multiply(r, r);
  DoubleDouble term = {1.0, 0.0}, sum = {1.0, 0.0};
  for (int n = 1; n < 40; ++n) {
    term = Negate(Divide(Multiply(term, r2), static_cast<double>((2 * n - 1) * (2 * n))));
    sum = Add(sum, term);
    if (std::fabs(term.Hi) < 1e-36) break;
  }
  return sum;
}

// x = k * pi/2 + r; the quadrant k mod 4 and r.
struct Reduced {
  int Quadrant;
  DoubleDouble R;
};

Reduced Reduce(const CExtended80& x) {
  const DoubleDouble v = Exactly(x);
  const double k = std::nearbyint(v.Hi * TwoOverPi);
  DoubleDouble r = Add(v, Negate(TwoProduct(k, HalfPi1)));
  r = Add(r, Negate(TwoProduct(k, HalfPi2)));
  r = Add(r, {-k * HalfPi3, 0.0});
  const double quadrant = std::fmod(k, 4.0);
  return {static_cast<int>(quadrant < 0 ? quadrant + 4 : quadrant), r};
}

// Arguments beyond this lose accuracy in the reduction; the show's are
// below 2^15.
constexpr double LargestArgument = 1099511627776.0;  // 2^40

}  // namespace

CExtended80 Sin(const CExtended80& x) {
  if (x.IsNaN() || x.IsInfinite()) return CExtended80(std::nan(""));
  if (x.Significand() == 0) return x;  // keeps the sign of zero
  if (std::fabs(static_cast<double>(x)) > LargestArgument)
    return CExtended80(std::sin(static_cast<double>(x)));
  const Reduced q = Reduce(x);
  switch (q.Quadrant) {
    case 0:
      return Rounded(SinSeries(q.R));
    case 1:
      return Rounded(CosSeries(q.R));
    case 2:
      return Rounded(Negate(SinSeries(q.R)));
    default:
      return Rounded(Negate(CosSeries(q.R)));
  }
}

CExtended80 Cos(const CExtended80& x) {
  if (x.IsNaN() || x.IsInfinite()) return CExtended80(std::nan(""));
  if (std::fabs(static_cast<double>(x)) > LargestArgument)
    return CExtended80(std::cos(static_cast<double>(x)));
  const Reduced q = Reduce(x);
  switch (q.Quadrant) {
    case 0:
      return Rounded(CosSeries(q.R));
    case 1:
      return Rounded(Negate(SinSeries(q.R)));
    case 2:
      return Rounded(Negate(CosSeries(q.R)));
    default:
      return Rounded(SinSeries(q.R));
  }
}
