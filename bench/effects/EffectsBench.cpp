// Time per call of the table builders and the per-frame routines, each next
// to a baseline that moves as many bytes as the routine reads and writes
// (memcpy of half that many bytes: the same traffic), or a memset of the
// tables' size for the builders. Prints the ratios after the run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "driver/PictureSizes.h"
#include "driver/scenes/Loading.h"
#include "effects/Compositing.h"
#include "effects/PolarMapping.h"
#include "effects/TextWriter.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

namespace {

// Used twice in main: as the size the memset baseline fills, and as part of the key
// "memset/26690560" under which its time is looked up again.
constexpr long long TableBytes = 26'690'560;

// The builders print progress lines; keep them off the benchmark output.
class CQuietStdout {
 public:
  CQuietStdout() {
    // Flushed before the switch, so text already buffered still reaches the real output and not
    // /dev/null.
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    // Descriptor 1 now refers to /dev/null by itself, so the extra descriptor can go; saved_ must
    // stay open until the destructor puts it back.
    close(null);
  }
  ~CQuietStdout() {
    // Flushed while descriptor 1 still points at /dev/null: lines left in the buffer would
    // otherwise appear once the real output is back.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

struct Inputs {
  std::vector<Pixel16> First, Second, Out, Strip, Texture, TextureOut;
  std::vector<std::uint8_t> Alpha;
  std::vector<Pixel32> Wide, Blurred;
  Inputs() {
    // The fixed seed gives the same pixels on every run, so times can be compared between runs.
    // The buffers draw from one generator in turn, so adding or reordering a fill changes the
    // contents of those after it.
    std::mt19937 random(7);
    auto pixels = [&](std::size_t n) {
      std::vector<Pixel16> v(n);
      for (Pixel16& p : v) p = static_cast<Pixel16>(random());
      return v;
    };
    First = pixels(FramePixels);
    Second = pixels(FramePixels);
    Out = pixels(FramePixels);
    Strip = pixels(TextStripWidth * TextStripHeight);
    Texture = pixels(DiscTextureWidth * DiscTextureHeight);
    TextureOut = pixels(DiscTextureWidth * DiscTextureHeight);
    Alpha.resize(FramePixels);
    // Alpha levels run from 0 to 31.
    for (std::uint8_t& a : Alpha) a = static_cast<std::uint8_t>(random() % 32);
    Wide.resize(512 * 200);
    for (Pixel32& p : Wide) p = random();
    Blurred.resize(320 * 200);
  }
};

// Built on the first call and shared from then on. The benchmarks call it ahead of their timed
// loops, so filling the buffers is not measured. Out carries over from one benchmark to the next
// with whatever was last drawn in it.
Inputs& Data() {
  static Inputs inputs;
  return inputs;
}

void Builders(benchmark::State& state) {
  // Covers the timed loop too. The library reports the result after this function returns, when
  // the output has been restored.
  CQuietStdout quiet;
  for (auto _ : state) {
    BuildShowTables();
    benchmark::ClobberMemory();
  }
}

void Dissolve(benchmark::State& state) {
  Inputs& d = Data();
  int progress = 0;
  for (auto _ : state) {
    DissolveScreens(d.First.data(), d.Second.data(), d.Alpha.data(), d.Out.data(),
                    static_cast<std::uint8_t>(progress));
    // Steps through 0 to 63 and wraps, so the time is an average over the whole dissolve rather
    // than one stage of it.
    progress = (progress + 1) & 63;
    benchmark::ClobberMemory();
  }
}

void BlendFullScreen(benchmark::State& state) {
  Inputs& d = Data();
  for (auto _ : state) {
    // Out is passed both as the first picture and as the destination, so each call blends over the
    // result of the one before.
    BlendPicture(d.Out.data(), d.Second.data(), d.Alpha.data(), d.Out.data(), 0, 0, 320, 200, 20);
    benchmark::ClobberMemory();
  }
}

void RingMap(benchmark::State& state) {
  Inputs& d = Data();
  for (auto _ : state) {
    DrawRingMap(d.Out.data(), d.Strip.data(), 128, 8, 0);
    benchmark::ClobberMemory();
  }
}

// The strip as the scene has it: white, with a line of text over it in a
// font of a few colours.
void RingMapText(benchmark::State& state) {
  Inputs& d = Data();
  std::vector<Pixel16> font(FontPictureWidth * FontPictureHeight),
      strip(TextStripWidth * TextStripHeight, 0xFFFF);
  std::mt19937 random(3);
  // The factor is 0 to 15, giving at most 0x7BCF: sixteen pixel values, all of them different from
  // the white of the strip.
  for (Pixel16& p : font) p = static_cast<Pixel16>(0x0841 * (random() % 16));
  // Drawn once before the loop, so the text costs nothing in the measured time. The calls below
  // differ from those in RingMap just in the strip's contents.
  DrawText("the quick brown fox jumps over the lazy dog and on", 0, 0, font.data(), strip.data());
  for (auto _ : state) {
    DrawRingMap(d.Out.data(), strip.data(), 128, 8, 0);
    benchmark::ClobberMemory();
  }
}

void PolarMap(benchmark::State& state) {
  Inputs& d = Data();
  for (auto _ : state) {
    DrawPolarMap(d.Out.data(), d.Texture.data(), 60, 0, 0);
    benchmark::ClobberMemory();
  }
}

void Blur(benchmark::State& state) {
  Inputs& d = Data();
  int frame = 0;
  for (auto _ : state) {
    // The source starts 40 pixels into rows of 512, which leaves a margin on both sides of a
    // 320-pixel span. The last two arguments move through 100 to 149 and 100 down to 61; with
    // periods of 50 and 40 the pair repeats after 200 frames.
    RadialBlur(d.Wide.data() + 40, 512, d.Blurred.data(), 320, 100 + frame % 50, 100 - frame % 40);
    ++frame;
    benchmark::ClobberMemory();
  }
}

void Stretch(benchmark::State& state) {
  Inputs& d = Data();
  const WaveParams w1{8, 1.3f, 2.1f, 3}, w2{6, 0.7f, -1.7f, 5}, w3{4, 2.3f, 3.1f, 2};
  float time = 0;
  for (auto _ : state) {
    StretchRowsByWaves(d.Texture.data(), d.TextureOut.data(), time, 30.0f, &w1, &w2, &w3);
    time += 0.02f;
    benchmark::ClobberMemory();
  }
}

void Memcpy(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  // Source and destination half a page apart: the copy's best case (a
  // destination just after the source in the same page slows some
  // processors' string copy down a lot).
  const std::size_t span = (bytes + 4095) / 4096 * 4096;
  // For 160000 bytes, span is 40 pages or 163840. Aligning uses up to 4096 bytes and the half page
  // 2048, so the copy ends within the 8192 spare bytes. Filling with 1 touches the pages before
  // timing starts.
  std::vector<char> buffer(2 * span + 8192, 1);
  char* from = buffer.data() + (4096 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 4096);
  char* to = from + span + 2048;
  for (auto _ : state) {
    std::memcpy(to, from, bytes);
    benchmark::ClobberMemory();
  }
}

void Memset(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  std::vector<char> to(bytes, 1);
  int value = 0;
  for (auto _ : state) {
    std::memset(to.data(), ++value & 0xFF, bytes);
    benchmark::ClobberMemory();
  }
}

// A routine, the bytes it reads plus writes per call, and its goal.
struct Case {
  // Also the key under which main finds the time again, so it must be unique among the benchmarks.
  const char* Name;
  void (*Run)(benchmark::State&);
  // A memcpy of n bytes reads n and writes n, so the baseline copies half of this: RadialBlur's
  // 320000 bytes are set against a copy of 160000.
  long long TrafficBytes;  // reads + writes
  // Text for the final table; nothing compares the times with it.
  const char* Goal;
};

const Case Cases[] = {
    // 2 frames + alpha read, 1 frame written.
    {"DissolveScreens", Dissolve, 2 * FrameBytes + FramePixels + FrameBytes, "within 8x memcpy"},
    {"BlendPicture 320x200", BlendFullScreen, 2 * FrameBytes + FramePixels + FrameBytes,
     "within 8x memcpy"},
    // Three (two) tables read whole; texture and frame area at most once.
    {"DrawRingMap random", RingMap, 3 * GeometryPoints * 4 + 2 * GeometryPoints * 2, "< 0.2 ms"},
    {"DrawRingMap text", RingMapText, 3 * GeometryPoints * 4 + 2 * GeometryPoints * 2, "< 0.2 ms"},
    {"DrawPolarMap", PolarMap, 2 * GeometryPoints * 4 + 2 * GeometryPoints * 2, "< 0.2 ms"},
    // 200 x 200 source pixels read, as many written.
    {"RadialBlur", Blur, 2 * 200 * 200 * 4, "< 0.2 ms"},
    {"StretchRowsByWaves", Stretch, 2 * DiscTextureWidth* DiscTextureHeight * 2, "< 0.2 ms"},
};

class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps seconds per call, whatever unit a benchmark displays. Aggregate rows such as means are
  // passed over, and with repetitions the last one replaces those before it.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        seconds_[BaseName(run.benchmark_name())] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
  }
  // Returns 0 for a benchmark that did not run, for example one excluded by a filter; main tests
  // for that before it divides.
  double Seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }

