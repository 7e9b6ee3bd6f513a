#pragma once
// 5:6:5 to 8 bits per channel by bit replication (the top bits of each
// channel repeated into the low ones), so that black stays 0 and the
// brightest level becomes 255. The window and every recording use this one
// table, so both show the same colours.
#include <cstdint>

#include "images/Pixel.h"

struct WideColour {
  std::uint8_t Red;
  std::uint8_t Green;
  std::uint8_t Blue;
};

WideColour WidenPixel16(Pixel16 pixel);
// The table itself, 65536 words of (red << 16) | (green << 8) | blue.
const std::uint32_t* WideColourTable();

// rgb: 3 bytes per pixel, red first.
void WidenToRgb24(const Pixel16* source, int count, std::uint8_t* rgb);
// xrgb: one 32-bit word per pixel, (red << 16) | (green << 8) | blue.
void WidenToXrgb32(const Pixel16* source, int count, std::uint32_t* xrgb);
