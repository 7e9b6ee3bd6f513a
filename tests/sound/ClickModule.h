#pragma once
// A module whose rows are marked by clicks, for measuring when each row is
// heard: every row of every pattern starts one short loud click on a
// silent background, so that a recording of the output shows where each
// row began to play. Written with the data generator's XM writer.
#include <cstdint>
#include <vector>

struct ClickModuleLayout {
  int Orders = 32;  // every order plays the one pattern
  int Rows = 128;   // rows per pattern, as the show's song has
  // Ticks per row and tempo: rows of 2500 frames at 48 kHz (52.08 ms; the
  // player rounds a tick to whole frames, and 1250 are whole), which only
  // 48 rows fill with whole refreshes at 70 Hz: the rows start at every
  // phase of the refresh in turn.
  int Speed = 2;
  int Tempo = 96;
};

// A click is found where a sample reaches this level after this many
// frames below it (see FindClicks in tests/support/CueTiming.h).
constexpr int ClickThreshold = 6000;
constexpr int ClickQuietFrames = 960;  // 20 ms at 48 kHz

std::vector<unsigned char> BuildClickModule(const ClickModuleLayout& layout = {});
// The length of one row in milliseconds.
double ClickRowMs(const ClickModuleLayout& layout);
// Frames from the start of a row to where its click is found, as the kit's
// player renders it at 48 kHz; -1 when the clicks are not where they should
// be.
int ClickDetectionDelay(const ClickModuleLayout& layout);
