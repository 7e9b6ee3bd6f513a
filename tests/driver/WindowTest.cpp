// The show in a real window on a virtual X server: a frame must reach the
// screen (the main routine over the plain stand-in scenes, no data set). The server writes its screen to a file that is read while the
// program runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "ProgramRun.h"

namespace {

std::uint32_t Big32(const std::string& d, std::size_t at) {
  return (std::uint32_t(std::uint8_t(d[at])) << 24) | (std::uint32_t(std::uint8_t(d[at + 1])) << 16) |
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
                      bitsPerPixel = Big32(d, 44), bytesPerLine = Big32(d, 48), colours = Big32(d, 76);
  if (bitsPerPixel != 32) return c;
  const std::size_t base = headerSize + colours * 12ull;
  for (std::uint32_t y = 0; y < height; y += 4)
    for (std::uint32_t x = 0; x < width; x += 4) {
      const std::size_t at = base + y * std::size_t{bytesPerLine} + x * 4ull;
      if (at + 3 >= d.size()) return c;
      const std::uint32_t bgr = std::uint32_t(std::uint8_t(d[at])) | (std::uint32_t(std::uint8_t(d[at + 1])) << 8) |
                                (std::uint32_t(std::uint8_t(d[at + 2])) << 16);
      if (bgr != 0) ++c.Lit;
      if (bgr == 0xFFFFFF) ++c.White;
    }
  return c;
}

TEST(Window, AFrameReachesTheScreenUnderXvfb) {
  const std::string dir = MakeTempDir();
  struct RemoveAtEnd {
    const std::string& Dir;
    ~RemoveAtEnd() { std::system(("rm -rf '" + Dir + "'").c_str()); }
  } removeAtEnd{dir};
  const std::string screens = dir + "/screen";
  ASSERT_EQ(std::system(("mkdir -p '" + screens + "'").c_str()), 0);
  WriteTinyModule(dir + "/inzolvi.xm", 24, 128, 1, 255);

  ProgramRunOptions o;
  // The last scene alone: 180 frames, about 2.6 seconds.
  o.Args = {"xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -br -fbdir " + screens,
            ZOLVI_BINARY_DIR "/tests/zolvi-standin", "--data", dir, "--from", "11"};
  o.Env = {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", std::nullopt}};
  // Under the leak checker: the X, D-Bus and GL libraries behind a window
  // keep memory to the end by design; the program's own leaks are checked
  // by the runs without a window.
  const char* asan = std::getenv("ASAN_OPTIONS");
  o.Env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
  o.TimeoutSeconds = 60;
  auto run = std::async(std::launch::async, [&] { return RunProgram(o); });

  ScreenCount best;
  while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const ScreenCount c = CountScreen(ReadFile(screens + "/Xvfb_screen0"));
    if (c.Lit > best.Lit) best = c;
  }
  const ProgramResult r = run.get();
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("a\nb\nc\nd\n"), std::string::npos) << r.Out << r.Err;
  // The window is 960x720 of the 1024x768 screen (sampled every 4th pixel).
  EXPECT_GT(best.Lit, 240L * 180 / 2);
  EXPECT_GT(best.White, 240L * 180 / 2);  // the stand-in last scene is plain white
}

}  // namespace
