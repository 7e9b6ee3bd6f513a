#pragma once
// Small music files the show cannot play to its end, or cannot play at all,
// each with what the driver should make of it: a 64-row song, a two-order
// song, no patterns, an empty order list, a file cut short, random bytes, a
// ProTracker module, an empty file, and, to set against them, a song that
// reaches every cue. The XM ones are written by the tests' own XM writer
// at one tick a row (speed 1, 255 BPM: about 100 rows a second), so that a
// recording of them stays short.
#include <string>
#include <vector>

#include "driver/ModuleKind.h"
#include "driver/SongReach.h"

struct ModuleFixture {
  const char* Name;  // also a file name: "rows64.xm"
  const char* What;  // what is the matter with it
  std::vector<unsigned char> Bytes;
  ModuleKind Kind;        // what IdentifyModule makes of it
  bool ReadsAsXmSong;     // ReadXmSongLayout reads it whole
  int StuckScene;         // the first scene that waits for ever, 0 when none does
  const char* ReachLine;  // DescribeSongReach's line for it, "" when none
};

std::vector<ModuleFixture> ModuleFixtures();
// One of them by name; aborts the test program when there is none.
ModuleFixture ModuleFixtureNamed(const std::string& name);

// A song layout of `orders` orders playing patterns 0, 1, ... (each once),
// every pattern `rows` rows long.
SongLayout PlainSongLayout(int orders, std::uint32_t rows, std::uint32_t restart = 0);
