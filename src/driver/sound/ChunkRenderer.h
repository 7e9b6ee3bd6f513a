#pragma once
// Renders the playing module for an output in small chunks and remembers
// where the song was at the start of each chunk. Every member locks, so an
// output's audio thread, the timer thread and the main thread may all use it.
#include "driver/sound/ModulePlayer.h"
#include "driver/sound/PositionRing.h"

#include <cstdint>
#include <mutex>

class CChunkRenderer {
 public:
  // Frames per chunk: about 2.7 ms at 48 kHz, the resolution of the
  // position markers.
  static constexpr int ChunkFrames = 128;

  explicit CChunkRenderer(int sampleRate) : SampleRate(sampleRate) {}

  // Starts (player set) or stops (null) the music; the player stays owned
  // by the caller and is not touched by the renderer once replaced.
  void SetPlayer(CModulePlayer* player);
  // Fills `frames` stereo frames; silence while nothing plays.
  void Render(std::int16_t* out, int frames);
  std::int64_t RenderedFrames() const;
  // The position heard at output frame `heardFrame`; false when nothing plays.
  bool HeardPosition(std::int64_t heardFrame, PlayPosition& out) const;
  // The position at the end of what has been rendered.
  bool RenderedPosition(PlayPosition& out) const;

 private:
  const int SampleRate;
  mutable std::mutex Lock;
  CModulePlayer* Player = nullptr;
  CPositionRing Ring;
  std::int64_t Rendered = 0;
};
