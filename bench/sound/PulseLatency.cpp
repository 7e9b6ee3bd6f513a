// How far the row the show acts on lies from the row that is heard, on a
// real sound server: the program itself, in a window on an Xvfb of its
// own, plays a module of clicks (one at the start of every row) into the
// null sink of a PulseAudio daemon of its own; the sink's monitor is
// recorded with parec, each piece stamped on the steady clock as it
// arrives, and laid beside the program's --trace (the row it acted on at
// every refresh, on the same clock).
//
//   build/bench/pulse_latency [SECONDS [KEEP-DIR]]
//
// SECONDS: the length of each run (20 by default). KEEP-DIR: a directory
// that keeps what each run made, to look at by hand: the trace (trace.txt),
// the recording (played.raw: 16-bit stereo at 48 kHz) and when its pieces
// came (arrivals.txt: steady-clock ms, first frame, end frame).
//
// Five runs: the sound server through the kit's own stream (the default
// output on a desktop) and through SDL's pulseaudio driver
// (SDL_AUDIODRIVER=pulseaudio, taken to be one device buffer behind), the
// same two with the server holding 100 ms of the stream (as a desktop's
// server with a sound card may; PULSE_LATENCY_MSEC=100), and SDL's dummy
// driver, which plays nothing and so is seen through its twin, SDL's disk
// driver (the same pace, writing every buffer into a FIFO as it takes it).
//
// Readings: at every refresh once the first row is heard, how far that
// moment lies outside the time when the row the show acted on was heard (0
// inside). Row lags: from a row becoming audible to the first refresh that
// acts on it; one that knows exactly what is heard lags between 0 and one
// refresh, half a refresh on average, so "behind" (the mean lag less half a
// refresh) is how late the show's idea of the heard row is.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClickModule.h"
#include "support/BackgroundProcess.h"
#include "support/CueTiming.h"
#include "support/ProgramRun.h"
#include "support/SoundServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TimedCapture.h"
#include "support/VirtualXServer.h"

namespace {

constexpr double Refresh = 1000.0 / 70.0;

struct Run {
  const char* What;
  const char* Driver;                 // SDL_AUDIODRIVER, or null for the kit's own choice
  bool Fifo;                          // recorded through SDL's disk driver, not the monitor
  const char* ServerHolds = nullptr;  // PULSE_LATENCY_MSEC for the show's stream
};

struct ServerReport {
  bool Found = false;
  double BufferMs = 0;
  double SinkMs = 0;
};

// The server's own figures for the stream of process `pid`, as pactl lists
// them.
ServerReport AskServer(const CSoundServer& server, int pid) {
  ProgramRunOptions o;
  o.Args = {"pactl", "list", "sink-inputs"};
  o.Env = server.ClientEnv();
  o.TimeoutSeconds = 10;
  const ProgramResult r = RunProgram(o);
  ServerReport report;
  std::istringstream lines(r.Out);
  std::string line;
  ServerReport block;
  bool ours = false;
  const auto close = [&] {
    if (ours && block.Found) report = block;
    block = {};
    ours = false;
  };
  while (std::getline(lines, line)) {
    if (line.rfind("Sink Input #", 0) == 0) close();
    const auto number = [&](const char* label, double& out) {
      const std::size_t at = line.find(label);
      if (at == std::string::npos) return;
      out = std::atof(line.c_str() + at + std::string(label).size()) / 1000.0;
      block.Found = true;
    };
    number("Buffer Latency: ", block.BufferMs);
    number("Sink Latency: ", block.SinkMs);
    if (line.find("application.process.id = \"" + std::to_string(pid) + "\"") != std::string::npos)
      ours = true;
  }
  close();
  return report;
}

// The show's data set with the click module in place of its music.
bool MakeDataSet(const std::string& dir) {
  const std::filesystem::path data = ZOLVI_BINARY_DIR "/data";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(data, error)) {
    if (entry.path().filename() == "inzolvi.xm") continue;
    std::filesystem::create_symlink(entry.path(),
                                    std::filesystem::path(dir) / entry.path().filename(), error);
    if (error) return false;
  }
  if (error) return false;
  const std::vector<unsigned char> music = BuildClickModule();
  return WriteFile(dir + "/inzolvi.xm", std::string(music.begin(), music.end()));
}

void PrintFigures(const char* label, const Figures& f) {
  std::printf("    %-34s %5zu   mean %6.2f   p95 %6.2f   max %6.2f ms\n", label, f.Count, f.Mean,
              f.P95, f.Max);
}

