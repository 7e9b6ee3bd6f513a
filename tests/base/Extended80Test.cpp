// The software extended format against this machine's own x87 long double:
// every operation must give the same bits.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "base/Extended80.h"

#if LDBL_MANT_DIG == 64

namespace {

struct Parts {
  bool Negative;
  int Exponent;
  std::uint64_t Significand;
};

Parts Of(long double v) {
  Parts p{std::signbit(v), 0, 0};
  if (v == 0) return p;
  int e = 0;
  const long double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
  p.Exponent = e - 1;
  p.Significand = static_cast<std::uint64_t>(std::ldexp(m, 64));
  return p;
}

void ExpectSame(const CExtended80& soft, long double hard, const char* what) {
  const Parts p = Of(hard);
  if (hard == 0) {
    EXPECT_EQ(soft.Significand(), 0u) << what;
    EXPECT_EQ(soft.IsNegative(), p.Negative) << what;
    return;
  }
  EXPECT_EQ(soft.IsNegative(), p.Negative) << what;
  EXPECT_EQ(soft.Exponent(), p.Exponent) << what;
  EXPECT_EQ(soft.Significand(), p.Significand) << what << " " << static_cast<double>(hard);
}

// Doubles of every size the show meets, and awkward ones: exact integers,
// near-halves, neighbours of one another.
double RandomDouble(std::mt19937_64& random) {
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  switch (kind(random)) {
    case 0:
      return std::ldexp(unit(random), std::uniform_int_distribution<int>(-40, 40)(random));
    case 1:
      return static_cast<double>(std::uniform_int_distribution<int>(-100000, 100000)(random));
    case 2: {
      std::uint64_t bits = random();
      bits = (bits & 0x800FFFFFFFFFFFFFull) |
             (std::uint64_t{1023 + static_cast<unsigned>(random() % 20)} << 52);
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    default:
      return static_cast<float>(unit(random) * 1000.0);
  }
}

TEST(Extended80, AddSubtractMultiplyRoundAsTheX87) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 200000; ++i) {
    const double a = RandomDouble(random), b = RandomDouble(random), c = RandomDouble(random);
    const long double ha = a, hb = b, hc = c;
    const CExtended80 sa = a, sb = b, sc = c;
    ExpectSame(sa * sb, ha * hb, "a*b");
    ExpectSame(sa + sb, ha + hb, "a+b");
    ExpectSame(sa - sb, ha - hb, "a-b");
    // Chains, where the 64-bit rounding of each step shows.
    ExpectSame(sa * sb + sc, ha * hb + hc, "a*b+c");
    ExpectSame((sa * sb) * sc - sa, (ha * hb) * hc - ha, "a*b*c-a");
    ExpectSame(sa - sa * sb, ha - ha * hb, "a-a*b");
    if (HasFailure()) return;
  }
}

TEST(Extended80, ConversionsAsTheX87) {
  std::mt19937_64 random(777);
  for (int i = 0; i < 200000; ++i) {
    const long double h = static_cast<long double>(RandomDouble(random)) * RandomDouble(random) +
                          RandomDouble(random);
    const double d = static_cast<double>(h);
    const float f = static_cast<float>(h);
    // Rebuild the same value in software from its parts.
    const Parts p = Of(h);
    CExtended80 soft =
        CExtended80(std::ldexp(static_cast<double>(p.Significand >> 11), p.Exponent - 52)) +
        CExtended80(std::ldexp(static_cast<double>(p.Significand & 2047), p.Exponent - 63));
    if (p.Negative) soft = -soft;
    ExpectSame(soft, h, "rebuilt");
    EXPECT_EQ(static_cast<double>(soft), d);
    EXPECT_EQ(static_cast<float>(soft), f);
    if (std::fabs(h) < 2e9) {
      EXPECT_EQ(static_cast<int>(soft), static_cast<int>(h));
    }
    if (HasFailure()) return;
  }
}

TEST(Extended80, IntegersAndEdges) {
  for (int v : {0, 1, -1, 7, -7, 1 << 30, -(1 << 30), 2147483647, -2147483647 - 1}) {
    ExpectSame(CExtended80(v), static_cast<long double>(v), "int");
    EXPECT_EQ(static_cast<int>(CExtended80(v)), v);
  }
  EXPECT_EQ(static_cast<int>(CExtended80(2.9)), 2);
  EXPECT_EQ(static_cast<int>(CExtended80(-2.9)), -2);
  EXPECT_EQ(static_cast<int>(CExtended80(3e9)), -2147483647 - 1);  // out of range
  EXPECT_TRUE((CExtended80(1e308) * CExtended80(1e308)).Significand() != 0);
  EXPECT_TRUE((CExtended80(1.0 / 0.0) - CExtended80(1.0 / 0.0)).IsNaN());
  // x - x is +0.
  const CExtended80 zero = CExtended80(5.5) - CExtended80(5.5);
  EXPECT_EQ(zero.Significand(), 0u);
  EXPECT_FALSE(zero.IsNegative());
}

// sin and cos are rounded correctly from about 100 bits; the C library's
// own are within one unit of the last place (about one in forty differs
// from the correctly rounded value). They never differ by more; whether the
// scenes' truncated results agree everywhere they are used is checked by
// tools/platform-math.
TEST(Extended80, SinCosAgreeWithTheCLibrary) {
  int differing = 0, total = 0;
  for (int degrees = -3600; degrees <= 3600; ++degrees) {
    const long double h = static_cast<long double>(degrees) * 3.141592654 * (1.0 / 180.0);
    const CExtended80 s =
        CExtended80(degrees) * CExtended80(3.141592654) * CExtended80(1.0 / 180.0);
    ExpectSame(s, h, "angle");
    for (int which = 0; which < 2; ++which) {
      const long double hv = which == 0 ? std::sin(h) : std::cos(h);
      const CExtended80 sv = which == 0 ? Sin(s) : Cos(s);
      const Parts p = Of(hv);
      ++total;
      if (sv.Significand() != p.Significand || sv.Exponent() != p.Exponent) {
        ++differing;
        // One unit in the last place at most (same binade or its edge).
        const long double back =
            std::ldexp(static_cast<long double>(sv.Significand()), sv.Exponent() - 63) *
            (sv.IsNegative() ? -1 : 1);
        EXPECT_LE(std::fabs(back - hv), std::ldexp(1.0L, p.Exponent - 63)) << degrees;
      }
    }
  }
  EXPECT_LT(differing, total / 20) << differing << " of " << total;
}

}  // namespace

#endif
