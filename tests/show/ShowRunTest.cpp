// The show end to end through the program, recorded on virtual time with the
// stand-in data set: the console transcript, the exit status, the frame at
// which every scene begins (from its cue, read off the music's position at
// each refresh, or from the frame counts), the first frames of every scene,
// a key pressed at a chosen frame, and a start at each later scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "ShowHarness.h"
#include "archive/PackArchive.h"
#include "archive/PictureLoaders.h"
#include "driver/Buffers.h"
#include "driver/CueTimes.h"
#include "driver/PictureSizes.h"
#include "driver/Scenes.h"
#include "driver/scenes/Loading.h"
#include "driver/scenes/OpeningScenes.h"
#include "effects/Compositing.h"
#include "support/TempDir.h"

namespace {

using namespace showtest;
namespace fs = std::filesystem;

constexpr int DisplayRate = 70;
constexpr std::uint32_t LastCueTime = MorphEndFrom;  // the polyhedron's end

// The end cues of the scenes that end by the music (Part of the show's
// sequence table), on the music time position x 128 + row.
bool EndCueHolds(int scene, std::uint32_t t) {
  switch (scene) {
    case 1:
      return TitleInFrom <= t && t < TitleInUntil;  // title comes in
    case 2:
      return t >= CreditsFrom;  // credits
    case 7:
      return ScrollerEndFrom <= t && t < ScrollerEndUntil;  // scroller ends
    case 8:
      return t >= BlurEndFrom;  // blur ends
    case 9:
      return t >= RingsEndFrom;  // rings end
    case 10:
      return t >= LastCueTime;  // polyhedron ends
    default:
      return false;
  }
}
constexpr int FrameCounts[SceneCount] = {0, 0, 60, 61, 61, 61, 0, 0, 0, 0, 180};

// Refreshes at which a scene's first and last frames are shown.
struct SceneSpan {
  int First;
  int Last;
  int Frames() const { return Last - First + 1; }
};

// On virtual time every frame takes one refresh. A scene whose cue is
// tested after the frame shows its last frame in the first refresh in which
// the cue holds; the wave disc tests its cue before drawing, against the
// refresh of the frame before, which comes to the same. The next scene's
// first frame is shown in the refresh after.
std::vector<SceneSpan> ExpectedSpans(const std::vector<MusicPoint>& music) {
  std::vector<SceneSpan> spans;
  int first = 1;
  for (int scene = 1; scene <= SceneCount; ++scene) {
    int last = -1;
    if (FrameCounts[scene - 1] > 0) {
      last = first + FrameCounts[scene - 1] - 1;
    } else {
      for (int r = first; r < static_cast<int>(music.size()); ++r) {
        if (EndCueHolds(scene, music[static_cast<std::size_t>(r)].Time())) {
          last = r;
          break;
        }
      }
    }
    if (last < 0) return {};
    spans.push_back({first, last});
    first = last + 1;
  }
  return spans;
}

// What the scenes draw, rendered in this process from the same data.
struct SceneLook {
  RgbFrame First;
  RgbFrame Second;
  RgbFrame Last;  // after `frames` frames, when asked for
};

SceneLook DrawScene(int scene, int frames = 2) {
  const SceneEntry& entry = ShowScenes[scene - 1];
  SceneLook look;
  if (entry.Start) entry.Start();
  for (int frame = 1; frame <= frames; ++frame) {
    entry.DrawFrame();
    if (frame == 1) look.First = Widen(OutputFrame);
    if (frame == 2) look.Second = Widen(OutputFrame);
    if (frame == frames) look.Last = Widen(OutputFrame);
    if (entry.AfterPresent) entry.AfterPresent();
  }
  return look;
}

bool SameFrame(const RgbFrame& shown, const RgbFrame& expected) {
  return !shown.empty() && shown == expected;
}

// Copies the data set into a fresh directory, with changes.
CTempDir DataCopy(const std::function<void(const std::string&)>& change) {
  CTempDir dir("data");
  for (const auto& file : fs::directory_iterator(DataDir())) {
    if (file.is_regular_file()) fs::copy_file(file.path(), dir / file.path().filename().string());
  }
  change(dir.Path().string());
  return dir;
}

// The recorder writes a refresh's frame when the next refresh begins, and
// the show ends within the refresh of its last frame: a recording may stop
// one frame short. When the frame is there it must be the right one.
void ExpectFinalFrame(const RgbFrame& shown, const RgbFrame& expected) {
  if (shown.empty()) {
    std::printf("note: the recording ends before the show's last presented frame\n");
    return;
  }
  EXPECT_EQ(shown, expected) << "the last frame";
}

class ShowRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadShowData(); }
};

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Pixel16> ToPixels16(const std::uint8_t* rgb, std::size_t pixels) {
  std::vector<Pixel16> out(pixels);
  for (std::size_t i = 0; i < pixels; ++i)
    out[i] = ToPixel16(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return out;
}

std::vector<Pixel16> PackPixels(const char* name) {
  const ByteBuffer bytes = ThePack.Extract(name);
  const std::int32_t size = ThePack.GetEntrySize(name);
  if (!bytes || size < 0) return {};
  return ToPixels16(bytes.get(), static_cast<std::size_t>(size) / 3);
}

std::vector<Pixel16> LoosePixels(const char* name) {
  const std::vector<std::uint8_t> bytes = FileBytes(DataDir() + "/" + name);
  return ToPixels16(bytes.data(), bytes.size() / 3);
}

std::vector<std::uint8_t> AlphaOf(const std::vector<Pixel16>& picture, int width, int height) {
  std::vector<std::uint8_t> alpha(picture.size());
  BuildAlphaChannel(picture.data(), alpha.data(), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), 1);
  return alpha;
}

