/*
 * Turns the command line into ProgramOptions and holds the help text that describes it.
 * ParseProgramOptions walks the arguments once, storing each option as it is met, and checks the
 * combinations only after the last one. It returns 1 on success, or 0 with a one-line message in
 * error at the first problem. The two number parsers accept a value only if the whole text is a
 * number within the limits.
 */
#include "driver/ProgramOptions.h"

#include "driver/DurationText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Leaves value untouched on failure, so callers can report the original text. Both limits are
// included: for --scale, 16 passes and 17 does not.
bool ParseWhole(const std::string& text, long long low, long long high, long long& value) {
  // strtoll itself would accept a sign or leading space, so these are turned away first.
  if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ') return false;
  // strtoll reports overflow through errno but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // end must have reached the end of the text: "3x" stops at the x and is refused, as is a word
  // with no digits.
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

// A rate in hertz such as 70 or 59.94, kept in thousandths of a hertz.
bool ParseHertz(const std::string& text, std::uint32_t& milliHz) {
  // Asking for a digit first keeps out signs, spaces and the words "inf" and "nan", which strtod
  // would accept.
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) return false;
  errno = 0;
  char* end = nullptr;
  const double hz = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !(hz >= 1.0 && hz <= 1000.0)) return false;
  // Rounds instead of cutting off, because a decimal such as 59.94 has no exact binary form and
  // its product could fall just below 59940.
  milliHz = static_cast<std::uint32_t>(std::lround(hz * 1000.0));
  return true;
}

}  // namespace

// One string literal built from adjacent pieces. The defaults, ranges and exit statuses are plain
// text here, so a change to them elsewhere in the program must be repeated by hand.
const char* UsageText() {
  return "Usage: zolvi [OPTION]...\n"
         "Plays the show: the music and its eleven scenes, in a window.\n"
         "\n"
         "  --data DIR        read inzolvi.xm, zolvi.pm and the pictures from DIR\n"
         "                    (default: the current directory)\n"
         "  --music FILE      play FILE instead of inzolvi.xm: a module of any format\n"
         "                    the player reads (XM, MOD, S3M, IT, ...)\n"
         "  --fit-cues        spread the music's cues over the song, whatever its\n"
         "                    patterns and orders, so that it plays the show once\n"
         "  --setup           choose the sound output on a text screen first\n"
         "  --nosound         play without sound (the music still steers the show)\n"
         "  --refresh HZ      the display timing in hertz (default 70)\n"
         "  --refresh display use the monitor's refresh rate\n"
         "  --unpaced         draw scenes that do not wait for the retrace as fast as\n"
         "                    the machine allows (by default at most one frame per refresh)\n"
         "  --square-pixels   show square pixels (default: 4:3, pixels 1.2 times as tall)\n"
         "  --scale N         window size: N times 320 pixels wide (default 3; at most\n"
         "                    what fits on the screen)\n"
         "  --fullscreen      fill the screen\n"
         "  --capture FILE    record the show instead of showing it, frame by frame:\n"
         "                    FILE.mp4 (H.264 + AAC), FILE.mkv (lossless + FLAC), or a\n"
         "                    directory for numbered PNG frames and sound.wav\n"
         "  --from SCENE      start at scene SCENE (1-11), as a whole run shows it:\n"
         "                    the scenes before it run unseen and unheard first\n"
         "  --key-at FRAME    with --capture: a key is pressed at refresh FRAME\n"
         "  --max-length TIME with --capture: record at most TIME of the show (90, 1:30,\n"
         "                    2m30s), then end as if a key were pressed\n"
         "  --frame-hashes FILE\n"
         "                    with --capture: write the SHA-256 of each refresh's frame\n"
         "                    to FILE, one lowercase hex line per refresh\n"
         "  --trace FILE      write a line to FILE at every refresh: the time in ms\n"
         "                    (monotonic clock), the refresh, the song's order and row\n"
         "                    as heard, and the scene (1-11; 0 outside the scenes)\n"
         "  -h, --help        show this text and exit\n"
         "  --version         show the version and exit\n"
         "\n"
         "Any key in the window, or closing it, ends the show; Alt+Enter switches\n"
         "between the window and the full screen. A recording also ends by itself\n"
         "where the music can never give the cue that a scene waits for.\n"
         "\n"
         "Exit status:\n"
         "  0    Esc at the refresh warning; --help, --version\n"
         "  1    after the show (a recording also when --max-length ends it); the sound\n"
         "       setup left; a loose picture or the display mode missing\n"
         "  2    a bad command line\n"
         "  3    a recording failed, or ran out of disk space (what it has is kept)\n"
         "  4    a recording ended by itself: the music never gives the cue the scene\n"
         "       waits for\n"
         "  5    the music module cannot be loaded\n"
         "  6    another sound error\n"
         "  130  a recording interrupted by SIGINT (Ctrl+C), 143 by SIGTERM: the part\n"
         "       recorded so far is kept\n"
         "  255  the pack cannot be read, or a picture in it\n";
}

