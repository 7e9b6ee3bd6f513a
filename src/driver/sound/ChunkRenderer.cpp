/*
 * Splits each request into chunks, 300 frames into 128, 128 and 44, and notes the output frame and
 * song position before rendering each one. A later query for a heard frame looks up these markers,
 * since the player itself is already ahead of the listener.
 */
#include "driver/sound/ChunkRenderer.h"

#include <algorithm>
#include <cstring>

void CChunkRenderer::SetPlayer(CModulePlayer* player) {
  std::lock_guard<std::mutex> guard(Lock);
  Player = player;
  // Old markers would report positions in the previous music; the frame count runs on, as heard
  // frames count from the output's opening.
  Ring.Clear();
}

void CChunkRenderer::Render(std::int16_t* out, int frames) {
  std::lock_guard<std::mutex> guard(Lock);
  int done = 0;
  while (done < frames) {
    int n = std::min(ChunkFrames, frames - done);
    if (Player) {
      Ring.Push(PlayMarker{Rendered, Player->Position()});
      Player->Render(SampleRate, n, out + 2 * done);
    } else {
      std::memset(out + 2 * done, 0, sizeof(std::int16_t) * 2 * n);
    }
    // Silence counts too, which keeps later markers in line with the output's frames.
    Rendered += n;
    done += n;
  }
}

std::int64_t CChunkRenderer::RenderedFrames() const {
  std::lock_guard<std::mutex> guard(Lock);
  return Rendered;
}

bool CChunkRenderer::HeardPosition(std::int64_t heardFrame, PlayPosition& out) const {
  std::lock_guard<std::mutex> guard(Lock);
  if (!Player) return false;
  PlayMarker marker;
  // Nothing of the music rendered yet: it is about to start where it was set.
  if (!Ring.Lookup(heardFrame, marker)) {
    out = Player->Position();
    return true;
  }
  out = marker.Position;
  return true;
}

bool CChunkRenderer::RenderedPosition(PlayPosition& out) const {
  std::lock_guard<std::mutex> guard(Lock);
  if (!Player) return false;
  out = Player->Position();
  return true;
}
