// The whole program, started as the user starts it, on small fixture data.
#include <gtest/gtest.h>

#include <dirent.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

const std::string Zolvi = ZOLVI_BINARY_DIR "/zolvi";
const std::string ShowTail = "a\nb\nc\nd\na\nb\nc\nd\ne\n";

void CopyFile(const std::string& from, const std::string& to) {
  const std::string bytes = ReadFile(from);
  std::FILE* f = std::fopen(to.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A data directory with the show's pictures (when the build has the show's
// own scenes) and a tiny module that runs through all the cues in about
// 30 seconds of show time.
class Fixture : public testing::Test {
 protected:
  void SetUp() override {
    Dir = MakeTempDir();
    ASSERT_FALSE(Dir.empty());
  }
  // Copies the pictures and the pack; false when the data set is not built.
  bool AddPictures(bool withPack = true) {
#ifdef ZOLVI_PLACEHOLDER_SHOW
    static_cast<void>(withPack);
    return true;
#else
    const std::string data = ZOLVI_BINARY_DIR "/data";
    if (!FileExists(data + "/zolvi.pm") || !FileExists(data + "/font.raw")) return false;
    DIR* d = opendir(data.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "inzolvi.xm" || (!withPack && name == "zolvi.pm")) continue;
      CopyFile(data + "/" + name, Dir + "/" + name);
    }
    closedir(d);
    return true;
#endif
  }
  void AddModule() { WriteTinyModule(Dir + "/inzolvi.xm", 24, 128, 1, 255); }

  ProgramResult Run(std::vector<std::string> args, const std::string& input = "") {
    ProgramRunOptions o;
    o.Args = {Zolvi, "--data", Dir};
    o.Args.insert(o.Args.end(), args.begin(), args.end());
    // No display, no sound card: the same on every machine.
    o.Env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "x11"},
             {"SDL_AUDIODRIVER", "dummy"}};
    o.Input = input;
    return RunProgram(o);
  }
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }

  std::string Dir;
};

bool Before(const std::string& text, const std::string& first, const std::string& second) {
  const std::size_t a = text.find(first), b = text.find(second);
  return a != std::string::npos && b != std::string::npos && a < b;
}

TEST_F(Fixture, MissingModuleIsAKitErrorBeforeThePackIsOpened) {
  const ProgramResult r = Run({});
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_TRUE(Before(r.Out, "Initializing MIDAS Sound System\nLoading music\n", "MIDAS error: ")) << r.Out;
  EXPECT_EQ(r.Out.back(), '\n');
  EXPECT_EQ(r.Out.find("Mode not supported."), std::string::npos);
  EXPECT_FALSE(FileExists(Dir + "/zolvi.pm"));  // the pack was never opened (nor created)
}

TEST_F(Fixture, AFileThatIsNotAModuleIsAKitError) {
  CopyFile(ZOLVI_SOURCE_DIR "/README.md", Dir + "/inzolvi.xm");
  const ProgramResult r = Run({});
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Loading music\nMIDAS error: "), std::string::npos) << r.Out;
}

TEST_F(Fixture, SetupLeftWithEscIsUserExit) {
  AddModule();
  const ProgramResult r = Run({"--setup"}, "\x1b");
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("User exit!\n"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("Initializing"), std::string::npos);
}

// Without a display its refresh rate cannot be known: the warning, then one
// key decides.
TEST_F(Fixture, UnknownRefreshRateWarnsAndEscQuits) {
  AddModule();
  const ProgramResult r = Run({"--refresh", "display"}, "\x1b");
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out.rfind("Warning! Unable to synchronize to display refresh!\n", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find("Press Esc to quit or any other key to continue\n"), std::string::npos);
  EXPECT_EQ(r.Out.find("Initializing"), std::string::npos);
}

TEST_F(Fixture, UnknownRefreshRateAndAnotherKeyGoesOn) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  AddModule();
  const ProgramResult r = Run({"--refresh", "display"}, "x");
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(Before(r.Out, "any other key to continue\nInitializing MIDAS Sound System\n",
                     "Mode not supported.\n"))
      << r.Out;
}

TEST_F(Fixture, NoDisplayEndsWithModeNotSupported) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  AddModule();
  const ProgramResult r = Run({});
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(Before(r.Out, "Loading music\n", "Mode not supported.\n")) << r.Out;
  EXPECT_EQ(r.Out.substr(r.Out.size() - 20), "Mode not supported.\n");
}

#ifndef ZOLVI_PLACEHOLDER_SHOW
TEST_F(Fixture, MissingPackIsCreatedEmptyAndTheFirstPackPictureFails) {
  if (!AddPictures(false)) GTEST_SKIP() << "no data set built";
  AddModule();
  const ProgramResult r = Run({});
  EXPECT_EQ(r.Status, 255) << r.Out << r.Err;
  EXPECT_TRUE(FileExists(Dir + "/zolvi.pm"));
  EXPECT_EQ(r.Out.find("Mode not supported."), std::string::npos);
}
#endif

