#pragma once
// Pixel types shared by every subsystem.
#include <cstdint>

// One pixel of the 16-bit mode, 5:6:5: red in bits 15-11, green 10-5, blue 4-0.
using Pixel16 = std::uint16_t;
// (red << 16) | (green << 8) | blue, top byte 0; in memory blue, green, red, 0.
using Pixel32 = std::uint32_t;

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int FramePixels = ScreenWidth * ScreenHeight;  // 64000
constexpr int FrameBytes = FramePixels * 2;              // 128000
