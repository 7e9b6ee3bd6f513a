#include "driver/CueFlags.h"

#include "driver/sound/SoundKit.h"

std::atomic<std::int32_t> PlayHandle{0};
std::atomic<std::uint32_t> MusicPosition{0};
std::atomic<std::uint32_t> MusicRow{0};

std::atomic<std::int32_t> CueTitleIn{0};
std::atomic<std::int32_t> CueTitlePulse{0};
std::atomic<std::int32_t> CueTitleHold{0};
std::atomic<std::int32_t> CueTitleFull{0};
std::atomic<std::int32_t> CueSpriteFade{0};
std::atomic<std::int32_t> CueCredits{0};
std::atomic<std::int32_t> CueSpriteEnter{0};
std::atomic<std::int32_t> CueSpriteDim1{0};
std::atomic<std::int32_t> CueSpriteDim2{0};
std::atomic<std::int32_t> CueSpriteDim3{0};
std::atomic<std::int32_t> CueSpriteLeave{0};
std::atomic<std::int32_t> CueBoyLeave{0};
std::atomic<std::int32_t> CueScrollerEnd{0};
std::atomic<std::int32_t> CueBlurEnd{0};
std::atomic<std::int32_t> CueRingsEnd{0};
std::atomic<std::int32_t> CueMorphEnd{0};

void PollMusicPosition() {
  KitPlayStatus status{};
  if (KitGetPlayStatus(PlayHandle.load(), &status) == 0) return;
  MusicPosition.store(status.Position);
  MusicRow.store(status.Row);
}

namespace {
void Set(std::atomic<std::int32_t>& flag, bool condition) { flag.store(condition ? 1 : 0); }
}  // namespace

void UpdateMusicCues() {
  if (PlayHandle.load() != 0) PollMusicPosition();
  const std::uint32_t position = MusicPosition.load();
  const std::uint32_t row = MusicRow.load();
  // Unsigned throughout: a position past the end of the 32-bit range wraps,
  // as the word it is kept in does.
  const std::uint32_t time = position * 128u + row;

  Set(CueTitleIn, time >= 256 && time < 480);
  Set(CueTitlePulse, position == 3 && row == 96);
  Set(CueTitleHold, position >= 3 && row >= 112);
  Set(CueTitleFull, time >= 512);
  Set(CueSpriteFade, position >= 4 && row >= 64);
  Set(CueCredits, time >= 640);
  Set(CueSpriteEnter, time == 1120);
  Set(CueSpriteDim1, time == 1128);
  Set(CueSpriteDim2, time == 1136);
  Set(CueSpriteDim3, time == 1152);
  Set(CueSpriteLeave, time == 1344);
  Set(CueBoyLeave, time >= 1536);
  Set(CueScrollerEnd, time >= 1632 && time < 1648);
  Set(CueBlurEnd, time >= 1920);
  Set(CueRingsEnd, time >= 2384);
  Set(CueMorphEnd, time >= 2944);
}
