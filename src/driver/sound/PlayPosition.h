#pragma once
// Where a song is: what a player reports and an output says is heard.
#include <cstdint>

struct PlayPosition {
  std::uint32_t Order = 0;    // index into the order list
  std::uint32_t Pattern = 0;  // the pattern that order plays
  std::uint32_t Row = 0;      // row within that pattern
  std::uint32_t Loops = 0;    // times the song has wrapped to its restart position
};
