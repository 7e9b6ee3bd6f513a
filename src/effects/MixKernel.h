#pragma once
// The vector loop of MixRowByLevels, written once for any register width.
// Included only by the files that instantiate it for one instruction set;
// everything here has internal linkage so that a wider instruction set
// never leaks into code that runs without it.
#include <cstdint>

#include "images/Pixel.h"

namespace {

// V supplies Reg, Lanes and the 16-bit lane operations. Mixes whole
// registers from index `first` on and returns the index it stopped at.
template <typename V>
int MixWholeRegisters(const Pixel16* a, const Pixel16* b, const std::uint8_t* levels, Pixel16* out,
                      int first, int count, int multiplier, bool inverted) {
  using Reg = typename V::Reg;
  // v * level is at most 63 * 31 = 1953, and for n <= 1953 the high half
  // of n * 2115 is exactly n / 31.
  const Reg reciprocal = V::Set(2115);
  const Reg thirtyOne = V::Set(31);
  const Reg sixtyThree = V::Set(63);
  const Reg times = V::Set(multiplier);
  auto scale = [&](Reg value, Reg level) {
    return V::MulHigh(V::MulLow(value, level), reciprocal);
  };
  int i = first;
  for (; i + V::Lanes <= count; i += V::Lanes) {
    Reg level = V::Min(V::LoadLevels(levels + i), thirtyOne);
    if (inverted) level = V::Sub(thirtyOne, level);
    // At most 31 * 255 before the shift: no overflow in 16 bits.
    const Reg kb = V::Min(V::ShiftRight(V::MulLow(level, times), 5), thirtyOne);
    const Reg ka = V::Sub(thirtyOne, kb);
    const Reg pa = V::Load(a + i);
    const Reg pb = V::Load(b + i);
    const Reg red = V::Add(scale(V::ShiftRight(pa, 11), ka), scale(V::ShiftRight(pb, 11), kb));
    const Reg green = V::Add(scale(V::And(V::ShiftRight(pa, 5), sixtyThree), ka),
                             scale(V::And(V::ShiftRight(pb, 5), sixtyThree), kb));
    const Reg blue = V::Add(scale(V::And(pa, thirtyOne), ka), scale(V::And(pb, thirtyOne), kb));
    V::Store(out + i, V::Or(V::Or(V::ShiftLeft(red, 11), V::ShiftLeft(green, 5)), blue));
  }
  return i;
}

}  // namespace