void Keep(const std::string& keep, int index, const std::string& trace,
          const CTimedCapture& capture) {
  if (keep.empty()) return;
  const std::string dir = keep + "/run" + std::to_string(index);
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/trace.txt", ReadFile(trace));
  const std::vector<std::int16_t>& s = capture.Samples();
  WriteFile(dir + "/played.raw",
            std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof s[0]));
  std::string arrivals;
  char line[96];
  for (const CaptureStamp& a : capture.Stamps()) {
    std::snprintf(line, sizeof line, "%.3f %lld %lld\n", static_cast<double>(a.ArrivalNs) / 1e6,
                  static_cast<long long>(a.FirstFrame), static_cast<long long>(a.EndFrame));
    arrivals += line;
  }
  WriteFile(dir + "/arrivals.txt", arrivals);
}

bool Measure(const Run& run, const CSoundServer& server, const std::string& display,
             const std::string& data, const std::string& dir, double seconds, int delay,
             const std::string& keep, int index) {
  std::printf("\n%s\n", run.What);
  const std::string trace = dir + "/trace.txt", fifo = dir + "/played.fifo";
  std::optional<CTimedCapture> capture;
  if (run.Fifo)
    capture.emplace(fifo);
  else
    capture.emplace(server, dir + "/parec.log");
  if (!capture->Started() || (!run.Fifo && !capture->WaitForData(10))) {
    std::printf("    the recording did not start (%s)\n", ReadFile(dir + "/parec.log").c_str());
    return false;
  }
  BackgroundOptions o;
  o.Args = {ZOLVI_BINARY_DIR "/zolvi", "--data", data, "--trace", trace};
  o.Env = server.ClientEnv();
  o.Env["DISPLAY"] = display;
  o.Env["XAUTHORITY"] = std::nullopt;
  o.Env["WAYLAND_DISPLAY"] = std::nullopt;
  o.Env["SDL_VIDEODRIVER"] = std::nullopt;
  o.Env["SDL_AUDIODRIVER"] =
      run.Driver ? std::optional<std::string>(run.Driver) : std::optional<std::string>();
  if (run.Fifo) o.Env["SDL_DISKAUDIOFILE"] = fifo;
  o.Env["PULSE_LATENCY_MSEC"] =
      run.ServerHolds ? std::optional<std::string>(run.ServerHolds) : std::optional<std::string>();
  o.LogPath = dir + "/zolvi.log";
  CBackgroundProcess show(o);
  if (!show.Started()) {
    std::printf("    cannot start %s\n", o.Args[0].c_str());
    return false;
  }
  const auto started = std::chrono::steady_clock::now();
  const auto half = std::chrono::duration<double>(seconds / 2);
  std::this_thread::sleep_for(half);
  const ServerReport report = run.Fifo ? ServerReport{} : AskServer(server, show.ProcessId());
  std::this_thread::sleep_until(started + 2 * half);
  const bool wasRunning = show.Running();
  show.Stop(SIGTERM, 30);
  capture->Stop();
  Keep(keep, index, trace, *capture);
  if (!wasRunning) {
    std::printf("    the show ended early:\n%s\n", ReadFile(dir + "/zolvi.log").c_str());
    return false;
  }

  std::vector<TraceEntry> lines;
  std::string error;
  if (!ParseTrace(ReadFile(trace), lines, error) || lines.empty()) {
    std::printf("    no trace: %s\n", error.c_str());
    return false;
  }
  const PlayClock clock =
      FitPlayClock(capture->Stamps(), run.Fifo ? PlayedBy::SdlDiskDriver : PlayedBy::ServerSink);
  const std::vector<std::int64_t> clicks =
      FindClicks(capture->Samples(), ClickThreshold, ClickQuietFrames);
  if (!clock.Valid || clicks.size() < 20) {
    std::printf("    the recording holds %zu clicks (peak level %d); nothing to measure\n",
                clicks.size(), PeakLevel(capture->Samples()));
    return false;
  }
  const double rowFrames = ClickRowMs({}) * 48.0;
  int gaps = 0;
  for (std::size_t k = 1; k < clicks.size(); ++k) {
    const double step = static_cast<double>(clicks[k] - clicks[k - 1]);
    if (step < rowFrames * 0.9) {
      std::printf("    two clicks %.1f ms apart: the recording is not of the click module\n",
                  step / 48.0);
      return false;
    }
    if (step > rowFrames * 1.02) ++gaps;  // the output ran dry and went on later
  }
  HeardRows heard;
  heard.FirstRow = static_cast<std::uint64_t>(lines.front().Order) * 128 + lines.front().Row;
  for (std::int64_t c : clicks) heard.StartMs.push_back(clock.At(c - delay));
  const CueErrors e = MeasureCueErrors(lines, heard, 128);
  const Figures readings = Summarise(e.Readings, true);
  const Figures lags = Summarise(e.RowLags, false);
  PrintFigures("readings, |error|", readings);
  PrintFigures("row lags", lags);
  std::printf("    behind what is heard by %.2f ms on average (the mean lag less half a refresh)\n",
              lags.Mean - Refresh / 2);
  std::printf(
      "    %zu rows heard, %d of them after a gap in the sound; the output's clock runs "
      "at %.4f x the steady clock\n",
      clicks.size(), gaps, (1.0 / 48.0) / clock.MsPerFrame);
  if (!run.Fifo)
    std::printf("    recording: pieces came %.2f ms after the playing line (median)\n",
                clock.MedianDelayMs);
  if (report.Found)
    std::printf(
        "    the server's own report of the stream: %.1f ms of buffer, %.1f ms in the "
        "sink\n",
        report.BufferMs, report.SinkMs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  const std::string keep = argc > 2 ? argv[2] : "";
  if (seconds < 3 || seconds > 600 || argc > 3) {
    std::fprintf(stderr,
                 "usage: pulse_latency [SECONDS [KEEP-DIR]]   (SECONDS: each run, 3-600, 20 by "
                 "default)\n");
    return 2;
  }
  if (access(ZOLVI_BINARY_DIR "/zolvi", X_OK) != 0 ||
      access(ZOLVI_BINARY_DIR "/data/zolvi.pm", R_OK) != 0) {
    std::fprintf(stderr, "pulse_latency: build zolvi and its data set first (cmake --build)\n");
    return 1;
  }
  const CTempDir scratch("pulse-latency");
  const std::string data = scratch / "data", pulseDir = scratch / "pulse";
  std::filesystem::create_directory(data);
  std::filesystem::create_directory(pulseDir);
  if (!MakeDataSet(data)) {
    std::fprintf(stderr, "pulse_latency: cannot lay out the data set in %s\n", data.c_str());
    return 1;
  }
  const int delay = ClickDetectionDelay({});
  if (delay < 0) {
    std::fprintf(stderr, "pulse_latency: the click module does not click on its rows\n");
    return 1;
  }
  const CVirtualXServer x("", scratch / "xvfb.log");
  if (x.Display.empty()) {
    std::fprintf(stderr, "pulse_latency: Xvfb did not start\n%s",
                 ReadFile(scratch / "xvfb.log").c_str());
    return 1;
  }
  CSoundServer server(pulseDir);
  if (!server.Ready()) {
    std::fprintf(stderr, "pulse_latency: %s\n", server.Problem().c_str());
    return 1;
  }
  std::printf(
      "The show (build/zolvi) in a window on Xvfb %s, %.0f s a run, playing a module of\n"
      "clicks, one at the start of every %.2f ms row (found %.2f ms into the row).\n"
      "One refresh at 70 Hz: %.2f ms.\n",
      x.Display.c_str(), seconds, ClickRowMs({}), delay / 48.0, Refresh);
  const Run runs[] = {
      {"Sound server, the kit's own stream (the default output; SDL_AUDIODRIVER unset)", nullptr,
       false},
      {"Sound server through SDL's pulseaudio driver (SDL_AUDIODRIVER=pulseaudio)", "pulseaudio",
       false},
      {"The same two with a server that holds 100 ms of the stream, as a desktop's may "
       "(PULSE_LATENCY_MSEC=100):\nthe kit's own stream",
       nullptr, false, "100"},
      {"SDL's pulseaudio driver", "pulseaudio", false, "100"},
      {"SDL's dummy driver, seen through its twin the disk driver (SDL_AUDIODRIVER=disk)", "disk",
       true},
  };
  int failed = 0;
  for (int i = 0; i < static_cast<int>(std::size(runs)); ++i) {
    const std::string dir = scratch / ("run" + std::to_string(i));
    std::filesystem::create_directory(dir);
    if (!Measure(runs[i], server, x.Display, data, dir, seconds, delay, keep, i)) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
