#pragma once
// The show's music, composed in code: 24 orders of 128-row patterns whose
// sections follow the scenes.
#include <vector>

#include "XmWriter.h"
#include "driver/CueTimes.h"

namespace datagen {

// Every pattern, so that a row of the song (position x 128 + row) is the
// music time the show's cues are read on (driver/CueTimes.h).
constexpr int SongRows = RowsPerPosition;
constexpr int SongOrders = 24;
// One tempo all through, 65.6 ticks a second; the music keeps one pace of 123
// beats a minute (32 ticks a beat), while the rows per beat change from
// section to section so that each scene lasts what its motion needs.
constexpr int SongTempo = 164;

// From row FirstRow of the song (position x 128 + row) on, Speed ticks per
// row: 4 gives 8 rows a beat, 2 gives 16 and 1 gives 32.
struct SongPace {
  int FirstRow;
  int Speed;
};
// In song order, the first at row 0, the last running to the end.
const std::vector<SongPace>& SongPaces();

XmModule ComposeSong();

}  // namespace datagen
