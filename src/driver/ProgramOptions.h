#pragma once
// The program's command line. Without options the show runs as it always
// did: data from the current directory, in a window, at 70 Hz.
#include <cstdint>
#include <string>

struct ProgramOptions {
  std::string DataDir;                // --data DIR
  std::string MusicPath;              // --music FILE, instead of inzolvi.xm
  bool FitCues = false;               // --fit-cues: the song's length fitted to the cues
  bool Setup = false;                 // --setup: the sound output selection screen
  bool NoSound = false;               // --nosound
  std::uint32_t RefreshRate = 70000;  // --refresh HZ, in mHz
  bool RefreshFromDisplay = false;    // --refresh display
  bool Unpaced = false;               // --unpaced
  bool SquarePixels = false;          // --square-pixels
  int Scale = 3;                      // --scale N
  bool Fullscreen = false;            // --fullscreen
  std::string CapturePath;            // --capture FILE
  int FromScene = 1;                  // --from SCENE (1-11)
  std::int64_t KeyAtRefresh = -1;     // --key-at FRAME (recordings only)
  std::uint64_t MaxLengthMs = 0;      // --max-length TIME (recordings only); 0: none
  std::string FrameHashesPath;        // --frame-hashes FILE (recordings only)
  std::string TracePath;              // --trace FILE: one line per refresh
  bool Help = false;
  bool Version = false;
};

// 1 when the command line is good, else 0 with a message in `error`.
int ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& options,
                        std::string& error);
const char* UsageText();
