// Which scene a song leaves waiting for ever, worked out from its layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModuleFixtures.h"
#include "Song.h"
#include "XmWriter.h"
#include "driver/SongReach.h"
#include "driver/XmSongLayout.h"

namespace {

SongLayout Plain(int orders, std::uint32_t rows, std::uint32_t restart = 0) {
  return PlainSongLayout(orders, rows, restart);
}

// Takes the song by value, so the caller's copy is untouched and calls can be nested to change
// several orders. The length belongs to the pattern, not the order: every order naming the same
// pattern would change too, which Plain avoids by giving each order its own. The order must exist
// and name a pattern in the list, as neither index is checked.
SongLayout WithRows(SongLayout song, std::uint32_t order, std::uint32_t rows) {
  song.PatternRows[song.Orders[order]] = rows;
  return song;
}

// Scene is 0, and Line empty, when the show reaches its end. The two start values come last and
// have defaults, so a case that begins at scene 1 and order 0 can leave them out.
struct ReachCase {
  const char* What;
  SongLayout Song;
  int Scene;
  const char* Line;
  int FirstScene = 1;
  std::uint32_t StartOrder = 0;
};

TEST(SongReach, NamesTheFirstSceneThatWaitsForEver) {
  SongLayout missingPattern = Plain(24, 128);
  missingPattern.Orders[12] = 40;
  SongLayout noneExist = Plain(3, 128);
  noneExist.Orders = {7, 8, 9};
  // Several cases sit on either side of an edge. With 96 rows, order 12 ends at row 95, time 12 *
  // 128 + 95 = 1631, one short of the scroller's cue at 1632; a 97th row reaches it. Order 18 with
  // 80 rows likewise ends at 2383, one short of 2384. A 256-row order 11 gets to 1632 at its row
  // 224, so it makes up for a short order 12. Starting at order 13, only a restart at or before
  // order 12 can bring the cue round.
  const std::vector<ReachCase> cases = {
      {"the show's own shape", Plain(24, 128), 0, ""},
      {"23 orders: the morph never ends", Plain(23, 128), 10,
       "the song has only 23 orders: the show will wait in scene 10 for order 23 row 0"},
      {"64 rows", Plain(30, 64), 7,
       "the song's patterns have 64 rows: the show will wait in scene 7 for order 12 row 96"},
      {"96 rows stop just short of the scroller's cue", Plain(24, 96), 7,
       "the song's patterns have 96 rows: the show will wait in scene 7 for order 12 row 96"},
      {"97 rows are enough", Plain(24, 97), 0, ""},
      {"the last order, 18, ends just before the rings' cue", WithRows(Plain(19, 128), 18, 80), 9,
       "the pattern at order 18 has 80 rows: the show will wait in scene 9 for order 18 row 80"},
      {"one short pattern at order 12", WithRows(Plain(24, 128), 12, 64), 7,
       "the pattern at order 12 has 64 rows: the show will wait in scene 7 for order 12 row 96"},
      {"a long order 11 runs through the cue's times",
       WithRows(WithRows(Plain(24, 128), 12, 64), 11, 256), 0, ""},
      {"two orders", Plain(2, 128), 1,
       "the song has only 2 orders: the show will wait in scene 1 for order 2 row 0"},
      {"one order", Plain(1, 128), 1,
       "the song has only 1 order: the show will wait in scene 1 for order 2 row 0"},
      {"an empty order list", SongLayout{}, 1,
       "the song's order list is empty: the show will wait in scene 1 for order 2 row 0"},
      {"no patterns", SongLayout{{0, 0, 0}, 0, {}}, 1,
       "the module has no patterns: the show will wait in scene 1 for order 2 row 0"},
      {"orders that name no pattern", noneExist, 1,
       "none of the song's orders names a pattern the module holds: the show will wait in scene 1 "
       "for order 2 row 0"},
      {"order 12 names a pattern the module lacks", missingPattern, 7,
       "order 12 names pattern 40, which the module does not hold: the show will wait in scene 7 "
       "for order 12 row 96"},
      {"a restart past the end loops to order 0", Plain(24, 128, 99), 0, ""},
      {"a late restart still passes every cue in the first round", Plain(24, 128, 20), 0, ""},
      {"started at scene 8's place", Plain(24, 128), 0, "", 8, 12},
      {"started past the scroller's cue, looping from order 13", Plain(24, 128, 13), 7,
       "the song starts at order 13 and loops from order 13, so it never plays order 12: the show "
       "will wait in scene 7 for order 12 row 96",
       7, 13},
      {"started past it, but looping to the start", Plain(24, 128, 0), 0, "", 7, 13},
      {"a start order past the end starts at 0", Plain(24, 128), 0, "", 1, 500},
  };
  for (const ReachCase& c : cases) {
    const SongReach reach = AnalyseSongReach(c.Song, c.FirstScene, c.StartOrder);
    EXPECT_EQ(reach.Scene, c.Scene) << c.What;
    EXPECT_EQ(DescribeSongReach(reach), c.Line) << c.What;
  }
}

// Each entry is scene, From, Until, in music time, which is order * 128 + row. Scene 1's cue thus
// runs from order 2 row 0 (256) up to order 3 row 96 (480), and scene 10's starts at order 23 row
// 0 (2944). An Until of 0 sets no end.
TEST(SongReach, CueTableFollowsTheCueFlags) {
  // The scenes that end on a cue, and where each cue begins and ends.
  const std::vector<std::vector<std::uint32_t>> expected = {
      {1, 256, 480}, {2, 640, 0}, {7, 1632, 1648}, {8, 1920, 0}, {9, 2384, 0}, {10, 2944, 0}};
  // This must stop the test on a mismatch, because the loop uses the size of expected to index
  // SceneEndCues.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(SceneEndCueCount));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const SceneEndCue& cue = SceneEndCues[i];
    EXPECT_EQ(static_cast<std::uint32_t>(cue.Scene), expected[i][0]);
    EXPECT_EQ(cue.From, expected[i][1]);
    EXPECT_EQ(cue.Until, expected[i][2]);
    // Addresses are compared: the lookup has to return the table's own entry, not an equal copy.
    EXPECT_EQ(EndCueOfScene(cue.Scene), &cue);
  }
  // Null is how a caller learns that a scene waits for no cue. The numbers 0 and 12 must give it
  // as well, not a neighbouring entry.
  for (int timed : {0, 3, 4, 5, 6, 11, 12}) EXPECT_EQ(EndCueOfScene(timed), nullptr) << timed;
  const SceneEndCue& scroller = *EndCueOfScene(7);
  // From is included and Until is not: rows 95, 96, 111 and 112 of order 12 are times 1631, 1632,
  // 1647 and 1648, and the cue holds from 1632 to 1647.
  EXPECT_FALSE(CueHoldsAt(scroller, 12, 95));
  EXPECT_TRUE(CueHoldsAt(scroller, 12, 96));
  EXPECT_TRUE(CueHoldsAt(scroller, 12, 111));
  EXPECT_FALSE(CueHoldsAt(scroller, 12, 112));
  EXPECT_TRUE(CueHoldsAt(scroller, 11, 224));  // a long pattern reaches the same time
  // Unsigned words: a position so far on that its time wraps round to 0.
  EXPECT_EQ(MusicTimeAt(0x02000000u, 5), 5u);
  // 0x02000000 * 128 is 2^32, which leaves 0 in 32 bits, so only the row remains: time 5, far
  // below 2944.
  EXPECT_FALSE(CueHoldsAt(*EndCueOfScene(10), 0x02000000u, 5));
}

