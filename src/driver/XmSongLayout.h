#pragma once
// Reads how an XM module's song is laid out, straight from the file's
// bytes: song length, restart position, the order table and each pattern
// header's number of rows; then only whether the instruments and their
// samples are all there. Every field is bounds-checked against the bytes
// there are.
#include <cstddef>
#include <cstdint>

#include "driver/SongReach.h"

enum class XmLayoutStatus {
  Ok,                  // the song and every pattern header were read
  NotXm,               // no "Extended Module: " signature at the start
  HeaderCutShort,      // the file ends inside the header or the order table
  UnsupportedVersion,  // versions before 1.04 keep their patterns elsewhere
  PatternsCutShort,    // the file ends inside the patterns (headers or data)
  SamplesCutShort,     // the file ends inside the instruments or their samples
};

struct XmSongInfo {
  std::uint16_t Version = 0;       // 0x0104 for 1.04
  std::uint16_t SongLength = 0;    // as the header gives it
  std::uint16_t Restart = 0;       // as the header gives it
  std::uint16_t PatternCount = 0;  // as the header gives it
  std::uint16_t InstrumentCount = 0;
  std::uint32_t PatternsRead = 0;  // headers found in the file
  SongLayout Song;                 // orders, restart and rows as the player walks them
};

// Fills `info` as far as the bytes allow and says how far that was. The
// order table holds at most 256 orders; a pattern header's 0 rows is read
// as 64 and more than 1024 as 1024, as the module player does; patterns
// whose headers are missing are left out of Song.PatternRows, so the
// orders naming them play nothing.
XmLayoutStatus ReadXmSongLayout(const unsigned char* data, std::size_t size, XmSongInfo& info);

// What went wrong, for a message ("the file ends inside its patterns");
// empty for Ok.
const char* XmLayoutProblem(XmLayoutStatus status);
