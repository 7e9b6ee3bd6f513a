#pragma once
// What a display back end offers the display operations: a list of modes to
// search, a visible picture to map, a retrace to wait for and a keyboard.
// The show's code never sees a back end; it calls the operations of
// Display.h, which run the mode search and the frame pacing over this.
#include <cstdint>
#include <span>

#include "images/Pixel.h"

// The fields of one mode that the mode search reads.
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

class CDisplayBackend {
 public:
  virtual ~CDisplayBackend() = default;

  // The modes on offer, in list order; empty when there is no display.
  virtual std::span<const DisplayModeInfo> ListModes() = 0;
  // Makes the visible picture of the mode reachable: 200 rows of 320
  // pixels, 640 bytes apart. Null when that cannot be done.
  virtual Pixel16* MapFrameBuffer(const DisplayModeInfo& mode) = 0;
  // Switches to the mapped mode (number with the linear frame buffer flag).
  virtual void SetMode(std::uint16_t modeNumber) = 0;
  // The mapped picture now holds a whole new frame: show it.
  virtual void ShowScreen() = 0;
  // Returns at the start of the next retrace.
  virtual void WaitForRetrace() = 0;
  // How many retraces have begun since the mode was set.
  virtual std::uint64_t RefreshCount() = 0;
  // True when time moves only by the retrace waits (a recording): then
  // every frame presented without a wait since the last one takes a
  // refresh of its own, paced or not.
  virtual bool VirtualTime() const { return false; }
  // 1 while a key is pending (never read, so it stays pending), else 0.
  virtual int KeyPending() = 0;
  // Back to text mode; the mapped picture is released.
  virtual void RestoreTextMode(Pixel16* screen) = 0;
};