template <typename T>
std::vector<T> Held(const T* buffer, std::size_t count) {
  return std::vector<T>(buffer, buffer + count);
}

// First in the file: the scenes drawn by the later tests change some of
// these buffers (the blur writes into the window).
TEST_F(ShowRun, LoadingFillsEveryBufferFromItsSource) {
  struct PictureCase {
    const char* Name;
    bool InPack;
    Pixel16* Buffer;
    std::size_t Pixels;
  };
  const PictureCase pictures[] = {
      {"zolvi.raw", true, SpritePicture, SpriteSize.Pixels()},  // replaces "Zolvia.raw"
      {"credits1.RAW", true, Credits1Picture, FramePixels},
      {"credits2.RAW", true, Credits2Picture, FramePixels},
      {"credits3.RAW", true, Credits3Picture, FramePixels},
      {"boy.RAW", true, BoyPicture, FramePixels},
      {"start.RAW", true, TitlePicture, FramePixels},
      {"slutt.RAW", true, EndPicture, FramePixels},
      {"t1.raw", false, LoadScratch, FramePixels},  // read twice, the last time into the scratch
      {"logo.raw", false, LogoPicture, FramePixels},
      {"logo2.raw", false, Logo2Picture, FramePixels},
      {"bbilde.raw", false, BackPicture, FramePixels},
      {"tpan.raw", false, PanelPicture, PanelSize.Pixels()},
      {"font.raw", false, FontPicture, FontPictureSize.Pixels()},
      {"blur1.RAW", false, WaveTexture, WaveTextureSize.Pixels()},
  };
  for (const PictureCase& c : pictures) {
    const std::vector<Pixel16> expected = c.InPack ? PackPixels(c.Name) : LoosePixels(c.Name);
    EXPECT_EQ(expected.size(), c.Pixels) << c.Name;
    EXPECT_EQ(Held(c.Buffer, c.Pixels), expected) << c.Name;
  }

  struct AlphaCase {
    const char* Name;
    bool InPack;
    std::uint8_t* Alpha;
    PictureSize Size;
  };
  const AlphaCase alphas[] = {
      {"t1.raw", false, DissolveMap1, FrameSize},    {"t2.raw", false, DissolveMap2, FrameSize},
      {"t3.raw", false, DissolveMap3, FrameSize},    {"godbak.RAW", true, BackdropAlpha, FrameSize},
      {"Zolvia.raw", true, SpriteAlpha, SpriteSize},
  };
  for (const AlphaCase& c : alphas) {
    const std::vector<Pixel16> picture = c.InPack ? PackPixels(c.Name) : LoosePixels(c.Name);
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(c.Size.Pixels())) << c.Name;
    EXPECT_EQ(Held(c.Alpha, picture.size()), AlphaOf(picture, c.Size.Width, c.Size.Height))
        << c.Name;
  }

  const std::vector<std::uint8_t> wide = FileBytes(DataDir() + "/kvt.raw");
  const int wideWidth = WidePictureSize.Width;
  ASSERT_EQ(wide.size(), static_cast<std::size_t>(WidePictureSize.Pixels()) * 3);
  for (int row = 0; row < WidePictureSize.Height; ++row) {
    for (int column = 0; column < wideWidth; ++column) {
      const std::uint8_t* p = &wide[static_cast<std::size_t>(row * wideWidth + column) * 3];
      const Pixel32 pixel = ToPixel32(p[0], p[1], p[2]);
      ASSERT_EQ(WidePicture[row * wideWidth + column], pixel) << column << "," << row;
      if (column < FrameSize.Width) {
        ASSERT_EQ(WideWindow[row * FrameSize.Width + column], pixel) << column << "," << row;
      }
    }
  }
  EXPECT_EQ(WaveImage.GetFormat(), RGB16I);
  EXPECT_EQ(WaveImage.GetWidth(), WaveTextureSize.Width);
  EXPECT_EQ(WaveImage.GetHeight(), WaveTextureSize.Height);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(WaveBuffer), WaveImage.GetData());
}

