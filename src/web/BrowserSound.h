#pragma once
// The sound of a web page, as the sound kit's platform (SoundPlatform.h).
//
// The page's one output plays the module file in an audio worklet of its
// own (its own libopenmpt, in the page's audio thread), looping back to the
// restart position as the kit's player does, and posts a marker (the
// audio clock's frame, order, pattern, row, loops) whenever the position
// changes. CBrowserOutput keeps those markers in a CPositionRing and looks
// up the one at the frame being heard: the audio clock's time less the
// output's latency (AudioContext outputLatency and baseLatency).
//
// A page without audio (no AudioContext or worklet), or one asked to play
// without sound, gets CBrowserQuietOutput instead: the kit's own player
// renders the music on the page's monotonic clock, a refresh at a time
// (CatchUp), and throws it away, so that the cues still come in real time.
// The page has no threads to do that by itself, which is why the kit's
// own "No sound" output (a thread) is never used here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/sound/PositionRing.h"
#include "driver/sound/RenderingOutput.h"
#include "driver/sound/SoundOutput.h"
#include "driver/sound/SoundPlatform.h"

class CBrowserOutput final : public CSoundOutput {
 public:
  void Play(const SoundModule& module, int startOrder, bool loop) override;
  void Stop() override;
  bool HeardPosition(PlayPosition& out) const override;

 private:
  // Takes the markers the worklet has posted since the last call.
  void TakeMarkers() const;

  bool Playing = false;
  PlayPosition Start;
  mutable CPositionRing Ring;
};

class CBrowserSound;

class CBrowserQuietOutput final : public CRenderingOutput {
 public:
  CBrowserQuietOutput(int sampleRate, CBrowserSound& platform);
  ~CBrowserQuietOutput() override;
  std::int64_t HeardFrames() const override;
  // Renders the music up to a little past the frame being heard now.
  void CatchUp();

 private:
  const int SampleRate;
  const double StartMs;
  CBrowserSound& Platform;
};

class CBrowserSound final : public CSoundPlatform {
 public:
  // --nosound: never the page's audio.
  void SetQuiet(bool quiet) { Quiet = quiet; }
  // At the start of every refresh, before the kit's callbacks.
  void CatchUp();

  bool ListOutputs(std::vector<std::string>& names) override;
  int OpenOutput(const std::string& name, int sampleRate, std::unique_ptr<CSoundOutput>& out,
                 std::string& reason) override;
  void Release() override {}
  std::uint32_t DisplayRefreshRate() override;

 private:
  friend class CBrowserQuietOutput;
  bool Quiet = false;
  CBrowserQuietOutput* QuietOutput = nullptr;  // the open one, if any
};
