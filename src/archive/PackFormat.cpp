/*
 * Converts the pack's headers between their structs and 64-byte disk images. Each field goes to a
 * fixed offset through the small Put and Get helpers, so struct padding and the host's byte order
 * never reach the file. Encode and Decode mirror each other: an offset changed in one must change
 * in the other.
 */
#include "archive/PackFormat.h"

#include <cstring>
#include <ctime>

namespace {

void Put32(std::uint8_t* at, std::uint32_t v) {
  // The low byte goes first: 0x00010000 is stored as 00 00 01 00.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* at) {
  // Widening to unsigned before the shift keeps a top byte of 0x80 or more out of an int's sign
  // bit.
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
         std::uint32_t{at[3]} << 24;
}
void PutDate(std::uint8_t* at, DateStamp d) {
  at[0] = static_cast<std::uint8_t>(d.Year);
  at[1] = static_cast<std::uint8_t>(d.Year >> 8);
  at[2] = d.Month;
  at[3] = d.Day;
}
DateStamp GetDate(const std::uint8_t* at) {
  return {static_cast<std::uint16_t>(at[0] | at[1] << 8), at[2], at[3]};
}

}  // namespace

void EncodePackHeader(const PackHeader& h, std::uint8_t (&b)[PackHeaderBytes]) {
  std::memcpy(b, h.Magic, 8);
  Put32(b + 8, h.Version);
  PutDate(b + 12, h.Date);
  PutDate(b + 16, h.Date2);
  Put32(b + 20, h.EntryCount);
  std::memcpy(b + 24, h.Reserved, sizeof h.Reserved);
}

PackHeader DecodePackHeader(const std::uint8_t (&b)[PackHeaderBytes]) {
  PackHeader h{};
  std::memcpy(h.Magic, b, 8);
  h.Version = Get32(b + 8);
  h.Date = GetDate(b + 12);
  h.Date2 = GetDate(b + 16);
  h.EntryCount = Get32(b + 20);
  std::memcpy(h.Reserved, b + 24, sizeof h.Reserved);
  return h;
}

void EncodeEntryHeader(const PackEntryHeader& h, std::uint8_t (&b)[PackEntryHeaderBytes]) {
  Put32(b + 0, static_cast<std::uint32_t>(h.Entrysize));
  Put32(b + 4, static_cast<std::uint32_t>(h.Size));
  Put32(b + 8, static_cast<std::uint32_t>(h.StoredSize));
  Put32(b + 12, static_cast<std::uint32_t>(h.Flags));
  PutDate(b + 16, h.Date);
  std::memcpy(b + 20, h.Reserved, sizeof h.Reserved);
}

PackEntryHeader DecodeEntryHeader(const std::uint8_t (&b)[PackEntryHeaderBytes]) {
  PackEntryHeader h{};
  // The cast brings a negative value back bit for bit, as the encoder's cast stored it.
  h.Entrysize = static_cast<std::int32_t>(Get32(b + 0));
  h.Size = static_cast<std::int32_t>(Get32(b + 4));
  h.StoredSize = static_cast<std::int32_t>(Get32(b + 8));
  h.Flags = static_cast<std::int32_t>(Get32(b + 12));
  h.Date = GetDate(b + 16);
  std::memcpy(h.Reserved, b + 20, sizeof h.Reserved);
  return h;
}

DateStamp TodayStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {1970, 0, 1};
  // tm_year counts from 1900, so 100 becomes 2000; tm_mon already starts at 0, as Month does.
  return {static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint8_t>(local.tm_mon),
          static_cast<std::uint8_t>(local.tm_mday)};
}
