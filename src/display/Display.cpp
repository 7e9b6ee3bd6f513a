#include "display/Display.h"

#include <cstring>

#include "display/DisplayBackend.h"

namespace {

CDisplayBackend* Backend = nullptr;
Pixel16* MappedScreen = nullptr;
bool Paced = true;
// The refresh in which the last frame was presented; none yet at first.
std::uint64_t LastPresentRefresh = 0;
bool PresentedYet = false;
// A rehearsal's clock, while one runs.
void (*RehearsalRefresh)() = nullptr;
std::uint64_t RehearsalRefreshes = 0;

// Every back end shows the one picture the show draws: 320x200 pixels of
// 5:6:5, asked for with 16 bits per pixel. The request is compared as
// 16-bit values, as a VBE mode's fields are.
bool IsTheShowsPicture(int width, int height, int bitsPerPixel) {
  return static_cast<std::uint16_t>(width) == ScreenWidth &&
         static_cast<std::uint16_t>(height) == ScreenHeight &&
         static_cast<std::uint16_t>(bitsPerPixel) == 16;
}

std::uint64_t RefreshCount() {
  return RehearsalRefresh != nullptr ? RehearsalRefreshes : Backend->RefreshCount();
}

void WaitForRefresh() {
  if (RehearsalRefresh == nullptr) {
    Backend->WaitForRefresh();
    return;
  }
  ++RehearsalRefreshes;
  RehearsalRefresh();
}

// A frame waits for the retrace when the last one went up in this refresh.
void PaceBeforePresent() {
  const bool virtualTime = RehearsalRefresh != nullptr || Backend->VirtualTime();
  if (!PresentedYet || !(Paced || virtualTime)) return;
  if (RefreshCount() == LastPresentRefresh) WaitForRefresh();
}

}  // namespace

void SetDisplayBackend(CDisplayBackend* backend) { Backend = backend; }
void SetPresentPacing(bool paced) { Paced = paced; }

Pixel16* SetVesaMode(int width, int height, int bitsPerPixel) {
  if (Backend == nullptr || !IsTheShowsPicture(width, height, bitsPerPixel)) return nullptr;
  Pixel16* screen = Backend->OpenScreen();
  if (screen == nullptr) return nullptr;
  MappedScreen = screen;
  PresentedYet = false;
  return screen;
}

void WaitForRetrace() {
  if (Backend != nullptr && MappedScreen != nullptr) WaitForRefresh();
}

void CopyPixels16(const Pixel16* source, Pixel16* destination, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(static_cast<std::uint16_t>(width)) *
                            static_cast<std::uint16_t>(height);
  const bool present = destination != nullptr && destination == MappedScreen;
  if (present) PaceBeforePresent();
  // A rehearsal's frames are not shown: the screen keeps the last frame
  // presented to the back end.
  const bool shown = present && RehearsalRefresh == nullptr;
  if (count != 0 && (shown || !present)) std::memmove(destination, source, count * sizeof(Pixel16));
  if (present) {
    if (shown) Backend->Present();
    LastPresentRefresh = RefreshCount();
    PresentedYet = true;
  }
}

void BeginRehearsal(void (*onRefresh)()) {
  if (Backend == nullptr || MappedScreen == nullptr || onRefresh == nullptr) return;
  RehearsalRefresh = onRefresh;
  RehearsalRefreshes = 0;
  LastPresentRefresh = 0;
}

void EndRehearsal() {
  if (RehearsalRefresh == nullptr) return;
  RehearsalRefresh = nullptr;
  LastPresentRefresh = Backend->RefreshCount();
}

void RestoreTextMode(Pixel16*) {
  RehearsalRefresh = nullptr;
  if (Backend == nullptr || MappedScreen == nullptr) return;
  Backend->CloseScreen();
  MappedScreen = nullptr;
}

int KeyPending() {
  if (Backend == nullptr || MappedScreen == nullptr) return 0;
  return Backend->KeyPending();
}
