/*
 * Plays the rendered music through a PulseAudio server and reports how many frames the listener
 * has heard. Open starts an event loop thread, connects and opens a stream, blocking until the
 * server answers or a deadline passes; that thread then runs OnWrite, which pulls samples from
 * Renderer. Callbacks run with the loop's lock held and pass their results to the waiting thread
 * through ContextPhase and StreamPhase. If the server is lost during play, a timer keeps Renderer
 * moving and HeardFrames counts by the steady clock instead.
 */
#include "driver/sound/PulseOutput.h"

#include "driver/sound/KitErrors.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {
// How long the server may take to answer before the kit plays elsewhere.
constexpr pa_usec_t AnswerWithin = 3 * PA_USEC_PER_SEC;
// Without a stream: how often the music is rendered on, and how far ahead.
constexpr pa_usec_t SilentStepUs = 5 * PA_USEC_PER_MSEC;
constexpr int SilentLeadFrames = 2 * CChunkRenderer::ChunkFrames;

// The states that end a wait; the steps in between, such as connecting or authorizing, are passed
// over by the callbacks.
bool Settled(pa_context_state_t s) {
  return s == PA_CONTEXT_READY || s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED;
}
bool Settled(pa_stream_state_t s) {
  return s == PA_STREAM_READY || s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED;
}

// Frames in `ns` nanoseconds (or microseconds with `perSecond` 1000000),
// whole seconds and the rest apart so that the product cannot overflow.
std::int64_t FramesIn(std::int64_t units, std::int64_t perSecond, int rate) {
  // For example, 1500000 microseconds at 48000 Hz give 1 * 48000 + 500000 * 48000 / 1000000 =
  // 72000 frames.
  return units / perSecond * rate + units % perSecond * rate / perSecond;
}
}  // namespace

CPulseOutput::CPulseOutput(int sampleRate) : CRenderingOutput(sampleRate), SampleRate(sampleRate) {}

CPulseOutput::~CPulseOutput() { Close(); }

void CPulseOutput::FailWith(const char* what, int error) {
  FailureReason = std::string(what) + ": " + pa_strerror(error);
}

void CPulseOutput::OnContextState(pa_context* context, void* self) {
  auto* out = static_cast<CPulseOutput*>(self);
  const pa_context_state_t s = pa_context_get_state(context);
  if (!Settled(s)) return;
  out->ContextPhase = s == PA_CONTEXT_READY ? Phase::Ready : Phase::Failed;
  // Does nothing while Open is still waiting, because Playing is false then; Open reports that
  // failure itself.
  if (s != PA_CONTEXT_READY) out->StartSilentClock();
  pa_threaded_mainloop_signal(out->Loop, 0);
}

void CPulseOutput::OnStreamState(pa_stream* stream, void* self) {
  auto* out = static_cast<CPulseOutput*>(self);
  const pa_stream_state_t s = pa_stream_get_state(stream);
  if (!Settled(s)) return;
  out->StreamPhase = s == PA_STREAM_READY ? Phase::Ready : Phase::Failed;
  if (s != PA_STREAM_READY) out->StartSilentClock();
  pa_threaded_mainloop_signal(out->Loop, 0);
}

