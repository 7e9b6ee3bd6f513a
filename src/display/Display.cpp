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

// Every back end shows the one picture the show draws: 320x200 pixels of
// 5:6:5, asked for with 16 bits per pixel. The request is compared as
// 16-bit values, as a VBE mode's fields are.
bool IsTheShowsPicture(int width, int height, int bitsPerPixel) {
  return static_cast<std::uint16_t>(width) == ScreenWidth &&
         static_cast<std::uint16_t>(height) == ScreenHeight &&
         static_cast<std::uint16_t>(bitsPerPixel) == 16;
}

// A frame waits for the retrace when the last one went up in this refresh.
void PaceBeforePresent() {
  if (!PresentedYet || !(Paced || Backend->VirtualTime())) return;
  if (Backend->RefreshCount() == LastPresentRefresh) Backend->WaitForRefresh();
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
  if (Backend != nullptr && MappedScreen != nullptr) Backend->WaitForRefresh();
}

void CopyPixels16(const Pixel16* source, Pixel16* destination, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(static_cast<std::uint16_t>(width)) *
                            static_cast<std::uint16_t>(height);
  const bool present = destination != nullptr && destination == MappedScreen;
  if (present) PaceBeforePresent();
  if (count != 0) std::memmove(destination, source, count * sizeof(Pixel16));
  if (present) {
    Backend->Present();
    LastPresentRefresh = Backend->RefreshCount();
    PresentedYet = true;
  }
}

void RestoreTextMode(Pixel16*) {
  if (Backend == nullptr || MappedScreen == nullptr) return;
  Backend->CloseScreen();
  MappedScreen = nullptr;
}

int KeyPending() {
  if (Backend == nullptr || MappedScreen == nullptr) return 0;
  return Backend->KeyPending();
}
