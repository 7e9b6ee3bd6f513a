/*
 * Checks the command-line parser by feeding it argument lists through one helper and reading back
 * the filled options or the error text. A result of 1 means the line was accepted and the options
 * can be read; 0 means it was refused and the error says why. The tests cover the defaults,
 * accepted spellings and refused lines, and parse each line into fresh options so that no setting
 * carries over from another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ProgramOptions.h"

namespace {

int Parse(std::vector<const char*> args, ProgramOptions& o, std::string& error) {
  // The first element stands for the program's name, so the count handed on is one more than the
  // options given: {"--scale", "0"} arrives as three. The list is a copy, so the caller's stays as
  // it was.
  args.insert(args.begin(), "zolvi");
  return ParseProgramOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(ProgramOptions, NoneGiveTheShowAsItWas) {
  ProgramOptions o;
  std::string error;
  ASSERT_EQ(Parse({}, o, error), 1);
  EXPECT_TRUE(o.DataDir.empty());
  // The rate is kept in thousandths of a hertz, so 70000 is 70 Hz.
  EXPECT_EQ(o.RefreshRate, 70000u);
  EXPECT_FALSE(o.Setup || o.NoSound || o.Unpaced || o.SquarePixels || o.Fullscreen);
  EXPECT_TRUE(o.CapturePath.empty());
  EXPECT_EQ(o.FromScene, 1);
  EXPECT_TRUE(o.MusicPath.empty());
  EXPECT_FALSE(o.FitCues);
}

// Values come both as the next argument ("--scale 4") and after an equals sign
// ("--refresh=59.94"); each form must reach the same kind of field.
TEST(ProgramOptions, EveryOptionInBothSpellings) {
  ProgramOptions o;
  std::string error;
  ASSERT_EQ(Parse({"--data",
                   "d",
                   "--setup",
                   "--nosound",
                   "--refresh=59.94",
                   "--unpaced",
                   "--square-pixels",
                   "--scale",
                   "4",
                   "--fullscreen",
                   "--capture=x.mkv",
                   "--from",
                   "7",
                   "--key-at",
                   "9",
                   "--max-length",
                   "1:30",
                   "--music=song.mod",
                   "--fit-cues",
                   "--frame-hashes=h.txt"},
                  o, error),
            1)
      << error;
  EXPECT_EQ(o.DataDir, "d");
  EXPECT_TRUE(o.Setup && o.NoSound && o.Unpaced && o.SquarePixels && o.Fullscreen);
  // 59.94 Hz in thousandths is 59940, a whole number with nothing lost.
  EXPECT_EQ(o.RefreshRate, 59940u);
  EXPECT_EQ(o.Scale, 4);
  EXPECT_EQ(o.CapturePath, "x.mkv");
  EXPECT_EQ(o.FromScene, 7);
  EXPECT_EQ(o.KeyAtRefresh, 9);
  // One minute and thirty seconds: (60 + 30) * 1000 ms.
  EXPECT_EQ(o.MaxLengthMs, 90000u);
  ProgramOptions m;
  ASSERT_EQ(Parse({"--max-length=2.5", "--capture", "x.mkv"}, m, error), 1) << error;
  // Plain seconds may have a fraction: 2.5 s is 2500 ms.
  EXPECT_EQ(m.MaxLengthMs, 2500u);
  EXPECT_EQ(o.MusicPath, "song.mod");
  EXPECT_TRUE(o.FitCues);
  ProgramOptions music;
  ASSERT_EQ(Parse({"--music", "../s3m/a tune.s3m"}, music, error), 1);
  // The path is kept whole, with its space and its leading "../".
  EXPECT_EQ(music.MusicPath, "../s3m/a tune.s3m");
  EXPECT_EQ(o.FrameHashesPath, "h.txt");
  ProgramOptions d;
  ASSERT_EQ(Parse({"--refresh", "display"}, d, error), 1);
  EXPECT_TRUE(d.RefreshFromDisplay);
  ProgramOptions h;
  ASSERT_EQ(Parse({"-h"}, h, error), 1);
  EXPECT_TRUE(h.Help);
  ProgramOptions t;
  ASSERT_EQ(Parse({"--trace=refreshes.txt"}, t, error), 1);
  EXPECT_EQ(t.TracePath, "refreshes.txt");
}

TEST(ProgramOptions, BadCommandLinesSayWhatIsWrong) {
  // Each message is only a part of the expected error. Where a case gives --capture first, that
  // option's presence rules out the "only with --capture" refusal, so the value itself must be
  // what is refused.
  const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"stray"}, "unexpected argument stray"},
      {{"--data"}, "needs a value"},
      {{"--trace"}, "needs a value"},
      {{"--trace="}, "--trace needs a file"},
      {{"--scale", "0"}, "--scale needs"},
      {{"--scale", "3x"}, "--scale needs"},
      {{"--refresh", "0"}, "--refresh needs"},
      {{"--refresh", "fast"}, "--refresh needs"},
      {{"--from", "12"}, "--from needs"},
      {{"--from", "-1"}, "--from needs"},
      {{"--setup=yes"}, "takes no value"},
      {{"--help=all"}, "takes no value"},
      {{"--music"}, "needs a value"},
      {{"--music="}, "--music needs a module file"},
      {{"--fit-cues=yes"}, "takes no value"},
      {{"--key-at", "5"}, "only with --capture"},
      {{"--max-length", "90"}, "--max-length works only with --capture"},
      {{"--capture", "x.mkv", "--max-length", "0"}, "--max-length: "},
      {{"--capture", "x.mkv", "--max-length", "soon"}, "--max-length: 'soon'"},
      {{"--frame-hashes", "h.txt"}, "--frame-hashes works only with --capture"},
      {{"--capture", "x.mkv", "--frame-hashes="}, "--frame-hashes needs a file"},
      {{"--capture", "x.mp4", "--refresh", "display"}, "no monitor"},
  };
  for (const auto& [args, message] : cases) {
    ProgramOptions o;
    std::string error;
    EXPECT_EQ(Parse(args, o, error), 0) << args[0];
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
