#pragma once
// The main routine's working buffers, in the order they are allocated.
// Buffers 1 to 23 exist from start-up on; 24 to 26 are made by the loading
// phase. All are owned by the main routine and never reallocated.
#include <cstdint>
#include "images/Pixel.h"

extern Pixel16* TextStrip;           //  1  512x32
extern Pixel16* OutputFrame;         //  2  320x200, composed and presented by every scene
extern Pixel16* DiscFrame;           //  3  320x200
extern Pixel16* LoadScratch;         //  4  320x200
extern Pixel16* SpritePicture;       //  5  100x70
extern Pixel16* TitlePicture;        //  6
extern Pixel16* EndPicture;          //  7
extern Pixel16* BoyPicture;          //  8
extern std::uint8_t* SpriteAlpha;    //  9  100x70
extern std::uint8_t* BackdropAlpha;  // 10  320x200
extern Pixel16* LogoPicture;         // 11
extern Pixel16* Logo2Picture;        // 12
extern Pixel16* Credits1Picture;     // 13
extern Pixel16* Credits2Picture;     // 14
extern Pixel16* Credits3Picture;     // 15
extern Pixel16* WorkFrame;           // 16
extern Pixel16* BackPicture;         // 17
extern Pixel16* PanelPicture;        // 18  115x200
extern std::uint8_t* PanelAlpha;     // 19  115x200
extern std::uint8_t* DissolveMap1;   // 20  320x200
extern std::uint8_t* DissolveMap2;   // 21
extern std::uint8_t* DissolveMap3;   // 22
extern Pixel16* FontPicture;         // 23  442x23
extern Pixel32* WidePicture;         // 24  512x200
extern Pixel16* WaveTexture;         // 25  128x256
extern Pixel32* WideWindow;          // 26  320x200

// The visible picture, from SetVesaMode; null while in text mode.
extern Pixel16* Screen;

// Allocates buffers 1 to 23 (zeroed). Without memory for them the run
// cannot start: a message, and the process ends with status 1. Buffers 24 to 26 are allocated by
// the loading phase through AllocateLateBuffers.
void AllocateWorkingBuffers();
void AllocateLateBuffers();
// Frees the buffers the shutdown frees; the rest go with the process.
void FreeShutdownBuffers();