void CPulseOutput::OnWrite(pa_stream* stream, std::size_t bytes, void* self) {
  auto* out = static_cast<CPulseOutput*>(self);
  constexpr std::size_t FrameBytes = 4;
  while (bytes >= FrameBytes) {
    void* data = nullptr;
    std::size_t room = bytes;
    // The server may offer less room than asked for, so the loop goes round until the request is
    // filled or under one frame is left.
    if (pa_stream_begin_write(stream, &data, &room) < 0 || data == nullptr || room < FrameBytes)
      return;
    // A frame is two 16-bit samples, 4 bytes. The cap keeps one Render call to 65536 frames; a
    // larger request takes further rounds.
    const std::size_t frames = std::min<std::size_t>(room / FrameBytes, 1 << 16);
    // The server's memory blocks are aligned for any sample format.
    out->Renderer.Render(static_cast<std::int16_t*>(data), static_cast<int>(frames));
    if (pa_stream_write(stream, data, frames * FrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
      return;
    bytes -= frames * FrameBytes;
  }
}

void CPulseOutput::OnDeadline(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  auto* out = static_cast<CPulseOutput*>(self);
  // Only a phase still Connecting changes, so an answer that came before the deadline stands.
  if (out->ContextPhase == Phase::Connecting) out->ContextPhase = Phase::TimedOut;
  if (out->StreamPhase == Phase::Connecting) out->StreamPhase = Phase::TimedOut;
  pa_threaded_mainloop_signal(out->Loop, 0);
}

void CPulseOutput::StartSilentClock() {
  // Losing the server can fail both the context and the stream; the second call must not restart
  // the clock or make a second timer.
  if (!Playing || Silent) return;
  // From what the server last said was heard, on with the steady clock
  // (a failed stream has no time of its own any more).
  SilentFrom = LastHeard;
  SilentSince = std::chrono::steady_clock::now();
  Silent = true;
  SilentStep = pa_context_rttime_new(Context, pa_rtclock_now() + SilentStepUs, &OnSilentStep, this);
}

std::int64_t CPulseOutput::SilentFrames() const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - SilentSince)
                      .count();
  // Worked out afresh from the moment of failure, so late timer steps lose no time: with
  // SilentFrom 96000 at 48000 Hz, half a second later gives 120000.
  return SilentFrom + FramesIn(ns, 1000000000, SampleRate);
}

void CPulseOutput::OnSilentStep(pa_mainloop_api*, pa_time_event* event, const timeval*,
                                void* self) {
  auto* out = static_cast<CPulseOutput*>(self);
  // The samples are thrown away; rendering them is what moves the song and its position on.
  std::int16_t buffer[2 * CChunkRenderer::ChunkFrames];
  const std::int64_t target = out->SilentFrames() + SilentLeadFrames;
  // After a stall the renderer jumps no further than the lead, not through
  // every missed step at once.
  while (out->Renderer.RenderedFrames() < target)
    out->Renderer.Render(buffer, CChunkRenderer::ChunkFrames);
  // A time event fires once, so each step sets the next. Lateness does not add up, as the target
  // comes from the clock and not from a count of steps.
  pa_context_rttime_restart(out->Context, event, pa_rtclock_now() + SilentStepUs);
}

// The wait releases the lock while it sleeps, which lets the callbacks change `phase`; it is a
// reference so that the loop sees the change after each wake-up.
bool CPulseOutput::WaitUntilReady(const Phase& phase) {
  Deadline = pa_context_rttime_new(Context, pa_rtclock_now() + AnswerWithin, &OnDeadline, this);
  while (phase == Phase::Connecting) pa_threaded_mainloop_wait(Loop);
  // Freed before returning so that the connection's deadline cannot fire during the stream's wait,
  // which gets its own full time.
  pa_threaded_mainloop_get_api(Loop)->time_free(Deadline);
  Deadline = nullptr;
  return phase == Phase::Ready;
}

