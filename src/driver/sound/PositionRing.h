#pragma once
// Where the song was at the start of each recently rendered chunk. Music is
// rendered ahead of what is heard; looking the ring up with the sample count
// that has reached the listener gives the position being heard. The markers
// may come from the kit's own renderer or from a renderer elsewhere that
// reports them back.
#include "driver/sound/PlayPosition.h"

#include <array>
#include <cstdint>

struct PlayMarker {
  std::int64_t Frame = 0;  // output sample frame at which the chunk starts
  PlayPosition Position;
};

class CPositionRing {
 public:
  static constexpr int Size = 64;
  void Clear() { Count = 0; }
  void Push(const PlayMarker& marker);
  // The newest marker at or before `frame`; the oldest one when every marker
  // is newer (the listener has not reached them yet). False when empty.
  bool Lookup(std::int64_t frame, PlayMarker& out) const;

 private:
  std::array<PlayMarker, Size> Markers{};
  int Next = 0;   // slot for the next marker
  int Count = 0;  // markers held, at most Size
};
