/*
 * Turns elapsed page time into refresh counts and waits, using one start time and period fixed by
 * the first start call.
 */
#include "web/WebClock.h"

#include <emscripten.h>

namespace {
bool Started = false;
double StartMs = 0;
double PeriodMs = 1000.0 / 70.0;
}  // namespace

void StartWebClock(std::uint32_t rateMilliHz) {
  if (Started) return;
  Started = true;
  StartMs = emscripten_get_now();
  // Millihertz to milliseconds: 70000 gives about 14.29; zero keeps the default period.
  if (rateMilliHz != 0) PeriodMs = 1000000.0 / rateMilliHz;
}

bool WebClockStarted() { return Started; }

std::uint64_t WebClockRefreshes() {
  if (!Started) return 0;
  const double elapsed = emscripten_get_now() - StartMs;
  return elapsed <= 0 ? 0 : static_cast<std::uint64_t>(elapsed / PeriodMs);
}

double WebClockMillisecondsToNext() {
  if (!Started) return 0;
  const double next = static_cast<double>(WebClockRefreshes() + 1) * PeriodMs;
  const double left = next - (emscripten_get_now() - StartMs);
  // The clock was read again after counting, so the boundary may already have passed.
  return left > 0 ? left : 0;
}
