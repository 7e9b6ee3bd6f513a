#pragma once
// Lays the show's trace (--trace: the row it acted on at every refresh)
// beside a recording of what was played (a click at the start of every
// row), both on the steady clock, and measures how far the row the show
// acts on lies from the row that is heard.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TimedCapture.h"

struct TraceEntry {
  double TimeMs = 0;
  std::uint64_t Refresh = 0;
  std::uint32_t Order = 0;
  std::uint32_t Row = 0;
  int Scene = 0;
};

// The lines of a trace file ('#' lines are notes); false with what is wrong.
bool ParseTrace(const std::string& text, std::vector<TraceEntry>& out, std::string& error);

// Frames at which a click begins: the first frame whose left or right
// sample reaches `threshold` after at least `quietFrames` frames below it.
std::vector<std::int64_t> FindClicks(const std::vector<std::int16_t>& stereo, int threshold,
                                     int quietFrames);
// The largest sample magnitude.
int PeakLevel(const std::vector<std::int16_t>& stereo);

// When each recorded frame was played, on the steady clock. The output
// hands its sound on in pieces, and a piece arrives here a little after a
// frame of it starts to play.
// - A sound server's sink renders each block as it begins to play it, on a
//   steady clock of its own: a piece arrives as its first frame starts, and
//   a line through the earliest arrivals, against their first frames, gives
//   the playing time of every frame.
// - SDL's disk driver takes a buffer whenever its loop comes round, at a
//   pace of its own, and writes it through a stdio buffer that passes the
//   buffers on only when the next one is written: a piece arrives as the
//   frame after it starts, and the frames between two arrivals play
//   between them.
enum class PlayedBy { ServerSink, SdlDiskDriver };
struct PlayClock {
  bool Valid = false;
  double MsPerFrame = 0;     // the output's pace: 1/48 on the steady clock
  double MedianDelayMs = 0;  // how much later than the line the pieces came
  // Frames and their playing times, in order; in between and beyond, the
  // time goes on at the pace between the nearest two.
  std::vector<std::pair<double, double>> Knots;
  double At(std::int64_t frame) const;
};
PlayClock FitPlayClock(const std::vector<CaptureStamp>& stamps, PlayedBy output);

// The rows of the module, numbered through the song (order * rows per
// pattern + row), and when each was first heard.
struct HeardRows {
  std::uint64_t FirstRow = 0;   // the row of the first click
  std::vector<double> StartMs;  // when row FirstRow + k began to be heard
};

struct CueErrors {
  // At every refresh once the first row is heard, in ms: how far the moment
  // lies outside the time when the row the show acted on was heard; 0
  // within it, above 0 when the show is behind what is heard, below 0 when
  // it is ahead.
  std::vector<double> Readings;
  // For every row: from the moment it begins to be heard to the first
  // refresh that acts on it (at least 0 and below one refresh when the
  // show knows exactly what is heard).
  std::vector<double> RowLags;
};
CueErrors MeasureCueErrors(const std::vector<TraceEntry>& trace, const HeardRows& heard,
                           int rowsPerPattern);

struct Figures {
  std::size_t Count = 0;
  double Mean = 0;
  double P95 = 0;
  double Max = 0;
};
// Of the values as they are, or of their magnitudes.
Figures Summarise(std::vector<double> values, bool magnitudes);
