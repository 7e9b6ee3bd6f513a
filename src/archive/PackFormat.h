#pragma once
// On-disk layout of a pack archive: a 64-byte header, then the entry records
// one after the other. Every integer is little-endian.
//
//   record: PackEntryHeader (64 bytes), Name + '\0', Extra + '\0', data
//   Entrysize = 64 + strlen(Name) + 1 + strlen(Extra) + 1 + StoredSize
#include <cstdint>

constexpr int PackHeaderBytes = 64;
constexpr int PackEntryHeaderBytes = 64;
constexpr std::uint32_t PackVersion = 0x00010000;
constexpr char PackMagic[8] = {'[', 'P', 'A', 'K', 'M', 'A', 'N', ']'};
constexpr std::int32_t PackFlagNeon = 1;    // data is a NEON stream
constexpr std::int32_t PackFlagStored = 2;  // data is stored as is

struct DateStamp {
  std::uint16_t Year;  // full year
  std::uint8_t Month;  // 0 = January .. 11 = December
  std::uint8_t Day;    // 1..31
};

struct PackHeader {
  char Magic[8];
  std::uint32_t Version;
  DateStamp Date;
  DateStamp Date2;
  std::uint32_t EntryCount;
  std::uint8_t Reserved[40];
};

struct PackEntryHeader {
  std::int32_t Entrysize;
  std::int32_t Size;
  std::int32_t StoredSize;
  std::int32_t Flags;
  DateStamp Date;
  std::uint8_t Reserved[44];
};

void EncodePackHeader(const PackHeader& header, std::uint8_t (&bytes)[PackHeaderBytes]);
PackHeader DecodePackHeader(const std::uint8_t (&bytes)[PackHeaderBytes]);
void EncodeEntryHeader(const PackEntryHeader& header, std::uint8_t (&bytes)[PackEntryHeaderBytes]);
PackEntryHeader DecodeEntryHeader(const std::uint8_t (&bytes)[PackEntryHeaderBytes]);

// Today's local date.
DateStamp TodayStamp();
