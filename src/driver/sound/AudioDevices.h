#pragma once
// What the kit asks SDL about the machine: its audio outputs and the
// monitor's refresh rate. Nothing here is needed in virtual time.
#include <cstdint>
#include <string>
#include <vector>

// SDL's audio subsystem, held at most once by the kit.
class AudioSubsystem {
 public:
  AudioSubsystem() = default;
  ~AudioSubsystem() { Release(); }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;
  // A kit error code (0 on success); SDL's reason in `reason` on failure.
  int Acquire(std::string& reason);
  void Release();

 private:
  bool Held = false;
};

// The names of the playback devices SDL finds (needs the audio subsystem).
std::vector<std::string> ListAudioOutputs();
// The desktop's refresh rate in mHz; 0 when there is no display or SDL
// does not know it.
std::uint32_t DisplayRefreshRate();
