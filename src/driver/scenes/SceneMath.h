#pragma once
// Arithmetic shared by the scenes. The formulas are evaluated in extended
// precision (as the x87 did, with double constants), degree angles are turned
// into radians with the constant 3.141592654 rather than full-precision pi, and
// every conversion to an integer truncates toward zero.
#include <cmath>
#include <cstdint>

using Extended = long double;

// angle x 3.141592654 x (1/180), evaluated left to right in extended precision.
inline Extended DegreesToRadians(Extended angle) { return angle * 3.141592654 * (1.0 / 180.0); }

inline Extended SinDegrees(Extended angle) { return std::sin(DegreesToRadians(angle)); }
inline Extended CosDegrees(Extended angle) { return std::cos(DegreesToRadians(angle)); }

// Truncation toward zero; the scenes' values stay well inside the int range.
inline int TruncToInt(Extended value) { return static_cast<int>(value); }

// A dissolve progress or blend strength goes to the compositing routines as
// the low 8 bits of its integer value.
inline std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }
