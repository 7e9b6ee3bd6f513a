// How a run ends when the music, the data or the machine will not let the
// show reach its end: a recording that ends by itself with its own status,
// files that are not what they seem, signals, a full disk, a bound on the
// recording's length, and the scratch files a dead recording leaves.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ModuleFixtures.h"
#include "ShowFixture.h"

namespace {

namespace fs = std::filesystem;

const std::string ShowTail = "a\nb\nc\nd\na\nb\nc\nd\ne\n";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ffmpeg reads the whole file without a complaint.
bool Decodes(const std::string& path) {
  ProgramRunOptions decode;
  decode.Args = {"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"};
  const ProgramResult r = RunProgram(decode);
  return r.Status == 0 && r.Err.empty();
}

double SecondsIn(const std::string& path) {
  ProgramRunOptions probe;
  probe.Args = {"ffprobe",         "-v",  "error",   "-show_entries",
                "format=duration", "-of", "csv=p=0", path};
  const ProgramResult r = RunProgram(probe);
  return r.Status == 0 ? std::atof(r.Out.c_str()) : -1.0;
}

// Hidden scratch directories of recordings in `dir`.
std::vector<std::string> ScratchIn(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.' && Has(name, ".zolvi-")) found.push_back(name);
  }
  return found;
}

// --- The unsuitable modules of tests/song, each through a real recording.

struct Ending {
  const char* Module;
  int Status;
  std::vector<std::string> Errors;  // each found on standard error
  int Stops = 0;                    // the scene the last progress line names
};

// The modules the sound kit cannot load end at once; the others are played
// until the show can go no further, bounded by --max-length should the
// watch miss.
const Ending Endings[] = {
    {"whole.xm", 1, {}},
    {"rows64.xm",
     4,
     {"zolvi: the song's patterns have 64 rows: the show will wait in scene 7 for order 12 row "
      "96\n",
      "zolvi: the show can go no further: the music has looped back to order 0 without reaching "
      "order 12 row 96, which scene 7 waits for (CueScrollerEnd); the recording ends here\n",
      "frames, scene 7, order "},
     7},
    {"two-orders.xm",
     4,
     {"zolvi: the song has only 2 orders: the show will wait in scene 1 for order 2 row 0\n",
      "looped back to order 0 without reaching order 2 row 0, which scene 1 waits for "
      "(CueTitleIn)"},
     1},
    // The player makes up order 0 for an empty order list; it has one order.
    {"no-orders.xm",
     4,
     {"zolvi: the song has only 1 order: the show will wait in scene 1 for order 2 row 0\n",
      "looped back to order 0 without reaching order 2 row 0"},
     1},
    {"no-patterns.xm",
     4,
     {"zolvi: the module has no patterns: the show will wait in scene 1 for order 2 row 0\n",
      "the music has stopped at order 0 row 0 without reaching order 2 row 0, which scene 1 "
      "waits for (CueTitleIn)"},
     1},
    // A module that ends early plays as far as it goes, and is said to.
    {"cut-sample.xm",
     1,
     {"zolvi: inzolvi.xm is a damaged XM module: the file ends inside its instruments or "
      "samples; it plays as far as it goes\n"}},
    {"cut-short.xm",
     5,
     {"zolvi: inzolvi.xm is a damaged XM module: the file ends inside its header or order "
      "table\n"}},
    {"random.xm", 5, {"zolvi: inzolvi.xm is not a music module (the show plays XM modules)\n"}},
    {"protracker.xm",
     5,
     {"zolvi: inzolvi.xm is a ProTracker MOD module; the show plays XM modules\n"}},
    {"empty.xm", 5, {"zolvi: inzolvi.xm is empty\n"}},
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.Module; }

class UnsuitableModule : public ShowFixture, public testing::WithParamInterface<Ending> {};

TEST_P(UnsuitableModule, EndsARecordingByItself) {
  const Ending& e = GetParam();
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  const ModuleFixture module = ModuleFixtureNamed(e.Module);
  ASSERT_TRUE(
      WriteFile(Dir + "/inzolvi.xm", std::string(module.Bytes.begin(), module.Bytes.end())));
  const std::string video = Dir + "/out.mkv";
  const ProgramResult r = Run({"--capture", video, "--max-length", "3m"});
  EXPECT_EQ(r.Status, e.Status) << r.Out << r.Err;
  for (const std::string& line : e.Errors) EXPECT_TRUE(Has(r.Err, line)) << line << "\n" << r.Err;
  // The last progress line says where the show stopped, not the scenes the
  // runner passed through on its way out.
  const std::size_t last = r.Err.rfind("Recording ");
  if (e.Stops != 0) {
    ASSERT_NE(last, std::string::npos) << r.Err;
    const std::string line = r.Err.substr(last, r.Err.find('\n', last) - last);
    EXPECT_TRUE(Has(line, ", scene " + std::to_string(e.Stops) + ", ")) << line;
  }
  EXPECT_FALSE(Has(r.Out, "zolvi:")) << r.Out;  // the console keeps its own lines
  if (e.Status == 5) {
    EXPECT_TRUE(EndsWith(r.Out, "Loading music\nMIDAS error: Invalid module file\n")) << r.Out;
    EXPECT_FALSE(FileExists(video));
    return;
  }
  // Ended as by a key: the shutdown lines follow, and the video is whole.
  EXPECT_TRUE(EndsWith(r.Out, ShowTail)) << r.Out;
  EXPECT_EQ(Has(r.Err, "can go no further"), e.Status == 4) << r.Err;
  EXPECT_TRUE(Decodes(video));
  EXPECT_TRUE(ScratchIn(Dir).empty());
}

