// Music of the user's choice (--music) and songs fitted to the show's cues
// (--fit-cues), through the program over the stand-in scenes: which scene
// each recorded frame shows is told by its colour.
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "ShowFixture.h"
#include "XmFixture.h"
#include "display/ColourWidening.h"

namespace {

using Music = ShowFixture;

// The stand-in scenes' colours, scene 1 to 11 (tests/driver/standin).
constexpr Pixel16 SceneColours[11] = {0x001F, 0x07E0, 0xF800, 0x07FF, 0xF81F, 0xFFE0,
                                      0x8410, 0x4208, 0xFC00, 0x83F0, 0xFFFF};

// The scene a frame's colour belongs to; 0 for black (the cleared screen),
// -1 for none.
int SceneOfColour(const std::uint8_t* rgb) {
  std::uint8_t colour[3];
  if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) return 0;
  for (int scene = 1; scene <= 11; ++scene) {
    WidenToRgb24(&SceneColours[scene - 1], 1, colour);
    if (colour[0] == rgb[0] && colour[1] == rgb[1] && colour[2] == rgb[2]) return scene;
  }
  return -1;
}

struct SceneRun {
  int Scene;
  int Frames;
  bool operator==(const SceneRun&) const = default;
};

// The recording's frames as runs of one scene each.
std::vector<SceneRun> ScenesOf(const std::string& video) {
  ProgramRunOptions decode;
  decode.Args = {"ffmpeg",           "-v", "error",    "-nostdin", "-i",    video,   "-vf",
                 "crop=1:1:160:100", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"};
  const ProgramResult d = RunProgram(decode);
  std::vector<SceneRun> runs;
  for (std::size_t at = 0; at + 3 <= d.Out.size(); at += 3) {
    const int scene = SceneOfColour(reinterpret_cast<const std::uint8_t*>(d.Out.data() + at));
    if (runs.empty() || runs.back().Scene != scene)
      runs.push_back({scene, 1});
    else
      ++runs.back().Frames;
  }
  return runs;
}

// Each scene once, in order, the timed ones for their frame counts.
void ExpectTheWholeShowOnce(const std::vector<SceneRun>& runs) {
  ASSERT_EQ(runs.size(), 12u);
  EXPECT_EQ(runs[0], (SceneRun{0, 1})) << "the cleared screen first";
  for (int scene = 1; scene <= 11; ++scene) EXPECT_EQ(runs[scene].Scene, scene);
  for (int scene : {3, 4, 5, 6}) EXPECT_EQ(runs[scene].Frames, scene == 3 ? 60 : 61);
  EXPECT_EQ(runs[11].Frames, 180);
  // The scenes that wait for the music get their share of it.
  for (int scene : {1, 2, 7, 8, 9, 10}) EXPECT_GT(runs[scene].Frames, 5) << "scene " << scene;
}

std::string Describe(const std::vector<SceneRun>& runs) {
  std::string text;
  for (const SceneRun& run : runs)
    text += " " + std::to_string(run.Scene) + "x" + std::to_string(run.Frames);
  return text;
}

XmFixtureOptions Xm(int patterns, int rows, std::vector<std::uint8_t> orders, int speed) {
  return {.Patterns = patterns,
          .Rows = rows,
          .Orders = std::move(orders),
          .Restart = 0,
          .Speed = speed,
          .Bpm = 255,
          .NoteEvery = 4};
}

// Songs far from the show's 24 orders of 128 rows, each about 15 s long:
// fitted, every one plays the whole show through once and ends it as the
// show ends. The single pattern moves 30.72 show rows a song row, more
// than the scroller's 16-row cue and the 8 rows between the sprite's cues.
TEST_F(Music, FittedSongsOfAnyLayoutPlayTheShowOnce) {
  struct Song {
    const char* Name;
    std::vector<unsigned char> Bytes;
    bool AsInzolvi;
  };
  const Song songs[] = {
      {"inzolvi.xm", BuildXmFixture(Xm(3, 64, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}, 2)), true},
      {"long.xm", BuildXmFixture(Xm(1, 100, {0}, 15)), false},
      {"tune.mod",
       BuildModFixture(
           {.Patterns = 2, .Orders = {0, 1, 0, 1, 0, 1}, .Speed = 4, .Bpm = 255, .NoteEvery = 4}),
       false},
      // Two tunes in one file, as games keep them: the first (six orders)
      // ends by jumping back to its start, and the show spans it alone.
      {"two-tunes.mod",
       BuildModFixture({.Patterns = 3,
                        .Orders = {0, 1, 0, 1, 0, 2, 1, 1, 1, 1, 1, 1},
                        .Speed = 4,
                        .Bpm = 255,
                        .NoteEvery = 4,
                        .JumpPattern = 2,
                        .JumpTo = 0}),
       false},
  };
  // The user's music from where the program starts, not from --data.
  const std::string here = Dir + "/here";
  ASSERT_TRUE(std::filesystem::create_directories(here));
  WorkingDirectory = here;
  std::vector<std::future<ProgramResult>> runs;
  for (const Song& song : songs) {
    WriteFile((song.AsInzolvi ? Dir : here) + "/" + song.Name,
              std::string(song.Bytes.begin(), song.Bytes.end()));
    // A song that left the show waiting would be ended by the key, long
    // after the show's own end (about 1250 refreshes).
    std::vector<std::string> args = {"--fit-cues", "--key-at", "3000", "--capture",
                                     Dir + "/" + song.Name + ".mkv"};
    if (!song.AsInzolvi) args.insert(args.end(), {"--music", song.Name});
    runs.push_back(std::async(std::launch::async, [this, args] { return Run(args, "", StandIn); }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(songs[i].Name);
    const ProgramResult r = runs[i].get();
    EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
    const std::vector<SceneRun> scenes = ScenesOf(Dir + "/" + songs[i].Name + ".mkv");
    ExpectTheWholeShowOnce(scenes);
    std::printf("%s:%s\n", songs[i].Name, Describe(scenes).c_str());
  }
}

TEST_F(Music, TheUsersMusicFailsAsTheShowsOwnDoes) {
  AddModule();  // an inzolvi.xm that would play
  const ProgramResult missing = Run({"--music", Dir + "/nothing.it"}, "", StandIn);
  EXPECT_EQ(missing.Status, 5) << missing.Out << missing.Err;
  EXPECT_NE(missing.Out.find("Loading music\nMIDAS error: File does not exist\n"),
            std::string::npos)
      << missing.Out;
  EXPECT_EQ(missing.Err.find("--data"), std::string::npos) << "no hint at the data directory";

  WriteFile(Dir + "/readme.s3m", ReadFile(ZOLVI_SOURCE_DIR "/README.md"));
  const ProgramResult text = Run({"--music", Dir + "/readme.s3m"}, "", StandIn);
  EXPECT_EQ(text.Status, 5) << text.Out << text.Err;
  EXPECT_NE(text.Out.find("Loading music\nMIDAS error: Invalid module file\n"), std::string::npos)
      << text.Out;

  // A MOD plays as the user's music, and is still no inzolvi.xm.
  const std::vector<unsigned char> mod = BuildModFixture();
  WriteFile(Dir + "/tune.mod", std::string(mod.begin(), mod.end()));
  const ProgramResult played = Run(
      {"--music", Dir + "/tune.mod", "--capture", Dir + "/frames/", "--key-at", "3"}, "", StandIn);
  EXPECT_EQ(played.Status, 1) << played.Out << played.Err;
  WriteFile(Dir + "/inzolvi.xm", std::string(mod.begin(), mod.end()));
  const ProgramResult refused = Run({}, "", StandIn);
  EXPECT_EQ(refused.Status, 5) << refused.Out << refused.Err;
  EXPECT_NE(refused.Out.find("Loading music\nMIDAS error: "), std::string::npos) << refused.Out;
}

}  // namespace
