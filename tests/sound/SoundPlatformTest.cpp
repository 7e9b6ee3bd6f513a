// The kit over a made-up sound platform whose output plays the module file
// somewhere else and only reports back where the listener is, as a browser's
// audio thread does: what the kit hands it, when, and what it makes of the
// reports; then the kit's choice of output on every platform.
#include "KitTestSupport.h"
#include "driver/sound/KitErrors.h"
#include "driver/sound/SoundPlatform.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class CReportingOutput final : public CSoundOutput {
 public:
  explicit CReportingOutput(std::vector<std::string>& log) : Log(log) {}
  ~CReportingOutput() override { Log.push_back("closed"); }
  void Play(const SoundModule& module, int startOrder, bool loop) override {
    Log.push_back("play " + std::to_string(module.File.size()) + " bytes from order " +
                  std::to_string(startOrder) + (loop ? ", looped" : ""));
    Playing = true;
  }
  void Stop() override {
    Log.push_back("stop");
    Playing = false;
  }
  bool HeardPosition(PlayPosition& out) const override {
    if (!Playing) return false;
    out = Heard;
    return true;
  }
  PlayPosition Heard;  // as the last report said

 private:
  std::vector<std::string>& Log;
  bool Playing = false;
};

class CFakePlatform final : public CSoundPlatform {
 public:
  std::vector<std::string> Log;
  bool HasSound = true;
  int OpenError = KitOk;
  CReportingOutput* Opened = nullptr;

  bool ListOutputs(std::vector<std::string>& names) override {
    Log.push_back("list");
    if (!HasSound) return false;
    names = {"Card A", "Card B"};
    return true;
  }
  int OpenOutput(const std::string& name, int sampleRate, std::unique_ptr<CSoundOutput>& out,
                 std::string& reason) override {
    Log.push_back("open '" + name + "' at " + std::to_string(sampleRate));
    if (OpenError != KitOk) {
      reason = "no card here";
      return OpenError;
    }
    auto output = std::make_unique<CReportingOutput>(Log);
    Opened = output.get();
    out = std::move(output);
    return KitOk;
  }
  void Release() override { Log.push_back("release"); }
  std::uint32_t DisplayRefreshRate() override { return 59940; }
};

int Handle = 0;
std::vector<KitPlayStatus> Statuses;
void RecordStatus() {
  KitPlayStatus s{};
  if (KitGetPlayStatus(Handle, &s)) Statuses.push_back(s);
}

class SoundPlatform : public KitTest {
 protected:
  void SetUp() override {
    Handle = 0;
    Statuses.clear();
  }
  // Starts the kit on the fake platform; `keys` go to the selection screen
  // when there are any.
  int Start(KitSettings settings, const std::string& keys = "") {
    if (settings.Platform == nullptr) settings.Platform = &Platform;
    settings.RunSetup = !keys.empty();
    KitApplySettings(settings);
    EXPECT_EQ(KitStartup(), 1);
    if (!keys.empty()) {
      CKeysOnStdin stdinKeys(keys);
      testing::internal::CaptureStdout();
      EXPECT_EQ(KitConfig(), 1);
      Screen = testing::internal::GetCapturedStdout();
    } else {
      EXPECT_EQ(KitConfig(), 1);
    }
    testing::internal::CaptureStderr();
    const int result = KitInit();
    Said = testing::internal::GetCapturedStderr();
    return result;
  }
  CFakePlatform Platform;
  std::string Screen;  // the selection screen as drawn
  std::string Said;    // what KitInit said on stderr
};

}  // namespace

