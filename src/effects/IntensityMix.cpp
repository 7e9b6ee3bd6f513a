#include "effects/IntensityMix.h"

#include "tables/ColourTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

Pixel16 MixByTable(Pixel16 a, Pixel16 b, int k) {
    return static_cast<Pixel16>(IntensityTable[a][31 - k] + IntensityTable[b][k]);
}

void MixRow(const Pixel16* a, const Pixel16* b, const std::uint8_t* k, Pixel16* out, int count) {
    int i = 0;
#if defined(__SSE2__)
    // v * level is at most 63 * 31 = 1953, and for n <= 1953 the high half
    // of n * 2115 is exactly n / 31.
    const __m128i reciprocal = _mm_set1_epi16(2115);
    const __m128i full = _mm_set1_epi16(31);
    const __m128i low5 = _mm_set1_epi16(31);
    const __m128i low6 = _mm_set1_epi16(63);
    const __m128i zero = _mm_setzero_si128();
    auto scale = [&](__m128i value, __m128i level) {
        return _mm_mulhi_epu16(_mm_mullo_epi16(value, level), reciprocal);
    };
    for (; i + 8 <= count; i += 8) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i kb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + i)), zero);
        const __m128i ka = _mm_sub_epi16(full, kb);
        const __m128i red = _mm_add_epi16(scale(_mm_srli_epi16(pa, 11), ka), scale(_mm_srli_epi16(pb, 11), kb));
        const __m128i green = _mm_add_epi16(scale(_mm_and_si128(_mm_srli_epi16(pa, 5), low6), ka),
                                            scale(_mm_and_si128(_mm_srli_epi16(pb, 5), low6), kb));
        const __m128i blue =
            _mm_add_epi16(scale(_mm_and_si128(pa, low5), ka), scale(_mm_and_si128(pb, low5), kb));
        const __m128i mixed =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, 11), _mm_slli_epi16(green, 5)), blue);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mixed);
    }
#endif
    for (; i < count; ++i) out[i] = MixByChannels(a[i], b[i], k[i]);
}
