/*
 * Holds the global picture buffers and controls their lifetime. AllocateWorkingBuffers makes the
 * main set, AllocateLateBuffers adds three more, and FreeShutdownBuffers releases a chosen part of
 * both. Each pointer is null until its allocation.
 */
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
// Not allocated or freed by the functions below, unlike the other pointers here.
Pixel16* Screen = nullptr;

namespace {

// The run needs every buffer at once: without one it cannot start at all.
// Each holds one pixel (or alpha level) of its buffer's type per pixel.
template <typename T>
void Allocate(T*& buffer, PictureSize size) {
  // The element type sets the byte count, so one PictureSize serves 16-bit pixels, 32-bit pixels
  // and alpha bytes alike. calloc zeroes the memory, so a buffer reads as zeros until something is
  // put in it.
  buffer = static_cast<T*>(std::calloc(1, size.Bytes<T>()));
  if (buffer == nullptr) {
    std::printf("Not enough memory for the working buffers.\n");
    EndProcess(1);
  }
}

// Clearing the pointer makes a second call harmless, as free accepts null.
template <typename T>
void Free(T*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

}  // namespace

// Meant to run once: Allocate overwrites the pointer without freeing what it held, so a repeat
// would lose the earlier blocks.
void AllocateWorkingBuffers() {
  Allocate(TextStrip, TextStripSize);
  Allocate(OutputFrame, FrameSize);
  Allocate(DiscFrame, FrameSize);
  Allocate(LoadScratch, FrameSize);
  Allocate(SpritePicture, SpriteSize);
  Allocate(TitlePicture, FrameSize);
  Allocate(EndPicture, FrameSize);
  Allocate(BoyPicture, FrameSize);
  Allocate(SpriteAlpha, SpriteSize);
  Allocate(BackdropAlpha, FrameSize);
  Allocate(LogoPicture, FrameSize);
  Allocate(Logo2Picture, FrameSize);
  Allocate(Credits1Picture, FrameSize);
  Allocate(Credits2Picture, FrameSize);
  Allocate(Credits3Picture, FrameSize);
  Allocate(WorkFrame, FrameSize);
  Allocate(BackPicture, FrameSize);
  Allocate(PanelPicture, PanelSize);
  Allocate(PanelAlpha, PanelSize);
  Allocate(DissolveMap1, FrameSize);
  Allocate(DissolveMap2, FrameSize);
  Allocate(DissolveMap3, FrameSize);
  Allocate(FontPicture, FontPictureSize);
}

void AllocateLateBuffers() {
  Allocate(WidePicture, WidePictureSize);
  Allocate(WaveTexture, WaveTextureSize);
  Allocate(WideWindow, FrameSize);
}

// WaveTexture is the one late buffer released here; if the late set was never made it is still
// null and freeing it does nothing. These pointers are null afterwards, so nothing may draw
// through them once this has run.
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
