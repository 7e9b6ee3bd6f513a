#pragma once
// One 24-bit RGB picture as a PNG file, with its pixel aspect recorded.
#include <cstdint>
#include <string>

// rgb: width*height*3 bytes, red first, rows top to bottom. The pixel
// aspect is given as pixels per unit across and down (6:5 for pixels 1.2
// times as tall as wide, 1:1 for square ones).
bool WritePng(const std::string& path, const std::uint8_t* rgb, int width, int height,
              std::uint32_t perUnitAcross, std::uint32_t perUnitDown);
