#include "driver/sound/DesktopSound.h"

#include <new>

#include "driver/sound/KitErrors.h"
#include "driver/sound/SdlOutput.h"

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
