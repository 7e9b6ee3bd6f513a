// The browser's platform: the show on the page's canvas with its sound in
// the page's audio worklet, the sound kit's timer run by the display's
// refreshes (the page has no threads); or, for the page's recording mode
// (--capture), on virtual time as a native recording runs, with the frames
// kept only as fingerprints (--frame-hashes), since the page writes no video.
#include <memory>

#include "display/Display.h"
#include "display/FrameHashBackend.h"
#include "driver/PlatformSetup.h"
#include "web/BrowserDisplay.h"
#include "web/BrowserSound.h"

namespace {

// The one recording target a page has: nothing is written but the
// fingerprints.
constexpr const char* NoVideo = "/dev/null";

// Made before the kit's own state, so that it is gone only after the kit.
CBrowserSound Sound;
std::unique_ptr<CDisplayBackend> Backend;
CBrowserDisplay* Display = nullptr;
CFrameHashBackend* Fingerprints = nullptr;

}  // namespace

KitSettings KitSettingsFor(const ProgramOptions& options, int startPosition) {
  KitSettings kit = KitSettingsFromOptions(options, startPosition);
  const bool recording = !options.CapturePath.empty();
  kit.Platform = &Sound;
  // Without sound the page's own quiet output plays: the kit's needs a thread.
  kit.NoSound = recording;
  Sound.SetQuiet(options.NoSound);
  kit.PlatformRunsTimer = !recording;
  return kit;
}

bool CheckRecordingTarget(const std::string& path, std::string& error) {
  if (path == NoVideo) return true;
  error = "a web page records no video: give --capture " + std::string(NoVideo) +
          " and keep the frames with --frame-hashes FILE";
  return false;
}

void SetUpDisplay(const ProgramOptions& options, std::uint32_t refreshRate) {
  SetPresentPacing(!options.Unpaced);
  BrowserDisplaySettings display;
  display.RefreshRate = refreshRate;
  display.VirtualTime = !options.CapturePath.empty();
  display.KeyAtRefresh = options.KeyAtRefresh;
  // Each refresh is the kit's clock: on virtual time it renders that
  // refresh's music, live the quiet output catches up; then the cue
  // callback runs.
  display.OnRefresh = [] {
    Sound.CatchUp();
    KitAdvanceRefresh();
  };
  auto browser = std::make_unique<CBrowserDisplay>(std::move(display));
  Display = browser.get();
  Backend = std::move(browser);
  if (!options.FrameHashesPath.empty()) {
    auto hashes = std::make_unique<CFrameHashBackend>(std::move(Backend), options.FrameHashesPath);
    Fingerprints = hashes.get();
    Backend = std::move(hashes);
  }
  SetDisplayBackend(Backend.get());
}

// Nothing is half made: the fingerprints are written only at the end.
void AbandonRecording() {}

bool RecordingSucceeded() { return Fingerprints == nullptr || Fingerprints->Succeeded(); }

// The page shows no progress line while it records.
void SetRecordingProgressNote(std::string (*)()) {}

void EndRecordingSoon(const std::string& why) {
  if (Display != nullptr) Display->EndSoon(why);
}

// A page sends the program no signals.
int RecordingInterruptedBy() { return 0; }
