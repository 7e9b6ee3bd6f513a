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

bool Qualifies(const DisplayModeInfo& mode, int width, int height, int bitsPerPixel) {
  return mode.PhysBasePtr != 0 && static_cast<std::uint16_t>(bitsPerPixel) == mode.BitsPerPixel &&
         mode.NumberOfPlanes == 1 && static_cast<std::uint16_t>(width) == mode.XResolution &&
         static_cast<std::uint16_t>(height) == mode.YResolution;
}

// A frame waits for the retrace when the last one went up in this refresh.
void PaceBeforePresent() {
  if (!PresentedYet || !(Paced || Backend->VirtualTime())) return;
  if (Backend->RefreshCount() == LastPresentRefresh) Backend->WaitForRetrace();
}

}  // namespace

void SetDisplayBackend(CDisplayBackend* backend) { Backend = backend; }
void SetPresentPacing(bool paced) { Paced = paced; }

Pixel16* SetVesaMode(int width, int height, int bitsPerPixel) {
  if (Backend == nullptr) return nullptr;
  for (const DisplayModeInfo& mode : Backend->ListModes()) {
    if (mode.Number == EndOfModeList) break;
    if (!Qualifies(mode, width, height, bitsPerPixel)) continue;
    // The first qualifying mode decides: a failed mapping is not followed
    // by a try of a later mode.
    Pixel16* screen = Backend->MapFrameBuffer(mode);
    if (screen == nullptr) return nullptr;
    Backend->SetMode(static_cast<std::uint16_t>(mode.Number | LinearFrameBufferFlag));
    MappedScreen = screen;
    PresentedYet = false;
    return screen;
  }
  return nullptr;
}

void WaitForRetrace() {
  if (Backend != nullptr && MappedScreen != nullptr) Backend->WaitForRetrace();
}

void CopyPixels16(const Pixel16* source, Pixel16* destination, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(static_cast<std::uint16_t>(width)) *
                            static_cast<std::uint16_t>(height);
  const bool present = destination != nullptr && destination == MappedScreen;
  if (present) PaceBeforePresent();
  if (count != 0) std::memmove(destination, source, count * sizeof(Pixel16));
  if (present) {
    Backend->ShowScreen();
    LastPresentRefresh = Backend->RefreshCount();
    PresentedYet = true;
  }
}

void RestoreTextMode(Pixel16* screen) {
  if (Backend == nullptr || MappedScreen == nullptr) return;
  Backend->RestoreTextMode(screen);
  MappedScreen = nullptr;
}

int KeyPending() {
  if (Backend == nullptr || MappedScreen == nullptr) return 0;
  return Backend->KeyPending();
}
