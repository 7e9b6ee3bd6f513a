#pragma once
// The display on a web page: a 320x200 canvas drawn from each presented
// frame at the monitor's own rate, the program's 70 Hz clock for the
// retrace, and the page's keys and clicks. Live, a retrace wait gives the
// page its turn until the next refresh begins; in a recording (virtual
// time) a refresh passes at every wait, the music steps with it, and each
// refresh's frame is fingerprinted.
#include <array>
#include <string>
#include <vector>

#include "display/DisplayBackend.h"

class CWebDisplayBackend final : public CDisplayBackend {
 public:
  explicit CWebDisplayBackend(bool virtualTime) : Virtual(virtualTime) {}

  std::span<const DisplayModeInfo> ListModes() override;
  Pixel16* MapFrameBuffer(const DisplayModeInfo& mode) override;
  void SetMode(std::uint16_t modeNumber) override;
  void ShowScreen() override;
  void WaitForRetrace() override;
  std::uint64_t RefreshCount() override;
  bool VirtualTime() const override { return Virtual; }
  int KeyPending() override;
  void RestoreTextMode(Pixel16* screen) override;

 private:
  // Virtual time: the refresh that ends now showed the latest frame.
  void EndRefresh();
  // Lets the page run (draw, take input) at most once a refresh.
  void GivePageATurn();

  const bool Virtual;
  bool InGraphicsMode = false;
  std::array<Pixel16, FramePixels> Screen{};
  std::array<Pixel16, FramePixels> Latest{};
  std::uint64_t Refreshes = 0;
  std::uint64_t TurnRefresh = 0;
};
