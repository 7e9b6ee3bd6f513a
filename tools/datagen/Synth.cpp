#include "Synth.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "DetMath.h"
#include "Song.h"

namespace datagen {

namespace {

// Drums are made at 4 x 8363 Hz and played at C-4, which plays them back at
// that very rate (relative note +24).
constexpr double DrumRate = 33452.0;
constexpr int DrumRelativeNote = 24;
// Tonal loops hold cycles of 256 frames; with relative note +36, C-4 plays
// them at 66904 Hz, a fundamental of 261.3 Hz (middle C, 2 cents flat).
constexpr int Period = 256;
constexpr int TonalRelativeNote = 36;

// Envelopes, fade-outs and vibratos run in the player's ticks: the song's
// tempo gives tempo x 2 / 5 ticks a second. Times are kept in whole
// milliseconds so that the rounding is the same everywhere.
std::uint16_t Ticks(int ms) { return static_cast<std::uint16_t>((ms * SongTempo + 1250) / 2500); }
// The fade-out step per tick that silences a released note over `ms`.
std::uint16_t FadeoutOver(int ms) {
  return static_cast<std::uint16_t>((65536LL * 2500 + ms * SongTempo / 2) / (ms * SongTempo));
}
// The vibrato rate (256 steps a cycle, one step per tick) for centiHz cycles a second.
std::uint8_t VibratoRate(int centiHz) {
  return static_cast<std::uint8_t>((centiHz * 256LL * 25 + 500LL * SongTempo) /
                                   (1000LL * SongTempo));
}

// White noise from the project's hash, in [-1, 1).
double Noise(int i, std::uint32_t seed) { return HashUnit(i, 0, seed) * 2.0 - 1.0; }

std::vector<std::int16_t> ToPcm(const std::vector<double>& v, double gain) {
  std::vector<std::int16_t> out;
  out.reserve(v.size());
  for (double x : v) {
    const double s = Clamp(x * gain, -1.0, 1.0) * 32767.0;
    out.push_back(static_cast<std::int16_t>(std::floor(s + 0.5)));
  }
  return out;
}

// Scales a signal so that its peak sits at the given level.
std::vector<std::int16_t> Normalised(const std::vector<double>& v, double peak) {
  double m = 1e-9;
  for (double x : v) m = std::fmax(m, std::fabs(x));
  return ToPcm(v, peak / m);
}

// One table of sin(2 pi i / n): with whole numbers of cycles per loop every
// partial is read at exact integer phases, so loops join without a click.
std::vector<double> SineTable(int n) {
  std::vector<double> t(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = Sine(2.0 * Pi * i / n);
  return t;
}

// A loop of `length` frames summing band-limited sawtooth voices; each voice
// runs a whole number of cycles over the loop, so detuned voices beat slowly
// and the loop still closes exactly.
std::vector<double> SawLoop(int length, const std::vector<int>& cyclesPerVoice, int harmonics,
                            double rolloff, bool oddOnly) {
  const std::vector<double> table = SineTable(length);
  std::vector<double> out(static_cast<std::size_t>(length), 0.0);
  for (std::size_t v = 0; v < cyclesPerVoice.size(); ++v) {
    const long long cycles = cyclesPerVoice[v];
    for (int h = 1; h <= harmonics; ++h) {
      if (oddOnly && (h % 2) == 0) continue;
      const double amp = 1.0 / h / (1.0 + (h / rolloff) * (h / rolloff));
      const long long step = cycles * h;
      // A fixed phase offset per voice keeps the voices from starting in step.
      const long long phase0 = static_cast<long long>(Hash3(static_cast<int>(v), h, 11U) %
                                                      static_cast<std::uint32_t>(length));
      for (int i = 0; i < length; ++i) {
        const long long idx = (phase0 + step * i) % length;
        out[static_cast<std::size_t>(i)] += amp * table[static_cast<std::size_t>(idx)];
      }
    }
  }
  return out;
}

XmInstrument Instrument(const char* name, std::vector<double> wave, double peak, int relativeNote) {
  XmInstrument ins;
  ins.Name = name;
  ins.Sample.Name = name;
  ins.Sample.Data = Normalised(wave, peak);
  ins.Sample.RelativeNote = static_cast<std::int8_t>(relativeNote);
  return ins;
}

}  // namespace

XmInstrument MakeKick() {
  const int n = static_cast<int>(DrumRate * 0.42);
  std::vector<double> w(static_cast<std::size_t>(n));
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = i / DrumRate;
    const double freq = 48.0 + 130.0 * Exp2(-t * 45.0);
    phase += freq / DrumRate;
    const double body = Sine(2.0 * Pi * phase) * Exp2(-t * 9.0);
    const double click = Noise(i, 1U) * Exp2(-t * 400.0) * 0.35;
    // A little soft clipping thickens the body.
    const double x = (body + click) * 1.6;
    w[static_cast<std::size_t>(i)] = x / (1.0 + std::fabs(x));
  }
  XmInstrument ins = Instrument("kick", w, 0.95, DrumRelativeNote);
  return ins;
}

XmInstrument MakeSnare() {
  const int n = static_cast<int>(DrumRate * 0.30);
  std::vector<double> w(static_cast<std::size_t>(n));
  double low = 0.0, previous = 0.0, phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = i / DrumRate;
    const double raw = Noise(i, 2U);
    low += (raw - low) * 0.45;           // soften the top
    const double band = low - previous;  // and take out the rumble
    previous = low * 0.92 + previous * 0.08;
    phase += (190.0 - 40.0 * t) / DrumRate;
    const double tone = Sine(2.0 * Pi * phase) * Exp2(-t * 40.0) * 0.7;
    w[static_cast<std::size_t>(i)] = tone + (band * 1.4 + low * 0.5) * Exp2(-t * 16.0);
  }
  return Instrument("snare", w, 0.85, DrumRelativeNote);
}

