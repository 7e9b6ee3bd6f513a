#pragma once
// Frames handed from the show's thread to a writer thread, in order, with
// room for a few: the show draws the next frames while the last ones are
// converted and written, and waits only when the writer falls behind.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "images/Pixel.h"

class CFrameQueue {
 public:
  using Frame = std::array<Pixel16, FramePixels>;
  // `write` runs on the writer thread for every frame, with its number;
  // false stops the writing (the writer has failed).
  explicit CFrameQueue(std::function<bool(const Frame&, std::uint64_t)> write);
  ~CFrameQueue();
  CFrameQueue(const CFrameQueue&) = delete;
  CFrameQueue& operator=(const CFrameQueue&) = delete;

  // False once the writer has failed; the frame is then dropped.
  bool Push(const Frame& frame);
  // Writes what is queued and stops the thread; false when writing failed.
  bool Finish();

 private:
  void Run();

  static constexpr std::size_t Slots = 8;
  std::function<bool(const Frame&, std::uint64_t)> Write;
  std::vector<Frame> Ring = std::vector<Frame>(Slots);
  std::mutex Lock;
  std::condition_variable Changed;
  std::uint64_t Pushed = 0;   // frames put in
  std::uint64_t Written = 0;  // frames taken out and written
  bool Closing = false;
  bool Failed = false;
  std::thread Thread;
};
