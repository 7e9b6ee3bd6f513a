#include "web/WebDisplayBackend.h"

#include <emscripten.h>

#include "display/FrameHash.h"
#include "driver/sound/SoundKit.h"
#include "web/WebClock.h"
#include "web/WebSoundKit.h"

// The page's side, in WebLibrary.js.
extern "C" {
void zolvi_web_graphics_mode(int on);
void zolvi_web_present(const Pixel16* frame);
int zolvi_web_key_pending();
void zolvi_web_frame_hash(const char* hex);
}

namespace {
// The one mode: 320x200, 16 bits, with a linear frame buffer.
constexpr std::array<DisplayModeInfo, 1> WebModes{{{0x10E, 320, 200, 1, 16, 0xE0000000}}};
// A recording gives the page a turn every so many refreshes, so that it
// stays responsive without slowing the recording down.
constexpr std::uint64_t RecordingTurnEvery = 35;
}  // namespace

std::span<const DisplayModeInfo> CWebDisplayBackend::ListModes() { return WebModes; }

Pixel16* CWebDisplayBackend::MapFrameBuffer(const DisplayModeInfo&) { return Screen.data(); }

void CWebDisplayBackend::SetMode(std::uint16_t) {
  Screen.fill(0);
  Latest.fill(0);
  InGraphicsMode = true;
  if (!Virtual) StartWebClock(70000);
  zolvi_web_graphics_mode(1);
}

void CWebDisplayBackend::ShowScreen() {
  if (Virtual) {
    Latest = Screen;
    return;
  }
  zolvi_web_present(Screen.data());
  GivePageATurn();
}

void CWebDisplayBackend::GivePageATurn() {
  const std::uint64_t now = Virtual ? Refreshes : WebClockRefreshes();
  const std::uint64_t every = Virtual ? RecordingTurnEvery : 1;
  if (now < TurnRefresh + every) return;
  TurnRefresh = now;
  emscripten_sleep(0);
  RunDueTimerCallbacks();
}

void CWebDisplayBackend::EndRefresh() {
  zolvi_web_frame_hash(FrameHash(Latest.data()).c_str());
  ++Refreshes;
}

void CWebDisplayBackend::WaitForRetrace() {
  if (Virtual) {
    EndRefresh();
    KitAdvanceRefresh();
    GivePageATurn();
    return;
  }
  // Sleeping hands the page its turn; the timer callbacks of every refresh
  // that began meanwhile run before the show goes on.
  const std::uint64_t target = WebClockRefreshes() + 1;
  while (WebClockRefreshes() < target) {
    const double ms = WebClockMillisecondsToNext();
    emscripten_sleep(static_cast<unsigned>(ms < 1 ? 1 : ms));
  }
  TurnRefresh = WebClockRefreshes();
  RunDueTimerCallbacks();
}

std::uint64_t CWebDisplayBackend::RefreshCount() {
  return Virtual ? Refreshes : WebClockRefreshes();
}

int CWebDisplayBackend::KeyPending() { return zolvi_web_key_pending(); }

void CWebDisplayBackend::RestoreTextMode(Pixel16*) {
  if (!InGraphicsMode) return;
  // The refresh running when the mode is left shows the last frame.
  if (Virtual) EndRefresh();
  InGraphicsMode = false;
  zolvi_web_graphics_mode(0);
}
