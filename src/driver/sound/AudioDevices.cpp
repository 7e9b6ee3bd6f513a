#include "driver/sound/AudioDevices.h"

#include "driver/sound/KitErrors.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {
// The ALSA library's error handler type, declared here so that the kit does
// not need ALSA's headers: SDL loads the library itself at run time.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

SetAlsaErrorHandler HandlerSetter(void* library) {
  return library
             ? reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))
             : nullptr;
}
}  // namespace

CQuietAlsaErrors::CQuietAlsaErrors() {
  // Only a library that is loaded already: the kit never loads ALSA itself.
  Library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (SetAlsaErrorHandler set = HandlerSetter(Library)) set(&IgnoreAlsaError);
}

CQuietAlsaErrors::~CQuietAlsaErrors() {
  if (SetAlsaErrorHandler set = HandlerSetter(Library)) set(nullptr);  // ALSA's default again
  if (Library) dlclose(Library);
}

int CAudioSubsystem::Acquire(std::string& reason) {
  if (Held) return KitOk;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return KitErrHardwareFailure;
  }
  Held = true;
  return KitOk;
}

void CAudioSubsystem::Release() {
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
