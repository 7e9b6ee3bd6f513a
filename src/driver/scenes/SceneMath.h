#pragma once
// Arithmetic shared by the scenes. The formulas are evaluated in extended
// precision (as the x87 did, with double constants), degree angles are turned
// into radians with the constant 3.141592654 rather than full-precision pi, and
// every conversion to an integer truncates toward zero.
#include <cfloat>
#include <cmath>
#include <cstdint>

// Where long double is the x87's 80-bit format it is used as it is; other
// platforms (a browser's 128-bit software float) round every step exactly
// as the x87 does in software, so that the truncated results agree.
#if LDBL_MANT_DIG == 64 && !defined(ZOLVI_SOFT_EXTENDED)
using Extended = long double;
inline Extended SinRadians(Extended x) { return std::sin(x); }
inline Extended CosRadians(Extended x) { return std::cos(x); }
#else
#include "base/Extended80.h"
using Extended = CExtended80;
inline Extended SinRadians(Extended x) { return Sin(x); }
inline Extended CosRadians(Extended x) { return Cos(x); }
#endif

// angle x 3.141592654 x (1/180), evaluated left to right in extended precision.
inline Extended DegreesToRadians(Extended angle) { return angle * 3.141592654 * (1.0 / 180.0); }

inline Extended SinDegrees(Extended angle) { return SinRadians(DegreesToRadians(angle)); }
inline Extended CosDegrees(Extended angle) { return CosRadians(DegreesToRadians(angle)); }

// Truncation toward zero; the scenes' values stay well inside the int range.
inline int TruncToInt(Extended value) { return static_cast<int>(value); }

// A dissolve progress or blend strength goes to the compositing routines as
// the low 8 bits of its integer value.
inline std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }
