// Recordings of the show: frame-exact, deterministic, lossless where asked.
// They run the main routine over the plain stand-in scenes, which need no
// data set: what is tested is the recording, not the scenes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ShowFixture.h"
#include "base/Sha256.h"
#include "support/CueTiming.h"

namespace {

using Recording = ShowFixture;

TEST_F(Recording, EveryRefreshIsOneFrameWithItsExactShareOfSound) {
  AddModule();
  const std::string frames = Dir + "/frames/";
  // The last scene alone draws its 180 frames without a retrace wait, one
  // refresh each, and all 180 are in the recording, after the cleared
  // screen: the scenes before it ran unseen, and its first frame waits for
  // the refresh after their last, as in a whole run.
  const ProgramResult l = Run({"--capture", frames, "--from", "11"}, "", StandIn);
  EXPECT_EQ(l.Status, 1) << l.Out << l.Err;
  EXPECT_EQ(PngPixel(frames + "frame-000000.png", 0, 0), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(PngPixel(frames + "frame-000001.png", 0, 0),
            (std::vector<std::uint8_t>{255, 255, 255}));
  EXPECT_TRUE(FileExists(frames + "frame-000180.png"));
  EXPECT_FALSE(FileExists(frames + "frame-000181.png"));

  // A key at refresh 50: scene 1 ends then, scenes 3, 7 and 8 draw one more
  // frame each (their key test is at the foot), one refresh apiece; the
  // last of them is on the screen in the refresh that is running when the
  // show ends, which is recorded too. Recorded into the same directory: the
  // longer recording's later frames go.
  const ProgramResult r = Run({"--capture", frames, "--key-at", "50"}, "", StandIn);
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(FileExists(frames + "frame-000053.png"));
  EXPECT_FALSE(FileExists(frames + "frame-000054.png"));
  EXPECT_FALSE(FileExists(frames + "frame-000179.png"));
  // The sound: exactly 48000/70 samples per refresh, whole over the run.
  const std::string wav = ReadFile(frames + "sound.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ((wav.size() - 44) / 4, 54u * 48000 / 70);
  // Refresh 0 shows the cleared screen; then the first scene's frames, and
  // at the end the frames of the stand-in scenes 7 and 8.
  EXPECT_EQ(PngPixel(frames + "frame-000000.png", 0, 0), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(PngPixel(frames + "frame-000010.png", 160, 100),
            (std::vector<std::uint8_t>{0, 0, 255}));
  EXPECT_EQ(PngPixel(frames + "frame-000052.png", 160, 100),
            (std::vector<std::uint8_t>{132, 130, 132}));
  EXPECT_EQ(PngPixel(frames + "frame-000053.png", 160, 100),
            (std::vector<std::uint8_t>{66, 65, 66}));
}

// --frame-hashes: one line per recorded frame, each the SHA-256 of that
// frame's 5:6:5 pixels as 16-bit little-endian words (the lossless PNG
// frames give the pixels back exactly).
TEST_F(Recording, FrameHashesFingerprintEveryRecordedFrame) {
  AddModule();
  const std::string frames = Dir + "/frames/";
  const ProgramResult r = Run(
      {"--capture", frames, "--key-at", "50", "--frame-hashes", Dir + "/hashes.txt"}, "", StandIn);
  ASSERT_EQ(r.Status, 1) << r.Out << r.Err;
  std::vector<std::string> lines;
  const std::string text = ReadFile(Dir + "/hashes.txt");
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 54u);  // frame-000000.png to frame-000053.png
  EXPECT_EQ(text.back(), '\n');
  for (std::size_t frame = 0; frame < lines.size(); ++frame) {
    char name[48];
    std::snprintf(name, sizeof name, "frame-%06zu.png", frame);
    const std::string rgb = PngPixels(frames + name);
    ASSERT_EQ(rgb.size(), 3u * 64000);
    std::string words(2 * 64000, '\0');
    for (std::size_t i = 0; i < 64000; ++i) {
      const auto c = [&](int k) {
        return static_cast<unsigned>(static_cast<unsigned char>(rgb[3 * i + k]));
      };
      const unsigned p = (c(0) >> 3) << 11 | (c(1) >> 2) << 5 | c(2) >> 3;
      words[2 * i] = static_cast<char>(p & 0xFF);
      words[2 * i + 1] = static_cast<char>(p >> 8);
    }
    EXPECT_EQ(lines[frame], Sha256Hex(words.data(), words.size())) << frame;
  }

  // Bad targets are refused before anything runs, naming what to fix.
  const ProgramResult missing =
      Run({"--capture", frames, "--frame-hashes", Dir + "/no/such/dir/h.txt"}, "", StandIn);
  EXPECT_EQ(missing.Status, 2);
  EXPECT_NE(missing.Err.find("for the frame hashes does not exist"), std::string::npos)
      << missing.Err;
  const ProgramResult directory = Run({"--capture", frames, "--frame-hashes", Dir}, "", StandIn);
  EXPECT_EQ(directory.Status, 2);
  EXPECT_NE(directory.Err.find("is a directory"), std::string::npos) << directory.Err;
  // The list replaces a file whole: a device or a pipe would be replaced,
  // not written to.
  ASSERT_EQ(mkfifo((Dir + "/pipe").c_str(), 0600), 0);
  for (const std::string& other : {std::string("/dev/null"), Dir + "/pipe"}) {
    const ProgramResult refused = Run({"--capture", frames, "--frame-hashes", other}, "", StandIn);
    EXPECT_EQ(refused.Status, 2) << other;
    EXPECT_NE(refused.Err.find("'" + other + "' is a"), std::string::npos) << refused.Err;
  }
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // Through a link the file it names is written, and the link stays; an
  // existing file keeps its permissions, a new one gets the umask's.
  const std::string real = Dir + "/real.txt", link = Dir + "/link.txt";
  WriteFile(real, "old");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink(real, link);
  const mode_t before = umask(077);
  const ProgramResult linked =
      Run({"--capture", frames, "--key-at", "5", "--frame-hashes", link}, "", StandIn);
  const ProgramResult fresh =
      Run({"--capture", frames, "--key-at", "5", "--frame-hashes", Dir + "/new.txt"}, "", StandIn);
  umask(before);
  EXPECT_EQ(linked.Status, 1) << linked.Err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real).size(), 9u * 65);
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(fresh.Status, 1) << fresh.Err;
  ASSERT_EQ(stat((Dir + "/new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Two outputs at one path would overwrite each other at the end of the run:
// refused before it starts, whatever the spelling or link.
TEST_F(Recording, OutputsThatWouldOverwriteEachOtherAreRefused) {
  AddModule();
  WriteFile(Dir + "/trace.txt", "");
  std::filesystem::create_symlink(Dir + "/trace.txt", Dir + "/also-trace.txt");
  const struct {
    std::vector<std::string> Args;
    const char* Said;
  } cases[] = {
      {{"--capture", Dir + "/s.mkv", "--frame-hashes", Dir + "/s.mkv"},
       "--capture and --frame-hashes name the same file"},
      {{"--capture", Dir + "/u.mkv", "--trace", Dir + "/./u.mkv"},
       "--capture and --trace name the same file"},
      {{"--capture", Dir + "/v.mkv", "--trace", Dir + "/trace.txt", "--frame-hashes",
        Dir + "/also-trace.txt"},
       "--frame-hashes and --trace name the same file"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = Run(c.Args, "", StandIn);
    EXPECT_EQ(r.Status, 2) << c.Said;
    EXPECT_NE(r.Err.find(c.Said), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
  EXPECT_EQ(ReadFile(Dir + "/trace.txt"), "");
}

// A directory of frames takes one recording at a time: a second one into
// it fails at once and leaves the first one's frames alone.
TEST_F(Recording, OneRecordingAtATimeIntoADirectory) {
  AddModule();
  const std::string frames = Dir + "/frames";
  ASSERT_EQ(mkdir(frames.c_str(), 0700), 0);
  WriteFile(frames + "/frame-000007.png", "the first recording's");
  const int held = open(frames.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const ProgramResult r = Run({"--capture", frames + "/", "--key-at", "5"}, "", StandIn);
  close(held);
  EXPECT_EQ(r.Status, 3) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("another recording is writing into this directory"), std::string::npos)
      << r.Err;
  EXPECT_EQ(ReadFile(frames + "/frame-000007.png"), "the first recording's");
}

// The trace of a recording: a line for every refresh that ran the cues,
// numbered as the recording's refreshes, with the music where the recording
// had it (from the last scene's place in the song, order 23, on to the end
// of the tiny song and round again).
TEST_F(Recording, TraceHasALineForEveryRefresh) {
  AddModule();
  const std::string trace = Dir + "/trace.txt";
  const ProgramResult r =
      Run({"--capture", Dir + "/frames/", "--from", "11", "--trace", trace}, "", StandIn);
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  const std::string text = ReadFile(trace);
  ASSERT_EQ(text.rfind("# zolvi trace: time_ms refresh order row scene\n", 0), 0u) << text;
  std::vector<TraceEntry> lines;
  std::string error;
  ASSERT_TRUE(ParseTrace(text, lines, error)) << error;
  ASSERT_GE(lines.size(), 179u);
  EXPECT_LE(lines.size(), 182u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].Refresh, i);
    EXPECT_TRUE(lines[i].Scene == 11 || lines[i].Scene == 0) << "line " << i;
    if (i > 0) {
      EXPECT_GE(lines[i].TimeMs, lines[i - 1].TimeMs);
    }
  }
  EXPECT_EQ(lines.front().Order, 23u);
  EXPECT_EQ(lines[10].Scene, 11);
  EXPECT_GT(lines[50].Row, 0u);
  EXPECT_LT(lines.back().Order, 23u);  // round again

  // A trace that cannot be written is refused before the show.
  const ProgramResult bad = Run({"--trace", Dir + "/no-such-dir/trace.txt"}, "", StandIn);
  EXPECT_EQ(bad.Status, 2) << bad.Out << bad.Err;
  EXPECT_EQ(bad.Out, "");
  EXPECT_NE(bad.Err.find("cannot write the trace '" + Dir + "/no-such-dir/trace.txt'"),
            std::string::npos)
      << bad.Err;
}

TEST_F(Recording, TwoLosslessRecordingsAreBitIdentical) {
  AddModule();
  const ProgramResult a = Run({"--capture", Dir + "/a.mkv", "--key-at", "400"}, "", StandIn);
  const ProgramResult b = Run({"--capture", Dir + "/b.mkv", "--key-at", "400"}, "", StandIn);
  ASSERT_EQ(a.Status, 1) << a.Out << a.Err;
  ASSERT_EQ(b.Status, 1) << b.Out << b.Err;
  const std::string first = ReadFile(Dir + "/a.mkv");
  EXPECT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == ReadFile(Dir + "/b.mkv"));

  // Lossless: the video decodes to exactly the frames of a PNG recording.
  const ProgramResult c = Run({"--capture", Dir + "/frames/", "--key-at", "400"}, "", StandIn);
  ASSERT_EQ(c.Status, 1) << c.Out << c.Err;
  ProgramRunOptions decode;
  decode.Args = {"ffmpeg", "-v",       "error",    "-i",    Dir + "/a.mkv",
                 "-f",     "rawvideo", "-pix_fmt", "rgb24", Dir + "/a.rgb"};
  ASSERT_EQ(RunProgram(decode).Status, 0);
  const std::string decoded = ReadFile(Dir + "/a.rgb");
  const std::size_t frameBytes = 320 * 200 * 3;
  ASSERT_EQ(decoded.size() % frameBytes, 0u);
  ASSERT_GE(decoded.size() / frameBytes, 400u);
  for (const std::size_t frame : {0u, 1u, 250u, 399u}) {
    char name[48];
    std::snprintf(name, sizeof name, "/frames/frame-%06zu.png", frame);
    EXPECT_TRUE(decoded.compare(frame * frameBytes, frameBytes, PngPixels(Dir + name)) == 0)
        << frame;
  }
  // As many frames in the video as in the directory.
  const std::size_t frames = decoded.size() / frameBytes;
  char last[48], past[48];
  std::snprintf(last, sizeof last, "/frames/frame-%06zu.png", frames - 1);
  std::snprintf(past, sizeof past, "/frames/frame-%06zu.png", frames);
  EXPECT_TRUE(FileExists(Dir + last));
  EXPECT_FALSE(FileExists(Dir + past));
}

TEST_F(Recording, VideoRecordingKeepsThePixelsAndMarksTheAspect) {
  AddModule();
  const ProgramResult r = Run({"--capture", Dir + "/show.mp4", "--key-at", "20"}, "", StandIn);
  ASSERT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("Recording"), std::string::npos);
  ProgramRunOptions probe;
  probe.Args = {"ffprobe", "-hide_banner", Dir + "/show.mp4"};
  const ProgramResult p = RunProgram(probe);
  EXPECT_NE(p.Err.find("320x200 [SAR 6:5 DAR 48:25]"), std::string::npos) << p.Err;
  EXPECT_NE(p.Err.find("Audio: aac"), std::string::npos) << p.Err;
  EXPECT_FALSE(FileExists(Dir + "/show.mp4.part"));
}

}  // namespace
