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
  return static_cast<int>(
      std::clamp<long long>(frameSize - static_cast<long long>(position), 0, MapAreaSize));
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

// Both maps walk the area column by column: the tables are stored that
// way, so each column's entries are read in one sequential run. Every
// pixel depends only on its own entries, so the order changes nothing in
// the picture.
void DrawRingMap(Pixel16* frame, const Pixel16* strip, int x, int y, int offset) {
  const AreaClip clip = ClipArea(x, y);
  if (clip.FirstColumn >= clip.EndColumn || clip.FirstRow >= clip.EndRow) return;
  const int turn = offset % 511;
  for (int c = clip.FirstColumn; c < clip.EndColumn; ++c) {
    const std::int32_t* radii = RingRadiusTable + c * MapAreaSize;
    const std::int32_t* angles = RingAngleTable + c * MapAreaSize;
    const std::int32_t* shades = RingShadeTable + c * MapAreaSize;
    Pixel16* out = frame + x + c;  // this column of the frame; rows are added below
    for (int r = clip.FirstRow; r < clip.EndRow; ++r) {
      const int radius = radii[r];
      if (radius == -1) continue;
      // 511, not 512: angle 511 wraps to column 0.
      const int column = Wrap(angles[r], turn, 511);
      const Pixel16 p = strip[radius * TextStripWidth + column];
      if (p == RingTransparent) continue;
      out[(y + r) * ScreenWidth] = ShadeToWhiteTable[p][shades[r]];
    }
  }
}

void DrawPolarMap(Pixel16* frame, const Pixel16* texture, int x, int y, int offset) {
  const AreaClip clip = ClipArea(x, y);
  if (clip.FirstColumn >= clip.EndColumn || clip.FirstRow >= clip.EndRow) return;
  const int turn = offset % 255;
  for (int c = clip.FirstColumn; c < clip.EndColumn; ++c) {
    const std::int32_t* radii = PolarRadiusTable + c * MapAreaSize;
    const std::int32_t* angles = PolarAngleTable + c * MapAreaSize;
    Pixel16* out = frame + x + c;  // this column of the frame; rows are added below
    for (int r = clip.FirstRow; r < clip.EndRow; ++r) {
      const int radius = radii[r];
      if (radius == -1) continue;
      // 255, not 256: angle 255 wraps to row 0.
      const int row = Wrap(angles[r], turn, 255);
      const Pixel16 p = texture[row * DiscTextureWidth + radius];
      if (p == DiscTransparent) continue;
      out[(y + r) * ScreenWidth] = p;
    }
  }
}

namespace {

// One wave's share of the row lengths, every product in double precision.
// The amplitude factor sin(time * AmplitudeSpeed) + 1 is the same for every
// row, so it is worked out once per call.
class CWave {
 public:
  CWave(const WaveParams& wave, double time)
      : cycles_(wave.Cycles),
        phase_(static_cast<double>(wave.PhaseSpeed) * time),
        swing_(std::sin(time * static_cast<double>(wave.AmplitudeSpeed)) + 1),
        amplitude_(wave.Amplitude) {}
  double At(double u) const {
    return (std::sin(cycles_ * u * 2 + phase_) + 1) * swing_ * amplitude_;
  }

 private:
  double cycles_, phase_, swing_, amplitude_;
};

}  // namespace

void StretchRowsByWaves(const Pixel16* source, Pixel16* target, float time, float base,
                        const WaveParams* wave1, const WaveParams* wave2, const WaveParams* wave3) {
  const CWave first(*wave1, time), second(*wave2, time), third(*wave3, time);
  for (int d = 0; d < DiscTextureHeight; ++d) {
    const double u = d * 0.00390625 * std::numbers::pi;
    // Only the third wave goes through a 32-bit float before the sum.
    const double sum = first.At(u) + base + second.At(u) + static_cast<float>(third.At(u));
    // Rows of no length (and sums that are not numbers) stay as they are;
    // a sum beyond the int range is as good as any length over 128.
    if (!(sum >= 1.0)) continue;
    const int length = sum >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                              : static_cast<int>(sum);
    const double step = static_cast<float>(127.0 / length);
    const int count = std::min(length, DiscTextureWidth);
    const Pixel16* in = source + d * DiscTextureWidth;
    Pixel16* out = target + d * DiscTextureWidth;
    // Pixel i samples the sum of i steps. The step is a 32-bit float (24
    // significant bits) and i < 128, so every such sum is exact in
    // double precision and equals i * step: no running sum is needed.
    for (int i = 0; i < count; ++i) out[i] = in[static_cast<int>(i * step)];
  }
}