namespace {

// Metallic noise for the cymbals: white noise through a crude high pass,
// with a few square partials for shimmer.
std::vector<double> Cymbal(int n, double decayPerSecond, std::uint32_t seed) {
  std::vector<double> w(static_cast<std::size_t>(n));
  double previous = 0.0;
  const double partials[6] = {3520.0, 4410.0, 5287.0, 6113.0, 7291.0, 8402.0};
  for (int i = 0; i < n; ++i) {
    const double t = i / DrumRate;
    const double raw = Noise(i, seed);
    const double high = raw - previous;
    previous = raw;
    double metal = 0.0;
    for (double f : partials) metal += (Sine(2.0 * Pi * f * t) > 0 ? 1.0 : -1.0);
    w[static_cast<std::size_t>(i)] = (high * 0.8 + metal * 0.06) * Exp2(-t * decayPerSecond);
  }
  return w;
}

}  // namespace

XmInstrument MakeClosedHat() {
  return Instrument("closed hat", Cymbal(static_cast<int>(DrumRate * 0.09), 60.0, 3U), 0.6,
                    DrumRelativeNote);
}

XmInstrument MakeOpenHat() {
  return Instrument("open hat", Cymbal(static_cast<int>(DrumRate * 0.45), 9.0, 4U), 0.55,
                    DrumRelativeNote);
}

XmInstrument MakeCrash() {
  std::vector<double> w = Cymbal(static_cast<int>(DrumRate * 2.2), 2.6, 5U);
  // A soft attack keeps the crash from spiking over the mix.
  for (std::size_t i = 0; i < w.size() && i < 200; ++i) w[i] *= i / 200.0;
  return Instrument("crash", w, 0.7, DrumRelativeNote);
}

XmInstrument MakeBass() {
  // Two voices an octave-exact unison apart by one cycle in 32: a slow phasing.
  const int length = Period * 32;
  std::vector<double> w = SawLoop(length, {32, 33}, 24, 6.0, false);
  std::vector<double> square = SawLoop(length, {32}, 15, 5.0, true);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = w[i] * 0.6 + square[i] * 0.8;
  XmInstrument ins = Instrument("bass", w, 0.8, TonalRelativeNote);
  ins.Sample.LoopStart = 0;
  ins.Sample.LoopLength = static_cast<std::uint32_t>(length);
  // A plucked shape that settles on a steady level, then fades on key off.
  ins.VolumeEnvelope = {{0, 64}, {Ticks(60), 56}, {Ticks(240), 40}, {Ticks(810), 30}};
  ins.VolumeSustain = 3;
  ins.Fadeout = FadeoutOver(560);
  return ins;
}

