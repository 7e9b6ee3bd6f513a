#pragma once
// What the loading phase makes beside the working buffers: the image whose
// pixel buffer the wave disc draws its stretched texture into.
#include "images/Pixel.h"
#include "images/RGBImage.h"

// Created with format RGB16I at WaveTextureSize by the loading phase; lives
// for the whole run.
extern CRGBImage WaveImage;
// WaveImage's pixels: WaveTextureSize Pixel16, the target of the wave stretch.
extern Pixel16* WaveBuffer;

// Builds every colour and geometry table at the sizes the show uses them, as
// the loading phase does (the builders print their own progress lines).
void BuildShowTables();
