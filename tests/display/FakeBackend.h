#pragma once
// A display back end that records what is asked of it, for testing the
// display operations and the scene runner.
#include <string>
#include <vector>

#include "display/DisplayBackend.h"

class CFakeBackend final : public CDisplayBackend {
 public:
  bool NoDisplay = false;      // OpenScreen finds nothing to show on
  bool Virtual = false;        // time moves only by the refresh waits
  int KeyAfterRefreshes = -1;  // a key becomes pending from this refresh on
  void (*OnWait)() = nullptr;  // runs at every refresh, as a platform's clock would

  int Opened = 0;
  std::vector<std::string>* Log = nullptr;  // "wait" and "show", in order
  std::uint64_t Refreshes = 0;
  int Shown = 0;
  bool Closed = false;
  std::vector<Pixel16> Picture = std::vector<Pixel16>(FramePixels, 0x5555);

  Pixel16* OpenScreen() override {
    ++Opened;
    if (NoDisplay) return nullptr;
    Picture.assign(FramePixels, 0);
    return Picture.data();
  }
  void Present() override {
    ++Shown;
    if (Log) Log->push_back("show");
  }
  void WaitForRefresh() override {
    ++Refreshes;
    if (Log) Log->push_back("wait");
    if (OnWait) OnWait();
  }
  std::uint64_t RefreshCount() override { return Refreshes; }
  bool VirtualTime() const override { return Virtual; }
  int KeyPending() override {
    return KeyAfterRefreshes >= 0 && Refreshes >= static_cast<std::uint64_t>(KeyAfterRefreshes);
  }
  void CloseScreen() override { Closed = true; }
};
