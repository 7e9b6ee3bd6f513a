#pragma once
// The main routine's working buffers, in the order they are allocated, each
// with its size from PictureSizes.h. Buffers 1 to 23 exist from start-up on;
// 24 to 26 are made by the loading phase. All are owned by the main routine
// and never reallocated.
#include <cstdint>

#include "driver/PictureSizes.h"
#include "images/Pixel.h"

extern Pixel16* TextStrip;           //  1  TextStripSize
extern Pixel16* OutputFrame;         //  2  FrameSize, composed and presented by every scene
extern Pixel16* DiscFrame;           //  3  FrameSize
extern Pixel16* LoadScratch;         //  4  FrameSize
extern Pixel16* SpritePicture;       //  5  SpriteSize
extern Pixel16* TitlePicture;        //  6  FrameSize
extern Pixel16* EndPicture;          //  7  FrameSize
extern Pixel16* BoyPicture;          //  8  FrameSize
extern std::uint8_t* SpriteAlpha;    //  9  SpriteSize
extern std::uint8_t* BackdropAlpha;  // 10  FrameSize
extern Pixel16* LogoPicture;         // 11  FrameSize
extern Pixel16* Logo2Picture;        // 12  FrameSize
extern Pixel16* Credits1Picture;     // 13  FrameSize
extern Pixel16* Credits2Picture;     // 14  FrameSize
extern Pixel16* Credits3Picture;     // 15  FrameSize
extern Pixel16* WorkFrame;           // 16  FrameSize
extern Pixel16* BackPicture;         // 17  FrameSize
extern Pixel16* PanelPicture;        // 18  PanelSize
extern std::uint8_t* PanelAlpha;     // 19  PanelSize
extern std::uint8_t* DissolveMap1;   // 20  FrameSize
extern std::uint8_t* DissolveMap2;   // 21  FrameSize
extern std::uint8_t* DissolveMap3;   // 22  FrameSize
extern Pixel16* FontPicture;         // 23  FontPictureSize
extern Pixel32* WidePicture;         // 24  WidePictureSize
extern Pixel16* WaveTexture;         // 25  WaveTextureSize
extern Pixel32* WideWindow;          // 26  FrameSize

// The visible picture, from SetVesaMode; null while in text mode.
extern Pixel16* Screen;

// Allocates buffers 1 to 23 (zeroed). Without memory for them the run
// cannot start: a message, and the process ends with status 1. Buffers 24 to 26 are allocated by
// the loading phase through AllocateLateBuffers.
void AllocateWorkingBuffers();
void AllocateLateBuffers();
// Frees the buffers the shutdown frees; the rest go with the process.
void FreeShutdownBuffers();
