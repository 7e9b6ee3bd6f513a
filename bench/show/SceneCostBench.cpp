// Cost of one frame of each scene (drawing, its variable updates and the
// copy of the frame to a screen-sized block), the time from the start of
// loading to the first frame, and the cost of the rehearsal that a start at
// a later scene runs first (--from). Runs on the stand-in data set, read from
// ZOLVI_DATA or the build's data directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "display/Display.h"
#include "display/DisplayBackend.h"
#include "driver/Buffers.h"
#include "driver/CueFlags.h"
#include "driver/Scenes.h"
#include "driver/sound/SoundKit.h"

namespace {

std::vector<Pixel16> ScreenCopy(FramePixels);

void RunScene(benchmark::State& state, int index) {
  const SceneEntry& scene = ShowScenes[index];
  scene.Start();
  int frames = 0;
  for (auto _ : state) {
    scene.DrawFrame();
    std::memcpy(ScreenCopy.data(), OutputFrame, FrameBytes);
    if (scene.AfterPresent) scene.AfterPresent();
    benchmark::DoNotOptimize(ScreenCopy.data());
    // A timed scene starts over once its frames are done, so every measured
    // frame is one the show draws.
    if (scene.Loop.FrameCount > 0 && ++frames == scene.Loop.FrameCount) {
      scene.Start();
      frames = 0;
    }
  }
  state.SetLabel(scene.Name);
}

// Prints as usual and keeps the dearest scene's time per frame.
class CDearestSceneReporter : public benchmark::ConsoleReporter {
 public:
  CDearestSceneReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.GetAdjustedRealTime() > DearestUs) {
        DearestUs = run.GetAdjustedRealTime();  // microseconds: the benchmarks' unit
        Dearest = run.report_label;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double DearestUs = 0.0;
  std::string Dearest;
};

// Loading prints its progress lines; they are not wanted here.
class CQuietStdout {
 public:
  CQuietStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~CQuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// The whole program, from its start to the end of a run that a key ends
// right after the first frame (recorded, so that no window is needed): an
// upper bound of the time from start to the first frame.
double ProgramToFirstFrameMs(const std::string& dataDir) {
  const std::string program = ZOLVI_BINARY_DIR "/zolvi";
  if (access(program.c_str(), X_OK) != 0) return -1.0;
  char capture[] = "/tmp/zolvi-bench-XXXXXX";
  if (mkdtemp(capture) == nullptr) return -1.0;
  const std::string command = "'" + program + "' --data '" + dataDir + "' --key-at 1 --capture '" +
                              capture + "' >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::system(("rm -rf '" + std::string(capture) + "'").c_str());
  return status == -1 ? -1.0 : ms;
}

// A display that shows nothing, on virtual time, as a recording has it.
class CNoDisplay final : public CDisplayBackend {
 public:
  Pixel16* OpenScreen() override { return Picture.data(); }
  void Present() override {}
  void WaitForRefresh() override { ++Refreshes; }
  std::uint64_t RefreshCount() override { return Refreshes; }
  bool VirtualTime() const override { return true; }
  int KeyPending() override { return 0; }
  void CloseScreen() override {}

 private:
  std::vector<Pixel16> Picture = std::vector<Pixel16>(FramePixels);
  std::uint64_t Refreshes = 0;
};

int Rehearsed = 0;
void CountedRehearsalRefresh() {
  ++Rehearsed;
  KitRehearseRefresh();
}

// The rehearsal before scene `first` as the program runs it, on the data
// set's music in virtual time: the milliseconds it takes, the refreshes it
// passes, and the milliseconds of the music alone over as many refreshes.
struct RehearsalCost {
  double Ms = -1.0;
  int Refreshes = 0;
  double MusicMs = -1.0;
};
RehearsalCost MeasureRehearsal(int first, bool withScenes) {
  RehearsalCost cost;
  KitSettings settings;
  settings.VirtualTime = true;
  settings.Rehearsal = true;
  KitApplySettings(settings);
  KitStartup();
  KitConfig();
  KitInit();
  KitModule* music = KitLoadModule("inzolvi.xm");
  if (music == nullptr || !KitSetTimerCallbacks(70000, 1, UpdateMusicCues, nullptr, nullptr))
    return cost;
  PlayHandle.store(KitPlayModule(music, 1));
  CNoDisplay display;
  SetDisplayBackend(&display);
  Screen = SetVesaMode(ScreenWidth, ScreenHeight, 16);
  Rehearsed = 0;
  const auto start = std::chrono::steady_clock::now();
  if (withScenes) {
    RehearseSceneSequence(ShowScenes, first - 1, CountedRehearsalRefresh);
  } else {
    for (int i = 0; i < first; ++i) CountedRehearsalRefresh();
  }
  cost.Ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  cost.Refreshes = Rehearsed;
  KitEndRehearsal();
  KitClose();
  PlayHandle.store(0);
  RestoreTextMode(Screen);
  Screen = nullptr;
  SetDisplayBackend(nullptr);
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  const char* data = std::getenv("ZOLVI_DATA");
  const std::string dataDir = data ? data : ZOLVI_BINARY_DIR "/data";
  if (chdir(dataDir.c_str()) != 0) {
    std::fprintf(stderr, "No data set at %s: build the data target or set ZOLVI_DATA.\n",
                 dataDir.c_str());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  {
    CQuietStdout quiet;
    AllocateWorkingBuffers();
    LoadAndPrecalculate();
    ShowScenes[0].Start();
    ShowScenes[0].DrawFrame();
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "loading and precalculation to the first frame: %.1f ms (goal < 500 ms, %.2f of it)\n", ms,
      ms / 500.0);
  const double programMs = ProgramToFirstFrameMs(dataDir);
  if (programMs >= 0) {
    std::printf(
        "the program from its start to a key after the first frame: %.1f ms (%.2f of 500 ms)\n",
        programMs, programMs / 500.0);
  }

  // The dearest start: scene 11, after all the others.
  RehearsalCost rehearsal = MeasureRehearsal(SceneCount, true);
  if (rehearsal.Ms >= 0) {
    rehearsal.MusicMs = MeasureRehearsal(rehearsal.Refreshes, false).Ms;
    std::printf(
        "rehearsal before scene 11 (--from 11): %d refreshes in %.1f ms, %.1f us a refresh, "
        "%.1f ms of it the music (goal < 1000 ms, %.2f of it)\n",
        rehearsal.Refreshes, rehearsal.Ms, 1000.0 * rehearsal.Ms / rehearsal.Refreshes,
        rehearsal.MusicMs, rehearsal.Ms / 1000.0);
  }

  for (int i = 0; i < SceneCount; ++i) {
    const std::string name = "Scene/" + std::to_string(i + 1);
    benchmark::RegisterBenchmark(name.c_str(), [i](benchmark::State& state) {
      RunScene(state, i);
    })->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  CDearestSceneReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("dearest scene: %s, %.1f us per frame (goal < 1000 us, %.2f of it)\n",
              reporter.Dearest.c_str(), reporter.DearestUs, reporter.DearestUs / 1000.0);
  return 0;
}