TEST_F(ShowRun, WholeShowRecordedFrameByFrame) {
#ifdef ZOLVI_SANITIZED
  GTEST_SKIP() << "the whole show is recorded by the normal build only";
#endif
  const CTempDir dir("show");
  const std::string video = dir / "show.mkv";
  const ProgramResult run = RunZolvi({"--data", DataDir(), "--capture", video});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(Lines(run.Out), NormalRunTranscript());

  const std::vector<MusicPoint> music =
      MusicAtRefreshes(DataDir() + "/inzolvi.xm", 0, 40 * 60 * DisplayRate, LastCueTime);
  const std::vector<SceneSpan> spans = ExpectedSpans(music);
  ASSERT_EQ(spans.size(), static_cast<std::size_t>(SceneCount)) << "the music never reaches a cue";
  for (int scene : {3, 4, 5, 6}) EXPECT_EQ(spans[scene - 1].Frames(), scene == 3 ? 60 : 61);
  EXPECT_EQ(spans[10].Frames(), 180);

  // Every scene's first two frames where its cue or frame count puts
  // them, and the very last frame of the show with nothing after it.
  std::vector<int> wanted;
  for (const SceneSpan& span : spans) {
    wanted.push_back(span.First);
    wanted.push_back(span.First + 1);
  }
  wanted.push_back(spans.back().Last);
  wanted.push_back(spans.back().Last + 1);
  const std::vector<RgbFrame> shown = DecodeFrames(video, wanted);

  std::vector<SceneLook> looks;
  looks.push_back(DrawScene(1, spans[0].Frames()));
  for (int scene = 2; scene <= SceneCount; ++scene) {
    looks.push_back(DrawScene(scene, scene == SceneCount ? 180 : 2));
  }
  for (int scene = 1; scene <= SceneCount; ++scene) {
    const SceneSpan& span = spans[static_cast<std::size_t>(scene - 1)];
    const SceneLook& look = looks[static_cast<std::size_t>(scene - 1)];
    const std::size_t at = static_cast<std::size_t>(2 * (scene - 1));
    EXPECT_TRUE(SameFrame(shown[at], look.First))
        << "scene " << scene << " does not begin at refresh " << span.First;
    EXPECT_TRUE(SameFrame(shown[at + 1], look.Second))
        << "scene " << scene << "'s second frame is not at refresh " << span.First + 1;
  }
  ExpectFinalFrame(shown[shown.size() - 2], looks.back().Last);
  EXPECT_TRUE(shown.back().empty()) << "a frame after the last scene";

  const double seconds = static_cast<double>(spans.back().Last + 1) / DisplayRate;
  std::printf("the show: %d refreshes, %.1f s at %d Hz; scenes begin at", spans.back().Last + 1,
              seconds, DisplayRate);
  for (const SceneSpan& span : spans) std::printf(" %d", span.First);
  std::printf("\n");
}

