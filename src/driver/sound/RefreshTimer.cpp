#include "driver/sound/RefreshTimer.h"

#include "driver/sound/PeriodSplitter.h"

#include <chrono>
#include <system_error>

bool RefreshTimer::Start(std::uint32_t rateMilliHz, RefreshCallback before, RefreshCallback at,
                         RefreshCallback after) {
  Stop();
  {
    std::lock_guard<std::mutex> guard(Lock);
    StopRequested = false;
  }
  std::thread thread;
  try {
    thread = std::thread(&RefreshTimer::Run, this, rateMilliHz, before, at, after);
  } catch (const std::system_error&) {
    return false;
  }
  Thread = std::move(thread);
  return true;
}

void RefreshTimer::Stop() {
  if (!Thread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(Lock);
    StopRequested = true;
  }
  Wake.notify_all();
  Thread.join();
}

void RefreshTimer::Run(std::uint32_t rateMilliHz, RefreshCallback before, RefreshCallback at,
                       RefreshCallback after) {
  using Clock = std::chrono::steady_clock;
  PeriodSplitter periods(1000000000u, rateMilliHz);
  const auto periodNs = static_cast<std::int64_t>(periods.MaxPeriod());
  Clock::time_point deadline = Clock::now();
  std::unique_lock<std::mutex> guard(Lock);
  for (;;) {
    deadline += std::chrono::nanoseconds(periods.Next());
    if (Wake.wait_until(guard, deadline, [this] { return StopRequested; })) return;
    // Periods missed while the thread could not run (a suspended process)
    // are skipped, not caught up in a burst.
    while (Clock::now() - deadline > std::chrono::nanoseconds(periodNs))
      deadline += std::chrono::nanoseconds(periods.Next());
    guard.unlock();
    if (before) before();
    if (at) at();
    if (after) after();
    guard.lock();
  }
}
