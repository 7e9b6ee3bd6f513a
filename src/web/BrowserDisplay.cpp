#include "web/BrowserDisplay.h"

#include <emscripten.h>

#include <cmath>
#include <cstdio>

#include "display/RefreshClock.h"

// The page's side, in WebLibrary.js.
extern "C" {
void zolvi_web_screen(int open);
// Takes a copy of the whole frame for the canvas's next drawing.
void zolvi_web_present(const Pixel16* frame);
int zolvi_web_key_pending();
}

namespace {

// At most a second of missed refreshes is caught up at once: a page that
// was hidden for longer goes on from now.
constexpr std::uint64_t MaxCatchUp = 70;
// A recording lets the page draw and take input every half second of the
// show, which keeps it responsive without slowing the recording down.
constexpr std::uint64_t RecordingTurnEvery = 35;

}  // namespace

CBrowserDisplay::CBrowserDisplay(BrowserDisplaySettings settings) : Settings(std::move(settings)) {
  if (Settings.RefreshRate == 0) Settings.RefreshRate = 70000;
}

CBrowserDisplay::~CBrowserDisplay() {
  if (Open) zolvi_web_screen(0);
}

Pixel16* CBrowserDisplay::OpenScreen() {
  Screen.fill(0);
  Open = true;
  Refreshes = 0;
  RefreshesRun = 0;
  TurnRefresh = 0;
  EpochMs = emscripten_get_now();
  zolvi_web_screen(1);
  zolvi_web_present(Screen.data());
  return Screen.data();
}

std::uint64_t CBrowserDisplay::CurrentRefresh() const {
  const double ns = (emscripten_get_now() - EpochMs) * 1e6;
  return RefreshIndexAt(static_cast<std::int64_t>(ns), Settings.RefreshRate);
}

void CBrowserDisplay::RunDueRefreshes() {
  const std::uint64_t now = CurrentRefresh();
  if (now > RefreshesRun + MaxCatchUp) RefreshesRun = now - MaxCatchUp;
  while (RefreshesRun < now) {
    ++RefreshesRun;
    if (Settings.OnRefresh) Settings.OnRefresh();
  }
}

void CBrowserDisplay::Present() {
  if (Settings.VirtualTime) return;  // the page sees the frame at its next turn
  zolvi_web_present(Screen.data());
  const std::uint64_t now = CurrentRefresh();
  if (now != TurnRefresh) {
    TurnRefresh = now;
    emscripten_sleep(0);
  }
  RunDueRefreshes();
}

void CBrowserDisplay::WaitForRefresh() {
  if (Settings.VirtualTime) {
    // The refresh that ends now showed the latest frame; then the next begins.
    ++Refreshes;
    if (Settings.OnRefresh) Settings.OnRefresh();
    if (Settings.KeyAtRefresh >= 0 &&
        Refreshes >= static_cast<std::uint64_t>(Settings.KeyAtRefresh))
      Key = true;
    if (Refreshes % RecordingTurnEvery == 0) {
      zolvi_web_present(Screen.data());
      emscripten_sleep(0);
    }
    return;
  }
  const std::uint64_t next = CurrentRefresh() + 1;
  const double startMs =
      EpochMs + static_cast<double>(RefreshStartNs(next, Settings.RefreshRate)) / 1e6;
  for (;;) {
    const double left = startMs - emscripten_get_now();
    if (left <= 0) break;
    emscripten_sleep(static_cast<unsigned>(std::ceil(left)));
  }
  TurnRefresh = CurrentRefresh();
  RunDueRefreshes();
}

std::uint64_t CBrowserDisplay::RefreshCount() {
  return Settings.VirtualTime ? Refreshes : CurrentRefresh();
}

int CBrowserDisplay::KeyPending() {
  if (Settings.KeyAtRefresh == 0 || zolvi_web_key_pending() != 0) Key = true;
  return Key ? 1 : 0;
}

void CBrowserDisplay::EndSoon(const std::string& why) {
  if (!Settings.VirtualTime || Key) return;
  std::fprintf(stderr, "zolvi: %s\n", why.c_str());
  Key = true;
}

void CBrowserDisplay::CloseScreen() {
  if (!Open) return;
  Open = false;
  zolvi_web_screen(0);
}
