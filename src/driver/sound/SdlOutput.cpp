#include "driver/sound/SdlOutput.h"

#include "driver/sound/KitErrors.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {
// 512 frames, about 10.7 ms at 48 kHz: short enough to keep the estimate
// of what is heard well within one display refresh.
constexpr int WantedBufferFrames = 512;
// Calls closer together than this belong to one buffer of the device.
constexpr auto BurstGap = std::chrono::milliseconds(1);

// SDL does not say how much of the music its driver holds. Its drivers
// without a device (dummy, and disk, which writes a file) take each buffer
// as it is asked for and hold nothing more; a device is taken to be one
// buffer behind (the one it asks for while it plays the one before).
int BuffersQueuedBy(const char* driver) {
  if (driver == nullptr) return 1;
  return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0 ? 0 : 1;
}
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
  QueuedBuffers = BuffersQueuedBy(SDL_GetCurrentAudioDriver());
  SDL_PauseAudioDevice(Device, 0);
  return KitOk;
}

void CSdlOutput::Callback(void* user, std::uint8_t* stream, int bytes) {
  auto* self = static_cast<CSdlOutput*>(user);
  const int frames = bytes / 4;
  {
    std::lock_guard<std::mutex> guard(self->Lock);
    const auto now = std::chrono::steady_clock::now();
    // Calls that come straight after one another fill one buffer of the
    // device's: SDL may ask for the device's buffer in several of ours.
    if (!self->Called || now - self->LastCallbackAt > BurstGap) {
      self->BurstFrame = self->Renderer.RenderedFrames();
      self->BurstAt = now;
      self->BurstFrames = 0;
    }
    self->Called = true;
    self->BurstFrames += frames;
    self->LastCallbackAt = now;
  }
  // SDL hands a byte buffer aligned for its sample format.
  self->Renderer.Render(reinterpret_cast<std::int16_t*>(stream), frames);
}

std::int64_t CSdlOutput::HeardFrames() const {
  std::lock_guard<std::mutex> guard(Lock);
  if (!Called) return 0;
  auto elapsed = std::chrono::steady_clock::now() - BurstAt;
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  std::int64_t since = std::min<std::int64_t>(us * SampleRate / 1000000, BurstFrames);
  // While the device asks for buffer k, buffer k-1 is what is playing (or,
  // without a device, buffer k itself).
  return std::max<std::int64_t>(0, BurstFrame - QueuedBuffers * BurstFrames + since);
}