// A PNG frame as 320x200 bytes of red, green, blue.
std::string PngPixels(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

std::vector<std::uint8_t> PngPixel(const std::string& path, int x, int y) {
  const std::string pixels = PngPixels(path);
  const std::size_t at = (static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)) * 3;
  if (pixels.size() < at + 3) return {};
  return {std::uint8_t(pixels[at]), std::uint8_t(pixels[at + 1]), std::uint8_t(pixels[at + 2])};
}

TEST_F(Fixture, NormalRunEndsWithStatusOneAndTheTranscriptInOrder) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  AddModule();
  const std::string frames = Dir + "/frames/";
  // A key at refresh 50: scene 1 ends then, scenes 3, 7 and 8 draw one more
  // frame each (their key test is at the foot), one refresh apiece.
  const ProgramResult r = Run({"--capture", frames, "--key-at", "50"});
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(Before(r.Out, "Initializing MIDAS Sound System\n", "Loading music\n")) << r.Out;
  ASSERT_GE(r.Out.size(), ShowTail.size());
  EXPECT_EQ(r.Out.substr(r.Out.size() - ShowTail.size()), ShowTail) << r.Out;
#ifdef ZOLVI_PLACEHOLDER_SHOW
  EXPECT_EQ(r.Out.substr(r.Out.find("Loading music\n") + 14), ShowTail);
#endif
  EXPECT_TRUE(FileExists(frames + "frame-000052.png"));
  EXPECT_FALSE(FileExists(frames + "frame-000053.png"));
  // The sound: exactly 48000/70 samples per refresh, whole over the run.
  const std::string wav = ReadFile(frames + "sound.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ((wav.size() - 44) / 4, 53u * 48000 / 70);
  // Refresh 0 shows the cleared screen; then the first scene's frames.
  EXPECT_EQ(PngPixel(frames + "frame-000000.png", 0, 0), (std::vector<std::uint8_t>{0, 0, 0}));
#ifdef ZOLVI_PLACEHOLDER_SHOW
  EXPECT_EQ(PngPixel(frames + "frame-000010.png", 160, 100), (std::vector<std::uint8_t>{0, 0, 255}));
#endif
}

TEST_F(Fixture, TwoLosslessRecordingsAreBitIdentical) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  AddModule();
  const ProgramResult a = Run({"--capture", Dir + "/a.mkv", "--key-at", "400"});
  const ProgramResult b = Run({"--capture", Dir + "/b.mkv", "--key-at", "400"});
  ASSERT_EQ(a.Status, 1) << a.Out << a.Err;
  ASSERT_EQ(b.Status, 1) << b.Out << b.Err;
  const std::string first = ReadFile(Dir + "/a.mkv");
  EXPECT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == ReadFile(Dir + "/b.mkv"));

  // Lossless: the video decodes to exactly the frames of a PNG recording.
  const ProgramResult c = Run({"--capture", Dir + "/frames/", "--key-at", "400"});
  ASSERT_EQ(c.Status, 1) << c.Out << c.Err;
  ProgramRunOptions decode;
  decode.Args = {"ffmpeg", "-v", "error", "-i", Dir + "/a.mkv", "-f", "rawvideo", "-pix_fmt", "rgb24",
                 Dir + "/a.rgb"};
  ASSERT_EQ(RunProgram(decode).Status, 0);
  const std::string decoded = ReadFile(Dir + "/a.rgb");
  const std::size_t frameBytes = 320 * 200 * 3;
  ASSERT_EQ(decoded.size() % frameBytes, 0u);
  ASSERT_GE(decoded.size() / frameBytes, 400u);
  for (const std::size_t frame : {0u, 1u, 250u, 399u}) {
    char name[48];
    std::snprintf(name, sizeof name, "/frames/frame-%06zu.png", frame);
    EXPECT_TRUE(decoded.compare(frame * frameBytes, frameBytes, PngPixels(Dir + name)) == 0) << frame;
  }
  // As many frames in the video as in the directory.
  const std::size_t frames = decoded.size() / frameBytes;
  char last[48], past[48];
  std::snprintf(last, sizeof last, "/frames/frame-%06zu.png", frames - 1);
  std::snprintf(past, sizeof past, "/frames/frame-%06zu.png", frames);
  EXPECT_TRUE(FileExists(Dir + last));
  EXPECT_FALSE(FileExists(Dir + past));
}

TEST_F(Fixture, VideoRecordingKeepsThePixelsAndMarksTheAspect) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  AddModule();
  const ProgramResult r = Run({"--capture", Dir + "/show.mp4", "--key-at", "20"});
  ASSERT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("Recording"), std::string::npos);
  ProgramRunOptions probe;
  probe.Args = {"ffprobe", "-hide_banner", Dir + "/show.mp4"};
  const ProgramResult p = RunProgram(probe);
  EXPECT_NE(p.Err.find("320x200 [SAR 6:5 DAR 48:25]"), std::string::npos) << p.Err;
  EXPECT_NE(p.Err.find("Audio: aac"), std::string::npos) << p.Err;
  EXPECT_FALSE(FileExists(Dir + "/show.mp4.part"));
}

TEST_F(Fixture, CommandLineHelpAndMistakes) {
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
}

}  // namespace
