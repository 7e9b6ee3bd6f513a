/*
 * Runs the program as a child process and produces both sides of what the tests compare: expected
 * console lines against its output, and recorded frames against frames held in memory. Frames from
 * a pixel buffer, a PNG or a video all end up as the same packed RGB bytes, so a plain equality
 * test suffices. The music replay and the data loading run inside the test process instead, and
 * change state that belongs to the whole process while they do.
 */
#include "ShowHarness.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "display/ColourWidening.h"
#include "driver/Buffers.h"
#include "driver/Scenes.h"
#include "driver/sound/SoundKit.h"

namespace showtest {

// The macro must expand to a string literal, since it is joined to the suffix at compile time.
std::string ProgramPath() { return ZOLVI_BINARY_DIR "/zolvi"; }
std::string DataDir() { return ZOLVI_BINARY_DIR "/data"; }

ProgramResult RunZolvi(const std::vector<std::string>& arguments) {
  ProgramRunOptions o;
  o.Args = {ProgramPath()};
  o.Args.insert(o.Args.end(), arguments.begin(), arguments.end());
  // The whole show takes seconds; building its tables at start-up is slow
  // under the sanitizers.
  o.TimeoutSeconds = 300;
  return RunProgram(o);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty entry, but blank lines in between are kept: "a\n\nb\n" gives
  // "a", "", "b".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {

std::string Progress(const std::string& title, char mark, int marks, const std::string& end) {
  return title + std::string(static_cast<std::size_t>(marks), mark) + end;
}
std::string Loose(int stars) { return Progress("RAW24-", '*', stars, "-end"); }
std::string Packed(int stars) { return Progress("ExtractingRAW-", '*', stars, "-PM.end"); }
std::string Alpha(int marks) { return Progress("AlphaChannel-", '@', marks, "-done"); }
std::string Table(const std::string& title, int dots) {
  return Progress(title, '.', dots, "-done");
}

}  // namespace

// A 320x200 picture has 64000 pixels, so 62 whole groups of 1024. Packed, its 192000 bytes hold 15
// whole groups of 3 x 4096, and its 200 rows give 25 marks.
std::vector<std::string> LoadingTranscript() {
  // Stars: one per 1024 pixels of a loose picture, one per 4096 bytes of a
  // pack entry counted down in steps of 3; marks: one per 8 rows.
  const std::string screenLoose = Loose(62), screenPacked = Packed(15);
  // The load-failure tests cut this list by index (after 0, 6, 22 and 29 entries), so adding or
  // moving an entry shifts those counts too.
  return {screenLoose,
          Alpha(25),
          screenLoose,
          Alpha(25),
          screenLoose,
          Alpha(25),
          screenPacked,
          Packed(1),
          Alpha(25),
          Alpha(9),
          Packed(1),
          screenPacked,
          screenPacked,
          screenPacked,
          screenPacked,
          screenLoose,
          screenLoose,
          screenLoose,
          screenLoose,
          Loose(22),
          screenPacked,
          screenPacked,
          Loose(9),
          Table("Converting-", 24),
          Table("Converting-", 24),
          Table("Blurring-", 25),
          Table("Shading-", 32),
          Table("Shading-", 32),
          Table("Intensity-", 32),
          Loose(100),
          Loose(32)};
}

std::vector<std::string> NormalRunTranscript() {
  std::vector<std::string> lines = {"Initializing MIDAS Sound System", "Loading music"};
  for (const std::string& line : LoadingTranscript()) lines.push_back(line);
  // Runs ended early by a key or started at a later scene are held to this same list, letters
  // included.
  for (const char* line : {"a", "b", "c", "d", "a", "b", "c", "d", "e"}) lines.push_back(line);
  return lines;
}

RgbFrame Widen(const Pixel16* frame) {
  RgbFrame rgb(static_cast<std::size_t>(FramePixels) * 3);
  WidenToRgb24(frame, FramePixels, rgb.data());
  return rgb;
}

RgbFrame ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  if (image.width != ScreenWidth || image.height != ScreenHeight) {
    // Needed on this path only: libpng releases the image itself when a read fails or finishes.
    png_image_free(&image);
    return {};
  }
  // Must follow the begin call, which fills in the file's own format, and precede PNG_IMAGE_SIZE,
  // which depends on it.
  image.format = PNG_FORMAT_RGB;
  RgbFrame rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

std::string FramePath(const std::string& dir, int refresh) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06d.png", refresh);
  return dir + name;
}

