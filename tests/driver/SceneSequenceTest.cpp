#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FakeBackend.h"
#include "display/Display.h"
#include "driver/Buffers.h"
#include "driver/CueFlags.h"
#include "driver/SceneSequence.h"
#include "driver/Scenes.h"
#include "driver/sound/SoundKit.h"

int KitGetPlayStatus(int, KitPlayStatus*) { return 0; }

namespace {

// How each scene's loop ends and is paced: key test, cue test and flag,
// frame count, retrace wait, scene by scene.
struct Timing {
  SceneTest Key;
  SceneTest Cue;
  const std::atomic<std::int32_t>* Flag;
  int Frames;
  RetraceWait Wait;
};
constexpr SceneTest H = SceneTest::Head, F = SceneTest::Foot, N = SceneTest::None;
constexpr RetraceWait Before = RetraceWait::BeforeDrawing, After = RetraceWait::AfterDrawing,
                      NoWait = RetraceWait::None;
const Timing ShowTiming[SceneCount] = {
    {H, H, &CueTitleIn, 0, Before},     {H, F, &CueCredits, 0, Before},
    {F, N, nullptr, 60, Before},        {H, N, nullptr, 61, Before},
    {H, N, nullptr, 61, Before},        {H, N, nullptr, 61, Before},
    {F, F, &CueScrollerEnd, 0, NoWait}, {F, F, &CueBlurEnd, 0, NoWait},
    {H, F, &CueRingsEnd, 0, NoWait},    {H, F, &CueMorphEnd, 0, After},
    {H, N, nullptr, 180, NoWait},
};

TEST(ShowScenes, EndAndWaitAsTheSequenceSays) {
  for (int i = 0; i < SceneCount; ++i) {
    const SceneEntry& s = ShowScenes[i];
    const Timing& t = ShowTiming[i];
    EXPECT_EQ(s.Loop.KeyTest, t.Key) << "scene " << i + 1;
    EXPECT_EQ(s.Loop.CueTest, t.Cue) << "scene " << i + 1;
    EXPECT_EQ(s.Loop.EndCue, t.Flag) << "scene " << i + 1;
    EXPECT_EQ(s.Loop.FrameCount, t.Frames) << "scene " << i + 1;
    EXPECT_EQ(s.Loop.Wait, t.Wait) << "scene " << i + 1;
    EXPECT_NE(s.DrawFrame, nullptr) << "scene " << i + 1;
  }
}

// The runner over ShowScenes' own loop rules, with scenes that only count
// and log what happens.
std::vector<std::string> Log;
int Draws[SceneCount];
// The scene and the refresh of the show's clock at every frame drawn.
std::vector<std::pair<int, int>> Trace;
int Clock = 0;
template <int I>
void Draw() {
  ++Draws[I];
  Log.push_back("draw");
  Trace.emplace_back(I + 1, Clock);
}

// A made-up song: each refresh moves it on, and the cues follow it.
void Tick() {
  ++Clock;
  CueTitleIn.store(Clock >= 5 && Clock < 50);
  CueCredits.store(Clock >= 12);
  CueScrollerEnd.store(Clock >= 300 && Clock < 303);
  CueBlurEnd.store(Clock >= 320);
  CueRingsEnd.store(Clock >= 331);
  CueMorphEnd.store(Clock >= 342);
}

class Runner : public testing::Test {
 protected:
  void SetUp() override {
    if (OutputFrame == nullptr) AllocateWorkingBuffers();
    fake.Virtual = true;
    fake.Log = &Log;
    SetDisplayBackend(&fake);
    Screen = SetVesaMode(320, 200, 16);
    ASSERT_NE(Screen, nullptr);
    Log.clear();
    Trace.clear();
    Clock = 0;
    for (int& d : Draws) d = 0;
    const DrawFn draws[SceneCount] = {Draw<0>, Draw<1>, Draw<2>, Draw<3>, Draw<4>, Draw<5>,
                                      Draw<6>, Draw<7>, Draw<8>, Draw<9>, Draw<10>};
    for (int i = 0; i < SceneCount; ++i) {
      scenes[i] = ShowScenes[i];
      scenes[i].Start = nullptr;
      scenes[i].AfterPresent = nullptr;
      scenes[i].DrawFrame = draws[i];
    }
  }
  void TearDown() override {
    RestoreTextMode(Screen);
    Screen = nullptr;
    SetDisplayBackend(nullptr);
    for (auto* flag :
         {&CueTitleIn, &CueCredits, &CueScrollerEnd, &CueBlurEnd, &CueRingsEnd, &CueMorphEnd})
      flag->store(0);
  }
  using DrawFn = void (*)();
  CFakeBackend fake;
  SceneEntry scenes[SceneCount];
};

TEST_F(Runner, AKeyPendingFromTheStartEndsEverySceneAtItsFirstTest) {
  fake.KeyAfterRefreshes = 0;
  RunSceneSequence(scenes, SceneCount);
  // Scenes 3, 7 and 8 test the key after their first frame only.
  const std::vector<int> expected = {0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0};
  EXPECT_EQ(std::vector<int>(Draws, Draws + SceneCount), expected);
}

TEST_F(Runner, FrameCountsAndCuesEndTheScenesAtHeadOrFoot) {
  CueTitleIn.store(1);  // at the head: scene 1 draws nothing
  CueCredits.store(1);  // at the foot: scene 2 draws one frame
  CueScrollerEnd.store(1);
  CueBlurEnd.store(1);
  CueRingsEnd.store(1);
  CueMorphEnd.store(1);
  RunSceneSequence(scenes, SceneCount);
  const std::vector<int> expected = {0, 1, 60, 61, 61, 61, 1, 1, 1, 1, 180};
  EXPECT_EQ(std::vector<int>(Draws, Draws + SceneCount), expected);
}

TEST_F(Runner, RetraceWaitsComeBeforeOrAfterDrawingOrFromThePacing) {
  CueCredits.store(1);
  EXPECT_EQ(RunScene(scenes[1]), 1);  // waits before drawing
  EXPECT_EQ(Log, (std::vector<std::string>{"wait", "draw", "show"}));
  Log.clear();
  CueMorphEnd.store(1);
  EXPECT_EQ(RunScene(scenes[9]), 1);  // waits after drawing, before presenting
  EXPECT_EQ(Log, (std::vector<std::string>{"draw", "wait", "show"}));
  Log.clear();
  CueRingsEnd.store(0);
  fake.KeyAfterRefreshes = static_cast<int>(fake.Refreshes) + 2;
  EXPECT_EQ(RunScene(scenes[8]), 2);  // no wait of its own: one refresh per frame
  EXPECT_EQ(Log, (std::vector<std::string>{"draw", "wait", "show", "draw", "wait", "show"}));
}

// A start at a later scene after a rehearsal of the scenes before it: the
// back end sees nothing of the rehearsal, and from that scene on every
// frame is drawn at the refresh of the song at which a whole run draws it,
// the first one too (the pacing goes on from the rehearsal's last frame).
TEST_F(Runner, ARehearsalLeavesTheNextSceneWhereAWholeRunHasIt) {
  fake.OnWait = Tick;
  RunSceneSequence(scenes, SceneCount);
  const std::vector<std::pair<int, int>> whole = Trace;
  ASSERT_EQ(whole.back().first, SceneCount);
  for (const int first : {2, 4, 7, 9, 10, 11}) {
    SCOPED_TRACE("from scene " + std::to_string(first));
    TearDown();
    SetUp();
    fake.OnWait = Tick;
    const std::uint64_t refreshes = fake.Refreshes;
    const int shown = fake.Shown;
    RehearseSceneSequence(scenes, first - 1, Tick);
    EXPECT_EQ(fake.Refreshes, refreshes);
    EXPECT_EQ(fake.Shown, shown);
    Trace.clear();
    Log.clear();
    RunSceneSequence(scenes, SceneCount, first - 1);
    std::vector<std::pair<int, int>> expected;
    for (const auto& frame : whole)
      if (frame.first >= first) expected.push_back(frame);
    EXPECT_EQ(Trace, expected);
    // One refresh passes before the first frame shows, whether the scene
    // waits for it or the pacing does.
    const auto show = std::find(Log.begin(), Log.end(), "show");
    EXPECT_EQ(std::count(Log.begin(), show, std::string("wait")), 1);
  }
}

TEST_F(Runner, StartsAtALaterScene) {
  fake.KeyAfterRefreshes = 0;
  RunSceneSequence(scenes, SceneCount, 7);
  const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::vector<int>(Draws, Draws + SceneCount), expected);
}

}  // namespace
