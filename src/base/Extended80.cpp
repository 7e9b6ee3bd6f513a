/*
 * Does 80-bit extended arithmetic with integers alone. A finite nonzero value is Mantissa * 2^(Exp
 * - 63) with bit 63 of Mantissa set, and the comparisons and shifts here depend on that bit. The
 * constructors normalize through FromParts; addition and multiplication work out a 128-bit
 * significand, shift its leading one to bit 127 and leave the rounding to Round128. Conversions to
 * double and float round separately, in ToBinary.
 */
#include "base/Extended80.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

using U128 = unsigned __int128;

// Mantissa stays 0 here, so an infinity or NaN looks like zero to code that tests Mantissa before
// Kind.
CExtended80 CExtended80::Special(Class kind, bool negative) {
  CExtended80 x;
  x.Kind = kind;
  x.Negative = negative;
  return x;
}

// magnitude * 2^binaryExponent, exactly (a 64-bit magnitude always fits).
CExtended80 CExtended80::FromParts(bool negative, std::uint64_t magnitude, int binaryExponent) {
  CExtended80 x;
  x.Negative = negative;
  // Zero has no leading one to normalize: it keeps its sign and Exp 0.
  if (magnitude == 0) return x;
  // For magnitude 6 and exponent 0 the shift is 61 and Exp becomes 2, that is 1.5 * 2^2.
  const int shift = std::countl_zero(magnitude);
  x.Mantissa = magnitude << shift;
  x.Exp = binaryExponent + 63 - shift;
  return x;
}

