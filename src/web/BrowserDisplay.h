#pragma once
// The display back end of a web page: the picture goes to the page's
// canvas, which draws the latest whole frame at the monitor's own rate
// (requestAnimationFrame); the refreshes are the program's own clock, 70 Hz
// unless told otherwise, on the page's monotonic clock; a key or a click on
// the page asks the show to end.
//
// The page has no threads: the program runs on its main thread and hands
// the page its turn by sleeping (Asyncify), in WaitForRefresh until the
// next refresh begins, and in Present once a refresh. At those moments
// OnRefresh runs once for every refresh that has begun since it last ran
// (the sound kit's timer callbacks, which have no thread of their own
// here), so that missed refreshes are caught up before the show goes on.
//
// On virtual time (the page's recording mode) it works as a recording does:
// a refresh passes at every WaitForRefresh, OnRefresh runs there, nothing
// waits, and the page gets a turn (and the latest frame) now and then.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "display/DisplayBackend.h"

struct BrowserDisplaySettings {
  std::uint32_t RefreshRate = 70000;  // mHz
  bool VirtualTime = false;
  std::int64_t KeyAtRefresh = -1;   // virtual time: a key becomes pending at this refresh
  std::function<void()> OnRefresh;  // at the start of every refresh
};

class CBrowserDisplay final : public CDisplayBackend {
 public:
  explicit CBrowserDisplay(BrowserDisplaySettings settings);
  ~CBrowserDisplay() override;

  Pixel16* OpenScreen() override;
  void Present() override;
  void WaitForRefresh() override;
  std::uint64_t RefreshCount() override;
  bool VirtualTime() const override { return Settings.VirtualTime; }
  int KeyPending() override;
  void CloseScreen() override;

  // Virtual time: the show ends at its next key test, as if a key were
  // pressed; `why` goes to standard error.
  void EndSoon(const std::string& why);

 private:
  // The refresh running now on the program's clock (live).
  std::uint64_t CurrentRefresh() const;
  // Runs OnRefresh for the refreshes begun since it last ran (live).
  void RunDueRefreshes();

  BrowserDisplaySettings Settings;
  std::array<Pixel16, FramePixels> Screen{};
  bool Open = false;
  bool Key = false;
  double EpochMs = 0;              // live: when refresh 0 began
  std::uint64_t RefreshesRun = 0;  // live: the last refresh whose OnRefresh ran
  std::uint64_t TurnRefresh = 0;   // live: the refresh in which the page last had a turn
  std::uint64_t Refreshes = 0;     // virtual time: refreshes passed
};
