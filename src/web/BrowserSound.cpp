#include "web/BrowserSound.h"

#include <emscripten.h>

#include <cstdio>

#include "driver/sound/KitErrors.h"

// The page's side, in WebLibrary.js.
extern "C" {
// 1 when the page has an audio context with the music worklet in it.
int zolvi_web_audio_ready();
// Starts the module file (copied) at row 0 of `order`; markers of an
// earlier play are dropped from then on.
void zolvi_web_audio_play(const unsigned char* file, int size, int order, int loop);
void zolvi_web_audio_stop();
// The audio clock's frame that reaches the listener now.
double zolvi_web_audio_heard_frame();
// Copies up to `max` markers posted since the last call, five numbers
// each (frame, order, pattern, row, loops); how many.
int zolvi_web_audio_take_markers(double* out, int max);
// The monitor's refresh rate in mHz as the page measured it; 0 when unknown.
std::uint32_t zolvi_web_monitor_rate();
}

void CBrowserOutput::Play(const SoundModule& module, int startOrder, bool loop) {
  TakeMarkers();  // anything still waiting belongs to an earlier play
  Ring.Clear();
  Start = PlayPosition{};
  Start.Order = static_cast<std::uint32_t>(startOrder);
  zolvi_web_audio_play(module.File.data(), static_cast<int>(module.File.size()), startOrder,
                       loop ? 1 : 0);
  Playing = true;
}

void CBrowserOutput::Stop() {
  Playing = false;
  zolvi_web_audio_stop();
  Ring.Clear();
}

void CBrowserOutput::TakeMarkers() const {
  double numbers[5 * 16];
  for (;;) {
    const int count = zolvi_web_audio_take_markers(numbers, 16);
    for (int i = 0; i < count; ++i) {
      const double* m = numbers + 5 * i;
      PlayMarker marker;
      marker.Frame = static_cast<std::int64_t>(m[0]);
      marker.Position.Order = static_cast<std::uint32_t>(m[1]);
      marker.Position.Pattern = static_cast<std::uint32_t>(m[2]);
      marker.Position.Row = static_cast<std::uint32_t>(m[3]);
      marker.Position.Loops = static_cast<std::uint32_t>(m[4]);
      Ring.Push(marker);
    }
    if (count < 16) return;
  }
}

bool CBrowserOutput::HeardPosition(PlayPosition& out) const {
  if (!Playing) return false;
  TakeMarkers();
  PlayMarker marker;
  const auto heard = static_cast<std::int64_t>(zolvi_web_audio_heard_frame());
  out = Ring.Lookup(heard, marker) ? marker.Position : Start;
  return true;
}

namespace {
// How far past the frame being heard the quiet output renders, so that
// the position heard is always among its markers.
constexpr int QuietLeadFrames = 2 * CChunkRenderer::ChunkFrames;
}  // namespace

CBrowserQuietOutput::CBrowserQuietOutput(int sampleRate, CBrowserSound& platform)
    : CRenderingOutput(sampleRate),
      SampleRate(sampleRate),
      StartMs(emscripten_get_now()),
      Platform(platform) {
  Platform.QuietOutput = this;
}

CBrowserQuietOutput::~CBrowserQuietOutput() {
  if (Platform.QuietOutput == this) Platform.QuietOutput = nullptr;
}

std::int64_t CBrowserQuietOutput::HeardFrames() const {
  const double ms = emscripten_get_now() - StartMs;
  return ms <= 0 ? 0 : static_cast<std::int64_t>(ms * SampleRate / 1000.0);
}

void CBrowserQuietOutput::CatchUp() {
  std::int16_t buffer[2 * CChunkRenderer::ChunkFrames];
  const std::int64_t target = HeardFrames() + QuietLeadFrames;
  // A page that was hidden for a while skips ahead rather than render
  // every second it missed at once: the ring holds only the last chunks.
  const std::int64_t behind = target - Renderer.RenderedFrames();
  int chunks = static_cast<int>(behind / CChunkRenderer::ChunkFrames) + 1;
  if (chunks > CPositionRing::Size) chunks = CPositionRing::Size;
  for (int i = 0; i < chunks && Renderer.RenderedFrames() < target; ++i)
    Renderer.Render(buffer, CChunkRenderer::ChunkFrames);
}

void CBrowserSound::CatchUp() {
  if (QuietOutput != nullptr) QuietOutput->CatchUp();
}

bool CBrowserSound::ListOutputs(std::vector<std::string>& names) {
  names.clear();
  return zolvi_web_audio_ready() != 0;
}

int CBrowserSound::OpenOutput(const std::string& name, int sampleRate,
                              std::unique_ptr<CSoundOutput>& out, std::string& reason) {
  if (!name.empty()) {
    reason = "a page has only its own output";
    return KitErrInvalidArguments;
  }
  if (!Quiet && zolvi_web_audio_ready() != 0) {
    out = std::make_unique<CBrowserOutput>();
    return KitOk;
  }
  // As the kit says it when a machine has no sound; the show still runs on
  // the music's time.
  if (!Quiet)
    std::fprintf(stderr,
                 "No sound output could be opened (the page has no audio output); playing "
                 "without sound.\n");
  out = std::make_unique<CBrowserQuietOutput>(sampleRate, *this);
  return KitOk;
}

std::uint32_t CBrowserSound::DisplayRefreshRate() { return zolvi_web_monitor_rate(); }