// The first frames of the scenes in order: which ones a key pending from
// scene 1 on still lets through.
TEST_F(ShowRun, KeyPendingEndsEveryLaterSceneAtItsFirstTest) {
  const CTempDir scratch("key");
  const std::string dir = scratch.Path().string();
  const ProgramResult run = RunZolvi({"--data", DataDir(), "--key-at", "10", "--capture", dir});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(Lines(run.Out), NormalRunTranscript());

  const SceneLook disc = DrawScene(1, 10);
  EXPECT_TRUE(SameFrame(ReadPng(FramePath(dir, 10)), disc.Last)) << "the disc's tenth frame";
  // The title scene and the credits dissolves after the first end at their
  // head test; the title-to-credits dissolve, the scroller and the blur
  // test the key after their first frame.
  EXPECT_TRUE(SameFrame(ReadPng(FramePath(dir, 11)), Widen(TitlePicture)));
  EXPECT_TRUE(SameFrame(ReadPng(FramePath(dir, 12)), DrawScene(7, 1).First)) << "scroller";
  ExpectFinalFrame(ReadPng(FramePath(dir, 13)), DrawScene(8, 1).First);
  EXPECT_FALSE(fs::exists(FramePath(dir, 14))) << "nothing is drawn after the blur's frame";
}

// Hashes of `count` frames of a video from frame `first` on, and its sound
// as 16-bit stereo samples.
std::vector<std::string> FrameHashes(const std::string& video, int first, int count) {
  ProgramRunOptions o;
  // Seeking to half a refresh before the frame starts the decoding there.
  const std::string at = std::to_string((first - 0.5) / DisplayRate);
  o.Args = {"ffmpeg", "-v",       "error", "-nostdin", "-ss",       first > 0 ? at : "0",
            "-i",     video,      "-map",  "0:v",      "-frames:v", std::to_string(count),
            "-f",     "framemd5", "-"};
  std::vector<std::string> hashes;
  for (const std::string& line : Lines(RunProgram(o).Out)) {
    if (line.empty() || line[0] == '#') continue;
    hashes.push_back(line.substr(line.rfind(',') + 1));
  }
  return hashes;
}
std::string Samples(const std::string& video) {
  ProgramRunOptions o;
  o.Args = {"ffmpeg", "-v", "error", "-nostdin", "-i", video, "-map", "0:a", "-f", "s16le", "-"};
  return RunProgram(o).Out;
}
// Bytes of sound before refresh `refresh`, counted from the show's start.
std::size_t SoundBefore(int refresh) {
  return static_cast<std::size_t>(refresh) * 48000 / DisplayRate * 4;
}

