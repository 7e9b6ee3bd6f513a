#pragma once
// "No sound": the music is rendered and thrown away at the pace of the
// program's own steady clock, so that the song position still advances in
// real time and the cues come as they would with a sound card.
#include "driver/sound/RenderingOutput.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CSilentOutput final : public CRenderingOutput {
 public:
  explicit CSilentOutput(int sampleRate);
  ~CSilentOutput() override;
  // False when the rendering thread cannot be started.
  bool Open();
  std::int64_t HeardFrames() const override;

 private:
  void Run();
  const int SampleRate;
  std::chrono::steady_clock::time_point Started;
  std::thread Thread;
  std::mutex Lock;
  std::condition_variable Wake;
  bool StopRequested = false;  // guarded by Lock
};
