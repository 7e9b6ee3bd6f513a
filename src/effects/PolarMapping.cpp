// The ring and disc mappings and the wave-stretched disc texture.
#include "effects/PolarMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "effects/TextWriter.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

namespace {

// The part of the 192x192 area at (x, y) that lies inside the frame. The
// scenes place the area so that every drawn pixel is inside; pixels that
// would fall outside are simply not drawn.
struct AreaClip {
    int FirstColumn, EndColumn, FirstRow, EndRow;
};

int ClipStart(int position) {
    return static_cast<int>(std::clamp<long long>(-static_cast<long long>(position), 0, MapAreaSize));
}
int ClipEnd(int position, int frameSize) {
    return static_cast<int>(std::clamp<long long>(frameSize - static_cast<long long>(position), 0, MapAreaSize));
}

AreaClip ClipArea(int x, int y) {
    return {ClipStart(x), ClipEnd(x, ScreenWidth), ClipStart(y), ClipEnd(y, ScreenHeight)};
}

// (entry + offset) mod modulus for entries 0..modulus. The offset is reduced
// first so that the sum cannot overflow; a negative remainder (only from a
// negative offset) is turned to its positive counterpart so that the index
// stays inside the texture.
int Wrap(int entry, int reducedOffset, int modulus) {
    const int r = (entry + reducedOffset) % modulus;
    return r < 0 ? r + modulus : r;
}

}  // namespace

void DrawRingMap(Pixel16* frame, const Pixel16* strip, int x, int y, int offset) {
    const AreaClip clip = ClipArea(x, y);
    if (clip.FirstColumn >= clip.EndColumn) return;
    const int turn = offset % 511;
    for (int r = clip.FirstRow; r < clip.EndRow; ++r) {
        Pixel16* out = frame + (y + r) * ScreenWidth + x;
        for (int c = clip.FirstColumn; c < clip.EndColumn; ++c) {
            const int i = c * MapAreaSize + r;
            const int radius = RingRadiusTable[i];
            if (radius == -1) continue;
            // 511, not 512: angle 511 wraps to column 0.
            const int column = Wrap(RingAngleTable[i], turn, 511);
            const Pixel16 p = strip[radius * TextStripWidth + column];
            if (p == RingTransparent) continue;
            out[c] = ShadeToWhiteTable[p][RingShadeTable[i]];
        }
    }
}

void DrawPolarMap(Pixel16* frame, const Pixel16* texture, int x, int y, int offset) {
    const AreaClip clip = ClipArea(x, y);
    if (clip.FirstColumn >= clip.EndColumn) return;
    const int turn = offset % 255;
    for (int r = clip.FirstRow; r < clip.EndRow; ++r) {
        Pixel16* out = frame + (y + r) * ScreenWidth + x;
        for (int c = clip.FirstColumn; c < clip.EndColumn; ++c) {
            const int i = c * MapAreaSize + r;
            const int radius = PolarRadiusTable[i];
            if (radius == -1) continue;
            // 255, not 256: angle 255 wraps to row 0.
            const int row = Wrap(PolarAngleTable[i], turn, 255);
            const Pixel16 p = texture[row * DiscTextureWidth + radius];
            if (p == DiscTransparent) continue;
            out[c] = p;
        }
    }
}

namespace {

// One wave's share of a row length, every product in double precision.
double Wave(const WaveParams& wave, double u, double time) {
    const double cycles = wave.Cycles, phaseSpeed = wave.PhaseSpeed;
    const double amplitudeSpeed = wave.AmplitudeSpeed, amplitude = wave.Amplitude;
    return (std::sin(cycles * u * 2 + phaseSpeed * time) + 1) * (std::sin(time * amplitudeSpeed) + 1) * amplitude;
}

}  // namespace

void StretchRowsByWaves(const Pixel16* source, Pixel16* target, float time, float base, const WaveParams* wave1,
                        const WaveParams* wave2, const WaveParams* wave3) {
    for (int d = 0; d < DiscTextureHeight; ++d) {
        const double u = d * 0.00390625 * std::numbers::pi;
        // Only the third wave goes through a 32-bit float before the sum.
        const double sum = Wave(*wave1, u, time) + base + Wave(*wave2, u, time) +
                           static_cast<float>(Wave(*wave3, u, time));
        // Rows of no length (and sums that are not numbers) stay as they are;
        // a sum beyond the int range is as good as any length over 128.
        if (!(sum >= 1.0)) continue;
        const int length = sum >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                    : static_cast<int>(sum);
        const double step = static_cast<float>(127.0 / length);
        const int count = std::min(length, DiscTextureWidth);
        const Pixel16* in = source + d * DiscTextureWidth;
        Pixel16* out = target + d * DiscTextureWidth;
        double position = 0;
        for (int i = 0; i < count; ++i) {
            out[i] = in[static_cast<int>(position)];
            position += step;
        }
    }
}