 private:
  // UseRealTime makes the library append this suffix: "memcpy/160000/real_time" is stored as
  // "memcpy/160000", the form MemcpyName produces.
  static std::string BaseName(std::string name) {
    const std::string suffix = "/real_time";
    if (name.size() > suffix.size() && name.ends_with(suffix))
      name.resize(name.size() - suffix.size());
    return name;
  }
  std::map<std::string, double> seconds_;
};

// Must match the name the library forms from "memcpy" and its Arg, or the baseline is not found
// and the ratio prints as 0.
std::string MemcpyName(long long traffic) { return "memcpy/" + std::to_string(traffic / 2); }

}  // namespace

int main(int argc, char** argv) {
  {
    // The tables are built here once, so they exist even if a filter leaves out the builders'
    // benchmark. The block ends before any results are printed, which restores the output.
    CQuietStdout quiet;
    BuildShowTables();
  }
  benchmark::RegisterBenchmark("table builders", Builders)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("memset", Memset)
      ->Arg(TableBytes)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  std::set<long long> copySizes;
  for (const Case& c : Cases) {
    benchmark::RegisterBenchmark(c.Name, c.Run)->Unit(benchmark::kMicrosecond)->UseRealTime();
    // Cases with equal traffic, such as DissolveScreens and BlendPicture, share one memcpy run. It
    // is registered right after the first case that needs it.
    if (copySizes.insert(c.TrafficBytes / 2).second)
      benchmark::RegisterBenchmark("memcpy", Memcpy)
          ->Arg(c.TrafficBytes / 2)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  CRatioReporter reporter;
  // The reporter prints the usual lines and collects the times that the table below reads, so the
  // table has to come after this call.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-22s %12s %12s %8s  %s\n", "routine", "per call", "baseline", "ratio", "goal");
  const double build = reporter.Seconds("table builders");
  const double fill = reporter.Seconds("memset/" + std::to_string(TableBytes));
  std::printf("%-22s %9.3f ms %9.3f ms %7.2fx  < 60 ms (baseline: memset of %lld bytes)\n",
              "table builders", build * 1e3, fill * 1e3, fill > 0 ? build / fill : 0.0, TableBytes);
  for (const Case& c : Cases) {
    const double t = reporter.Seconds(c.Name);
    const double base = reporter.Seconds(MemcpyName(c.TrafficBytes));
    std::printf("%-22s %9.1f us %9.1f us %7.2fx  %s (baseline: memcpy of %lld bytes)\n", c.Name,
                t * 1e6, base * 1e6, base > 0 ? t / base : 0.0, c.Goal, c.TrafficBytes / 2);
  }
  return 0;
}
