/*
 * Turns the song's place into the cue flags. A refresh polls the kit, passes the place through the
 * map if one is set, stores it in the shared words, and then recomputes the flags from those
 * words. Nothing is latched: a song that jumps back clears the flags whose conditions no longer
 * hold.
 */
#include "driver/CueFlags.h"

#include "driver/CueTimes.h"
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

namespace {
std::atomic<MusicPlaceMap> PlaceMap{nullptr};
}  // namespace

void SetMusicPlaceMap(MusicPlaceMap map) { PlaceMap.store(map); }

void PollMusicPosition() {
  KitPlayStatus status{};
  // A failed query leaves the last stored place standing, so the flags keep their values.
  if (KitGetPlayStatus(PlayHandle.load(), &status) == 0) return;
  SongPlace place{status.Position, status.Row};
  if (const MusicPlaceMap map = PlaceMap.load()) place = map(place);
  MusicPosition.store(place.Position);
  MusicRow.store(place.Row);
}

namespace {
void Set(std::atomic<std::int32_t>& flag, bool condition) { flag.store(condition ? 1 : 0); }
}  // namespace

void UpdateMusicCues() {
  // With no module playing the stored place is used as it is; the initial 0, 0 leaves every flag
  // at 0.
  if (PlayHandle.load() != 0) PollMusicPosition();
  const std::uint32_t position = MusicPosition.load();
  const std::uint32_t row = MusicRow.load();
  // Unsigned throughout: a position past the end of the 32-bit range wraps,
  // as the word it is kept in does.
  const std::uint32_t time = MusicTimeAt(position, row);

  Set(CueTitleIn, time >= TitleInFrom && time < TitleInUntil);
  Set(CueTitlePulse, position == TitlePulseAt.Position && row == TitlePulseAt.Row);
  // Position and row are tested apart, so this is no single span of music time: it holds at
  // position 3 rows 112 to 127, drops at position 4 row 0, and holds again from position 4 row
  // 112.
  Set(CueTitleHold, position >= TitleHoldFrom.Position && row >= TitleHoldFrom.Row);
  Set(CueTitleFull, time >= TitleFullFrom);
  Set(CueSpriteFade, position >= SpriteFadeFrom.Position && row >= SpriteFadeFrom.Row);
  Set(CueCredits, time >= CreditsFrom);
  Set(CueSpriteEnter, time == SpriteEnterAt);
  Set(CueSpriteDim1, time == SpriteDim1At);
  Set(CueSpriteDim2, time == SpriteDim2At);
  Set(CueSpriteDim3, time == SpriteDim3At);
  Set(CueSpriteLeave, time == SpriteLeaveAt);
  Set(CueBoyLeave, time >= BoyLeaveFrom);
  Set(CueScrollerEnd, time >= ScrollerEndFrom && time < ScrollerEndUntil);
  Set(CueBlurEnd, time >= BlurEndFrom);
  Set(CueRingsEnd, time >= RingsEndFrom);
  Set(CueMorphEnd, time >= MorphEndFrom);
}
