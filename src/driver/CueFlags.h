#pragma once
// Words shared between the display-frame callback (timer thread) and the
// scenes (main thread). Each is one 32-bit word, read afresh at every test.
#include <atomic>
#include <cstdint>

#include "driver/CueTimes.h"

extern std::atomic<std::int32_t> PlayHandle;
extern std::atomic<std::uint32_t> MusicPosition;
extern std::atomic<std::uint32_t> MusicRow;

extern std::atomic<std::int32_t> CueTitleIn;
extern std::atomic<std::int32_t> CueTitlePulse;
extern std::atomic<std::int32_t> CueTitleHold;
extern std::atomic<std::int32_t> CueTitleFull;
extern std::atomic<std::int32_t> CueSpriteFade;
extern std::atomic<std::int32_t> CueCredits;
extern std::atomic<std::int32_t> CueSpriteEnter;
extern std::atomic<std::int32_t> CueSpriteDim1;
extern std::atomic<std::int32_t> CueSpriteDim2;
extern std::atomic<std::int32_t> CueSpriteDim3;
extern std::atomic<std::int32_t> CueSpriteLeave;
extern std::atomic<std::int32_t> CueBoyLeave;
extern std::atomic<std::int32_t> CueScrollerEnd;
extern std::atomic<std::int32_t> CueBlurEnd;
extern std::atomic<std::int32_t> CueRingsEnd;
extern std::atomic<std::int32_t> CueMorphEnd;

// The display-frame callback: polls the music position and sets every flag
// from its place in the music (CueTimes.h).
void UpdateMusicCues();
// Asks the sound kit for the play status through KitGetPlayStatus. The
// runtime does not link the kit: the program links zolvi_sound, and the
// tests of the flags and the runner link a fake that scripts the status.
// The song's place goes through the music place map, when one is set,
// into MusicPosition and MusicRow.
void PollMusicPosition();

// Turns the place the kit reports into the place the cues see (--fit-cues:
// FittedMusicPlace of CueFit.h). Without one (the default) the place is
// handed on as it is. Set before the callbacks start, or null.
using MusicPlaceMap = SongPlace (*)(SongPlace song);
void SetMusicPlaceMap(MusicPlaceMap map);