// Named after the module: "rows64", "twoorders".
std::string CaseName(const testing::TestParamInfo<Ending>& test) {
  std::string name;
  for (const char* c = test.param.Module; *c && *c != '.'; ++c)
    if (*c != '-') name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UnsuitableModule, testing::ValuesIn(Endings), CaseName);

// --- Files that are not what they seem.

using Refusal = ShowFixture;

// A pipe (no writer), a directory and a device under the name of the music,
// the pack or a loose picture: each is refused at once with the show's own
// line, and the reason on standard error; nothing is put in its place.
TEST_F(Refusal, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  struct Role {
    const char* File;
    int Status;
    const char* Line;     // the end of standard output
    std::string Because;  // on standard error, before the kind
  };
  const Role roles[] = {
      {"inzolvi.xm", 5, "Loading music\nMIDAS error: ", "zolvi: inzolvi.xm is "},
      {"zolvi.pm", 255, "krise!!!! Zolvi er ikke her...\n", "zolvi: " + Dir + "/zolvi.pm is "},
      {"t2.raw", 1, "Error loading texture\n", "zolvi: cannot load the picture t2.raw: it is "},
  };
  const std::pair<const char*, const char*> kinds[] = {
      {"pipe", "a named pipe"}, {"directory", "a directory"}, {"device", "a device"}};
  for (const Role& role : roles) {
    for (const auto& [kind, described] : kinds) {
      SCOPED_TRACE(std::string(role.File) + " as " + kind);
      AddModule();
      const std::string path = Dir + "/" + role.File;
      const std::string saved = ReadFile(path);
      fs::remove(path);
      if (std::string(kind) == "pipe")
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      else if (std::string(kind) == "directory")
        fs::create_directory(path);
      else
        fs::create_symlink("/dev/zero", path);
      ProgramResult r = Run({"--nosound"});
      EXPECT_EQ(r.Status, role.Status) << r.Out << r.Err;
      EXPECT_TRUE(Has(r.Out.substr(r.Out.size() > 60 ? r.Out.size() - 60 : 0), role.Line)) << r.Out;
      EXPECT_TRUE(Has(r.Err, role.Because + described)) << r.Err;
      EXPECT_FALSE(fs::is_regular_file(path));
      fs::remove(path);
      WriteFile(path, saved);
    }
  }
  // Links to regular files are followed: the run goes on to the display,
  // which there is none of here.
  for (const char* file : {"inzolvi.xm", "zolvi.pm", "t2.raw"}) {
    fs::rename(Dir + "/" + file, Dir + "/real-" + file);
    fs::create_symlink("real-" + std::string(file), Dir + "/" + file);
  }
  const ProgramResult linked = Run({"--nosound"});
  EXPECT_EQ(linked.Status, 1) << linked.Out << linked.Err;
  EXPECT_TRUE(EndsWith(linked.Out, "Mode not supported.\n")) << linked.Out;
}

// --- Recordings that end early keep what they have.

using EarlyEnd = ShowFixture;

