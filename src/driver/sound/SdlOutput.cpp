#include "driver/sound/SdlOutput.h"

#include "driver/sound/KitErrors.h"

#include <SDL.h>

#include <algorithm>

namespace {
// 512 frames, about 10.7 ms at 48 kHz: short enough to keep the estimate
// of what is heard well within one display refresh.
constexpr int WantedBufferFrames = 512;
}  // namespace

CSdlOutput::CSdlOutput(int sampleRate) : CRenderingOutput(sampleRate), SampleRate(sampleRate) {}

CSdlOutput::~CSdlOutput() {
  // Closing waits for the audio thread, so no callback runs afterwards.
  if (Device != 0) SDL_CloseAudioDevice(Device);
  QuietAlsa.reset();
}

int CSdlOutput::Open(const std::string& deviceName) {
  SDL_AudioSpec want{};
  want.freq = SampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = WantedBufferFrames;
  want.callback = &CSdlOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  QuietAlsa.emplace();
  // No changes allowed: SDL converts from our format to whatever the device
  // uses, so the renderer always produces 16-bit stereo at SampleRate.
  Device =
      SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, 0);
  if (Device == 0) {
    FailureReason = SDL_GetError();
    QuietAlsa.reset();
    return KitErrDeviceNotAvailable;
  }
  BufferFrames = have.samples > 0 ? have.samples : WantedBufferFrames;
  SDL_PauseAudioDevice(Device, 0);
  return KitOk;
}

void CSdlOutput::Callback(void* user, std::uint8_t* stream, int bytes) {
  auto* self = static_cast<CSdlOutput*>(user);
  {
    std::lock_guard<std::mutex> guard(self->Lock);
    self->Called = true;
    self->CallbackFrame = self->Renderer.RenderedFrames();
    self->CallbackAt = std::chrono::steady_clock::now();
  }
  // SDL hands a byte buffer aligned for its sample format.
  self->Renderer.Render(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

std::int64_t CSdlOutput::HeardFrames() const {
  std::lock_guard<std::mutex> guard(Lock);
  if (!Called) return 0;
  auto elapsed = std::chrono::steady_clock::now() - CallbackAt;
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  std::int64_t since = std::min<std::int64_t>(us * SampleRate / 1000000, BufferFrames);
  // While the device asks for buffer k, buffer k-1 is what is playing.
  return std::max<std::int64_t>(0, CallbackFrame - BufferFrames + since);
}
