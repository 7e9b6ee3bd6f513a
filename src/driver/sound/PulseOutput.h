#pragma once
// The desktop's sound server (PulseAudio, or PipeWire through its PulseAudio
// service) spoken to directly, not through SDL: the server says how far it
// has played the stream, its own buffer and the sound card's included, so
// the frames heard are the server's figure rather than a guess of one
// device buffer.
//
// One stream, 16-bit stereo at the kit's rate, with about LatencyMs of
// buffer in all. The server's thread pulls the music from the renderer
// whenever the stream has room. Should the stream fail while the show runs
// (the server went away), the music goes on being rendered on the steady
// clock, silently, so the song still moves on in time.
#include "driver/sound/RenderingOutput.h"

#include <chrono>
#include <cstdint>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_mainloop_api;
struct timeval;

class CPulseOutput final : public CRenderingOutput {
 public:
  // The whole buffer asked of the server: the stream's queue and the
  // sound card's together.
  static constexpr int LatencyMs = 40;

  explicit CPulseOutput(int sampleRate);
  ~CPulseOutput() override;
  CPulseOutput(const CPulseOutput&) = delete;
  CPulseOutput& operator=(const CPulseOutput&) = delete;

  // Connects to the user's sound server (never starting one) and starts
  // the stream. A kit error code (0 on success); the server's own reason
  // in Reason() otherwise.
  int Open();
  const std::string& Reason() const { return FailureReason; }
  std::int64_t HeardFrames() const override;

 private:
  enum class Phase { Connecting, Ready, Failed, TimedOut };

  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnWrite(pa_stream* stream, std::size_t bytes, void* self);
  static void OnDeadline(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                         void* self);
  static void OnSilentStep(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                           void* self);
  // With the loop locked: waits until `phase` leaves Connecting or the
  // deadline passes.
  bool WaitUntilReady(const Phase& phase);
  void FailWith(const char* what, int error);
  void StartSilentClock();  // the stream failed while playing: keep time
  std::int64_t SilentFrames() const;
  void Close();

  const int SampleRate;
  pa_threaded_mainloop* Loop = nullptr;
  pa_context* Context = nullptr;
  pa_stream* Stream = nullptr;
  pa_time_event* Deadline = nullptr;
  pa_time_event* SilentStep = nullptr;
  std::string FailureReason;
  // Guarded by the loop's lock.
  Phase ContextPhase = Phase::Connecting;
  Phase StreamPhase = Phase::Connecting;
  bool Playing = false;                // the stream is ready and its time is the heard time
  bool Silent = false;                 // the stream failed while playing
  mutable std::int64_t LastHeard = 0;  // what HeardFrames said last
  std::int64_t SilentFrom = 0;
  std::chrono::steady_clock::time_point SilentSince;
};
