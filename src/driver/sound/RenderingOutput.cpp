#include "driver/sound/RenderingOutput.h"

#include "driver/sound/ModulePlayer.h"

void CRenderingOutput::Play(const SoundModule& module, int /*startOrder*/, bool /*loop*/) {
  // The kit has started the player at its place; the music goes on from
  // there.
  Renderer.SetPlayer(module.Player);
}

void CRenderingOutput::Stop() { Renderer.SetPlayer(nullptr); }

bool CRenderingOutput::HeardPosition(PlayPosition& out) const {
  return Renderer.HeardPosition(HeardFrames(), out);
}