CExtended80 CExtended80::Round128(bool negative, U128 significand, int exponent) {
  std::uint64_t high = static_cast<std::uint64_t>(significand >> 64);
  const std::uint64_t low = static_cast<std::uint64_t>(significand);
  // half is the first bit dropped, beyond tells whether a lower one is set. half without beyond is
  // an exact tie, which goes up only when high is odd, so the result ends even.
  const bool half = (low >> 63) != 0;
  const bool beyond = (low << 1) != 0;
  if (half && (beyond || (high & 1) != 0)) {
    ++high;
    if (high == 0) {  // carried out of the top: 1.000... one binade up
      high = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  CExtended80 x;
  x.Negative = negative;
  x.Mantissa = high;
  x.Exp = exponent;
  return x;
}

CExtended80::CExtended80(int value) {
  const bool negative = value < 0;
  // Negated as an unsigned 64-bit number, so INT_MIN gives 2^31 without overflow.
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
               : static_cast<std::uint64_t>(value);
  *this = FromParts(negative, magnitude, 0);
}

CExtended80::CExtended80(float value) : CExtended80(static_cast<double>(value)) {}

CExtended80::CExtended80(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0x7FF) {
    *this = Special(fraction == 0 ? Class::Infinite : Class::NaN, negative);
  } else if (field == 0) {
    *this = FromParts(negative, fraction, -1074);  // zero or denormal
  } else {
    *this = FromParts(negative, fraction | (std::uint64_t{1} << 52), field - 1075);
  }
}

CExtended80::operator int() const {
  if (Kind != Class::Finite) return INT_MIN;
  if (Mantissa == 0 || Exp < 0) return 0;
  // Exp 31 must pass, since -2^31 is still an int; the magnitude checks below sort out the rest.
  // 6.75 has Exp 2, and the shift by 61 leaves 6.
  if (Exp > 31) return INT_MIN;
  const std::uint64_t magnitude = Mantissa >> (63 - Exp);
  if (Negative) {
    if (magnitude > std::uint64_t{1} << 31) return INT_MIN;
    return static_cast<int>(-static_cast<std::int64_t>(magnitude));
  }
  if (magnitude > static_cast<std::uint64_t>(INT_MAX)) return INT_MIN;
  return static_cast<int>(magnitude);
}

// Rounds to `precision` significant bits (fewer below minExponent, where
// the target's numbers become denormal) and builds the value with ldexp,
// which is exact there.
double CExtended80::ToBinary(int precision, int minExponent) const {
  if (Kind == Class::NaN) return std::nan("");
  if (Kind == Class::Infinite) return Negative ? -HUGE_VAL : HUGE_VAL;
  if (Mantissa == 0) return Negative ? -0.0 : 0.0;
  int bits = precision;
  if (Exp < minExponent) bits -= minExponent - Exp;
  // With bits at 0 the value is at least half the smallest denormal and may still round up to it;
  // below that it is surely zero.
  if (bits < 0) return Negative ? -0.0 : 0.0;
  const int drop = 64 - bits;  // 11 for double, 40 for float, up to 64 below
  // A shift by 64 is undefined for a 64-bit number, so that case is spelled out.
  std::uint64_t kept = drop == 64 ? 0 : Mantissa >> drop;
  const std::uint64_t rest = drop == 64 ? Mantissa : Mantissa & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  // A carry to 2^precision needs no care: kept is still exact as a double, and ldexp puts it in
  // the next binade.
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  const double magnitude = std::ldexp(static_cast<double>(kept), Exp - 63 + drop);
  return Negative ? -magnitude : magnitude;
}

CExtended80::operator double() const { return ToBinary(53, -1022); }

CExtended80::operator float() const {
  // Rounded once, straight to 24 bits; the double on the way holds it exactly.
  const double rounded = ToBinary(24, -126);
  if (std::isnan(rounded)) return std::nanf("");
  // The limit is the largest float. Past it the rounded value is at least 2^128, and casting a
  // double outside float's range is undefined.
  if (rounded > 3.4028234663852886e38) return HUGE_VALF;
  if (rounded < -3.4028234663852886e38) return -HUGE_VALF;
  return static_cast<float>(rounded);
}

CExtended80 CExtended80::operator-() const {
  CExtended80 x = *this;
  x.Negative = !x.Negative;
  return x;
}

CExtended80 operator+(const CExtended80& a, const CExtended80& b) {
  using Class = CExtended80::Class;
  if (a.Kind == Class::NaN || b.Kind == Class::NaN) return CExtended80::Special(Class::NaN, false);
  if (a.Kind == Class::Infinite || b.Kind == Class::Infinite) {
    if (a.Kind == Class::Infinite && b.Kind == Class::Infinite && a.Negative != b.Negative)
      return CExtended80::Special(Class::NaN, false);
    return a.Kind == Class::Infinite ? a : b;
  }
  // Zeros are dealt with before the alignment, because their Exp of 0 says nothing about their
  // size.
  if (b.Mantissa == 0) {
    if (a.Mantissa == 0) {  // +0 unless both are -0
      CExtended80 zero;
      zero.Negative = a.Negative && b.Negative;
      return zero;
    }
    return a;
  }
  if (a.Mantissa == 0) return b;
  // big has the larger magnitude.
  const bool aBigger = a.Exp > b.Exp || (a.Exp == b.Exp && a.Mantissa >= b.Mantissa);
  // With the larger magnitude first, x - y below cannot wrap, and the result takes big's sign.
  const CExtended80& big = aBigger ? a : b;
  const CExtended80& small = aBigger ? b : a;
  // Significands at bit 126, one bit of headroom for a carry and 63 guard
  // bits below; what shifts out past them is kept as one sticky bit.
  const U128 x = static_cast<U128>(big.Mantissa) << 63;
  U128 y = static_cast<U128>(small.Mantissa) << 63;
  const unsigned distance = static_cast<unsigned>(big.Exp - small.Exp);
  // At this distance all of y would be shifted out; the 1 still tells the rounding that something
  // nonzero was there.
  if (distance >= 127) {
    y = 1;
  } else if (distance > 0) {
    const bool sticky = (y & ((static_cast<U128>(1) << distance) - 1)) != 0;
    y >>= distance;
    if (sticky) y |= 1;
  }
  const U128 sum = big.Negative == small.Negative ? x + y : x - y;
  if (sum == 0) return CExtended80{};  // exact cancellation: +0
  const std::uint64_t top = static_cast<std::uint64_t>(sum >> 64);
  const int shift =
      top != 0 ? std::countl_zero(top) : 64 + std::countl_zero(static_cast<std::uint64_t>(sum));
  // Bit 126 weighs 2^big.Exp, so bit 127 stands for one more. For 1.5 - 1 the sum is 2^125, shift
  // is 2 and the exponent -1, giving 0.5.
  return CExtended80::Round128(big.Negative, sum << shift, big.Exp + 1 - shift);
}

CExtended80 operator-(const CExtended80& a, const CExtended80& b) { return a + (-b); }

CExtended80 operator*(const CExtended80& a, const CExtended80& b) {
  using Class = CExtended80::Class;
  const bool negative = a.Negative != b.Negative;
  if (a.Kind == Class::NaN || b.Kind == Class::NaN) return CExtended80::Special(Class::NaN, false);
  if (a.Kind == Class::Infinite || b.Kind == Class::Infinite) {
    // Kind is tested too, since the infinity itself has Mantissa 0; only a true zero times
    // infinity is NaN.
    if ((a.Kind == Class::Finite && a.Mantissa == 0) ||
        (b.Kind == Class::Finite && b.Mantissa == 0))
      return CExtended80::Special(Class::NaN, false);
    return CExtended80::Special(Class::Infinite, negative);
  }
  if (a.Mantissa == 0 || b.Mantissa == 0) {
    CExtended80 zero;
    zero.Negative = negative;
    return zero;
  }
  U128 product = static_cast<U128>(a.Mantissa) * b.Mantissa;  // in [2^126, 2^128)
  int exponent = a.Exp + b.Exp + 1;
  // The exponent above assumes bit 127 is set, as in 1.5 * 1.5 = 1.125 * 2^1. For 1 * 1 the
  // product is 2^126 and moves up one bit.
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return CExtended80::Round128(negative, product, exponent);
}
