#pragma once
// A display back end with a made-up mode list that records what is asked
// of it, for testing the display operations and the scene runner.
#include <string>
#include <vector>

#include "display/DisplayBackend.h"

class CFakeBackend final : public CDisplayBackend {
 public:
  std::vector<DisplayModeInfo> Modes;
  bool MappingFails = false;
  bool Virtual = false;        // time moves only by the retrace waits
  int KeyAfterRefreshes = -1;  // a key becomes pending from this refresh on

  std::vector<std::uint16_t> Mapped;  // numbers of the modes asked to be mapped
  std::vector<std::uint16_t> SetModes;
  std::vector<std::string>* Log = nullptr;  // "wait" and "show", in order
  std::uint64_t Refreshes = 0;
  int Shown = 0;
  bool Restored = false;
  std::vector<Pixel16> Picture = std::vector<Pixel16>(FramePixels, 0);

  std::span<const DisplayModeInfo> ListModes() override { return Modes; }
  Pixel16* MapFrameBuffer(const DisplayModeInfo& mode) override {
    Mapped.push_back(mode.Number);
    return MappingFails ? nullptr : Picture.data();
  }
  void SetMode(std::uint16_t number) override { SetModes.push_back(number); }
  void ShowScreen() override {
    ++Shown;
    if (Log) Log->push_back("show");
  }
  void WaitForRetrace() override {
    ++Refreshes;
    if (Log) Log->push_back("wait");
  }
  std::uint64_t RefreshCount() override { return Refreshes; }
  bool VirtualTime() const override { return Virtual; }
  int KeyPending() override {
    return KeyAfterRefreshes >= 0 && Refreshes >= static_cast<std::uint64_t>(KeyAfterRefreshes);
  }
  void RestoreTextMode(Pixel16*) override { Restored = true; }
};
