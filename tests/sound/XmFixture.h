#pragma once
// Writes small XM modules for the tests: a few patterns of a plain square
// wave tune, with the order list, restart position and tempo to order.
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
// Writes bytes to a file; false on failure.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
// A fresh scratch directory for one test.
std::string ScratchDirectory(const std::string& name);
