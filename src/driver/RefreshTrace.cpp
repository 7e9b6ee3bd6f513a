#include "driver/RefreshTrace.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/FileHandle.h"
#include "display/RefreshClock.h"
#include "driver/CueFlags.h"
#include "driver/SceneSequence.h"

namespace {

struct TraceLine {
  std::int64_t TimeNs = 0;
  std::uint64_t Refresh = 0;
  std::uint32_t Order = 0;
  std::uint32_t Row = 0;
  std::int32_t Scene = 0;
};

// One writer (the timer callback) and one reader (the writing thread, or
// the finish once that thread has gone): each index is moved by its owner
// only, and a line is published by the release of Head.
constexpr std::uint32_t RingSize = 4096;  // almost a minute at 70 Hz
std::array<TraceLine, RingSize> Ring;
std::atomic<std::uint32_t> Head{0};
std::atomic<std::uint32_t> Tail{0};
std::atomic<std::uint32_t> Lost{0};
std::atomic<bool> Taking{false};

// The callback's own, set before the timer starts.
std::uint32_t Rate = 70000;
bool Virtual = false;
std::uint64_t Counted = 0;

// The main thread's and the writing thread's.
FileHandle File;
std::string Path;
int WriteError = 0;
std::thread Writer;
std::mutex Lock;
std::condition_variable Wake;
bool StopRequested = false;  // guarded by Lock

constexpr auto WriteEvery = std::chrono::milliseconds(50);

void WriteOut() {
  std::FILE* f = File.get();
  const std::uint32_t lost = Lost.exchange(0);
  if (lost != 0) std::fprintf(f, "# %u refreshes lost\n", static_cast<unsigned>(lost));
  const std::uint32_t head = Head.load(std::memory_order_acquire);
  std::uint32_t tail = Tail.load(std::memory_order_relaxed);
  for (; tail != head; ++tail) {
    const TraceLine& l = Ring[tail % RingSize];
    std::fprintf(f, "%lld.%03lld %llu %u %u %d\n", static_cast<long long>(l.TimeNs / 1000000),
                 static_cast<long long>(l.TimeNs / 1000 % 1000),
                 static_cast<unsigned long long>(l.Refresh), static_cast<unsigned>(l.Order),
                 static_cast<unsigned>(l.Row), static_cast<int>(l.Scene));
  }
  Tail.store(tail, std::memory_order_release);
  if (std::fflush(f) != 0 && WriteError == 0) WriteError = errno != 0 ? errno : EIO;
}

void RunWriter() {
  std::unique_lock<std::mutex> guard(Lock);
  while (!Wake.wait_for(guard, WriteEvery, [] { return StopRequested; })) {
    guard.unlock();
    WriteOut();
    guard.lock();
  }
}

std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool OpenRefreshTrace(const std::string& path, std::string& error) {
  File.reset(std::fopen(path.c_str(), "we"));
  if (!File) {
    error = "cannot write the trace '" + path + "': " + std::strerror(errno);
    return false;
  }
  Path = path;
  WriteError = 0;
  std::fputs("# zolvi trace: time_ms refresh order row scene\n", File.get());
  return true;
}

bool RefreshTraceOpen() { return File != nullptr; }

void StartRefreshTrace(std::uint32_t rateMilliHz, bool virtualTime) {
  if (!File || Writer.joinable()) return;
  Rate = rateMilliHz == 0 ? 70000 : rateMilliHz;
  Virtual = virtualTime;
  Counted = 0;
  {
    std::lock_guard<std::mutex> guard(Lock);
    StopRequested = false;
  }
  try {
    Writer = std::thread(&RunWriter);
  } catch (const std::system_error&) {
    // Without the thread everything is written at the finish.
  }
  Taking.store(true);
}

void TraceRefresh() {
  if (!Taking.load(std::memory_order_acquire)) return;
  TraceLine line;
  line.TimeNs = MonotonicNs();
  if (Virtual) {
    line.Refresh = Counted++;
  } else {
    // The callback runs a little before the refresh it belongs to, and
    // counts it as the timer does: a callback that comes later than a
    // whole refresh is the next one's, and the timer then skips that one.
    const std::int64_t since = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - RetraceEpoch())
                                   .count();
    line.Refresh = RefreshIndexAt(since + CallbackLeadNs(Rate), Rate);
  }
  line.Order = MusicPosition.load();
  line.Row = MusicRow.load();
  line.Scene = RunningScene.load();
  const std::uint32_t head = Head.load(std::memory_order_relaxed);
  if (head - Tail.load(std::memory_order_acquire) >= RingSize) {
    Lost.fetch_add(1);
    return;
  }
  Ring[head % RingSize] = line;
  Head.store(head + 1, std::memory_order_release);
}

bool FinishRefreshTrace(std::string& error) {
  if (!File) return true;
  Taking.store(false);
  if (Writer.joinable()) {
    {
      std::lock_guard<std::mutex> guard(Lock);
      StopRequested = true;
    }
    Wake.notify_all();
    Writer.join();
  }
  WriteOut();
  const int written = WriteError;
  const int closed = std::fclose(File.release()) == 0 ? 0 : errno;
  const int failure = written != 0 ? written : closed;
  if (failure != 0) {
    error = "the trace '" + Path + "' could not be written whole: " + std::strerror(failure);
    return false;
  }
  return true;
}
