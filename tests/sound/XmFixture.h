#pragma once
// Writes small XM modules for the tests: a few patterns of a plain square
// wave tune, with the order list, restart position and tempo to order; and
// the like as a MOD.
#include <cstdint>
#include <string>
#include <vector>

struct XmFixtureOptions {
  int Patterns = 3;
  int Rows = 128;
  std::vector<std::uint8_t> Orders{0, 1, 2};
  int Restart = 0;
  int Speed = 6;      // ticks per row
  int Bpm = 125;      // ticks: Bpm * 2 / 5 per second
  int NoteEvery = 4;  // rows between notes
};

std::vector<unsigned char> BuildXmFixture(const XmFixtureOptions& options = {});

// And the same tune as a four-channel ProTracker MOD ("M.K."), for the
// formats other than XM: 64-row patterns, its speed and tempo set on row 0
// of every pattern.
struct ModFixtureOptions {
  int Patterns = 2;
  std::vector<std::uint8_t> Orders{0, 1, 0};
  int Speed = 6;  // ticks per row, 1 to 31
  int Bpm = 125;  // 32 to 255
  int NoteEvery = 4;
  // A position jump (Bxx) to order JumpTo on the last row of pattern
  // JumpPattern, as a file holding several tunes ends its first; -1: none.
  int JumpPattern = -1;
  int JumpTo = 0;
};
std::vector<unsigned char> BuildModFixture(const ModFixtureOptions& options = {});
// Writes bytes to a file; false on failure.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
// A fresh scratch directory for one test.
std::string ScratchDirectory(const std::string& name);
