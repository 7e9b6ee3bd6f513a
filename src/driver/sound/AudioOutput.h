#pragma once
// Where the rendered music goes: a sound device, or nowhere in step with the
// program's clock. Either way the output pulls its samples from a
// ChunkRenderer and says how many of them the listener has reached.
#include <cstdint>

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Output sample frames that have been heard since the output was opened.
  virtual std::int64_t HeardFrames() const = 0;
};
