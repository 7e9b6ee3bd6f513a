#pragma once
// Where in the music each cue flag holds, written once: the display-frame
// callback sets the flags from these, the scenes' start positions follow
// from the cues that end the scenes before them, and the data generator
// begins the song's sections on them. Constants only, so that tools and
// tests can use them without linking the show.
//
// Most cues are read on the music time, position x 128 + row; three are
// tests on the position and the row apart, given as a SongPlace.
#include <cstdint>

constexpr std::uint32_t RowsPerPosition = 128;

// A song position (index into the order list) and a row of its pattern.
struct SongPlace {
  std::uint32_t Position;
  std::uint32_t Row;
};

// Unsigned 32-bit, wrapping as the word it is kept in does. It counts
// through the song as long as no pattern is longer than 128 rows.
constexpr std::uint32_t MusicTimeAt(std::uint32_t position, std::uint32_t row) {
  return position * RowsPerPosition + row;
}
constexpr std::uint32_t MusicTimeAt(SongPlace place) {
  return MusicTimeAt(place.Position, place.Row);
}
// The position in which a music time falls.
constexpr std::uint32_t PositionOf(std::uint32_t musicTime) { return musicTime / RowsPerPosition; }

// CueTitlePulse: on that one row of that one position.
constexpr SongPlace TitlePulseAt = {3, 96};
// CueTitleIn: TitleInFrom <= MusicTime < TitleInUntil.
constexpr std::uint32_t TitleInFrom = MusicTimeAt(2, 0);
constexpr std::uint32_t TitleInUntil = MusicTimeAt(3, 96);
// CueTitleHold: from that row on in every position from that one on.
constexpr SongPlace TitleHoldFrom = {3, 112};
// CueTitleFull: MusicTime >= TitleFullFrom.
constexpr std::uint32_t TitleFullFrom = MusicTimeAt(4, 0);
// CueSpriteFade: from that row on in every position from that one on.
constexpr SongPlace SpriteFadeFrom = {4, 64};
// CueCredits: MusicTime >= CreditsFrom.
constexpr std::uint32_t CreditsFrom = MusicTimeAt(5, 0);
// CueSpriteEnter to CueSpriteLeave: MusicTime = that row, one row each.
constexpr std::uint32_t SpriteEnterAt = MusicTimeAt(8, 96);
constexpr std::uint32_t SpriteDim1At = MusicTimeAt(8, 104);
constexpr std::uint32_t SpriteDim2At = MusicTimeAt(8, 112);
constexpr std::uint32_t SpriteDim3At = MusicTimeAt(9, 0);
constexpr std::uint32_t SpriteLeaveAt = MusicTimeAt(10, 64);
// CueBoyLeave: MusicTime >= BoyLeaveFrom.
constexpr std::uint32_t BoyLeaveFrom = MusicTimeAt(12, 0);
// CueScrollerEnd: ScrollerEndFrom <= MusicTime < ScrollerEndUntil.
constexpr std::uint32_t ScrollerEndFrom = MusicTimeAt(12, 96);
constexpr std::uint32_t ScrollerEndUntil = MusicTimeAt(12, 112);
// CueBlurEnd, CueRingsEnd, CueMorphEnd: MusicTime >= each.
constexpr std::uint32_t BlurEndFrom = MusicTimeAt(15, 0);
constexpr std::uint32_t RingsEndFrom = MusicTimeAt(18, 80);
constexpr std::uint32_t MorphEndFrom = MusicTimeAt(23, 0);
