#pragma once
// Cuts time into refresh periods of whole units (samples, nanoseconds) with
// the remainder carried from one period to the next, so that any number of
// periods adds up exactly: 48000 samples at 70 Hz are 685 or 686 a period.
#include <cstdint>

class CPeriodSplitter {
 public:
  // unitsPerSecond units pass in one second; rateMilliHz periods pass in
  // 1000 seconds. rateMilliHz must not be 0.
  CPeriodSplitter(std::uint64_t unitsPerSecond, std::uint32_t rateMilliHz)
      : Numerator(unitsPerSecond * 1000u), Denominator(rateMilliHz) {}

  // Length of the next period.
  std::uint64_t Next() {
    Remainder += Numerator;
    std::uint64_t units = Remainder / Denominator;
    Remainder -= units * Denominator;
    return units;
  }
  // The longest period Next can give.
  std::uint64_t MaxPeriod() const { return (Numerator + Denominator - 1) / Denominator; }

 private:
  std::uint64_t Numerator;
  std::uint64_t Denominator;
  std::uint64_t Remainder = 0;
};
