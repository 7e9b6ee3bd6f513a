#pragma once
// An output that renders the music here, on the kit's player, through a
// CChunkRenderer: whatever takes the samples (a device's audio thread, a
// thread on the steady clock, the kit's virtual clock) pulls them from the
// renderer, and the position heard is looked up from how many of them have
// reached the listener.
#include <cstdint>

#include "driver/sound/ChunkRenderer.h"
#include "driver/sound/SoundOutput.h"

class CRenderingOutput : public CSoundOutput {
 public:
  explicit CRenderingOutput(int sampleRate) : Renderer(sampleRate) {}

  void Play(const SoundModule& module, int startOrder, bool loop) override;
  void Stop() override;
  bool HeardPosition(PlayPosition& out) const override;

  // Output sample frames the listener has heard since the output opened.
  virtual std::int64_t HeardFrames() const = 0;

 protected:
  // Outlives the threads that pull from it: a derived output ends them in
  // its own destructor, which runs first.
  CChunkRenderer Renderer;
};
