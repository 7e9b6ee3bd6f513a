#pragma once
// The search of a VESA-style mode list, for a back end that has one (a VBE
// BIOS, a frame-buffer device): the first listed mode of the wanted size and
// depth that has a linear frame buffer wins, and only its frame buffer is
// mapped. A back end without a mode list has no use for this.
#include <cstdint>
#include <functional>
#include <span>

#include "images/Pixel.h"

// The fields of one mode that the search reads.
struct DisplayModeInfo {
  std::uint16_t Number;
  std::uint16_t XResolution;
  std::uint16_t YResolution;
  std::uint8_t NumberOfPlanes;
  std::uint8_t BitsPerPixel;
  std::uint32_t PhysBasePtr;  // 0 when the mode has no linear frame buffer
};

// Bit 14 of a mode number selects the linear frame buffer.
constexpr std::uint16_t LinearFrameBufferFlag = 0x4000;
// A mode list ends at this number where it comes before the list's end.
constexpr std::uint16_t EndOfModeList = 0xFFFF;

struct ModeChoice {
  Pixel16* Screen = nullptr;     // the mapped frame buffer; null when none
  std::uint16_t ModeNumber = 0;  // to switch to: with LinearFrameBufferFlag
};

// Makes a mode's frame buffer reachable: 200 rows of 320 pixels, 640 bytes
// apart. Null when that cannot be done.
using MapFrameBuffer = std::function<Pixel16*(const DisplayModeInfo&)>;

// Walks `modes` in order up to its end or EndOfModeList. A mode qualifies
// when it has a linear frame buffer, one plane, and the requested width,
// height and bits per pixel, each request compared as a 16-bit value. The
// first qualifying mode is mapped and ends the walk, even when the mapping
// fails: a later mode is never tried. No qualifying mode, or a failed
// mapping: a null Screen and ModeNumber 0.
ModeChoice SearchModeList(std::span<const DisplayModeInfo> modes, int width, int height,
                          int bitsPerPixel, const MapFrameBuffer& map);
