// The watch that tells, while the show runs, that the music has gone all the
// way round without the cue the current scene waits for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModuleFixtures.h"
#include "driver/SongReach.h"

namespace {

SongLayout Plain(int orders, std::uint32_t rows, std::uint32_t restart = 0) {
  return PlainSongLayout(orders, rows, restart);
}

// Walks a layout row by row as the module player does: orders that play
// nothing are passed over, after the last order it wraps to the restart
// position and counts a loop.
class CPlayer {
 public:
  explicit CPlayer(const SongLayout& song, std::uint32_t start = 0) : Order(start), Song(song) {
    SkipSilent();
  }
  void Step(int rows) {
    for (int i = 0; i < rows; ++i) {
      if (++Row < RowsOf(Order)) continue;
      Row = 0;
      ++Order;
      SkipSilent();
    }
  }
  std::uint32_t Order;
  std::uint32_t Row = 0;
  std::uint32_t Loops = 0;

 private:
  std::uint32_t RowsOf(std::uint32_t order) const {
    if (order >= Song.Orders.size()) return 0;
    const std::uint32_t p = Song.Orders[order];
    return p < Song.PatternRows.size() ? Song.PatternRows[p] : 0;
  }
  void SkipSilent() {
    for (std::size_t tries = 0; tries <= Song.Orders.size(); ++tries) {
      if (Order >= Song.Orders.size()) {
        Order = Song.Restart < Song.Orders.size() ? Song.Restart : 0;
        ++Loops;
      }
      if (RowsOf(Order) > 0) return;
      ++Order;
    }
    Order = 0;  // nothing plays anywhere: the position stands still
  }
  const SongLayout& Song;
};

struct ShowRun {
  int StuckScene = 0;  // 0: the show reached its end
  int Refreshes = 0;
  std::uint32_t LoopsHeard = 0;
  std::string Why;
};

// The scenes in turn, each waiting for its cue (the timed ones end at once),
// with the watch fed every refresh; `rowsPerRefresh` rows pass per refresh.
ShowRun RunShow(const SongLayout& song, int rowsPerRefresh, int firstScene = 1,
                std::uint32_t startOrder = 0) {
  constexpr int Limit = 200000;
  CPlayer player(song, startOrder);
  CSongLoopWatch watch(500);
  ShowRun run;
  int scene = firstScene;
  watch.EnterScene(scene);
  for (run.Refreshes = 0; run.Refreshes < Limit; ++run.Refreshes) {
    if (watch.Hear(player.Order, player.Row, player.Loops)) {
      run.StuckScene = scene;
      run.Why = watch.Describe();
      break;
    }
    for (;;) {
      const SceneEndCue* cue = EndCueOfScene(scene);
      if (cue && !CueHoldsAt(*cue, player.Order, player.Row)) break;
      if (++scene > ShowSceneCount) return run;
      watch.EnterScene(scene);
    }
    player.Step(rowsPerRefresh);
  }
  run.LoopsHeard = player.Loops;
  return run;
}

TEST(SongLoopWatch, AgreesWithTheAnalysis) {
  SongLayout gap = Plain(24, 128);
  gap.PatternRows[12] = 64;
  SongLayout missing = Plain(24, 128);
  missing.Orders[12] = 99;
  struct Case {
    const char* What;
    SongLayout Song;
    int FirstScene = 1;
    std::uint32_t StartOrder = 0;
  };
  const std::vector<Case> cases = {
      {"whole", Plain(24, 128)},
      {"64 rows", Plain(16, 64)},
      {"two orders", Plain(2, 128)},
      {"23 orders", Plain(23, 128)},
      {"a gap at 12", gap},
      {"missing 12", missing},
      {"late loop", Plain(30, 64, 20)},
      {"restart past the end", Plain(14, 128, 40)},
      // The scroller waits from order 13: only after a wrap does order 12 come.
      {"started past the cue, looping to 0", Plain(24, 128), 7, 13},
      {"started past the cue, looping to 13", Plain(24, 128, 13), 7, 13},
  };
  for (const Case& c : cases) {
    const int expected = AnalyseSongReach(c.Song, c.FirstScene, c.StartOrder).Scene;
    for (int rowsPerRefresh : {1, 3}) {
      const ShowRun run = RunShow(c.Song, rowsPerRefresh, c.FirstScene, c.StartOrder);
      EXPECT_EQ(run.StuckScene, expected) << c.What << ", " << rowsPerRefresh << " rows a refresh";
      // Found within a few rounds of the song, not by the frozen rule.
      EXPECT_LE(run.LoopsHeard, 5u) << c.What;
      if (expected) {
        EXPECT_NE(run.Why.find("looped back"), std::string::npos) << run.Why;
      }
    }
  }
}

TEST(SongLoopWatch, WaitsForOneWholeRoundAfterTheFirstWrap) {
  // 16 orders of 64 rows, looping from order 0: scene 7 starts waiting at
  // order 5. The first wrap could still lead to the cue (had the song held
  // it before order 5); only the second proves it never comes.
  const SongLayout song = Plain(16, 64);
  CPlayer player(song);
  CSongLoopWatch watch;
  watch.EnterScene(7);
  player.Step(5 * 64);
  std::uint32_t wrapsWhenStuck = 0;
  for (int i = 0; i < 5000 && !watch.IsStuck(); ++i) {
    watch.Hear(player.Order, player.Row, player.Loops);
    wrapsWhenStuck = player.Loops;
    player.Step(1);
  }
  ASSERT_TRUE(watch.IsStuck());
  EXPECT_EQ(wrapsWhenStuck, 2u);
  EXPECT_EQ(watch.Scene(), 7);
  EXPECT_STREQ(watch.Cue()->Name, "CueScrollerEnd");
  EXPECT_EQ(watch.Describe(),
            "the music has looped back to order 0 without reaching order 12 row 96, which scene 7 "
            "waits for (CueScrollerEnd)");
  EXPECT_TRUE(watch.Hear(3, 0, 9));  // stays stuck
}

TEST(SongLoopWatch, WhatDoesNotCountAsGoingRound) {
  struct Heard {
    std::uint32_t Order, Row, Loops;
  };
  auto feed = [](CSongLoopWatch& watch, const std::vector<Heard>& heard) {
    for (const Heard& h : heard) watch.Hear(h.Order, h.Row, h.Loops);
  };
  std::vector<Heard> patternLoops;  // rows 16..31 of order 5 played 20 times over
  for (int round = 0; round < 20; ++round)
    for (std::uint32_t row = 16; row < 32; ++row) patternLoops.push_back({5, row, 0});
  std::vector<Heard> wraps;  // orders 0..3, round and round, loops counted
  for (std::uint32_t loop = 0; loop < 4; ++loop)
    for (std::uint32_t order = 0; order < 4; ++order) wraps.push_back({order, 0, loop});

  CSongLoopWatch loopsInAPattern;
  loopsInAPattern.EnterScene(7);
  feed(loopsInAPattern, patternLoops);
  EXPECT_FALSE(loopsInAPattern.IsStuck());

  // Fitted, a song order spans less than one of the show's: the same loop
  // goes back across the show's order 4 to 5 every round, and only the
  // kit's count (still 0) says whether the song wrapped.
  std::vector<Heard> fittedLoops;
  for (int round = 0; round < 20; ++round)
    for (std::uint32_t row = 100; row < 160; row += 4)
      fittedLoops.push_back({row / 128 + 4, row % 128, 0});
  CSongLoopWatch fitted(CSongLoopWatch::DefaultFrozenRefreshes, true);
  fitted.EnterScene(7);
  feed(fitted, fittedLoops);
  EXPECT_FALSE(fitted.IsStuck());
  feed(fitted, {{0, 0, 1}, {4, 0, 1}, {0, 0, 2}});
  EXPECT_TRUE(fitted.IsStuck()) << "the kit's wraps still count";

  CSongLoopWatch timedScene;  // scenes 3 to 6 and 11 end by frame count
  for (int scene : {3, 4, 5, 6, 11}) {
    timedScene.EnterScene(scene);
    feed(timedScene, wraps);
    EXPECT_FALSE(timedScene.IsStuck()) << scene;
  }

  CSongLoopWatch cueHeard;  // scene 1: order 2 row 0 gives CueTitleIn
  cueHeard.EnterScene(1);
  feed(cueHeard, {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 2}, {1, 0, 2}, {0, 0, 3}});
  EXPECT_FALSE(cueHeard.IsStuck());

