#include "ModuleFixtures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "XmFixture.h"

namespace {

// One tick a row, 255 BPM: a row lasts 1/102 s.
XmFixtureOptions Quick(int patterns, int rows, std::vector<std::uint8_t> orders) {
  // Every field named, so that the default order list is never built.
  return {.Patterns = patterns,
          .Rows = rows,
          .Orders = std::move(orders),
          .Restart = 0,
          .Speed = 1,
          .Bpm = 255,
          .NoteEvery = 8};
}

std::vector<std::uint8_t> Cycle(int orders, int patterns) {
  std::vector<std::uint8_t> list;
  for (int i = 0; i < orders; ++i) list.push_back(static_cast<std::uint8_t>(i % patterns));
  return list;
}

// The same bytes on every run: a plain linear congruential sequence.
std::vector<unsigned char> RandomBytes(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  std::uint32_t state = 0x2545F491u;
  for (unsigned char& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(state >> 24);
  }
  return bytes;
}

// A four-channel ProTracker module with one empty pattern: title, 31 empty
// sample headers, song length 1, the restart byte, the order table, "M.K."
// at 1080, then 64 rows of 4 empty 4-byte cells.
std::vector<unsigned char> ProTrackerModule() {
  std::vector<unsigned char> b(20 + 31 * 30, 0);
  const char title[] = "zolvi tests";
  for (std::size_t i = 0; i + 1 < sizeof title; ++i) b[i] = static_cast<unsigned char>(title[i]);
  b.push_back(1);    // song length
  b.push_back(127);  // restart byte, as ProTracker writes it
  b.insert(b.end(), 128, 0);
  for (char c : {'M', '.', 'K', '.'}) b.push_back(static_cast<unsigned char>(c));
  b.insert(b.end(), 64 * 4 * 4, 0);
  return b;
}

}  // namespace

std::vector<ModuleFixture> ModuleFixtures() {
  std::vector<unsigned char> cut = BuildXmFixture(Quick(3, 64, Cycle(16, 3)));
  cut.resize(70);  // inside the header, before the order table
  std::vector<unsigned char> cutSample = BuildXmFixture(Quick(4, 128, Cycle(24, 4)));
  cutSample.pop_back();  // the last byte of its sample's data
  return {
      {"whole.xm", "24 orders of 128-row patterns: every cue comes",
       BuildXmFixture(Quick(4, 128, Cycle(24, 4))), ModuleKind::Xm, true, 0, ""},
      {"rows64.xm", "16 orders of 64-row patterns: order 12 row 96 never comes",
       BuildXmFixture(Quick(3, 64, Cycle(16, 3))), ModuleKind::Xm, true, 7,
       "the song's patterns have 64 rows: the show will wait in scene 7 for order 12 row 96"},
      {"two-orders.xm", "two orders, looping: the song never leaves order 1",
       BuildXmFixture(Quick(2, 128, {0, 1})), ModuleKind::Xm, true, 1,
       "the song has only 2 orders: the show will wait in scene 1 for order 2 row 0"},
      {"no-patterns.xm", "orders, but not one pattern", BuildXmFixture(Quick(0, 64, {0, 0, 0})),
       ModuleKind::Xm, true, 1,
       "the module has no patterns: the show will wait in scene 1 for order 2 row 0"},
      {"no-orders.xm", "song length 0", BuildXmFixture(Quick(3, 128, {})), ModuleKind::Xm, true, 1,
       "the song's order list is empty: the show will wait in scene 1 for order 2 row 0"},
      {"cut-short.xm", "an XM file cut off inside its header", cut, ModuleKind::Xm, false, 0, ""},
      {"cut-sample.xm", "whole.xm less its last byte: it plays, damaged", cutSample, ModuleKind::Xm,
       false, 0, ""},
      {"random.xm", "4096 random bytes", RandomBytes(4096), ModuleKind::Unknown, false, 0, ""},
      {"protracker.xm", "a ProTracker MOD module under an XM name", ProTrackerModule(),
       ModuleKind::OtherModule, false, 0, ""},
      {"empty.xm", "an empty file", {}, ModuleKind::Empty, false, 0, ""},
  };
}

ModuleFixture ModuleFixtureNamed(const std::string& name) {
  for (ModuleFixture& f : ModuleFixtures())
    if (name == f.Name) return f;
  std::fprintf(stderr, "no module fixture named %s\n", name.c_str());
  std::abort();
}

SongLayout PlainSongLayout(int orders, std::uint32_t rows, std::uint32_t restart) {
  SongLayout song;
  for (int i = 0; i < orders; ++i) {
    song.Orders.push_back(static_cast<std::uint32_t>(i));
    song.PatternRows.push_back(rows);
  }
  song.Restart = restart;
  return song;
}
