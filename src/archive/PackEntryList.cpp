/*
 * Keeps pack entries without gaps in an owned array, moving them to a larger or smaller one as the
 * count passes multiples of 8.
 */
#include "archive/PackEntryList.h"

#include <utility>

CPackEntryList::CPackEntryList() : Items(std::make_unique<PackEntry[]>(8)) {}

void CPackEntryList::Reallocate(std::uint32_t slots) {
  auto bigger = std::make_unique<PackEntry[]>(slots);
  for (std::uint32_t i = 0; i < Count; ++i) bigger[i] = std::move(Items[i]);
  Items = std::move(bigger);
  Capacity = slots;
}

int CPackEntryList::Append(const PackEntry& entry) {
  if (Count == Capacity) Reallocate(Capacity + 8);
  Items[Count++] = entry;
  return 1;
}

int CPackEntryList::RemoveAt(int index) {
  if (index < 0 || static_cast<std::uint32_t>(index) >= Count) return 0;
  for (std::uint32_t i = static_cast<std::uint32_t>(index); i + 1 < Count; ++i)
    Items[i] = std::move(Items[i + 1]);
  Items[--Count] = PackEntry{};
  // Removing the ninth entry leaves 8 in 16 slots, so 8 go back; an emptied list keeps its last 8.
  if (Capacity - 8 >= Count && Count > 0) Reallocate(Capacity - 8);
  return 1;
}

// The pointer goes stale once Append or RemoveAt reallocates.
PackEntry* CPackEntryList::At(int index) {
  if (index < 0 || static_cast<std::uint32_t>(index) >= Count) return nullptr;
  return &Items[index];
}

const PackEntry* CPackEntryList::At(int index) const {
  if (index < 0 || static_cast<std::uint32_t>(index) >= Count) return nullptr;
  return &Items[index];
}
