#include "driver/sound/RenderingOutput.h"

#include "driver/sound/ModulePlayer.h"

void CRenderingOutput::Play(const SoundModule& module, int startOrder, bool loop) {
  // The renderer is not playing this player yet, so it can be rewound here.
  module.Player->Start(startOrder, loop);
  Renderer.SetPlayer(module.Player);
}

void CRenderingOutput::Stop() { Renderer.SetPlayer(nullptr); }

bool CRenderingOutput::HeardPosition(PlayPosition& out) const {
  return Renderer.HeardPosition(HeardFrames(), out);
}