  CSongLoopWatch newScene;  // one wrap in scene 2 and one in scene 7 are not two in scene 7
  newScene.EnterScene(2);
  feed(newScene, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  newScene.EnterScene(7);
  feed(newScene, {{1, 0, 1}, {0, 0, 2}, {1, 0, 2}});
  EXPECT_FALSE(newScene.IsStuck());
  feed(newScene, {{0, 0, 3}});
  EXPECT_TRUE(newScene.IsStuck());
}

TEST(SongLoopWatch, SeesASongThatLoopsOntoItsOwnLastOrder) {
  // Restart at the last order: the order never goes back, only the rows
  // and the kit's loop count do.
  CSongLoopWatch watch;
  watch.EnterScene(7);
  for (std::uint32_t loop = 0; loop < 3 && !watch.IsStuck(); ++loop)
    for (std::uint32_t row = 0; row < 64; ++row) watch.Hear(3, row, loop);
  EXPECT_TRUE(watch.IsStuck());
  EXPECT_NE(watch.Describe().find("looped back to order 3"), std::string::npos);
}

TEST(SongLoopWatch, SeesMusicThatStops) {
  CSongLoopWatch watch(10);
  watch.EnterScene(8);
  watch.Hear(4, 17, 0);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(watch.Hear(4, 17, 0)) << i;
  EXPECT_TRUE(watch.Hear(4, 17, 0));
  EXPECT_EQ(
      watch.Describe(),
      "the music has stopped at order 4 row 17 without reaching order 15 row 0, which scene 8 "
      "waits for (CueBlurEnd)");

  CSongLoopWatch never(0);  // 0: no limit
  never.EnterScene(8);
  for (int i = 0; i < 100000; ++i) never.Hear(4, 17, 0);
  EXPECT_FALSE(never.IsStuck());
  EXPECT_EQ(never.Describe(), "");
}

}  // namespace
