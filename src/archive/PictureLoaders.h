#pragma once
// Loaders for the show's pictures: headerless 24-bit data, 3 bytes per
// pixel (red, green, blue), pixels in the order of the destination buffer.
// Each prints a one-line progress report; when the picture cannot be had
// they print "Error loading texture" and end the process through EndProcess.
#include "archive/PackArchive.h"
#include "images/Pixel.h"

#include <cstddef>
#include <cstdint>

// 5:6:5 and 0x00RRGGBB, by plain truncation.
constexpr Pixel16 ToPixel16(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<Pixel16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}
constexpr Pixel32 ToPixel32(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Pixel32{r} << 16 | Pixel32{g} << 8 | b;
}

// Fills Size / 3 pixels from the pack entry (a last one or two bytes that
// make no whole pixel are ignored). "ExtractingRAW-", a star for every 4096
// bytes, "-PM.end" unless quiet. An entry that is missing, cannot be
// decoded, or holds more than `destinationPixels` pixels ends the process
// with status 255.
int LoadPackedPicture(const char* name, Pixel16* destination, CPackArchive& pack, int quiet,
                      std::size_t destinationPixels);

// Fill width x height pixels from a loose file: "RAW24-", a star for every
// 1024 pixels, "-end". A file that cannot be opened, or that is not a
// regular file, ends the process with status 1; pixels a short file lacks
// are black, with a warning on stderr.
int LoadRaw24(const char* name, Pixel16* destination, std::uint16_t width, std::uint16_t height);
int LoadRaw24To32(const char* name, Pixel32* destination, std::uint16_t width,
                  std::uint16_t height);
