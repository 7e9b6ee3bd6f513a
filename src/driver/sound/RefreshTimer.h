#pragma once
// A thread that calls the display-frame callbacks once per refresh period.
// Deadlines are absolute (start + the exact sum of the periods), so a late
// wake-up does not push the later calls back and a long run does not drift.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

using RefreshCallback = void (*)();

class CRefreshTimer {
 public:
  CRefreshTimer() = default;
  ~CRefreshTimer() { Stop(); }
  CRefreshTimer(const CRefreshTimer&) = delete;
  CRefreshTimer& operator=(const CRefreshTimer&) = delete;

  // rateMilliHz > 0. Callbacks may be null. False when the thread cannot start.
  bool Start(std::uint32_t rateMilliHz, RefreshCallback before, RefreshCallback at,
             RefreshCallback after);
  // Stops and joins the thread; returns once no callback runs any more.
  void Stop();
  bool Running() const { return Thread.joinable(); }

 private:
  void Run(std::uint32_t rateMilliHz, RefreshCallback before, RefreshCallback at,
           RefreshCallback after);
  std::thread Thread;
  std::mutex Lock;
  std::condition_variable Wake;
  bool StopRequested = false;  // guarded by Lock
};
