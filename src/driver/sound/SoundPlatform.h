#pragma once
// What the sound kit needs of the machine it runs on, besides the music
// player itself: the outputs there are, one of them opened, and the
// display's refresh rate. A platform's set-up hands one to the kit through
// KitSettings; the kit's own behaviour (the selection screen, falling back
// to no sound, error codes) stays the same on every platform.
//
// Every member is called on the main thread, from the kit's operations.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/sound/SoundOutput.h"

class CSoundPlatform {
 public:
  virtual ~CSoundPlatform() = default;

  // The outputs to offer on the selection screen, by name, besides the
  // system's default output (offered when this returns true) and "No sound"
  // (always offered). False when the machine has no sound system at all.
  virtual bool ListOutputs(std::vector<std::string>& names) = 0;
  // Opens the named output, or the system's default one for an empty name.
  // An output that renders here takes 16-bit stereo at `sampleRate`; one
  // that plays the module elsewhere may run at a rate of its own, as long
  // as its heard position moves with real time. A kit error code, 0 on
  // success; on a failure `reason` says why in the platform's own words.
  // The kit plays without sound when the default output fails, and fails
  // KitInit when a chosen one does.
  virtual int OpenOutput(const std::string& name, int sampleRate,
                         std::unique_ptr<CSoundOutput>& out, std::string& reason) = 0;
  // The kit has closed its output (KitClose, or a KitInit that failed):
  // whatever was held for it may go.
  virtual void Release() = 0;
  // The display's refresh rate in mHz; 0 when it is not known.
  virtual std::uint32_t DisplayRefreshRate() = 0;
};
