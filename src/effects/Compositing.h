#pragma once
// Per-pixel compositing of 320x200 frames: brightness maps, alpha blends,
// dissolves and the zoom blur. Blends go through IntensityTable, which has
// to be built first.
#include <cstdint>
#include "images/Pixel.h"

// Writes one level 0..31 per pixel of `picture` into `alpha` (31 = brightest
// with mode 1, inverted with any other mode), printing an "AlphaChannel-"
// progress line.
void BuildAlphaChannel(const Pixel16* picture, std::uint8_t* alpha, std::uint16_t width,
                       std::uint16_t height, int mode);

// Lays the width x height picture with its top-left corner at (x, y) over the
// background, clipped to the frame, weighting each pixel by its alpha level
// times strength (0..32) / 32. `background` and `out` may be the same frame.
void BlendPicture(const Pixel16* background, const Pixel16* picture, const std::uint8_t* alpha,
                  Pixel16* out, int x, int y, int width, int height, std::uint8_t strength);

// Turns the first frame into the second as progress goes 0..63, the order of
// the pixels guided by `alpha` (a 320x200 map). `out` may be either input.
void DissolveScreens(const Pixel16* first, const Pixel16* second, const std::uint8_t* alpha,
                     Pixel16* out, std::uint8_t progress);

// Averages 8 samples per pixel walking from the pixel towards the centre
// (clamped to 0..199) into the top-left 200x200 block of `target`.
void RadialBlur(const Pixel32* source, int sourceWidth, Pixel32* target, int targetWidth,
                int centreX, int centreY);
