#include "driver/sound/PositionRing.h"

void CPositionRing::Push(const PlayMarker& marker) {
  Markers[Next] = marker;
  Next = (Next + 1) % Size;
  if (Count < Size) ++Count;
}

bool CPositionRing::Lookup(std::int64_t frame, PlayMarker& out) const {
  if (Count == 0) return false;
  // Walk from the newest marker back; markers are pushed in frame order.
  for (int i = 1; i <= Count; ++i) {
    const PlayMarker& m = Markers[(Next - i + Size) % Size];
    out = m;
    if (m.Frame <= frame) return true;
  }
  return true;  // `out` is the oldest marker
}
