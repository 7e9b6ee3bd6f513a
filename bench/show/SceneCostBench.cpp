// Cost of one frame of each scene (drawing, its variable updates and the
// copy of the frame to a screen-sized block), and the time from the start of
// loading to the first frame. Runs on the stand-in data set, read from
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

#include "driver/Buffers.h"
#include "driver/Scenes.h"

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
