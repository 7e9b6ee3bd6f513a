#include "driver/sound/RefreshTimer.h"

#include "display/RefreshClock.h"

#include <algorithm>
#include <chrono>
#include <system_error>

bool CRefreshTimer::Start(std::uint32_t rateMilliHz, RefreshCallback before, RefreshCallback at,
                          RefreshCallback after) {
  Stop();
  {
    std::lock_guard<std::mutex> guard(Lock);
    StopRequested = false;
  }
  std::thread thread;
  try {
    thread = std::thread(&CRefreshTimer::Run, this, rateMilliHz, before, at, after);
  } catch (const std::system_error&) {
    return false;
  }
  Thread = std::move(thread);
  return true;
}

void CRefreshTimer::Stop() {
  if (!Thread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(Lock);
    StopRequested = true;
  }
  Wake.notify_all();
  Thread.join();
}

void CRefreshTimer::Run(std::uint32_t rateMilliHz, RefreshCallback before, RefreshCallback at,
                        RefreshCallback after) {
  using Clock = std::chrono::steady_clock;
  // The callbacks run a little before each retrace of the program's retrace
  // timeline. Deadlines are computed from its epoch, never accumulated.
  const auto lead = std::chrono::nanoseconds(CallbackLeadNs(rateMilliHz));
  const Clock::time_point epoch = RetraceEpoch();
  auto sinceEpoch = [&] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() + lead - epoch)
        .count();
  };
  std::uint64_t next = RefreshIndexAt(sinceEpoch(), rateMilliHz) + 1;
  std::unique_lock<std::mutex> guard(Lock);
  for (;;) {
    const Clock::time_point deadline =
        epoch + std::chrono::nanoseconds(RefreshStartNs(next, rateMilliHz)) - lead;
    if (Wake.wait_until(guard, deadline, [this] { return StopRequested; })) return;
    // Refreshes missed while the thread could not run (a suspended process)
    // are skipped, not caught up in a burst.
    next = std::max(next, RefreshIndexAt(sinceEpoch(), rateMilliHz)) + 1;
    guard.unlock();
    if (before) before();
    if (at) at();
    if (after) after();
    guard.lock();
  }
}
