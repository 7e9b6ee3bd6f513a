/*
 * Passes frames to a writer thread through a ring of slots guarded by one lock and one condition
 * variable. Pushed and Written only grow; their difference is the number of slots in use.
 */
#include "display/FrameQueue.h"

// Thread is the last member declared, so Run starts with the ring, lock and counters already
// constructed.
CFrameQueue::CFrameQueue(std::function<bool(const Frame&, std::uint64_t)> write)
    : Write(std::move(write)), Thread([this] { Run(); }) {}

CFrameQueue::~CFrameQueue() { Finish(); }

bool CFrameQueue::Push(const Frame& frame) {
  std::unique_lock g(Lock);
  Changed.wait(g, [&] { return Failed || Pushed - Written < Slots; });
  if (Failed || Closing) return false;
  Ring[Pushed % Slots] = frame;
  ++Pushed;
  Changed.notify_all();
  return true;
}

bool CFrameQueue::Finish() {
  {
    std::lock_guard g(Lock);
    Closing = true;
    Changed.notify_all();
  }
  // A second call, such as the destructor's after an explicit Finish, finds nothing to join.
  if (Thread.joinable()) Thread.join();
  return !Failed;
}

void CFrameQueue::Run() {
  std::unique_lock g(Lock);
  for (;;) {
    Changed.wait(g, [&] { return Closing || Written < Pushed; });
    if (Written == Pushed) return;  // closing, and everything is written
    const std::uint64_t number = Written;
    // The slot stays untouched while it is written: Push waits for room.
    g.unlock();
    const bool ok = Write(Ring[number % Slots], number);
    g.lock();
    ++Written;
    if (!ok) {
      Failed = true;
      Changed.notify_all();
      return;
    }
    Changed.notify_all();
  }
}
