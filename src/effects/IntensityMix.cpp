/*
 * Mixes rows of 16-bit pixels under per-pixel weights. MixRowByLevelsWith passes one index through
 * its stages, widest first, and each stage resumes where the last stopped. MixByTable stands
 * apart, reading the mix from IntensityTable.
 */
#include "effects/IntensityMix.h"

#include "tables/ColourTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "effects/MixKernel.h"
#endif

#if defined(ZOLVI_AVX2_KERNEL)
// Declared by hand to match the definition in the AVX2 file; the two parameter lists have to
// change together or the link fails.
int MixWholeRegistersAvx2(const Pixel16* a, const Pixel16* b, const std::uint8_t* levels,
                          Pixel16* out, int count, int multiplier, bool inverted);
#endif

namespace {

#if defined(__SSE2__)
struct Sse2 {
  using Reg = __m128i;
  static constexpr int Lanes = 8;
  static Reg Set(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static Reg Load(const Pixel16* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Reg LoadLevels(const std::uint8_t* p) {
    // Reads exactly eight bytes, so the last step never reads past the levels of its own pixels.
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
  }
  static void Store(Pixel16* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Reg Add(Reg x, Reg y) { return _mm_add_epi16(x, y); }
  static Reg Sub(Reg x, Reg y) { return _mm_sub_epi16(x, y); }
  static Reg MulLow(Reg x, Reg y) { return _mm_mullo_epi16(x, y); }
  static Reg MulHigh(Reg x, Reg y) { return _mm_mulhi_epu16(x, y); }
  static Reg Min(Reg x, Reg y) { return _mm_min_epi16(x, y); }
  static Reg And(Reg x, Reg y) { return _mm_and_si128(x, y); }
  static Reg Or(Reg x, Reg y) { return _mm_or_si128(x, y); }
  // Shifts in zeros: a red of 31 (0xF800) comes down as 31, where an arithmetic shift would give
  // -1.
  static Reg ShiftRight(Reg x, int n) { return _mm_srli_epi16(x, n); }
  static Reg ShiftLeft(Reg x, int n) { return _mm_slli_epi16(x, n); }
};
#endif

#if defined(ZOLVI_AVX2_KERNEL)
const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

Pixel16 MixByTable(Pixel16 a, Pixel16 b, int k) {
  // The channels are added as one word without carries, since the two floored shares never exceed
  // the channel's maximum: with k = 10, two full greens give 42 + 20 = 62.
  return static_cast<Pixel16>(IntensityTable[a][31 - k] + IntensityTable[b][k]);
}

void MixRowByLevels(const Pixel16* a, const Pixel16* b, const std::uint8_t* levels, Pixel16* out,
                    int count, int multiplier, bool inverted) {
  MixRowByLevelsWith(MixInstructions::Widest, a, b, levels, out, count, multiplier, inverted);
}

void MixRowByLevelsWith(MixInstructions instructions, const Pixel16* a, const Pixel16* b,
                        const std::uint8_t* levels, Pixel16* out, int count, int multiplier,
                        bool inverted) {
  int i = 0;
#if defined(ZOLVI_AVX2_KERNEL)
  if (instructions == MixInstructions::Widest && HasAvx2)
    i = MixWholeRegistersAvx2(a, b, levels, out, count, multiplier, inverted);
#endif
#if defined(__SSE2__)
  if (instructions != MixInstructions::Scalar)
    i = MixWholeRegisters<Sse2>(a, b, levels, out, i, count, multiplier, inverted);
#endif
  // Takes what the registers left: with Widest and 30 pixels, AVX2 does 0..15, SSE2 16..23 and
  // this loop 24..29.
  for (; i < count; ++i)
    out[i] = MixByChannels(a[i], b[i], WeightOf(levels[i], multiplier, inverted));
}
