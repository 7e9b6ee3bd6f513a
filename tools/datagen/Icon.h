#pragma once
// The program's icon: a bold Z on a night-blue disc inside a slanted golden
// ring, painted afresh at every size so that the small ones stay sharp.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The sizes of the hicolor icon theme that the icon is made in.
inline constexpr std::array<int, 6> IconSizes = {16, 32, 48, 64, 128, 256};

// The icon at size x size pixels: 4 bytes per pixel (R, G, B and a straight
// alpha), rows top first; transparent outside the disc.
std::vector<std::uint8_t> PaintIcon(int size);

// Writes DIR/NxN/apps/zolvi.png for every size of IconSizes, making the
// folders when missing; false with a message when a file cannot be written.
bool WriteIcons(const std::string& dir, std::string& error);

}  // namespace datagen
