#pragma once
// What the desktop's sound platform asks SDL about the machine: its audio
// outputs and the monitor's refresh rate. Nothing here is needed in virtual
// time.
#include <cstdint>
#include <string>
#include <vector>

// SDL's audio subsystem, held at most once by its owner.
class CAudioSubsystem {
 public:
  CAudioSubsystem() = default;
  ~CAudioSubsystem() { Release(); }
  CAudioSubsystem(const CAudioSubsystem&) = delete;
  CAudioSubsystem& operator=(const CAudioSubsystem&) = delete;
  // A kit error code (0 on success); SDL's reason in `reason` on failure.
  int Acquire(std::string& reason);
  void Release();

 private:
  bool Held = false;
};

// While one is alive, the ALSA library (when SDL has loaded it) keeps its
// own error lines to itself: a machine without a sound card would otherwise
// get a screenful of them before the kit's one line about playing silently.
class CQuietAlsaErrors {
 public:
  CQuietAlsaErrors();
  ~CQuietAlsaErrors();
  CQuietAlsaErrors(const CQuietAlsaErrors&) = delete;
  CQuietAlsaErrors& operator=(const CQuietAlsaErrors&) = delete;

 private:
  void* Library = nullptr;
};

// The names of the playback devices SDL finds (needs the audio subsystem).
std::vector<std::string> ListAudioOutputs();
// The desktop's refresh rate in mHz; 0 when there is no display or SDL
// does not know it.
std::uint32_t DisplayRefreshRate();
