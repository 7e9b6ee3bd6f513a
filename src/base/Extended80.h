#pragma once
// A number in the x87's 80-bit extended format (sign, 64-bit significand
// with its leading one, wide exponent), with its additions, subtractions
// and multiplications rounded to nearest even at 64 bits exactly as the
// x87 rounds them, and sin and cos rounded correctly from a 100-bit
// result. Platforms whose long double is not that format (a browser's
// 128-bit software float, or plain double) use it for the scene formulas,
// so that their results, truncated to integers, are the x87's.
//
// Exponents do not overflow (an int holds them) and values never become
// denormal; infinities and NaNs propagate. Conversion to int truncates
// toward zero and gives INT_MIN when out of range, as the x87 does.
#include <cstdint>

class CExtended80 {
 public:
  constexpr CExtended80() = default;  // +0
  CExtended80(int value);             // exact
  CExtended80(float value);           // exact
  CExtended80(double value);          // exact

  explicit operator int() const;     // truncates toward zero
  explicit operator float() const;   // rounds to nearest even, once
  explicit operator double() const;  // rounds to nearest even, once

  CExtended80 operator-() const;
  // Rounded to nearest even at 64 bits, as the x87 rounds.
  friend CExtended80 operator+(const CExtended80& a, const CExtended80& b);
  friend CExtended80 operator-(const CExtended80& a, const CExtended80& b);
  friend CExtended80 operator*(const CExtended80& a, const CExtended80& b);

  // The exact parts, for tests: value = (-1)^negative * significand *
  // 2^(exponent - 63); significand 0 for zero.
  bool IsNegative() const { return Negative; }
  int Exponent() const { return Exp; }
  std::uint64_t Significand() const { return Mantissa; }
  bool IsNaN() const { return Kind == Class::NaN; }
  bool IsInfinite() const { return Kind == Class::Infinite; }

 private:
  enum class Class : std::uint8_t { Finite, Infinite, NaN };

  static CExtended80 FromParts(bool negative, std::uint64_t magnitude, int binaryExponent);
  static CExtended80 Special(Class kind, bool negative);
  // Rounds a significand of 128 bits (bit 127 set) to 64.
  static CExtended80 Round128(bool negative, unsigned __int128 significand, int exponent);
  double ToBinary(int precision, int minExponent) const;

  Class Kind = Class::Finite;
  bool Negative = false;
  int Exp = 0;
  std::uint64_t Mantissa = 0;
};

// sin and cos of x (radians), correctly rounded to 64 bits for the show's
// arguments (below 2^40).
CExtended80 Sin(const CExtended80& x);
CExtended80 Cos(const CExtended80& x);
