#pragma once
// The in-memory directory of a pack archive, in file order.
#include "archive/PackFormat.h"

#include <cstdint>
#include <memory>
#include <string>

struct PackEntry {
  std::string Name;
  std::string Extra;
  std::int32_t StoredSize = 0;
  std::int32_t Size = 0;
  std::int32_t Offset = 0;  // file offset of the record's PackEntryHeader
  DateStamp Date{};
  std::int32_t Flags = 0;
};

// A growable array that gains and gives back slots 8 at a time.
class CPackEntryList {
 public:
  CPackEntryList();
  CPackEntryList(const CPackEntryList&) = delete;
  CPackEntryList& operator=(const CPackEntryList&) = delete;

  int Append(const PackEntry& entry);  // 1
  int RemoveAt(int index);             // 1, or 0 when index is out of range
  PackEntry* At(int index);            // null out of range
  const PackEntry* At(int index) const;
  std::uint32_t GetCount() const { return Count; }
  std::uint32_t GetCapacity() const { return Capacity; }

 private:
  void Reallocate(std::uint32_t slots);

  std::unique_ptr<PackEntry[]> Items;
  std::uint32_t Count = 0;
  std::uint32_t Capacity = 8;
};
