// The show in a real window on a virtual X server: a frame must reach the
// screen (the main routine over the plain stand-in scenes, no data set).
// The server writes its screen to a file that is read while the program
// runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TinyModule.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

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

extern "C" char** environ;

// An Xvfb of its own for one test. The server picks a free display number
// itself (-displayfd) and writes it once it accepts connections, so that
// several of these can start at once without racing for a number or for a
// shared temporary folder. It is ended when the object goes.
class CVirtualXServer {
 public:
  CVirtualXServer(const std::string& fbdir, const std::string& log) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3",   "-screen", "0",  "1024x768x24",
                                     "-br",  "-nolisten",  "tcp", "-fbdir",  fbdir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&Pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (Pid > 0) Display = ReadDisplayNumber(fds[0]);
    close(fds[0]);
  }
  ~CVirtualXServer() {
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    int status = 0;
    waitpid(Pid, &status, 0);
  }
  // ":N", or empty when the server did not come up.
  std::string Display;

 private:
  // The number and a newline, written when the server is ready; nothing
  // (the pipe closes) when it fails to start.
  static std::string ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fd, &c, 1) != 1) return {};
      if (c == '\n') return number.empty() ? std::string{} : ":" + number;
      number += c;
    }
    return {};
  }
  pid_t Pid = -1;
};

TEST(Window, AFrameReachesTheScreenUnderXvfb) {
  const CTempDir scratch("window");
  const std::string dir = scratch.Path().string();
  ASSERT_FALSE(dir.empty());
  const std::string screens = dir + "/screen";
  ASSERT_TRUE(std::filesystem::create_directory(screens));
  WriteTinyModule(dir + "/inzolvi.xm", 24, 128, 1, 255);

  const CVirtualXServer server(screens, dir + "/xvfb.log");
  ASSERT_FALSE(server.Display.empty()) << ReadFile(dir + "/xvfb.log");

  ProgramRunOptions o;
  // The last scene alone: 180 frames, about 2.6 seconds.
  o.Args = {ZOLVI_BINARY_DIR "/tests/zolvi-standin", "--data", dir, "--from", "11"};
  o.Env = {{"SDL_AUDIODRIVER", "dummy"},
           {"SDL_VIDEODRIVER", std::nullopt},
           {"DISPLAY", server.Display},
           {"XAUTHORITY", std::nullopt},
           {"WAYLAND_DISPLAY", std::nullopt}};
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
  EXPECT_EQ(interrupted.Out,
            "Initializing MIDAS Sound System\nLoading music\na\nb\nc\nd\na\nb\nc\nd\ne\n")
      << interrupted.Err;
}

}  // namespace
