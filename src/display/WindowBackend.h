#pragma once
// The show in a window: a 320x200 picture scaled up, by default with each
// pixel 1.2 times as tall as wide (the 4:3 monitors the show was made for).
// A thread of its own owns the window; it shows the latest whole frame at
// every refresh of the monitor and turns keys and closing into a pending key.
#include <cstdint>
#include <memory>

#include "display/DisplayBackend.h"

struct WindowSettings {
  int Scale = 3;              // window size: 320*Scale wide
  bool SquarePixels = false;  // no 4:3 correction
  bool Fullscreen = false;
  std::uint32_t RefreshRate = 70000;  // the program's own retrace timing, mHz
};

class CWindowBackend final : public CDisplayBackend {
 public:
  explicit CWindowBackend(const WindowSettings& settings);
  ~CWindowBackend() override;

  // Opens the window (on its own thread); null when there is no display.
  Pixel16* OpenScreen() override;
  void Present() override;
  // Refreshes on the program's own timeline at RefreshRate.
  void WaitForRefresh() override;
  std::uint64_t RefreshCount() override;
  int KeyPending() override;
  void CloseScreen() override;

  struct State;

 private:
  std::unique_ptr<State> S;
};