TEST(SongReach, FixturesGiveTheirLines) {
  for (const ModuleFixture& f : ModuleFixtures()) {
    XmSongInfo info;
    const XmLayoutStatus status = ReadXmSongLayout(f.Bytes.data(), f.Bytes.size(), info);
    EXPECT_EQ(status == XmLayoutStatus::Ok, f.ReadsAsXmSong) << f.Name;
    // A file that was not read whole has no complete layout to analyse, so its StuckScene and
    // ReachLine are not compared here.
    if (status != XmLayoutStatus::Ok) continue;
    const SongReach reach = AnalyseSongReach(info.Song);
    EXPECT_EQ(reach.Scene, f.StuckScene) << f.Name;
    EXPECT_EQ(DescribeSongReach(reach), f.ReachLine) << f.Name;
  }
}

TEST(SongReach, TheStandInSongReachesEveryCue) {
  const std::vector<std::uint8_t> bytes = datagen::WriteXm(datagen::ComposeSong());
  XmSongInfo info;
  // The analysis below means nothing on a partly read song, so a failed read ends the test.
  ASSERT_EQ(ReadXmSongLayout(bytes.data(), bytes.size(), info), XmLayoutStatus::Ok);
  const SongReach reach = AnalyseSongReach(info.Song);
  EXPECT_EQ(reach.Scene, 0) << DescribeSongReach(reach);
}

}  // namespace