// The platform runs the timer (a page without threads): the callback runs
// only in KitAdvanceRefresh, and reads the position the output reports.
TEST_F(SoundPlatform, OutputThatPlaysElsewhereGetsTheFileAndReportsTheHeardRow) {
  KitSettings s;
  s.PlatformRunsTimer = true;
  s.StartPosition = 1;
  s.AskDisplayForRate = true;
  ASSERT_EQ(Start(s), 1);
  EXPECT_EQ(KitGetRefreshRate(), 59940u);
  const std::string path = WriteModule();
  KitModule* module = KitLoadModule(path.c_str());
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(KitSetTimerCallbacks(59940, 1, &RecordStatus, nullptr, nullptr), 1);
  Handle = KitPlayModule(module, 1);
  ASSERT_GE(Handle, 1);
  ASSERT_NE(Platform.Opened, nullptr);
  Platform.Opened->Heard = {2, 2, 17, 1};
  KitAdvanceRefresh();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // no timer thread runs meanwhile
  ASSERT_EQ(Statuses.size(), 1u);
  EXPECT_EQ(Statuses[0].Position, 2u);
  EXPECT_EQ(Statuses[0].Pattern, 2u);
  EXPECT_EQ(Statuses[0].Row, 17u);
  EXPECT_EQ(Statuses[0].Loops, 1u);
  EXPECT_EQ(KitFreeModule(module), 1);  // stopped first
  KitAdvanceRefresh();
  EXPECT_EQ(Statuses.size(), 1u);
  EXPECT_EQ(KitLastError(), KitErrNotPlaying);
  EXPECT_EQ(KitRemoveTimerCallbacks(), 1);
  EXPECT_EQ(KitClose(), 1);
  const std::string play =
      "play " + std::to_string(BuildXmFixture().size()) + " bytes from order 1, looped";
  EXPECT_EQ(Platform.Log,
            (std::vector<std::string>{"open '' at 48000", play, "stop", "closed", "release"}));
}

// Which output opens, on the platform's answers and the selection screen.
TEST_F(SoundPlatform, DefaultFallsBackToNoSoundAChosenOutputMustOpen) {
  struct Case {
    const char* What;
    bool NoSound;
    const char* Keys;
    int OpenError;
    int Opens;
    std::vector<std::string> Log;  // the platform's, up to KitClose
    bool SaysNoSound;
  } cases[] = {
      {"default output", false, "", KitOk, 1, {"open '' at 48000"}, false},
      {"default output fails", false, "", KitErrDeviceNotAvailable, 1, {"open '' at 48000"}, true},
      {"--nosound asks for nothing", true, "", KitOk, 1, {}, false},
      {"a chosen output", false, "2\r", KitOk, 1, {"list", "open 'Card A' at 48000"}, false},
      {"a chosen output fails",
       false,
       "3\r",
       KitErrDeviceNotAvailable,
       0,
       {"list", "open 'Card B' at 48000", "release"},
       false},
      {"No sound chosen", false, "4\r", KitOk, 1, {"list"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Platform = CFakePlatform();
    Platform.OpenError = c.OpenError;
    KitSettings s;
    s.NoSound = c.NoSound;
    EXPECT_EQ(Start(s, c.Keys), c.Opens);
    EXPECT_EQ(Platform.Log, c.Log);
    EXPECT_EQ(KitIsOpen(), c.Opens == 1);
    if (c.Opens == 0) {
      EXPECT_EQ(KitLastError(), c.OpenError);
    }
    EXPECT_EQ(Said, c.SaysNoSound
                        ? "No sound output could be opened (no card here); playing without sound.\n"
                        : "");
    KitClose();
  }
}

// Without a sound platform every run plays without sound, silently, and
// the selection screen offers "No sound" alone; the song still moves on.
TEST_F(SoundPlatform, NoPlatformPlaysWithoutSoundOnTheSteadyClock) {
  CFakePlatform none;  // never handed to the kit
  KitSettings s;
  s.RunSetup = true;
  KitApplySettings(s);
  ASSERT_EQ(KitStartup(), 1);
  {
    CKeysOnStdin keys("\r");
    testing::internal::CaptureStdout();
    ASSERT_EQ(KitConfig(), 1);
    Screen = testing::internal::GetCapturedStdout();
  }
  EXPECT_NE(Screen.find("No sound"), std::string::npos);
  EXPECT_EQ(Screen.find("System default output"), std::string::npos);
  testing::internal::CaptureStderr();
  ASSERT_EQ(KitInit(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(KitGetRefreshRate(), 70000u);
  XmFixtureOptions quick;
  quick.Speed = 1;  // 20 ms rows
  KitModule* module = KitLoadModule(WriteModule(quick).c_str());
  ASSERT_NE(module, nullptr);
  Handle = KitPlayModule(module, 1);
  ASSERT_GE(Handle, 1);
  KitPlayStatus status{};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (KitGetPlayStatus(Handle, &status) && status.Row < 3 &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(status.Row, 3u);
  EXPECT_TRUE(none.Log.empty());
}