XmInstrument MakePad() {
  // Four voices, 128 cycles per loop plus and minus one and an octave below:
  // a slow chorus.
  const int length = Period * 128;
  std::vector<double> w = SawLoop(length, {127, 128, 129, 64}, 28, 7.0, false);
  XmInstrument ins = Instrument("pad", w, 0.7, TonalRelativeNote);
  ins.Sample.LoopStart = 0;
  ins.Sample.LoopLength = static_cast<std::uint32_t>(length);
  ins.VolumeEnvelope = {{0, 0}, {Ticks(490), 48}, {Ticks(1220), 64}, {Ticks(2030), 56}};
  ins.VolumeSustain = 3;
  ins.Fadeout = FadeoutOver(2660);
  ins.VibratoType = 0;
  ins.VibratoSweep = static_cast<std::uint8_t>(Ticks(810));
  ins.VibratoDepth = 2;
  ins.VibratoRate = VibratoRate(115);
  return ins;
}

XmInstrument MakeLead() {
  const int length = Period * 64;
  std::vector<double> pulse = SawLoop(length, {64, 65}, 30, 10.0, true);
  std::vector<double> saw = SawLoop(length, {64}, 30, 12.0, false);
  for (std::size_t i = 0; i < pulse.size(); ++i) pulse[i] = pulse[i] * 0.7 + saw[i] * 0.5;
  XmInstrument ins = Instrument("lead", pulse, 0.75, TonalRelativeNote);
  ins.Sample.LoopStart = 0;
  ins.Sample.LoopLength = static_cast<std::uint32_t>(length);
  ins.VolumeEnvelope = {{0, 20}, {Ticks(40), 64}, {Ticks(200), 50}, {Ticks(1020), 42}};
  ins.VolumeSustain = 3;
  ins.Fadeout = FadeoutOver(890);
  ins.VibratoType = 0;
  ins.VibratoSweep = static_cast<std::uint8_t>(Ticks(1220));
  ins.VibratoDepth = 6;
  ins.VibratoRate = VibratoRate(270);
  return ins;
}

XmInstrument MakeBell() {
  // Harmonic partials that die away at different speeds: bright at the strike,
  // round at the end.
  const double rate = 8363.0 * 8.0;  // plays at this rate at C-4
  const int n = static_cast<int>(rate * 1.2);
  const std::vector<double> table = SineTable(Period);
  const int harmonics[5] = {1, 2, 3, 4, 6};
  const double weights[5] = {1.0, 0.55, 0.3, 0.22, 0.12};
  const double decays[5] = {3.0, 5.0, 8.0, 11.0, 16.0};
  std::vector<double> w(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < 5; ++k) {
    // Per-sample decay factor, applied by repeated multiplication.
    const double factor = Exp2(-decays[k] / rate);
    double amp = weights[k];
    for (int i = 0; i < n; ++i) {
      w[static_cast<std::size_t>(i)] +=
          amp *
          table[static_cast<std::size_t>((static_cast<long long>(i) * harmonics[k]) % Period)];
      amp *= factor;
    }
  }
  for (int i = 0; i < 64 && i < n; ++i) w[static_cast<std::size_t>(i)] *= i / 64.0;
  XmInstrument ins = Instrument("bell", w, 0.7, TonalRelativeNote);
  ins.Fadeout = FadeoutOver(1660);
  return ins;
}

XmInstrument MakeRiser() {
  // Noise through a resonant filter whose pitch climbs over four seconds.
  const int n = static_cast<int>(DrumRate * 4.0);
  std::vector<double> w(static_cast<std::size_t>(n));
  double low = 0.0, band = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = i / DrumRate;
    const double cutoff = 200.0 * Exp2(t * 1.35);  // 200 Hz up to about 8 kHz
    const double f = 2.0 * Sine(Pi * Clamp(cutoff / DrumRate, 0.0, 0.24));
    const double input = Noise(i, 6U);
    low += f * band;
    const double high = input - low - 0.25 * band;
    band += f * high;
    w[static_cast<std::size_t>(i)] = band * Clamp(t / 3.5, 0.0, 1.0);
  }
  return Instrument("riser", w, 0.6, DrumRelativeNote);
}

}  // namespace datagen
