#pragma once
// What the loading phase makes beside the working buffers: the image whose
// pixel buffer the wave disc draws its stretched texture into.
#include "images/Pixel.h"
#include "images/RGBImage.h"

// Created with format RGB16I, 128x256, by the loading phase; lives for the
// whole run.
extern CRGBImage WaveImage;
// WaveImage's pixels: 128x256 Pixel16, the target of the wave stretch.
extern Pixel16* WaveBuffer;
constexpr int WaveBufferWidth = 128;
constexpr int WaveBufferHeight = 256;
constexpr int WaveBufferBytes = WaveBufferWidth * WaveBufferHeight * 2;  // 65536