// Options met before an error stay stored in o, so its contents should be used only after a return
// of 1. When an option is repeated, the later value replaces the earlier one.
int ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    if (arg.rfind("--", 0) == 0) {
      // Splits at the first equals sign only, so "--capture=a=b.mp4" gives the value "a=b.mp4".
      // The name alone is left in arg for the comparisons and messages below.
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasValue = true;
      }
    }
    // Gets the value from either form, "--data=DIR" or "--data DIR". In the second form it moves i
    // forward, so the loop does not meet the value again as an argument; the next argument is
    // taken as it stands, even if it starts with a dash.
    const auto needValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    // hasValue is tested, not the text, so "--setup=" is refused even though nothing follows the
    // sign.
    const auto noValue = [&]() -> bool {
      if (!hasValue) return true;
      error = "option " + arg + " takes no value";
      return false;
    };
    long long number = 0;
    if (arg == "--data") {
      if (!needValue()) return 0;
      // Reached by "--data=" or an empty quoted argument, which needValue accepts as a value.
      if (value.empty()) {
        error = "--data needs a directory";
        return 0;
      }
      o.DataDir = value;
    } else if (arg == "--music") {
      if (!needValue()) return 0;
      if (value.empty()) {
        error = "--music needs a module file";
        return 0;
      }
      o.MusicPath = value;
    } else if (arg == "--fit-cues") {
      if (!noValue()) return 0;
      o.FitCues = true;
    } else if (arg == "--setup") {
      if (!noValue()) return 0;
      o.Setup = true;
    } else if (arg == "--nosound") {
      if (!noValue()) return 0;
      o.NoSound = true;
    } else if (arg == "--refresh") {
      if (!needValue()) return 0;
      if (value == "display") {
        o.RefreshFromDisplay = true;
      } else if (ParseHertz(value, o.RefreshRate)) {
        // Clears the flag so that the last --refresh counts: after "--refresh display --refresh
        // 60" the rate is 60 Hz, and the check against --capture at the end passes.
        o.RefreshFromDisplay = false;
      } else {
        error =
            "--refresh needs a rate in hertz from 1 to 1000, or 'display' (not '" + value + "')";
        return 0;
      }
    } else if (arg == "--unpaced") {
      if (!noValue()) return 0;
      o.Unpaced = true;
    } else if (arg == "--square-pixels") {
      if (!noValue()) return 0;
      o.SquarePixels = true;
    } else if (arg == "--scale") {
      if (!needValue()) return 0;
      if (!ParseWhole(value, 1, 16, number)) {
        error = "--scale needs a whole number from 1 to 16 (not '" + value + "')";
        return 0;
      }
      // The range check has already limited the number to 16, so it fits an int.
      o.Scale = static_cast<int>(number);
    } else if (arg == "--fullscreen") {
      if (!noValue()) return 0;
      o.Fullscreen = true;
    } else if (arg == "--capture") {
      if (!needValue()) return 0;
      if (value.empty()) {
        error = "--capture needs a file or directory";
        return 0;
      }
      o.CapturePath = value;
    } else if (arg == "--from") {
      if (!needValue()) return 0;
      if (!ParseWhole(value, 1, 11, number)) {
        error = "--from needs a scene number from 1 to 11 (not '" + value + "')";
        return 0;
      }
      o.FromScene = static_cast<int>(number);
    } else if (arg == "--key-at") {
      if (!needValue()) return 0;
      // Zero is allowed, as refresh 0 is a valid moment for the key; the upper limit is 2 to the
      // power 40.
      if (!ParseWhole(value, 0, 1LL << 40, number)) {
        error = "--key-at needs a refresh number, 0 or more (not '" + value + "')";
        return 0;
      }
      o.KeyAtRefresh = number;
    } else if (arg == "--max-length") {
      if (!needValue()) return 0;
      std::string why;
      // ParseDuration supplies the reason for a refusal, and the option's name is put in front of
      // it here.
      if (!ParseDuration(value, o.MaxLengthMs, why)) {
        error = "--max-length: " + why;
        return 0;
      }
    } else if (arg == "--frame-hashes") {
      if (!needValue()) return 0;
      if (value.empty()) {
        error = "--frame-hashes needs a file";
        return 0;
      }
      o.FrameHashesPath = value;
    } else if (arg == "--trace") {
      if (!needValue()) return 0;
      if (value.empty()) {
        error = "--trace needs a file";
        return 0;
      }
      o.TracePath = value;
    } else if (arg == "--help" || arg == "-h") {
      if (!noValue()) return 0;
      // Only sets a flag and reading goes on, so a mistake later on the line is still reported
      // even when help was asked for.
      o.Help = true;
    } else if (arg == "--version") {
      if (!noValue()) return 0;
      o.Version = true;
    } else {
      // "-x" is called an unknown option and "song.xm" an unexpected argument, since files are
      // named only through options.
      error = (arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + arg;
      return 0;
    }
  }
  // These checks wait until the whole line is read, so "--key-at 5 --capture a.mp4" works in
  // either order. A negative KeyAtRefresh counts as not given, because 0 is a real refresh number.
  if (o.KeyAtRefresh >= 0 && o.CapturePath.empty()) {
    error = "--key-at works only with --capture";
    return 0;
  }
  if (!o.FrameHashesPath.empty() && o.CapturePath.empty()) {
    error = "--frame-hashes works only with --capture";
    return 0;
  }
  // A window ends when its viewer says so.
  if (o.MaxLengthMs != 0 && o.CapturePath.empty()) {
    error = "--max-length works only with --capture";
    return 0;
  }
  // A recording runs without a display to ask, so its rate has to be a number.
  if (o.RefreshFromDisplay && !o.CapturePath.empty()) {
    error = "a recording has no monitor: give --refresh a rate in hertz";
    return 0;
  }
  return 1;
}