// A long show on the stand-in scenes, interrupted once the recording runs:
// the show ends as for a key, the video is finished and decodes, and the
// status tells the signal.
TEST_F(EarlyEnd, AnInterruptedRecordingKeepsItsPart) {
  WriteTinyModule(Dir + "/inzolvi.xm", 24, 128, 6, 125);  // six minutes of show
  const std::pair<const char*, int> signals[] = {{"INT", 130}, {"TERM", 143}};
  for (const auto& [name, status] : signals) {
    SCOPED_TRACE(name);
    const std::string video = Dir + "/show-" + name + ".mkv";
    ProgramRunOptions o;
    // Started in the background, signalled once its first progress line is
    // out, then waited for: the shell prints its exit status.
    o.Args = {"sh",
              "-c",
              "\"$0\" --data \"$1\" --capture \"$2\" >\"$1/out-$3\" 2>\"$1/err-$3\" & pid=$!\n"
              "n=0; until grep -q Recording \"$1/err-$3\" || [ $n -gt 1200 ]; do sleep 0.05; "
              "n=$((n+1)); done\n"
              "kill -$3 $pid; wait $pid; echo $?",
              StandIn,
              Dir,
              video,
              name};
    o.Env = {{"DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};
    const ProgramResult r = RunProgram(o);
    // Each run has files of its own: the next one must not find this one's
    // progress line and be signalled before it has begun.
    const std::string out = ReadFile(Dir + "/out-" + name), err = ReadFile(Dir + "/err-" + name);
    EXPECT_EQ(r.Out, std::to_string(status) + "\n") << r.Err << err;
    EXPECT_TRUE(EndsWith(out, ShowTail)) << out;
    EXPECT_TRUE(Has(err, std::string("zolvi: the recording was interrupted (SIG") + name +
                             "): " + video + " holds only the part recorded, the first "))
        << err;
    EXPECT_TRUE(Decodes(video));
    EXPECT_GT(SecondsIn(video), 9.9);  // at least up to its first progress line
    EXPECT_TRUE(ScratchIn(Dir).empty());
  }
}

// The largest file the process may write (ulimit -f) stands in for a full
// disk: the recording ends while the file can still be finished, keeps it,
// and fails with status 3.
TEST_F(EarlyEnd, ARecordingOutOfRoomEndsWithAValidPart) {
  if (!AddPictures()) GTEST_SKIP() << "no data set built";
  WriteFile(Dir + "/inzolvi.xm", ReadFile(ZOLVI_BINARY_DIR "/data/inzolvi.xm"));
  constexpr long long Limit = 20'000'000;
  const std::string video = Dir + "/show.mkv";
  ProgramRunOptions o;
  o.Args = {"prlimit", "--fsize=" + std::to_string(Limit), Zolvi, "--data", Dir, "--capture",
            video};
  o.Env = {{"DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};
  const ProgramResult r = RunProgram(o);
  if (r.Status == 127 || Has(r.Err, "prlimit: ")) GTEST_SKIP() << "no prlimit: " << r.Err;
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_TRUE(Has(r.Err, "would grow past the largest file this process may write")) << r.Err;
  EXPECT_TRUE(Has(r.Err, video + " holds only the part recorded, the first ")) << r.Err;
  EXPECT_TRUE(EndsWith(r.Out, ShowTail)) << r.Out;
  EXPECT_LT(static_cast<long long>(fs::file_size(video)), Limit);
  EXPECT_TRUE(Decodes(video));
  EXPECT_GT(SecondsIn(video), 2.0);
  EXPECT_TRUE(ScratchIn(Dir).empty());
}

// --max-length: exactly that many refreshes of pictures and sound, then the
// show ends as for a key, with the show's own status.
TEST_F(EarlyEnd, MaxLengthBoundsARecordingExactly) {
  AddModule();
  const std::string frames = Dir + "/frames/";
  const ProgramResult r = Run({"--capture", frames, "--max-length", "1.5"}, "", StandIn);
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(EndsWith(r.Out, ShowTail)) << r.Out;
  EXPECT_TRUE(Has(r.Err, "the recording has reached the length it was given, 0:01.5 of the show"))
      << r.Err;
  EXPECT_TRUE(FileExists(frames + "frame-000104.png"));
  EXPECT_FALSE(FileExists(frames + "frame-000105.png"));
  const std::string wav = ReadFile(frames + "sound.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ((wav.size() - 44) / 4, 105u * 48000 / 70);
}

// A video's scratch files live beside it, not in $TMPDIR; what a dead
// recording left there goes with the next recording, what a live one
// holds stays, and so does one a live recording has made and not yet
// locked, and a directory with anything else in it.
TEST_F(EarlyEnd, ScratchStaysBesideTheVideoAndDeadLeftoversGo) {
  AddModule();
  const std::string tmp = Dir + "/tmp", target = Dir + "/rec";
  fs::create_directories(tmp);
  fs::create_directories(target);
  const std::string dead = target + "/.show.mkv.zolvi-999999-abcdef",
                    live = target + "/.show.mkv.zolvi-1-ghijkl",
                    other = target + "/.show.mkv.zolvi-999998-mnopqr",
                    starting = target + "/.other.mkv.zolvi-" + std::to_string(getpid()) + "-stuvwx";
  fs::create_directories(starting);
  for (const std::string& d : {dead, live, other}) {
    fs::create_directories(d);
    WriteFile(d + "/video.mkv", "half a video");
    WriteFile(d + "/ffmpeg.log", "");
  }
  WriteFile(other + "/notes.txt", "not a recording's");
  const int held = open(live.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

  Env["TMPDIR"] = tmp;
  const ProgramResult r = Run({"--capture", target + "/show.mkv", "--key-at", "100"}, "", StandIn);
  close(held);
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(Has(r.Err, "zolvi: removed what an unfinished recording left: " + dead)) << r.Err;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live + "/video.mkv"));
  EXPECT_TRUE(fs::exists(other + "/notes.txt"));
  EXPECT_TRUE(fs::exists(other + "/video.mkv"));
  EXPECT_TRUE(fs::exists(starting));
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_TRUE(Decodes(target + "/show.mkv"));
  EXPECT_EQ(ScratchIn(target).size(), 3u);
}

}  // namespace
