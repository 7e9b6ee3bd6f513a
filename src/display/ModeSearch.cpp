/*
 * Picks a mode in one pass over the list and returns its mapped screen with the number to set.
 */
#include "display/ModeSearch.h"

namespace {

bool Qualifies(const DisplayModeInfo& mode, int width, int height, int bitsPerPixel) {
  // The casts keep the low 16 bits of a request, so a width of 65856 (0x10140) matches 320.
  return mode.PhysBasePtr != 0 && static_cast<std::uint16_t>(bitsPerPixel) == mode.BitsPerPixel &&
         mode.NumberOfPlanes == 1 && static_cast<std::uint16_t>(width) == mode.XResolution &&
         static_cast<std::uint16_t>(height) == mode.YResolution;
}

}  // namespace

ModeChoice SearchModeList(std::span<const DisplayModeInfo> modes, int width, int height,
                          int bitsPerPixel, const MapFrameBuffer& map) {
  for (const DisplayModeInfo& mode : modes) {
    if (mode.Number == EndOfModeList) break;
    if (!Qualifies(mode, width, height, bitsPerPixel)) continue;
    Pixel16* screen = map(mode);
    if (screen == nullptr) return {};
    // Mode 0x0111, for example, is returned as 0x4111.
    return {screen, static_cast<std::uint16_t>(mode.Number | LinearFrameBufferFlag)};
  }
  return {};
}