std::vector<RgbFrame> DecodeFrames(const std::string& video, const std::vector<int>& frames) {
  std::string select;
  for (int frame : frames) {
    if (!select.empty()) select += "+";
    // Frames 3 and 7 give eq(n\,3)+eq(n\,7), a sum that is nonzero on either. The comma is escaped
    // because a bare one separates filters.
    select += "eq(n\\," + std::to_string(frame) + ")";
  }
  ProgramRunOptions o;
  // With -vsync 0 ffmpeg passes the selected frames through without repeating or dropping any to
  // even out the timing.
  o.Args = {
      "ffmpeg", "-v", "error", "-nostdin", "-i",       video,   "-vf",   "select='" + select + "'",
      "-vsync", "0",  "-f",    "rawvideo", "-pix_fmt", "rgb24", "pipe:1"};
  const ProgramResult run = RunProgram(o);
  // Frames past what the decoder gave stay empty.
  const std::size_t frameBytes = static_cast<std::size_t>(FramePixels) * 3;
  std::vector<RgbFrame> decoded(frames.size());
  // Output frames carry no number and are matched by place alone, so the request must be in
  // ascending order without duplicates. A partial frame at the end is ignored.
  for (std::size_t i = 0; i < decoded.size() && run.Out.size() >= (i + 1) * frameBytes; ++i) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(run.Out.data()) + i * frameBytes;
    decoded[i].assign(bytes, bytes + frameBytes);
  }
  return decoded;
}

namespace {

// The callback takes no arguments, so the handle and the destination reach it through these two;
// handle 0 means nothing is playing yet.
int RecordedHandle = 0;
std::vector<MusicPoint>* Recorded = nullptr;

void RecordPosition() {
  KitPlayStatus status{};
  if (RecordedHandle != 0 && KitGetPlayStatus(RecordedHandle, &status)) {
    Recorded->push_back({status.Position, status.Row});
  } else {
    // An entry is added even without a status, so that indexes stay in step with the calls.
    Recorded->push_back({0, 0});
  }
}

}  // namespace

std::vector<MusicPoint> MusicAtRefreshes(const std::string& module, int startPosition,
                                         int refreshes, std::uint32_t untilTime) {
  std::vector<MusicPoint> points{{0, 0}};
  KitSettings settings;
  settings.VirtualTime = true;
  settings.NoSound = true;
  settings.StartPosition = startPosition;
  KitApplySettings(settings);
  KitStartup();
  KitConfig();
  KitInit();
  KitModule* music = KitLoadModule(module.c_str());
  if (music == nullptr) return {};
  // Set before the callback is registered and cleared only after it is removed, because the
  // callback uses the pointer unchecked.
  Recorded = &points;
  KitSetTimerCallbacks(70000, 1, RecordPosition, nullptr, nullptr);
  RecordedHandle = KitPlayModule(music, 1);
  // Entry 0 is already there, so back() is valid on the first pass.
  for (int r = 0; r < refreshes && points.back().Time() < untilTime; ++r) KitAdvanceRefresh();
  KitStopModule(RecordedHandle);
  KitFreeModule(music);
  KitRemoveTimerCallbacks();
  KitClose();
  RecordedHandle = 0;
  Recorded = nullptr;
  return points;
}

void LoadShowData() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  const std::filesystem::path here = std::filesystem::current_path();
  // The working directory is shared by the whole process, so no other thread should depend on it
  // until it is put back below.
  std::filesystem::current_path(DataDir());
  // The loading phase's progress lines are checked through the program;
  // a failure here ends the process with the loaders' own status.
  std::fprintf(stderr, "loading the data set in %s\n", DataDir().c_str());
  // Text already buffered has to reach the real output before the descriptor is switched.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  close(null);
  AllocateWorkingBuffers();
  LoadAndPrecalculate();
  // Flushed while still redirected; otherwise buffered progress lines would appear on the restored
  // output.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::filesystem::current_path(here);
}

}  // namespace showtest
