// zolvi's start-up line and its failures, started as the user starts it.
#include <string>

#include "ShowFixture.h"

namespace {

const std::string ShowTail = "a\nb\nc\nd\na\nb\nc\nd\ne\n";

using StartUp = ShowFixture;

// Reported on the console as the kit's error, as the show always did, but
// with a status of its own (the show ended with 0, as after success).
TEST_F(StartUp, MissingModuleIsAKitErrorBeforeThePackIsOpened) {
  const ProgramResult r = Run({});
  EXPECT_EQ(r.Status, 5) << r.Out << r.Err;
  EXPECT_TRUE(Before(r.Out, "Initializing MIDAS Sound System\nLoading music\n", "MIDAS error: "))
      << r.Out;
  EXPECT_EQ(r.Out.back(), '\n');
  EXPECT_EQ(r.Out.find("Mode not supported."), std::string::npos);
  EXPECT_FALSE(FileExists(Dir + "/zolvi.pm"));  // the pack was never opened (nor created)
  EXPECT_TRUE(
      Before(r.Err, "there is no inzolvi.xm in ", "; name the data directory with --data DIR"))
      << r.Err;
}

TEST_F(StartUp, AFileThatIsNotAModuleIsAKitError) {
  WriteFile(Dir + "/inzolvi.xm", ReadFile(ZOLVI_SOURCE_DIR "/README.md"));
  const ProgramResult r = Run({});
  EXPECT_EQ(r.Status, 5) << r.Out << r.Err;
  EXPECT_EQ(r.Out,
            "Initializing MIDAS Sound System\nLoading music\nMIDAS error: Invalid module file\n");
  EXPECT_NE(r.Err.find("zolvi: inzolvi.xm is not a music module (the show plays XM modules)\n"),
            std::string::npos)
      << r.Err;
}

// Any other failure of the sound kit is no success either: here the music
// cannot start at the scene asked for, which lies past the song's end.
// A sound device chosen in the setup that will not open: SDL's disk output
// writing into a folder that is not there.
TEST_F(StartUp, AnotherKitFailureHasAStatusOfItsOwn) {
  AddModule();
  Env["SDL_AUDIODRIVER"] = "disk";
  Env["SDL_DISKAUDIOFILE"] = Dir + "/no-such-folder/sound.raw";
  const ProgramResult r = Run({"--setup"}, "2\n", StandIn);
  EXPECT_EQ(r.Status, 6) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Initializing MIDAS Sound System\nMIDAS error: Device is not available\n"),
            std::string::npos)
      << r.Out;
}

TEST_F(StartUp, SetupLeftWithEscIsUserExit) {
  AddModule();
  const ProgramResult r = Run({"--setup"}, "\x1b");
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("User exit!\n"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("Initializing"), std::string::npos);
}

// Without a display its refresh rate cannot be known: the warning, then one
// key decides.
TEST_F(StartUp, UnknownRefreshRateWarnsAndEscQuits) {
  AddModule();
  const ProgramResult r = Run({"--refresh", "display"}, "\x1b");
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out.rfind("Warning! Unable to synchronize to display refresh!\n", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find("Press Esc to quit or any other key to continue\n"), std::string::npos);
  EXPECT_EQ(r.Out.find("Initializing"), std::string::npos);
}

// The runs past the loading phase: on the stand-in scenes always (their
// loading phase prints nothing, so the whole transcript is known), and on
// the show's own scenes where the data set is built.
TEST_F(StartUp, UnknownRefreshRateAndAnotherKeyGoesOn) {
  AddModule();
  const ProgramResult r = Run({"--refresh", "display"}, "x", StandIn);
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(Before(r.Out, "any other key to continue\nInitializing MIDAS Sound System\n",
                     "Loading music\nMode not supported.\n"))
      << r.Out;
}

