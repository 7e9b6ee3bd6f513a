#include "KitTestSupport.h"
#include "driver/sound/DesktopSound.h"
#include "driver/sound/KitErrors.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
// The desktop's sound, as the program has it: SDL's devices.
CDesktopSound Desktop;

std::atomic<int> PlayHandle{0};
std::atomic<int> TimerCalls{0};
std::atomic<std::uint32_t> HeardTime{0};

void PollStatus() {
  ++TimerCalls;
  KitPlayStatus s{};
  int handle = PlayHandle.load();
  if (handle != 0 && KitGetPlayStatus(handle, &s)) HeardTime.store(s.Position * 128 + s.Row);
}

class LiveKit : public KitTest {
 protected:
  void SetUp() override {
    PlayHandle = 0;
    TimerCalls = 0;
    HeardTime = 0;
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  void TearDown() override {
    KitTest::TearDown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  static void Start(KitSettings settings, const std::string& keys = "") {
    settings.Platform = &Desktop;
    KitApplySettings(settings);
    ASSERT_EQ(KitStartup(), 1);
    CKeysOnStdin stdinKeys(keys);
    ASSERT_EQ(KitConfig(), 1);
  }
  // Plays a quick fixture (20 ms rows) and waits until the timer callback
  // has heard the song move a few rows on.
  void PlayUntilHeard() {
    XmFixtureOptions quick;
    quick.Speed = 1;
    std::string path = WriteModule(quick);
    KitModule* module = KitLoadModule(path.c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(KitSetTimerCallbacks(70000, 1, &PollStatus, nullptr, nullptr), 1);
    int handle = KitPlayModule(module, 1);
    ASSERT_GE(handle, 1);
    PlayHandle = handle;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (HeardTime.load() < 5 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(HeardTime.load(), 5u);
    EXPECT_EQ(KitRemoveTimerCallbacks(), 1);
    int calls = TimerCalls.load();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(KitStopModule(handle), 1);
    EXPECT_EQ(KitFreeModule(module), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(TimerCalls.load(), calls);
  }
};
}  // namespace

TEST_F(LiveKit, NoSoundStillMovesTheSongOnInTime) {
  KitSettings s;
  s.NoSound = true;
  Start(s);
  ASSERT_EQ(KitInit(), 1);
  PlayUntilHeard();
}

TEST_F(LiveKit, PlaysThroughAnSdlDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Start({});
  testing::internal::CaptureStderr();
  ASSERT_EQ(KitInit(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  PlayUntilHeard();
}

TEST_F(LiveKit, DefaultOutputFallsBackToNoSoundWithOneLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Start({});
  testing::internal::CaptureStderr();
  ASSERT_EQ(KitInit(), 1);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("playing without sound"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  PlayUntilHeard();
}

TEST_F(LiveKit, ChosenDeviceThatCannotOpenIsAnError) {
  // SDL's file-writing driver cannot open an output file in a directory
  // that does not exist.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/nonexistent-dir/out.raw", 1);
  KitSettings s;
  s.RunSetup = true;
  testing::internal::CaptureStdout();
  Start(s, "2\r");  // the one device SDL lists
  std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("No sound"), std::string::npos);
  EXPECT_EQ(KitInit(), 0);
  EXPECT_EQ(KitLastError(), KitErrDeviceNotAvailable);
  EXPECT_FALSE(KitIsOpen());
}

TEST_F(LiveKit, SetupLeftWithEscapeIsNoError) {
  KitSettings s;
  s.Platform = &Desktop;
  s.RunSetup = true;
  KitApplySettings(s);
  ASSERT_EQ(KitStartup(), 1);
  testing::internal::CaptureStdout();
  {
    CKeysOnStdin keys("\x1b");
    EXPECT_EQ(KitConfig(), 0);
  }
  std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(KitLastError(), 0);
  EXPECT_NE(screen.find("No sound"), std::string::npos);
}

TEST_F(LiveKit, SetupCanChooseNoSound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  KitSettings s;
  s.RunSetup = true;
  testing::internal::CaptureStdout();
  Start(s, "\x1b[A\r");  // up from the first entry wraps to the last, "No sound"
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStderr();
  ASSERT_EQ(KitInit(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  PlayUntilHeard();
}

// Closing the kit while the music plays, the timer callback asks for the
// position and an output renders must stop every thread before anything
// they reach is freed (the sanitizer builds catch a use after free).
TEST_F(LiveKit, CloseWhileEverythingRunsStopsTheThreadsFirst) {
  for (bool sdl : {false, true}) {
    SCOPED_TRACE(sdl ? "SDL output" : "no sound");
    SetUp();
    KitSettings s;
    if (sdl) setenv("SDL_AUDIODRIVER", "dummy", 1);
    s.NoSound = !sdl;
    Start(s);
    ASSERT_EQ(KitInit(), 1);
    XmFixtureOptions quick;
    quick.Speed = 1;
    KitModule* module = KitLoadModule(WriteModule(quick).c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(KitSetTimerCallbacks(1000000, 1, &PollStatus, nullptr, nullptr), 1);
    PlayHandle = KitPlayModule(module, 1);
    ASSERT_GE(PlayHandle.load(), 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (HeardTime.load() < 2 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(HeardTime.load(), 2u);
    EXPECT_EQ(KitClose(), 1);
    EXPECT_FALSE(KitIsOpen());
    int calls = TimerCalls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(TimerCalls.load(), calls);
    unsetenv("SDL_AUDIODRIVER");
  }
}

// In real time a rehearsal runs on its own clock too: no timer thread, no
// sound, the music moved on only by the rehearsal; afterwards the timer
// runs and the output hears the music on from where the rehearsal left it.
TEST_F(LiveKit, ARehearsalHoldsTheTimerAndTheOutputUntilItEnds) {
  for (bool sdl : {false, true}) {
    SCOPED_TRACE(sdl ? "SDL output" : "no sound");
    SetUp();
    KitSettings s;
    if (sdl) setenv("SDL_AUDIODRIVER", "dummy", 1);
    s.NoSound = !sdl;
    s.Rehearsal = true;
    Start(s);
    ASSERT_EQ(KitInit(), 1);
    XmFixtureOptions quick;
    quick.Speed = 1;  // 20 ms rows: 128 rows an order
    KitModule* module = KitLoadModule(WriteModule(quick).c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(KitSetTimerCallbacks(1000000, 1, &PollStatus, nullptr, nullptr), 1);
    PlayHandle = KitPlayModule(module, 1);
    ASSERT_GE(PlayHandle.load(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(TimerCalls.load(), 0);
    // 2000 refreshes at 1000 Hz: two seconds, 100 rows of the song.
    for (int i = 0; i < 2000; ++i) KitRehearseRefresh();
    EXPECT_EQ(TimerCalls.load(), 2000);
    EXPECT_GE(HeardTime.load(), 99u);
    EXPECT_LE(HeardTime.load(), 100u);
    ASSERT_EQ(KitEndRehearsal(), 1);
    const int calls = TimerCalls.load();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (TimerCalls.load() < calls + 20 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(TimerCalls.load(), calls + 20);
    EXPECT_GE(HeardTime.load(), 99u) << "the music went back to its start";
    EXPECT_LT(HeardTime.load(), 128u + 100u);
    EXPECT_EQ(KitClose(), 1);
    unsetenv("SDL_AUDIODRIVER");
  }
}

namespace {
std::atomic<int> FailedQueries{0};
void QueryNothingPlaying() {
  KitPlayStatus s{};
  if (KitGetPlayStatus(12345, &s) == 0 && KitLastError() == KitErrNotPlaying) ++FailedQueries;
}
}  // namespace

// A status query that fails in the timer callback must not replace the error
// the main thread is about to print.
TEST_F(LiveKit, TimerThreadFailuresLeaveTheMainThreadsError) {
  FailedQueries = 0;
  KitApplySettings({});
  ASSERT_EQ(KitStartup(), 1);
  ASSERT_EQ(KitSetTimerCallbacks(1000000, 1, &QueryNothingPlaying, nullptr, nullptr), 1);
  EXPECT_EQ(KitLoadModule(nullptr), nullptr);
  int seen = FailedQueries.load();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (FailedQueries.load() < seen + 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(FailedQueries.load(), seen + 3);
  EXPECT_EQ(KitLastError(), KitErrInvalidArguments);
  EXPECT_EQ(KitRemoveTimerCallbacks(), 1);
}

TEST(RefreshRate, DefaultGivenOrAskedOfTheDisplay) {
  KitSettings s;
  s.Platform = &Desktop;
  KitApplySettings(s);
  EXPECT_EQ(KitGetRefreshRate(), 70000u);
  s.RefreshRate = 60000;
  KitApplySettings(s);
  EXPECT_EQ(KitGetRefreshRate(), 60000u);
  // SDL's offscreen video driver knows no refresh rate.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  s.AskDisplayForRate = true;
  KitApplySettings(s);
  EXPECT_EQ(KitGetRefreshRate(), 0u);
  unsetenv("SDL_VIDEODRIVER");
  s.VirtualTime = true;
  KitApplySettings(s);
  EXPECT_EQ(KitGetRefreshRate(), 70000u);
  KitApplySettings({});
}
