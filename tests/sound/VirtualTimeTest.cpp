#include "KitTestSupport.h"
#include "XmWriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
struct Heard {
  std::uint32_t Position, Row, Loops;
  long long Frames;  // audio frames handed to the sink before this callback
};
int PlayHandle = 0;
long long SinkFrames = 0;
std::vector<Heard> Calls;
std::vector<std::int16_t> Audio;

void Sink(const std::int16_t* samples, int frames, void*) {
  SinkFrames += frames;
  Audio.insert(Audio.end(), samples, samples + 2 * frames);
}
void Callback() {
  KitPlayStatus s{};
  if (PlayHandle != 0 && KitGetPlayStatus(PlayHandle, &s))
    Calls.push_back({s.Position, s.Row, s.Loops, SinkFrames});
  else
    Calls.push_back({9999, 9999, 0, SinkFrames});
}

class VirtualTime : public KitTest {
 protected:
  void SetUp() override {
    PlayHandle = 0;
    SinkFrames = 0;
    Calls.clear();
    Audio.clear();
  }
  // Runs `refreshes` periods of a fresh kit, playing from the first one.
  void Run(const XmFixtureOptions& options, int refreshes, int startPosition = 0) {
    RunModule(WriteModule(options), refreshes, startPosition);
  }
  // The same with the module file at `path`.
  void RunModule(const std::string& path, int refreshes, int startPosition = 0) {
    StartVirtual(startPosition);
    KitSetAudioSink(&Sink, nullptr);
    ASSERT_EQ(KitSetTimerCallbacks(KitGetRefreshRate(), 1, &Callback, nullptr, nullptr), 1);
    KitModule* module = KitLoadModule(path.c_str());
    ASSERT_NE(module, nullptr);
    PlayHandle = KitPlayModule(module, 1);
    ASSERT_GE(PlayHandle, 1);
    for (int i = 0; i < refreshes; ++i) KitAdvanceRefresh();
    KitClose();
    KitSetAudioSink(nullptr, nullptr);
  }
};
}  // namespace

TEST_F(VirtualTime, EachRefreshRendersItsShareOfTheSecondThenCallsBack) {
  Run({}, 140);
  ASSERT_EQ(Calls.size(), 140u);
  EXPECT_EQ(SinkFrames, 96000);  // two seconds at 48 kHz, exactly
  for (std::size_t i = 0; i < Calls.size(); ++i) {
    long long expected = (static_cast<long long>(i) + 1) * 48000 / 70;
    EXPECT_EQ(Calls[i].Frames, expected) << "refresh " << i;
  }
}

TEST_F(VirtualTime, StatusIsTheRowAtTheRefreshBoundary) {
  // Speed 6 at 125 BPM: a row lasts 0.12 s, 5760 frames at 48 kHz.
  Run({}, 300);
  for (std::size_t i = 0; i < Calls.size(); ++i) {
    long long frames = Calls[i].Frames;
    std::uint32_t time = Calls[i].Position * 128 + Calls[i].Row;
    // At a boundary that falls within a row's first chunk, the row before
    // may still be reported: the marker resolution is one render chunk.
    std::uint32_t late = static_cast<std::uint32_t>((frames - 128) / 5760);
    std::uint32_t exact = static_cast<std::uint32_t>(frames / 5760);
    EXPECT_TRUE(time == exact || time == late)
        << "refresh " << i << ": " << time << " vs " << exact;
  }
}

TEST_F(VirtualTime, TwoRunsGiveTheSameSamplesAndCues) {
  XmFixtureOptions fast;
  fast.Speed = 2;
  Run(fast, 700);
  std::vector<std::int16_t> first = Audio;
  std::vector<Heard> firstCalls = Calls;
  SetUp();
  Run(fast, 700);
  ASSERT_EQ(Audio.size(), first.size());
  EXPECT_TRUE(Audio == first);
  ASSERT_EQ(Calls.size(), firstCalls.size());
  for (std::size_t i = 0; i < Calls.size(); ++i) {
    EXPECT_EQ(Calls[i].Position, firstCalls[i].Position);
    EXPECT_EQ(Calls[i].Row, firstCalls[i].Row);
  }
  bool sound = false;
  for (std::int16_t s : first) sound = sound || s != 0;
  EXPECT_TRUE(sound);
}

TEST_F(VirtualTime, StartsAtTheGivenOrder) {
  Run({}, 3, 2);
  ASSERT_EQ(Calls.size(), 3u);
  EXPECT_EQ(Calls[0].Position, 2u);
  EXPECT_EQ(Calls[0].Row, 0u);
}

TEST_F(VirtualTime, StartBeyondTheSongFails) {
  std::string path = WriteModule();
  StartVirtual(3);
  KitModule* module = KitLoadModule(path.c_str());
  EXPECT_EQ(KitPlayModule(module, 1), 0);
  EXPECT_EQ(KitLastError(), 22);
}

TEST_F(VirtualTime, SongWrapsToItsRestartPosition) {
  XmFixtureOptions loop;
  loop.Rows = 16;
  loop.Speed = 1;  // 20 ms rows: three orders pass in under a second
  loop.Restart = 1;
  Run(loop, 140);
  bool wrapped = false;
  for (std::size_t i = 1; i < Calls.size(); ++i) {
    if (Calls[i].Position < Calls[i - 1].Position) {
      wrapped = true;
      EXPECT_EQ(Calls[i].Position, 1u);
      EXPECT_EQ(Calls[i].Loops, Calls[i - 1].Loops + 1);
    }
  }
  EXPECT_TRUE(wrapped);
}

