#pragma once
// Arithmetic that gives the same bits on every machine: only the basic IEEE
// operations (+ - * / sqrt floor) are used, never the C library's
// transcendental functions, whose last bits differ between libraries.
#include <cstdint>

namespace datagen {

constexpr double Pi = 3.14159265358979323846;

double Sine(double x);
double Cosine(double x);
// Angle of (x, y) in (-pi, pi], as atan2(y, x).
double Atan2(double y, double x);
// 2 to the power x, for the pitch and decay curves of the synthesiser.
double Exp2(double x);
double Clamp(double v, double lo, double hi);
double Mix(double a, double b, double t);
double SmoothStep(double edge0, double edge1, double x);

// A well-mixed 32-bit hash, the only source of "randomness" anywhere.
std::uint32_t Hash32(std::uint32_t x);
std::uint32_t Hash3(int x, int y, std::uint32_t seed);
// Uniform in [0, 1).
double HashUnit(int x, int y, std::uint32_t seed);

// Smooth value noise in [0, 1) on a unit lattice.
double ValueNoise(double x, double y, std::uint32_t seed);
// Fractal sum of value noise, octaves at double frequency and half weight, in [0, 1).
double Fbm(double x, double y, int octaves, std::uint32_t seed);

// Cellular noise: distance to the nearest and second-nearest feature point
// (one jittered point per unit cell), and the id of the nearest cell.
struct CellSample {
  double F1 = 0.0;
  double F2 = 0.0;
  std::uint32_t Id = 0;
};
CellSample Worley(double x, double y, std::uint32_t seed);

}  // namespace datagen
