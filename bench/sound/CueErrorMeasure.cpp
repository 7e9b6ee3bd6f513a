// Measures the distance between the song position the sound kit reports and
// the one being heard, on a test module whose rows all last exactly 0.12 s
// (speed 6, 125 BPM: 5760 frames at 48 kHz), so that the row heard at any
// output frame is known exactly.
//
//   1. marker lookup: the module rendered in device-sized buffers, the
//      position looked up at every 7th output frame of 60 s of music;
//   2. no sound, live: the silent output and the refresh timer at 70 Hz,
//      the position taken in every timer callback, as the show does;
//   3. SDL output (driver from SDL_AUDIODRIVER), live: the same through the
//      device's callbacks, and the device clock's pace against the
//      program's steady clock.
// The error of one reading is how many frames the heard frame lies outside
// the reported row; 0 when it is inside.
#include "XmFixture.h"
#include "driver/sound/ChunkRenderer.h"
#include "driver/sound/ModulePlayer.h"
#include "driver/sound/RefreshTimer.h"
#include "driver/sound/SdlOutput.h"
#include "driver/sound/SilentOutput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr int Rate = 48000;
constexpr long long RowFrames = 5760;

struct Errors {
  long long Count = 0, Outside = 0, Max = 0, Sum = 0;
  void Add(long long heardFrame, const PlayPosition& p) {
    long long row = static_cast<long long>(p.Order) * 128 + p.Row;
    long long start = row * RowFrames, end = start + RowFrames;
    long long e = heardFrame < start  ? start - heardFrame
                  : heardFrame >= end ? heardFrame - end + 1
                                      : 0;
    ++Count;
    Outside += e > 0;
    Max = std::max(Max, e);
    Sum += e;
  }
  void Print(const char* what) const {
    std::printf("%-28s %8lld readings, %6lld outside the heard row, max %.2f ms, mean %.3f ms\n",
                what, Count, Outside, Max * 1000.0 / Rate,
                Count ? Sum * 1000.0 / Rate / Count : 0.0);
  }
};

std::unique_ptr<CModulePlayer> LoadFixture() {
  XmFixtureOptions o;
  o.Orders.assign(24, 0);
  for (int i = 0; i < 24; ++i) o.Orders[i] = static_cast<std::uint8_t>(i % 3);
  std::vector<unsigned char> bytes = BuildXmFixture(o);
  std::unique_ptr<CModulePlayer> player;
  if (CModulePlayer::Load(bytes.data(), bytes.size(), player) != 0) {
    std::fprintf(stderr, "cue_error: the test module did not load\n");
    std::exit(1);
  }
  player->Start(0, true);
  return player;
}

void MeasureLookup() {
  auto player = LoadFixture();
  CChunkRenderer renderer(Rate);
  renderer.SetPlayer(player.get());
  std::vector<std::int16_t> buffer(2 * 512);
  Errors errors;
  long long heard = 0;
  // The listener is one device buffer behind the renderer, as with a device.
  for (long long rendered = 0; rendered < 60LL * Rate; rendered += 512) {
    renderer.Render(buffer.data(), 512);
    for (; heard < rendered; heard += 7) {
      PlayPosition p;
      renderer.HeardPosition(heard, p);
      errors.Add(heard, p);
    }
  }
  errors.Print("marker lookup");
}

// Live: a 70 Hz timer reads the position the output says is heard, as the
// kit's play status does, and how far the listener has got just before.
struct LiveProbe {
  CRenderingOutput* Output = nullptr;
  std::mutex Lock;
  Errors Found;
  std::vector<std::pair<double, long long>> Clock;  // seconds, heard frames
  std::chrono::steady_clock::time_point Start;
};
LiveProbe* Probe = nullptr;

void OnRefresh() {
  long long heard = Probe->Output->HeardFrames();
  PlayPosition p;
  if (!Probe->Output->HeardPosition(p)) return;
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - Probe->Start).count();
  std::lock_guard<std::mutex> guard(Probe->Lock);
  Probe->Found.Add(heard, p);
  Probe->Clock.emplace_back(t, heard);
}

void RunLive(const char* what, CRenderingOutput& output, double seconds) {
  LiveProbe probe;
  probe.Output = &output;
  probe.Start = std::chrono::steady_clock::now();
  Probe = &probe;
  CRefreshTimer timer;
  timer.Start(70000, &OnRefresh, nullptr, nullptr);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  timer.Stop();
  probe.Found.Print(what);
  if (probe.Clock.size() > 2) {
    auto [t0, f0] = probe.Clock.front();
    auto [t1, f1] = probe.Clock.back();
    std::printf("%-28s output clock runs at %.4f x the steady clock (%zu timer calls in %.1f s)\n",
                "", (f1 - f0) / (t1 - t0) / Rate, probe.Clock.size(), t1 - t0);
  }
  Probe = nullptr;
}

void MeasureSilent(double seconds) {
  auto player = LoadFixture();
  CSilentOutput output(Rate);
  // Playing before the clock starts: song frame 0 is output frame 0.
  output.Play(SoundModule{{}, player.get()}, 0, true);
  if (!output.Open()) return;
  RunLive("no sound, 70 Hz timer", output, seconds);
}

void MeasureSdl(double seconds) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::printf("SDL output: no audio (%s)\n", SDL_GetError());
    return;
  }
  {
    auto player = LoadFixture();
    CSdlOutput output(Rate);
    output.Play(SoundModule{{}, player.get()}, 0, true);
    if (output.Open("") != 0) {
      std::printf("SDL output (%s): cannot open (%s)\n", SDL_GetCurrentAudioDriver(),
                  output.Reason().c_str());
    } else {
      char what[64];
      std::snprintf(what, sizeof what, "SDL %s, 70 Hz timer", SDL_GetCurrentAudioDriver());
      RunLive(what, output, seconds);
    }
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (seconds <= 0 || seconds > 300) {
    std::fprintf(stderr, "usage: cue_error [SECONDS]   (live runs of 0-300 s, 10 by default)\n");
    return 2;
  }
  std::printf("one refresh at 70 Hz: 14.29 ms; marker chunk: %d frames = %.2f ms\n",
              CChunkRenderer::ChunkFrames, CChunkRenderer::ChunkFrames * 1000.0 / Rate);
  MeasureLookup();
  MeasureSilent(seconds);
  MeasureSdl(seconds);
  return 0;
}
