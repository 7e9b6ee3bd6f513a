// The show in a real window on a virtual X server, without a window
// manager: a frame must reach the screen (the main routine over the plain
// stand-in scenes, no data set), Alt+Enter switches to the full screen and
// back without ending the show, and the window keeps to the screen's size.
// The server writes its screen to a file that is read while the program
// runs; keys come through xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TinyModule.h"
#include "support/CueTiming.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/VirtualXServer.h"

namespace {

std::uint32_t Big32(const std::string& d, std::size_t at) {
  return (std::uint32_t(std::uint8_t(d[at])) << 24) |
         (std::uint32_t(std::uint8_t(d[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(d[at + 2])) << 8) | std::uint8_t(d[at + 3]);
}

// Counts pixels of the XWD screen dump that are not black, and of those
// how many are pure white.
struct ScreenCount {
  long Lit = 0;
  long White = 0;
};
ScreenCount CountScreen(const std::string& d) {
  ScreenCount c;
  if (d.size() < 100) return c;
  const std::uint32_t headerSize = Big32(d, 0), width = Big32(d, 16), height = Big32(d, 20),
                      bitsPerPixel = Big32(d, 44), bytesPerLine = Big32(d, 48),
                      colours = Big32(d, 76);
  if (bitsPerPixel != 32) return c;
  const std::size_t base = headerSize + colours * 12ull;
  for (std::uint32_t y = 0; y < height; y += 4)
    for (std::uint32_t x = 0; x < width; x += 4) {
      const std::size_t at = base + y * std::size_t{bytesPerLine} + x * 4ull;
      if (at + 3 >= d.size()) return c;
      const std::uint32_t bgr = std::uint32_t(std::uint8_t(d[at])) |
                                (std::uint32_t(std::uint8_t(d[at + 1])) << 8) |
                                (std::uint32_t(std::uint8_t(d[at + 2])) << 16);
      if (bgr != 0) ++c.Lit;
      if (bgr == 0xFFFFFF) ++c.White;
    }
  return c;
}

const char* const WindowHint =
    "zolvi: press any key or close the window to end the show (Alt+Enter: fullscreen)\n";
const char* const ShowOutput =
    "Initializing MIDAS Sound System\nLoading music\na\nb\nc\nd\na\nb\nc\nd\ne\n";

// The stand-in show on the given display, with `extra` options.
ProgramRunOptions WindowRun(const std::string& dir, const std::string& display,
                            const std::vector<std::string>& extra) {
  ProgramRunOptions o;
  o.Args = {ZOLVI_BINARY_DIR "/tests/zolvi-standin", "--data", dir};
  o.Args.insert(o.Args.end(), extra.begin(), extra.end());
  o.Env = {{"SDL_AUDIODRIVER", "dummy"},
           {"SDL_VIDEODRIVER", std::nullopt},
           {"DISPLAY", display},
           {"XAUTHORITY", std::nullopt},
           {"WAYLAND_DISPLAY", std::nullopt}};
  // Under the leak checker: the X, D-Bus and GL libraries behind a window
  // keep memory to the end by design; the program's own leaks are checked
  // by the runs without a window.
  const char* asan = std::getenv("ASAN_OPTIONS");
  o.Env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
  o.TimeoutSeconds = 60;
  return o;
}

// What xdotool says of the show's window: "WxH+X+Y", or what went wrong.
std::string WindowPlace(const std::string& display) {
  ProgramRunOptions o;
  o.Args = {"xdotool", "search", "--name", "^zolvi$", "getwindowgeometry"};
  o.Env = {{"DISPLAY", display}, {"XAUTHORITY", std::nullopt}};
  o.TimeoutSeconds = 20;
  const ProgramResult r = RunProgram(o);
  const std::size_t at = r.Out.find("Position: "), size = r.Out.find("Geometry: ");
  if (r.Status != 0 || at == std::string::npos || size == std::string::npos)
    return "no window (" + r.Out + r.Err + ")";
  const std::string position = r.Out.substr(at + 10, r.Out.find(' ', at + 10) - at - 10);
  const std::string geometry = r.Out.substr(size + 10, r.Out.find('\n', size) - size - 10);
  return geometry + "+" + position.substr(0, position.find(',')) + "+" +
         position.substr(position.find(',') + 1);
}

bool PressKeys(const std::string& display, const std::string& keys) {
  ProgramRunOptions o;
  o.Args = {"xdotool", "key", keys};
  o.Env = {{"DISPLAY", display}, {"XAUTHORITY", std::nullopt}};
  o.TimeoutSeconds = 20;
  return RunProgram(o).Status == 0;
}

}  // namespace

namespace {

TEST(Window, AFrameReachesTheScreenUnderXvfb) {
  const CTempDir scratch("window");
  const std::string dir = scratch.Path().string();
  ASSERT_FALSE(dir.empty());
  const std::string screens = dir + "/screen";
  ASSERT_TRUE(std::filesystem::create_directory(screens));
  WriteTinyModule(dir + "/inzolvi.xm", 24, 128, 1, 255);

  const CVirtualXServer server(screens, dir + "/xvfb.log");
  ASSERT_FALSE(server.Display.empty()) << ReadFile(dir + "/xvfb.log");

  // The last scene alone: 180 frames, about 2.6 seconds.
  ProgramRunOptions o = WindowRun(dir, server.Display, {"--from", "11"});
  auto run = std::async(std::launch::async, [&] { return RunProgram(o); });

  ScreenCount best;
  while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const ScreenCount c = CountScreen(ReadFile(screens + "/Xvfb_screen0"));
    if (c.Lit > best.Lit) best = c;
  }
  const ProgramResult r = run.get();
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_EQ(r.Out, ShowOutput) << r.Err;
  // How to end the show, once, on standard error.
  EXPECT_EQ(r.Err, WindowHint);
  // The window is 960x720 of the 1024x768 screen (sampled every 4th pixel).
  EXPECT_GT(best.Lit, 240L * 180 / 2);
  EXPECT_GT(best.White, 240L * 180 / 2);  // the stand-in last scene is plain white

  // Interrupted from outside while the show runs: the show ends as on a key,
  // through the whole shutdown.
  const std::string program = ZOLVI_BINARY_DIR "/tests/zolvi-standin --data '" + dir + "'";
  o.Args = {"sh", "-c",
            program + " > '" + dir +
                "/out' & p=$!; "
                "for i in $(seq 1200); do grep -qx d '" +
                dir +
                "/out' && break; sleep 0.05; done; "
                "kill -TERM $p; wait $p; s=$?; cat '" +
                dir + "/out'; exit $s"};
  const ProgramResult interrupted = RunProgram(o);
  EXPECT_EQ(interrupted.Status, 1) << interrupted.Out << interrupted.Err;
  EXPECT_EQ(interrupted.Out, ShowOutput) << interrupted.Err;
}

// Alt+Enter, with no window manager to ask: the window covers the screen,
// and is a window again at the next Alt+Enter; the show goes on through
// both, and ends at the next key. Alt alone, let go, is a key as well.
TEST(Window, AltEnterSwitchesToTheFullScreenAndBack) {
  const CTempDir scratch("window-keys");
  const std::string dir = scratch.Path().string();
  ASSERT_FALSE(dir.empty());
  WriteTinyModule(dir + "/inzolvi.xm", 24, 128, 6, 125);  // 15 s before the first cue
  const CVirtualXServer server("", dir + "/xvfb.log");
  ASSERT_FALSE(server.Display.empty()) << ReadFile(dir + "/xvfb.log");

  for (const char* end : {"space", "alt"}) {
    SCOPED_TRACE(end);
    const std::string trace = dir + "/trace.txt";
    std::remove(trace.c_str());
    ProgramRunOptions o = WindowRun(dir, server.Display, {"--trace", trace});
    auto run = std::async(std::launch::async, [&] { return RunProgram(o); });
    // Under way once the trace says the first scene runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile(trace).find(" 1\n") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string windowed = WindowPlace(server.Display);
    ASSERT_TRUE(PressKeys(server.Display, "alt+Return"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::string full = WindowPlace(server.Display);
    const bool runningFull =
        run.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready;
    ASSERT_TRUE(PressKeys(server.Display, "alt+KP_Enter"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::string back = WindowPlace(server.Display);
    const bool runningBack =
        run.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready;
    ASSERT_TRUE(PressKeys(server.Display, end));
    const ProgramResult r = run.get();

    EXPECT_EQ(windowed, "960x720+32+24");
    EXPECT_EQ(full, "1024x768+0+0");
    EXPECT_EQ(back, "960x720+32+24");
    EXPECT_TRUE(runningFull);
    EXPECT_TRUE(runningBack);
    EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
    EXPECT_EQ(r.Out, ShowOutput) << r.Err;
    EXPECT_EQ(r.Err, WindowHint);
    // It ended at the key, long before the music's first cue.
    std::vector<TraceEntry> lines;
    std::string error;
    ASSERT_TRUE(ParseTrace(ReadFile(trace), lines, error)) << error;
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.back().Order, 2u);
  }
}

// --fullscreen without a window manager covers the screen from the start,
// and a --scale larger than the screen is brought down to one that fits,
// with a note.
TEST(Window, FullScreenAndAScaleThatDoesNotFit) {
  const CTempDir scratch("window-size");
  const std::string dir = scratch.Path().string();
  ASSERT_FALSE(dir.empty());
  WriteTinyModule(dir + "/inzolvi.xm", 24, 128, 1, 255);
  const CVirtualXServer server("", dir + "/xvfb.log");
  ASSERT_FALSE(server.Display.empty()) << ReadFile(dir + "/xvfb.log");

  ProgramRunOptions o =
      WindowRun(dir, server.Display, {"--fullscreen", "--scale", "16", "--from", "11"});
  auto run = std::async(std::launch::async, [&] { return RunProgram(o); });
  std::vector<std::string> places;
  while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const std::string place = WindowPlace(server.Display);
    if (place.rfind("no window", 0) != 0) places.push_back(place);
  }
  const ProgramResult r = run.get();
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_EQ(r.Out, ShowOutput) << r.Err;
  EXPECT_EQ(r.Err, "zolvi: --scale 16 does not fit on the screen (1024x768); using --scale 3\n" +
                       std::string(WindowHint));
  ASSERT_FALSE(places.empty());
  for (const std::string& place : places) EXPECT_EQ(place, "1024x768+0+0");
}

}  // namespace
