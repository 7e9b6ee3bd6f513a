#pragma once
// Helpers for the tests that run the whole program: starting it, reading its
// recorded frames, the music's position at every refresh, and the frames the
// scenes are expected to show, drawn here from the same data set.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/CueTimes.h"
#include "images/Pixel.h"
#include "support/ProgramRun.h"

namespace showtest {

std::string ProgramPath();
std::string DataDir();

// Runs the program with these arguments and our environment, on no input.
ProgramResult RunZolvi(const std::vector<std::string>& arguments);

std::vector<std::string> Lines(const std::string& text);

// The console lines of a complete normal run, in order.
std::vector<std::string> NormalRunTranscript();
// The lines of the loading phase alone.
std::vector<std::string> LoadingTranscript();

// One 320x200 frame as 8-bit red, green, blue, as the recordings hold it.
using RgbFrame = std::vector<std::uint8_t>;
RgbFrame Widen(const Pixel16* frame);
// Empty when the file cannot be read as a 320x200 picture.
RgbFrame ReadPng(const std::string& path);
std::string FramePath(const std::string& dir, int refresh);

// Decodes the given frames (ascending, distinct) of a recorded video; an
// entry is empty when the video has no such frame.
std::vector<RgbFrame> DecodeFrames(const std::string& video, const std::vector<int>& frames);

// Song position and row at every refresh, as the program's clock sees them
// in a recording: entry r is the state after the r-th refresh boundary
// (entry 0: before any, when nothing plays yet).
struct MusicPoint {
  std::uint32_t Position;
  std::uint32_t Row;
  std::uint32_t Time() const { return MusicTimeAt(Position, Row); }
};
// Stops after `refreshes`, or at the first refresh whose music time reaches
// `untilTime`.
std::vector<MusicPoint> MusicAtRefreshes(const std::string& module, int startPosition,
                                         int refreshes, std::uint32_t untilTime);

// Loads the data set into the show's buffers in this process (once).
void LoadShowData();

}  // namespace showtest
