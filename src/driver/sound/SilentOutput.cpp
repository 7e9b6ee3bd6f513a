#include "driver/sound/SilentOutput.h"

#include <algorithm>
#include <system_error>

namespace {
// How often the thread catches up with the clock, and how far it renders
// ahead so that the position heard is always among the markers.
constexpr auto Step = std::chrono::milliseconds(2);
constexpr int LeadFrames = 2 * CChunkRenderer::ChunkFrames;
}  // namespace

CSilentOutput::CSilentOutput(int sampleRate)
    : CRenderingOutput(sampleRate), SampleRate(sampleRate) {}

CSilentOutput::~CSilentOutput() {
  if (!Thread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(Lock);
    StopRequested = true;
  }
  Wake.notify_all();
  Thread.join();
}

bool CSilentOutput::Open() {
  Started = std::chrono::steady_clock::now();
  try {
    Thread = std::thread(&CSilentOutput::Run, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

std::int64_t CSilentOutput::HeardFrames() const {
  auto elapsed = std::chrono::steady_clock::now() - Started;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return ns / 1000000000 * SampleRate + ns % 1000000000 * SampleRate / 1000000000;
}

void CSilentOutput::Run() {
  std::int16_t buffer[2 * CChunkRenderer::ChunkFrames];
  auto deadline = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> guard(Lock);
  for (;;) {
    guard.unlock();
    std::int64_t target = HeardFrames() + LeadFrames;
    while (Renderer.RenderedFrames() < target) Renderer.Render(buffer, CChunkRenderer::ChunkFrames);
    guard.lock();
    // After a stall (a suspended process) the pace starts again from now
    // rather than running through every missed step.
    deadline = std::max(deadline + Step, std::chrono::steady_clock::now());
    if (Wake.wait_until(guard, deadline, [this] { return StopRequested; })) return;
  }
}