int CPulseOutput::Open() {
  Loop = pa_threaded_mainloop_new();
  if (Loop == nullptr) {
    FailureReason = "cannot make the sound server's event loop";
    return KitErrOutOfResources;
  }
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "zolvi");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "zolvi");
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
  Context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(Loop), "zolvi", props);
  pa_proplist_free(props);
  if (Context == nullptr) {
    FailureReason = "cannot make a sound server connection";
    return KitErrOutOfResources;
  }
  // Set before connecting so that no state change is missed. The loop's thread does not run yet,
  // so no lock is needed up to its start.
  pa_context_set_state_callback(Context, &OnContextState, this);
  // Only a server that runs already: the kit never starts one.
  if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    FailWith("no sound server", pa_context_errno(Context));
    return KitErrDeviceNotAvailable;
  }
  if (pa_threaded_mainloop_start(Loop) < 0) {
    FailureReason = "cannot start the sound server's event loop";
    return KitErrOutOfResources;
  }
  pa_threaded_mainloop_lock(Loop);
  // From here on errors are carried in a variable, so that every path reaches the one unlock below
  // before Close.
  int error = KitOk;
  if (!WaitUntilReady(ContextPhase)) {
    if (ContextPhase == Phase::TimedOut)
      FailureReason = "the sound server did not answer";
    else
      FailWith("no sound server", pa_context_errno(Context));
    error = KitErrDeviceNotAvailable;
  }
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(SampleRate), 2};
  if (error == KitOk) {
    Stream = pa_stream_new(Context, "zolvi", &sampleFormat, nullptr);
    if (Stream == nullptr) {
      FailWith("cannot make a stream", pa_context_errno(Context));
      error = KitErrDeviceNotAvailable;
    }
  }
  if (error == KitOk) {
    pa_stream_set_state_callback(Stream, &OnStreamState, this);
    pa_stream_set_write_callback(Stream, &OnWrite, this);
    // The whole latency asked for, the card's included; the rest the
    // server's choice. Its timing is interpolated between its reports, so
    // that the time heard moves smoothly at every refresh.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // At 48000 Hz, 40 ms are 1920 frames of 4 bytes, so 7680 bytes.
    attr.tlength = static_cast<std::uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(LatencyMs) * PA_USEC_PER_MSEC, &sampleFormat));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(Stream, nullptr, &attr, flags, nullptr, nullptr) < 0 ||
        !WaitUntilReady(StreamPhase)) {
      // If the connect call itself fails, the phase is still Connecting and the server library's
      // error is reported.
      if (StreamPhase == Phase::TimedOut)
        FailureReason = "the sound server did not open a stream";
      else
        FailWith("cannot play on the sound server", pa_context_errno(Context));
      error = KitErrDeviceNotAvailable;
    }
  }
  // The lock has been held since the wait returned, so a stream failure comes either before this
  // and fails Open, or after it and starts the silent clock.
  Playing = error == KitOk;
  pa_threaded_mainloop_unlock(Loop);
  if (error != KitOk) Close();
  return error;
}

// Must not be called from the loop's own callbacks, which already hold the lock. Until the server
// has sent timing for the stream its time cannot be read, and the last value, 0 at first, is given
// again.
std::int64_t CPulseOutput::HeardFrames() const {
  if (Loop == nullptr) return 0;
  pa_threaded_mainloop_lock(Loop);
  std::int64_t frames = 0;
  pa_usec_t heard = 0;
  if (Silent)
    frames = SilentFrames();
  else if (Playing && pa_stream_get_time(Stream, &heard) == 0)
    frames = FramesIn(static_cast<std::int64_t>(heard), 1000000, SampleRate);
  else
    frames = LastHeard;
  LastHeard = frames;
  pa_threaded_mainloop_unlock(Loop);
  return frames;
}

void CPulseOutput::Close() {
  // A null Loop marks the closed state, so the destructor may call this again after a failed Open.
  if (Loop == nullptr) return;
  pa_threaded_mainloop_lock(Loop);
  Playing = false;
  // Goes before the context, which the timer's callback uses to set its next step.
  if (SilentStep) pa_threaded_mainloop_get_api(Loop)->time_free(SilentStep);
  SilentStep = nullptr;
  if (Stream) {
    // No callback of this stream runs once it is disconnected.
    pa_stream_set_state_callback(Stream, nullptr, nullptr);
    pa_stream_set_write_callback(Stream, nullptr, nullptr);
    pa_stream_disconnect(Stream);
    pa_stream_unref(Stream);
    Stream = nullptr;
  }
  if (Context) {
    pa_context_set_state_callback(Context, nullptr, nullptr);
    pa_context_disconnect(Context);
    pa_context_unref(Context);
    Context = nullptr;
  }
  // The loop's thread needs the lock to finish, so stopping it with the lock held would deadlock.
  pa_threaded_mainloop_unlock(Loop);
  // Joins the loop's thread: nothing touches the renderer afterwards.
  pa_threaded_mainloop_stop(Loop);
  pa_threaded_mainloop_free(Loop);
  Loop = nullptr;
}
