#pragma once
// The output of a recording, on virtual time: nothing plays by itself. The
// kit's clock renders each display refresh's share of the music when that
// refresh passes (KitAdvanceRefresh) and hands it to the recording; the
// listener is taken to have heard everything rendered so far, so that the
// cues depend on the music alone and every run gives the same ones.
#include <cstdint>

#include "driver/sound/RenderingOutput.h"

class CRecordingOutput final : public CRenderingOutput {
 public:
  using CRenderingOutput::CRenderingOutput;

  // The next `frames` stereo frames; silence while nothing plays.
  void Render(std::int16_t* out, int frames) { Renderer.Render(out, frames); }
  // The position at the end of what has been rendered.
  bool HeardPosition(PlayPosition& out) const override { return Renderer.RenderedPosition(out); }
  std::int64_t HeardFrames() const override { return Renderer.RenderedFrames(); }
};
