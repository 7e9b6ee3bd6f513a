// The show with sound on a real sound server: a PulseAudio daemon of the
// test's own with a null sink, the program (over the stand-in scenes) in a
// window on an Xvfb of its own, the sink's monitor recorded as it plays.
// The trace must say where the show was at every refresh, the sound must
// really come out, and the two must agree about the rows; how closely is
// measured by bench/sound/pulse_latency, not here. Without a server the
// show plays silently, as on a machine without sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ClickModule.h"
#include "support/CueTiming.h"
#include "support/ProgramRun.h"
#include "support/SoundServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TimedCapture.h"
#include "support/VirtualXServer.h"

namespace {

const char* const ShowOutput =
    "Initializing MIDAS Sound System\nLoading music\na\nb\nc\nd\na\nb\nc\nd\ne\n";

// The last scene alone (180 frames, about 2.6 seconds), with the module of
// clicks from its place in the song on.
ProgramRunOptions ShowRun(const std::string& dir, const std::string& display) {
  ProgramRunOptions o;
  o.Args = {ZOLVI_BINARY_DIR "/tests/zolvi-standin",
            "--data",
            dir,
            "--from",
            "11",
            "--trace",
            dir + "/trace.txt"};
  o.Env = {{"SDL_AUDIODRIVER", std::nullopt},    {"SDL_VIDEODRIVER", std::nullopt},
           {"PULSE_LATENCY_MSEC", std::nullopt}, {"DISPLAY", display},
           {"XAUTHORITY", std::nullopt},         {"WAYLAND_DISPLAY", std::nullopt}};
  // The X and sound libraries keep memory to the end by design.
  const char* asan = std::getenv("ASAN_OPTIONS");
  o.Env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
  o.TimeoutSeconds = 60;
  return o;
}

bool WriteClickModule(const std::string& path) {
  const std::vector<unsigned char> music = BuildClickModule();
  return WriteFile(path, std::string(music.begin(), music.end()));
}

TEST(SoundServer, TheShowIsHeardWhereItsTraceSays) {
  const CTempDir scratch("sound-server");
  ASSERT_FALSE(scratch.Path().empty());
  const std::string dir = scratch.Path().string();
  ASSERT_TRUE(WriteClickModule(dir + "/inzolvi.xm"));
  const CVirtualXServer x("", dir + "/xvfb.log");
  ASSERT_FALSE(x.Display.empty()) << ReadFile(dir + "/xvfb.log");
  const std::string pulseDir = dir + "/pulse";
  ASSERT_TRUE(std::filesystem::create_directory(pulseDir));
  CSoundServer server(pulseDir);
  ASSERT_TRUE(server.Ready()) << server.Problem();
  CTimedCapture capture(server, dir + "/parec.log");
  ASSERT_TRUE(capture.Started() && capture.WaitForData(20)) << ReadFile(dir + "/parec.log");

  ProgramRunOptions o = ShowRun(dir, x.Display);
  for (const auto& [key, value] : server.ClientEnv()) o.Env[key] = value;
  const ProgramResult r = RunProgram(o);
  capture.Stop();
  server.Stop();
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_EQ(r.Out, ShowOutput) << r.Err;
  EXPECT_EQ(r.Err.find("No sound output"), std::string::npos) << r.Err;

  // One line per refresh: times and refreshes move on (a refresh the timer
  // came to late may be counted as the next one), the scene is the
  // last one (or none, just before and after it), and the song moves on
  // from the scene's place (order 23).
  std::vector<TraceEntry> trace;
  std::string error;
  ASSERT_TRUE(ParseTrace(ReadFile(dir + "/trace.txt"), trace, error)) << error;
  ASSERT_GT(trace.size(), 150u);
  int inScene = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const TraceEntry& t = trace[i];
    EXPECT_TRUE(t.Scene == 11 || t.Scene == 0) << "line " << i;
    inScene += t.Scene == 11;
    if (i == 0) continue;
    EXPECT_GT(t.TimeMs, trace[i - 1].TimeMs) << "line " << i;
    EXPECT_GE(t.Refresh, trace[i - 1].Refresh) << "line " << i;
    EXPECT_GE(t.Order * 128 + t.Row, trace[i - 1].Order * 128 + trace[i - 1].Row) << "line " << i;
  }
  EXPECT_GT(inScene, 150);
  EXPECT_EQ(trace.front().Order, 23u);
  EXPECT_EQ(trace.front().Row, 0u);
  EXPECT_GT(trace.back().Row, 30u);  // 2.6 s of 52 ms rows

  // The sound came out: a click at the start of every row.
  const std::vector<std::int16_t>& played = capture.Samples();
  EXPECT_GT(PeakLevel(played), ClickThreshold);
  const std::vector<std::int64_t> clicks = FindClicks(played, ClickThreshold, ClickQuietFrames);
  ASSERT_GT(clicks.size(), 30u);
  for (std::size_t k = 1; k < clicks.size(); ++k)
    EXPECT_GE(clicks[k] - clicks[k - 1], 2490) << "click " << k;

  // And the rows the show acted on are the rows heard, roughly: how
  // closely is for the benchmark to say.
  const PlayClock clock = FitPlayClock(capture.Stamps(), PlayedBy::ServerSink);
  ASSERT_TRUE(clock.Valid);
  EXPECT_NEAR(clock.MsPerFrame * 48.0, 1.0, 0.01);
  HeardRows heard;
  heard.FirstRow = 23 * 128;
  const int delay = ClickDetectionDelay({});
  for (std::int64_t c : clicks) heard.StartMs.push_back(clock.At(c - delay));
  const CueErrors e = MeasureCueErrors(trace, heard, 128);
  const Figures readings = Summarise(e.Readings, true);
  const Figures lags = Summarise(e.RowLags, false);
  EXPECT_GT(readings.Count, 100u);
  EXPECT_LT(readings.P95, 100.0);
  EXPECT_GT(lags.Mean, -100.0);
  EXPECT_LT(lags.Mean, 100.0);
}

// No server where the program looks for one, and no ALSA device either
// (a configuration of nothing): it says so once and plays without sound.
TEST(SoundServer, WithoutAServerTheShowPlaysWithoutSound) {
  const CTempDir scratch("no-sound-server");
  ASSERT_FALSE(scratch.Path().empty());
  const std::string dir = scratch.Path().string();
  ASSERT_TRUE(WriteClickModule(dir + "/inzolvi.xm"));
  ASSERT_TRUE(WriteFile(dir + "/asound.conf", ""));
  const CVirtualXServer x("", dir + "/xvfb.log");
  ASSERT_FALSE(x.Display.empty()) << ReadFile(dir + "/xvfb.log");
  ProgramRunOptions o = ShowRun(dir, x.Display);
  o.Env["PULSE_SERVER"] = "unix:" + dir + "/no-server";
  o.Env["XDG_RUNTIME_DIR"] = dir;
  o.Env["HOME"] = dir;
  o.Env["ALSA_CONFIG_PATH"] = dir + "/asound.conf";
  const ProgramResult r = RunProgram(o);
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_EQ(r.Out, ShowOutput) << r.Err;
  const std::size_t said = r.Err.find("No sound output could be opened (");
  EXPECT_NE(said, std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("); playing without sound.\n", said), std::string::npos) << r.Err;
  std::vector<TraceEntry> trace;
  std::string error;
  ASSERT_TRUE(ParseTrace(ReadFile(dir + "/trace.txt"), trace, error)) << error;
  EXPECT_GT(trace.size(), 150u);
}

}  // namespace
