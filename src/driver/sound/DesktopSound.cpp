#include "driver/sound/DesktopSound.h"

#include <cstdlib>
#include <new>

#include "driver/sound/KitErrors.h"
#include "driver/sound/SdlOutput.h"
#ifdef ZOLVI_HAVE_PULSE
#include "driver/sound/PulseOutput.h"
#endif

namespace {
#ifdef ZOLVI_HAVE_PULSE
// The system's default output goes to the user's sound server directly,
// which can say how much of the music it holds, unless SDL is told which
// of its drivers to use: SDL_AUDIODRIVER is then taken as it stands.
bool ServerFirst() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0';
}

int OpenServerOutput(int sampleRate, std::unique_ptr<CSoundOutput>& out) {
  std::unique_ptr<CPulseOutput> stream(new (std::nothrow) CPulseOutput(sampleRate));
  if (!stream) return KitErrOutOfMemory;
  const int error = stream->Open();
  if (error == KitOk) out = std::move(stream);
  return error;
}
#endif
}  // namespace

bool CDesktopSound::ListOutputs(std::vector<std::string>& names) {
  std::string reason;
  if (Audio.Acquire(reason) != KitOk) return false;
  names = ListAudioOutputs();
  // The subsystem is opened again for the output itself.
  Audio.Release();
  return true;
}

int CDesktopSound::OpenOutput(const std::string& name, int sampleRate,
                              std::unique_ptr<CSoundOutput>& out, std::string& reason) {
#ifdef ZOLVI_HAVE_PULSE
  // Without a server (or when it fails) SDL's own drivers are tried, as
  // ever; its reason is the one the kit reports.
  if (name.empty() && ServerFirst() && OpenServerOutput(sampleRate, out) == KitOk) return KitOk;
#endif
  int error = Audio.Acquire(reason);
  if (error != KitOk) return error;
  std::unique_ptr<CSdlOutput> device(new (std::nothrow) CSdlOutput(sampleRate));
  if (!device) return KitErrOutOfMemory;
  error = device->Open(name);
  if (error != KitOk) {
    reason = device->Reason();
    return error;
  }
  out = std::move(device);
  return KitOk;
}

void CDesktopSound::Release() { Audio.Release(); }

std::uint32_t CDesktopSound::DisplayRefreshRate() { return ::DisplayRefreshRate(); }
