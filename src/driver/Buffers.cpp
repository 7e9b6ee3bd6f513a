#include "driver/Buffers.h"

#include <cstdio>
#include <cstdlib>

#include "base/ProcessExit.h"

Pixel16* TextStrip = nullptr;
Pixel16* OutputFrame = nullptr;
Pixel16* DiscFrame = nullptr;
Pixel16* LoadScratch = nullptr;
Pixel16* SpritePicture = nullptr;
Pixel16* TitlePicture = nullptr;
Pixel16* EndPicture = nullptr;
Pixel16* BoyPicture = nullptr;
std::uint8_t* SpriteAlpha = nullptr;
std::uint8_t* BackdropAlpha = nullptr;
Pixel16* LogoPicture = nullptr;
Pixel16* Logo2Picture = nullptr;
Pixel16* Credits1Picture = nullptr;
Pixel16* Credits2Picture = nullptr;
Pixel16* Credits3Picture = nullptr;
Pixel16* WorkFrame = nullptr;
Pixel16* BackPicture = nullptr;
Pixel16* PanelPicture = nullptr;
std::uint8_t* PanelAlpha = nullptr;
std::uint8_t* DissolveMap1 = nullptr;
std::uint8_t* DissolveMap2 = nullptr;
std::uint8_t* DissolveMap3 = nullptr;
Pixel16* FontPicture = nullptr;
Pixel32* WidePicture = nullptr;
Pixel16* WaveTexture = nullptr;
Pixel32* WideWindow = nullptr;
Pixel16* Screen = nullptr;

namespace {

// The run needs every buffer at once: without one it cannot start at all.
template <typename T>
void Allocate(T*& buffer, std::size_t bytes) {
  buffer = static_cast<T*>(std::calloc(1, bytes));
  if (buffer == nullptr) {
    std::printf("Not enough memory for the working buffers.\n");
    EndProcess(1);
  }
}

template <typename T>
void Free(T*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

}  // namespace

void AllocateWorkingBuffers() {
  Allocate(TextStrip, 32768);
  Allocate(OutputFrame, FrameBytes);
  Allocate(DiscFrame, FrameBytes);
  Allocate(LoadScratch, FrameBytes);
  Allocate(SpritePicture, 14000);
  Allocate(TitlePicture, FrameBytes);
  Allocate(EndPicture, FrameBytes);
  Allocate(BoyPicture, FrameBytes);
  Allocate(SpriteAlpha, 7000);
  Allocate(BackdropAlpha, 64000);
  Allocate(LogoPicture, FrameBytes);
  Allocate(Logo2Picture, FrameBytes);
  Allocate(Credits1Picture, FrameBytes);
  Allocate(Credits2Picture, FrameBytes);
  Allocate(Credits3Picture, FrameBytes);
  Allocate(WorkFrame, FrameBytes);
  Allocate(BackPicture, FrameBytes);
  Allocate(PanelPicture, 46000);
  Allocate(PanelAlpha, 23000);
  Allocate(DissolveMap1, 64000);
  Allocate(DissolveMap2, 64000);
  Allocate(DissolveMap3, 64000);
  Allocate(FontPicture, 20332);
}

void AllocateLateBuffers() {
  Allocate(WidePicture, 409600);
  Allocate(WaveTexture, 65536);
  Allocate(WideWindow, 256000);
}

void FreeShutdownBuffers() {
  Free(WaveTexture);
  Free(SpritePicture);
  Free(SpriteAlpha);
  Free(TitlePicture);
  Free(EndPicture);
  Free(LoadScratch);
  Free(BackdropAlpha);
  Free(DiscFrame);
  Free(OutputFrame);
}
