#include "driver/sound/AudioDevices.h"

#include "driver/sound/KitErrors.h"

#include <SDL.h>

int AudioSubsystem::Acquire(std::string& reason) {
  if (Held) return KitOk;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return KitErrHardwareFailure;
  }
  Held = true;
  return KitOk;
}

void AudioSubsystem::Release() {
  if (!Held) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Held = false;
}

std::vector<std::string> ListAudioOutputs() {
  std::vector<std::string> names;
  int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
  return names;
}

std::uint32_t DisplayRefreshRate() {
  // Only the video subsystem's reference is taken and given back, so a
  // window the program opens later is not affected.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
  SDL_DisplayMode mode{};
  std::uint32_t rate = 0;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    rate = static_cast<std::uint32_t>(mode.refresh_rate) * 1000u;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return rate;
}
