// The desktop's platform: the show in an SDL window with sound from SDL's
// devices (or none), or recorded on virtual time through the capture back
// end, which then also takes the kit's sound.
#include <csignal>
#include <memory>

#include "display/CaptureBackend.h"
#include "display/Display.h"
#include "display/FrameHashBackend.h"
#include "display/WindowBackend.h"
#include "driver/DurationText.h"
#include "driver/PlatformSetup.h"
#include "driver/sound/DesktopSound.h"

namespace {

// Made before the kit's own state, so that it is gone only after the kit.
CDesktopSound Sound;
std::unique_ptr<CDisplayBackend> Backend;
CCaptureBackend* Recording = nullptr;
CFrameHashBackend* Fingerprints = nullptr;
std::string (*ProgressNote)() = nullptr;

// The first Ctrl+C (or SIGTERM) ends the show and finishes the recording so
// far; a second one ends the process at once.
void StopRecordingOnSignal(int number) {
  StopRecordingSoon(number);
  std::signal(number, SIG_DFL);
}

void SoundToRecording(const std::int16_t* stereo, int frames, void* user) {
  static_cast<CCaptureBackend*>(user)->AddAudio(stereo, frames);
}

}  // namespace

KitSettings KitSettingsFor(const ProgramOptions& options, int startPosition) {
  KitSettings kit = KitSettingsFromOptions(options, startPosition);
  kit.Platform = &Sound;
  return kit;
}

bool CheckRecordingTarget(const std::string& path, std::string& error) {
  return CheckCaptureTarget(path, error);
}

void SetUpDisplay(const ProgramOptions& options, std::uint32_t refreshRate) {
  SetPresentPacing(!options.Unpaced);
  if (!options.CapturePath.empty()) {
    CaptureSettings capture;
    capture.Path = options.CapturePath;
    capture.SquarePixels = options.SquarePixels;
    capture.RefreshRate = refreshRate;
    capture.SampleRate = KitSettings{}.SampleRate;
    capture.KeyAtRefresh = options.KeyAtRefresh;
    // The recording's refreshes are the kit's clock: each one renders its
    // share of the music and runs the cue callback.
    capture.OnRefresh = [] { KitAdvanceRefresh(); };
    if (options.MaxLengthMs != 0)
      capture.MaxRefreshes = DurationToRefreshes(options.MaxLengthMs, refreshRate);
    if (ProgressNote) capture.ProgressNote = [] { return ProgressNote(); };
    auto recording = std::make_unique<CCaptureBackend>(std::move(capture));
    Recording = recording.get();
    KitSetAudioSink(SoundToRecording, Recording);
    // Ctrl+C ends the show early, and the recording so far is finished.
    std::signal(SIGINT, StopRecordingOnSignal);
    std::signal(SIGTERM, StopRecordingOnSignal);
    Backend = std::move(recording);
    if (!options.FrameHashesPath.empty()) {
      auto hashes =
          std::make_unique<CFrameHashBackend>(std::move(Backend), options.FrameHashesPath);
      Fingerprints = hashes.get();
      Backend = std::move(hashes);
    }
  } else {
    WindowSettings window;
    window.Scale = options.Scale;
    window.SquarePixels = options.SquarePixels;
    window.Fullscreen = options.Fullscreen;
    window.RefreshRate = refreshRate;
    Backend = std::make_unique<CWindowBackend>(window);
  }
  SetDisplayBackend(Backend.get());
}

void AbandonRecording() {
  if (Recording) Recording->Abandon();
}

bool RecordingSucceeded() {
  if (Fingerprints != nullptr && !Fingerprints->Succeeded()) return false;
  return Recording == nullptr || Recording->Succeeded();
}

void SetRecordingProgressNote(std::string (*where)()) { ProgressNote = where; }

void EndRecordingSoon(const std::string& why) {
  if (Recording) Recording->EndSoon(why);
}

int RecordingInterruptedBy() { return Recording ? Recording->InterruptedBy() : 0; }
