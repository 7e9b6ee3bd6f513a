#pragma once
// Fits a song of any layout to the show's cue table (--fit-cues). The cues
// hold at fixed music times (order x 128 + row), which a song of 128-row
// patterns reaches in 24 orders; a song of 64-row patterns, or of fewer or
// more orders, leaves the show waiting or races through it. Fitted, the
// song's own place (its order, and its row within that order's pattern) is
// spread over the show's music time instead, so that the song, played once
// through its order list, plays the show through once, in order, each
// scene with the share of the song that its cues give it of the show's
// timeline.
//
// The mapping. With R(o) the rows of the pattern of order o (0 for an order
// the song does not reach when it plays once through: see KitGetOrderRows),
// B(o) = R(0) + ... + R(o - 1) the rows before order o and N = B(orders)
// the rows of the whole order list, the song's place (o, r) is song row
// s = B(o) + min(r, R(o)), and its fitted time is
//
//     T = floor(s x FitSpan / N),    FitSpan = MorphEndFrom + 128 = 3072,
//
// so the order list spans [0, 3072): CueMorphEnd, the last scene's cue at
// 2944, comes at 23/24 of the song's rows, and the last 24th of the song
// plays under the end picture's fade. An order past the list gives 3072; a
// song without rows stays at 0. The cue flags get MusicPosition = T / 128
// and MusicRow = T % 128 and test them as they always do.
//
// Stops. The song moves on a row at a time, and a song row is FitSpan / N
// show rows: 4 for twelve 64-row patterns, 12 for a single 256-row one.
// Cues that hold on one music time (the sprite's, the title's pulse) or on
// a short range (the scroller's end, 16 rows) could then fall between two
// refreshes, or two cues come in the same refresh. So the fitted time
// never passes one of the StopTimes (the first time of every cue) that it
// has not been at: it moves on to the next stop, holds there for the
// refresh, and goes on towards the song's place at the next refresh. Every
// cue then holds for at least one refresh, and each begins in a refresh of
// its own, in the order of the show; after a run of stops the time catches
// up with the song, one refresh a stop (16 stops in all). A song that goes
// back (it loops, or jumps) is followed back at once.
#include <atomic>
#include <cstdint>
#include <vector>

#include "driver/CueTimes.h"

constexpr std::uint32_t FitSpan = MorphEndFrom + RowsPerPosition;

// The music times that the fitted time never passes without holding: the
// first time at which each cue holds, so that every cue has a refresh of
// its own, in the order of the show. Ascending.
inline constexpr std::uint32_t StopTimes[] = {
    TitleInFrom,                  // CueTitleIn: ends the wave disc
    MusicTimeAt(TitlePulseAt),    // CueTitlePulse
    MusicTimeAt(TitleHoldFrom),   // CueTitleHold, its first window
    TitleFullFrom,                // CueTitleFull
    MusicTimeAt(SpriteFadeFrom),  // CueSpriteFade, its first window
    CreditsFrom,                  // CueCredits: ends the title
    SpriteEnterAt,                // CueSpriteEnter
    SpriteDim1At,                 // CueSpriteDim1
    SpriteDim2At,                 // CueSpriteDim2
    SpriteDim3At,                 // CueSpriteDim3
    SpriteLeaveAt,                // CueSpriteLeave
    BoyLeaveFrom,                 // CueBoyLeave
    ScrollerEndFrom,              // CueScrollerEnd: ends the scroller
    BlurEndFrom,                  // CueBlurEnd
    RingsEndFrom,                 // CueRingsEnd
    MorphEndFrom,                 // CueMorphEnd
};

class CCueFit {
 public:
  // The rows of the pattern each order plays, as the kit gives them
  // (KitGetOrderRows).
  explicit CCueFit(const std::vector<std::uint32_t>& orderRows);

  // T for the song's place, without the stops.
  std::uint32_t FittedTime(SongPlace song) const;
  // One refresh: the place the cues are to see, from the song's place.
  // Moves forward to the next stop at most; called by one thread at a time.
  SongPlace Next(SongPlace song);

 private:
  std::vector<std::uint64_t> RowsBefore;  // B(0) .. B(orders)
  std::atomic<std::uint32_t> Last{0};     // the time handed on last
};

// The fit of this run, made once at start-up from the song's order rows,
// before the callbacks start.
void FitCuesToSong(const std::vector<std::uint32_t>& orderRows);
// The place the cues see under that fit; for SetMusicPlaceMap.
SongPlace FittedMusicPlace(SongPlace song);
