#pragma once
// The desktop's sound: the playback devices SDL finds, the system default
// among them, and the monitor's refresh rate as SDL reports it. Where the
// build has the sound server's library, the system default is the user's
// sound server itself (PulseOutput.h) when one runs and SDL_AUDIODRIVER
// does not name a driver.
#include "driver/sound/AudioDevices.h"
#include "driver/sound/SoundPlatform.h"

class CDesktopSound final : public CSoundPlatform {
 public:
  bool ListOutputs(std::vector<std::string>& names) override;
  int OpenOutput(const std::string& name, int sampleRate, std::unique_ptr<CSoundOutput>& out,
                 std::string& reason) override;
  void Release() override;
  std::uint32_t DisplayRefreshRate() override;

 private:
  CAudioSubsystem Audio;
};
