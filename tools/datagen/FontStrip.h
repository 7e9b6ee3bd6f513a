#pragma once
// The scroll font picture, FontPictureSize in 24-bit RGB.
#include <cstdint>
#include <vector>

#include "TextSetter.h"

namespace datagen {

// Red 255, green 248, blue 255: 0xFFDF in 5:6:5, the colour the ring skips.
constexpr std::uint8_t FontBackground[3] = {255, 248, 255};

std::vector<std::uint8_t> PaintFontStrip(CTextSetter& font);

}  // namespace datagen
