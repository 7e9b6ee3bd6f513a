#pragma once
// A 320x200 frame of 5:6:5 pixels as 8-bit YUV 4:2:0 (BT.601, studio
// range): the colours first widened through the shared table, each 2x2
// block sharing one chroma sample. Planes Y (320x200), then U and V
// (160x100 each), as a video encoder takes them.
#include <cstdint>

#include "images/Pixel.h"

constexpr int Yuv420Bytes = FramePixels * 3 / 2;

void ConvertToYuv420(const Pixel16* frame, std::uint8_t* yuv);
