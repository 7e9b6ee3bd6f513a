// The row mix sixteen pixels at a time; this file alone is compiled for
// AVX2 and is only called when the processor has it.
#include <immintrin.h>

#include "effects/MixKernel.h"

namespace {

// The 16-lane operations MixWholeRegisters is instantiated with; they have to give the same lane
// results as the 8-lane set, or pixels would change where a row passes from one width to the
// other.
struct Avx2 {
  using Reg = __m256i;
  static constexpr int Lanes = 16;
  static Reg Set(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static Reg Load(const Pixel16* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Reg LoadLevels(const std::uint8_t* p) {
    // Widens sixteen bytes in order across the whole register; a 256-bit unpack works within each
    // 128-bit half and would pair levels with the wrong pixels.
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static void Store(Pixel16* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Reg Add(Reg x, Reg y) { return _mm256_add_epi16(x, y); }
  static Reg Sub(Reg x, Reg y) { return _mm256_sub_epi16(x, y); }
  static Reg MulLow(Reg x, Reg y) { return _mm256_mullo_epi16(x, y); }
  static Reg MulHigh(Reg x, Reg y) { return _mm256_mulhi_epu16(x, y); }
  static Reg Min(Reg x, Reg y) { return _mm256_min_epi16(x, y); }
  static Reg And(Reg x, Reg y) { return _mm256_and_si256(x, y); }
  static Reg Or(Reg x, Reg y) { return _mm256_or_si256(x, y); }
  static Reg ShiftRight(Reg x, int n) { return _mm256_srli_epi16(x, n); }
  static Reg ShiftLeft(Reg x, int n) { return _mm256_slli_epi16(x, n); }
};

}  // namespace

// Returns the first index not mixed, the largest multiple of 16 within count: 200 gives 192, and
// anything below 16 gives 0.
int MixWholeRegistersAvx2(const Pixel16* a, const Pixel16* b, const std::uint8_t* levels,
                          Pixel16* out, int count, int multiplier, bool inverted) {
  return MixWholeRegisters<Avx2>(a, b, levels, out, 0, count, multiplier, inverted);
}