// A start at a later scene shows and sounds exactly what the whole run does
// from that scene on: the scenes before it run first, unseen and unheard,
// and leave their variables, the buffers and the music (to the sample) as
// a whole run leaves them. Its recording is the whole run's from the
// refresh before the scene's first frame, which shows the cleared screen.
// Compared over the first refreshes; a key then ends the later start.
TEST_F(ShowRun, ALaterStartIsTheWholeRunFromThatScene) {
#ifdef ZOLVI_SANITIZED
  GTEST_SKIP() << "the whole show is recorded by the normal build only";
#endif
  constexpr int Compared = 250;
  const CTempDir dir("from");
  const std::vector<int> starts = {2, 4, 7, 8, 10, 11};
  // Each run records, then reads its frames and sound back; all at once.
  struct Recorded {
    ProgramResult Run;
    std::vector<std::string> Frames;
    std::string Sound;
  };
  const auto record = [&](int scene) {
    const std::string video = dir / ("from" + std::to_string(scene) + ".mkv");
    std::vector<std::string> args = {"--data", DataDir(), "--capture", video};
    if (scene > 1)
      args.insert(args.end(),
                  {"--from", std::to_string(scene), "--key-at", std::to_string(Compared)});
    Recorded r;
    r.Run = RunZolvi(args);
    if (scene > 1) r.Frames = FrameHashes(video, 0, Compared);
    r.Sound = Samples(video);
    return r;
  };
  std::future<Recorded> whole = std::async(std::launch::async, record, 1);
  std::vector<std::future<Recorded>> later;
  for (int scene : starts) later.push_back(std::async(std::launch::async, record, scene));
  const std::vector<SceneSpan> spans = ExpectedSpans(
      MusicAtRefreshes(DataDir() + "/inzolvi.xm", 0, 40 * 60 * DisplayRate, LastCueTime));
  ASSERT_EQ(spans.size(), static_cast<std::size_t>(SceneCount));
  const int wholeRefreshes = spans.back().Last + 1;
  const Recorded wholeRun = whole.get();
  ASSERT_EQ(wholeRun.Run.Status, 1) << wholeRun.Run.Err;
  const std::string wholeVideo = dir / "from1.mkv";
  // The whole run's frames from each scene's first on.
  std::vector<std::future<std::vector<std::string>>> windows;
  for (int scene : starts) {
    const int first = spans[static_cast<std::size_t>(scene - 1)].First;
    windows.push_back(std::async(std::launch::async, FrameHashes, wholeVideo, first,
                                 std::min(Compared - 1, wholeRefreshes - first)));
  }
  const std::string cleared = FrameHashes(wholeVideo, 0, 1).at(0);

  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int scene = starts[i];
    SCOPED_TRACE("--from " + std::to_string(scene));
    const Recorded run = later[i].get();
    EXPECT_EQ(run.Run.Status, 1) << run.Run.Err;
    EXPECT_EQ(Lines(run.Run.Out), NormalRunTranscript());
    const std::vector<std::string> window = windows[i].get();
    const int first = spans[static_cast<std::size_t>(scene - 1)].First;
    const int count = std::min(Compared - 1, wholeRefreshes - first);
    ASSERT_EQ(window.size(), static_cast<std::size_t>(count));
    ASSERT_GE(run.Frames.size(), static_cast<std::size_t>(count + 1));
    EXPECT_EQ(run.Frames[0], cleared) << "the cleared screen";
    EXPECT_EQ(std::vector<std::string>(run.Frames.begin() + 1, run.Frames.begin() + 1 + count),
              window);
    // The sound of the same refreshes, from the one before the first frame.
    const std::size_t from = SoundBefore(first - 1);
    // The last refresh of the show may round to a sample less.
    const std::size_t length = std::min(SoundBefore(first + count) - from, run.Sound.size());
    EXPECT_LE(SoundBefore(first + count) - from - length, 4u);
    ASSERT_GE(wholeRun.Sound.size(), from + length);
    EXPECT_TRUE(wholeRun.Sound.compare(from, length, run.Sound, 0, length) == 0);
  }
}

TEST_F(ShowRun, LoadingFailuresEndTheRunWithTheirStatus) {
  const std::vector<std::string> loading = LoadingTranscript();
  const auto upTo = [&](std::size_t loadingLines, const char* last) {
    std::vector<std::string> lines = {"Initializing MIDAS Sound System", "Loading music"};
    lines.insert(lines.end(), loading.begin(), loading.begin() + static_cast<long>(loadingLines));
    lines.push_back(last);
    return lines;
  };
  struct Case {
    const char* Name;
    std::function<void(const std::string&)> Change;
    int Status;
    std::vector<std::string> Out;
  };
  const Case cases[] = {
      {"a pack that is not a pack",
       [](const std::string& dir) {
         std::ofstream(dir + "/zolvi.pm", std::ios::binary) << std::string(64, '\0');
       },
       255, upTo(0, "krise!!!! Zolvi er ikke her...")},
      {"a pack without the pictures", [](const std::string& dir) { fs::remove(dir + "/zolvi.pm"); },
       255, upTo(6, "Error loading texture")},
      {"no font picture", [](const std::string& dir) { fs::remove(dir + "/font.raw"); }, 1,
       upTo(22, "Error loading texture")},
      {"no wide picture", [](const std::string& dir) { fs::remove(dir + "/kvt.raw"); }, 1,
       upTo(29, "Error loading texture")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const CTempDir data = DataCopy(c.Change);
    const CTempDir capture("fail");
    const ProgramResult run =
        RunZolvi({"--data", data.Path().string(), "--capture", capture.Path().string()});
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_EQ(Lines(run.Out), c.Out);
  }
}

}  // namespace