void ExpectModeNotSupported(const ProgramResult& r) {
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(Before(r.Out, "Loading music\n", "Mode not supported.\n")) << r.Out;
  ASSERT_GE(r.Out.size(), 20u);
  EXPECT_EQ(r.Out.substr(r.Out.size() - 20), "Mode not supported.\n");
}

// No display to open a window on, and SDL's own fall-backs to drivers that
// show nothing (as it picks them by itself where there is no display).
TEST_F(StartUp, NoDisplayEndsWithModeNotSupported) {
  AddModule();
  for (const char* driver : {"x11", "offscreen", "dummy"}) {
    Env["SDL_VIDEODRIVER"] = driver;
    const ProgramResult r = Run({}, "", StandIn);
    ExpectModeNotSupported(r);
    EXPECT_EQ(r.Out, "Initializing MIDAS Sound System\nLoading music\nMode not supported.\n")
        << driver;
    EXPECT_NE(r.Err.find("use --capture FILE"), std::string::npos) << driver << ": " << r.Err;
  }
}

TEST_F(StartUp, NoDisplayEndsWithModeNotSupportedAfterTheShowsLoading) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  AddModule();
  ExpectModeNotSupported(Run({}));
}

TEST_F(StartUp, MissingPackIsCreatedEmptyAndTheFirstPackPictureFails) {
  if (!AddPictures(false)) GTEST_SKIP() << "no data set built";
  AddModule();
  const ProgramResult r = Run({});
  EXPECT_EQ(r.Status, 255) << r.Out << r.Err;
  EXPECT_TRUE(FileExists(Dir + "/zolvi.pm"));
  EXPECT_EQ(r.Out.find("Mode not supported."), std::string::npos);
  EXPECT_TRUE(r.Out.ends_with("Error loading texture\n")) << r.Out;
  EXPECT_TRUE(Before(
      r.Err,
      "zolvi: the pack zolvi.pm was missing; an empty one has been created: " + Dir + "/zolvi.pm\n",
      "zolvi: cannot load the picture godbak.RAW: the pack zolvi.pm is empty\n"))
      << r.Err;
}

void ExpectNormalRun(const ProgramResult& r) {
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(Before(r.Out, "Initializing MIDAS Sound System\n", "Loading music\n")) << r.Out;
  ASSERT_GE(r.Out.size(), ShowTail.size());
  EXPECT_EQ(r.Out.substr(r.Out.size() - ShowTail.size()), ShowTail) << r.Out;
}

TEST_F(StartUp, NormalRunEndsWithStatusOneAndTheTranscriptInOrder) {
  AddModule();
  const ProgramResult r = Run({"--capture", Dir + "/frames/", "--key-at", "50"}, "", StandIn);
  ExpectNormalRun(r);
  EXPECT_EQ(r.Out, "Initializing MIDAS Sound System\nLoading music\n" + ShowTail);
}

TEST_F(StartUp, NormalRunOfTheShowEndsWithStatusOneAndTheTranscriptInOrder) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  AddModule();
  ExpectNormalRun(Run({"--capture", Dir + "/frames/", "--key-at", "50"}));
}

TEST_F(StartUp, CommandLineHelpAndMistakes) {
  const ProgramResult help = Run({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("Usage: zolvi", 0), 0u);
  const ProgramResult bad = Run({"--scale", "zero"});
  EXPECT_EQ(bad.Status, 2);
  EXPECT_NE(bad.Err.find("--scale needs"), std::string::npos);
  EXPECT_EQ(bad.Out, "");
  const ProgramResult kind = Run({"--capture", Dir + "/show.avi"});
  EXPECT_EQ(kind.Status, 2);
  EXPECT_NE(kind.Err.find(".mp4 or .mkv"), std::string::npos);
  // A recording's path is named in a message as it was given.
  for (const char* path : {"no-such-dir/show.mp4", "no-such-dir/frames/"}) {
    const ProgramResult missing = Run({"--capture", path});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_NE(missing.Err.find("the directory 'no-such-dir' for the recording does not exist"),
              std::string::npos)
        << missing.Err;
  }
}

}  // namespace
