#pragma once
// A sound device opened through SDL. Its audio thread pulls the music from
// the renderer; the frames heard are estimated from when each of the
// device's buffers was asked for (in one call or in several straight after
// one another), one buffer behind (none with SDL's drivers that have no
// device), moving on with the clock in between.
#include "driver/sound/AudioDevices.h"
#include "driver/sound/RenderingOutput.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class CSdlOutput final : public CRenderingOutput {
 public:
  explicit CSdlOutput(int sampleRate);
  ~CSdlOutput() override;
  // Opens the named device, or the system default for an empty name, and
  // starts it; SDL's audio subsystem must be initialised. Returns a kit
  // error code (0 on success); SDL's own reason is then in Reason(). The
  // ALSA library's own error lines are kept quiet while the device is open.
  int Open(const std::string& deviceName);
  const std::string& Reason() const { return FailureReason; }
  std::int64_t HeardFrames() const override;

 private:
  static void Callback(void* user, std::uint8_t* stream, int bytes);
  const int SampleRate;
  std::uint32_t Device = 0;
  int QueuedBuffers = 1;  // held by the driver besides the buffer playing
  std::string FailureReason;
  // Held from before the device opens until its audio thread has ended:
  // the ALSA library reads its error handler from that thread, so the
  // handler is only changed while no such thread runs.
  std::optional<CQuietAlsaErrors> QuietAlsa;
  mutable std::mutex Lock;
  // Guarded by Lock: the device's latest buffer, from its first frame on.
  bool Called = false;
  std::int64_t BurstFrame = 0;
  std::int64_t BurstFrames = 0;
  std::chrono::steady_clock::time_point BurstAt;
  std::chrono::steady_clock::time_point LastCallbackAt;
};