// A song that wraps onto the order it ends in never shows the order going
// back: its rows going back are the wrap, and are counted as one.
TEST_F(VirtualTime, ASongOfOneOrderCountsItsWraps) {
  XmFixtureOptions one;
  one.Patterns = 1;
  one.Rows = 32;
  one.Orders = {0};
  one.Speed = 1;  // 20 ms rows: a round in 0.64 s
  Run(one, 140);
  std::uint32_t wraps = 0;
  for (std::size_t i = 1; i < Calls.size(); ++i) {
    EXPECT_EQ(Calls[i].Position, 0u);
    if (Calls[i].Row < Calls[i - 1].Row) {
      ++wraps;
      EXPECT_EQ(Calls[i].Loops, Calls[i - 1].Loops + 1) << "refresh " << i;
    } else {
      EXPECT_EQ(Calls[i].Loops, Calls[i - 1].Loops) << "refresh " << i;
    }
  }
  EXPECT_GE(wraps, 2u);
}

// A pattern loop (E6x) sends the rows of one order back on purpose: that
// is no wrap of the song. Order 0 plays rows 4 to 12 three times; order 1
// is plain, and the song wraps from it back to order 0.
TEST_F(VirtualTime, APatternLoopIsNoWrap) {
  datagen::XmModule song;
  song.Channels = 2;
  song.Speed = 1;
  song.Tempo = 255;
  song.Orders = {0, 1};
  song.Patterns.assign(2, datagen::XmPattern(32, 2));
  song.Patterns[0].At(4, 1) = {0, 0, 0, 0x0E, 0x60};
  song.Patterns[0].At(12, 1) = {0, 0, 0, 0x0E, 0x62};
  const std::string path = WriteModule();
  ASSERT_TRUE(WriteBytes(path, datagen::WriteXm(song)));
  RunModule(path, 140);
  int loopsBack = 0, wraps = 0;
  for (std::size_t i = 1; i < Calls.size(); ++i) {
    const Heard& now = Calls[i];
    const Heard& before = Calls[i - 1];
    if (now.Position < before.Position) {
      ++wraps;
      EXPECT_EQ(now.Loops, before.Loops + 1) << "refresh " << i;
    } else {
      if (now.Position == before.Position && now.Row < before.Row) ++loopsBack;
      EXPECT_EQ(now.Loops, before.Loops) << "refresh " << i;
    }
  }
  EXPECT_GE(loopsBack, 2);
  EXPECT_GE(wraps, 1);
}

TEST_F(VirtualTime, CallbackRunsBeforePlaybackWithNothingPlaying) {
  std::string path = WriteModule();
  StartVirtual();
  KitSetAudioSink(&Sink, nullptr);
  ASSERT_EQ(KitSetTimerCallbacks(70000, 1, &Callback, nullptr, nullptr), 1);
  KitAdvanceRefresh();
  KitAdvanceRefresh();
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0].Position, 9999u);
  EXPECT_EQ(SinkFrames, 685 + 686);
  for (std::int16_t s : Audio) ASSERT_EQ(s, 0);
  EXPECT_EQ(KitRemoveTimerCallbacks(), 1);
  KitAdvanceRefresh();
  EXPECT_EQ(Calls.size(), 2u);
  KitSetAudioSink(nullptr, nullptr);
}

// A rehearsal moves the music on unheard, refresh by refresh, as a whole
// run does: the cues see the same places, and once it is over the output
// goes on with the very samples a whole run has there.
TEST_F(VirtualTime, ARehearsalLeavesTheMusicWhereAWholeRunHasIt) {
  XmFixtureOptions fast;
  fast.Speed = 2;
  constexpr int Rehearsed = 333, Played = 250;
  Run(fast, Rehearsed + Played);
  const std::vector<std::int16_t> whole = Audio;
  const std::vector<Heard> wholeCalls = Calls;

  SetUp();
  std::string path = WriteModule(fast);
  KitSettings s;
  s.VirtualTime = true;
  s.Rehearsal = true;
  KitApplySettings(s);
  ASSERT_EQ(KitStartup(), 1);
  ASSERT_EQ(KitConfig(), 1);
  ASSERT_EQ(KitInit(), 1);
  KitSetAudioSink(&Sink, nullptr);
  ASSERT_EQ(KitSetTimerCallbacks(KitGetRefreshRate(), 1, &Callback, nullptr, nullptr), 1);
  KitModule* module = KitLoadModule(path.c_str());
  ASSERT_NE(module, nullptr);
  PlayHandle = KitPlayModule(module, 1);
  ASSERT_GE(PlayHandle, 1);
  KitAdvanceRefresh();  // a rehearsal's clock is the only one
  EXPECT_TRUE(Calls.empty());
  for (int i = 0; i < Rehearsed; ++i) KitRehearseRefresh();
  EXPECT_EQ(SinkFrames, 0);
  ASSERT_EQ(KitEndRehearsal(), 1);
  KitRehearseRefresh();  // the rehearsal is over
  for (int i = 0; i < Played; ++i) KitAdvanceRefresh();
  KitClose();
  KitSetAudioSink(nullptr, nullptr);

  ASSERT_EQ(Calls.size(), wholeCalls.size());
  for (std::size_t i = 0; i < Calls.size(); ++i) {
    EXPECT_EQ(Calls[i].Position, wholeCalls[i].Position) << "refresh " << i;
    EXPECT_EQ(Calls[i].Row, wholeCalls[i].Row) << "refresh " << i;
  }
  const std::size_t skipped = 2 * (static_cast<std::size_t>(Rehearsed) * 48000 / 70);
  ASSERT_EQ(Audio.size() + skipped, whole.size());
  EXPECT_TRUE(std::equal(Audio.begin(), Audio.end(), whole.begin() + static_cast<long>(skipped)));
  EXPECT_GT(wholeCalls.back().Position, 0u) << "the rehearsal went through a whole order";
}
