#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "driver/CueFit.h"
#include "driver/CueFlags.h"
#include "driver/SceneLoops.h"
#include "driver/SongReach.h"
#include "driver/sound/SoundKit.h"

// The kit's play status, scripted by the test.
namespace {
KitPlayStatus Scripted{};
int StatusQueries = 0;
}  // namespace

int KitGetPlayStatus(int, KitPlayStatus* status) {
  ++StatusQueries;
  *status = Scripted;
  return 1;
}

namespace {

const std::map<std::string, const std::atomic<std::int32_t>*> Flags = {
    {"TitleIn", &CueTitleIn},         {"TitlePulse", &CueTitlePulse},
    {"TitleHold", &CueTitleHold},     {"TitleFull", &CueTitleFull},
    {"SpriteFade", &CueSpriteFade},   {"Credits", &CueCredits},
    {"SpriteEnter", &CueSpriteEnter}, {"SpriteDim1", &CueSpriteDim1},
    {"SpriteDim2", &CueSpriteDim2},   {"SpriteDim3", &CueSpriteDim3},
    {"SpriteLeave", &CueSpriteLeave}, {"BoyLeave", &CueBoyLeave},
    {"ScrollerEnd", &CueScrollerEnd}, {"BlurEnd", &CueBlurEnd},
    {"RingsEnd", &CueRingsEnd},       {"MorphEnd", &CueMorphEnd}};

std::vector<std::string> FlagsSet() {
  std::vector<std::string> set;
  for (const auto& [name, flag] : Flags)
    if (flag->load() != 0) set.push_back(name);
  return set;
}

std::vector<std::string> FlagsAt(std::uint32_t position, std::uint32_t row) {
  Scripted = KitPlayStatus{position, 0, row, 0, 0};
  PlayHandle.store(1);
  UpdateMusicCues();
  return FlagsSet();
}

using Names = std::vector<std::string>;  // sorted, as FlagsSet gives them

struct CueCase {
  std::uint32_t Position, Row;
  Names Set;
};

TEST(CueFlags, FollowPositionAndRow) {
  const std::vector<CueCase> cases = {
      {0, 0, {}},
      {1, 127, {}},
      {2, 0, {"TitleIn"}},  // MusicTime 256: the disc ends
      {3, 95, {"TitleIn"}},
      {3, 96, {"TitlePulse"}},  // 480: pulse without hold
      {3, 111, {}},
      {3, 112, {"TitleHold"}},
      {4, 0, {"TitleFull"}},  // hold cleared at row 0
      {4, 64, {"SpriteFade", "TitleFull"}},
      {4, 112, {"SpriteFade", "TitleFull", "TitleHold"}},
      {5, 0, {"Credits", "TitleFull"}},  // fade cleared at row 0, 640
      {8, 95, {"Credits", "TitleFull", "SpriteFade"}},
      {8, 96, {"Credits", "SpriteEnter", "TitleFull", "SpriteFade"}},  // 1120
      {8, 97, {"Credits", "TitleFull", "SpriteFade"}},                 // "=" lasts one row
      {8, 104, {"Credits", "SpriteDim1", "TitleFull", "SpriteFade"}},  // 1128
      {8, 112, {"Credits", "SpriteDim2", "TitleFull", "SpriteFade", "TitleHold"}},
      {9, 0, {"Credits", "SpriteDim3", "TitleFull"}},                   // 1152
      {10, 64, {"Credits", "SpriteLeave", "TitleFull", "SpriteFade"}},  // 1344
      {12, 0, {"BoyLeave", "Credits", "TitleFull"}},
      {12, 96, {"BoyLeave", "Credits", "ScrollerEnd", "SpriteFade", "TitleFull"}},  // 1632
      {12, 111, {"BoyLeave", "Credits", "ScrollerEnd", "SpriteFade", "TitleFull"}},
      {12, 112, {"BoyLeave", "Credits", "SpriteFade", "TitleFull", "TitleHold"}},  // 1648
      {15, 0, {"BlurEnd", "BoyLeave", "Credits", "TitleFull"}},
      {18, 80, {"BlurEnd", "BoyLeave", "Credits", "RingsEnd", "SpriteFade", "TitleFull"}},
      {23, 0, {"BlurEnd", "BoyLeave", "Credits", "MorphEnd", "RingsEnd", "TitleFull"}},
      // One row before each threshold of the ">=" flags.
      {3, 127, {"TitleHold"}},                                                     // 511
      {4, 127, {"SpriteFade", "TitleFull", "TitleHold"}},                          // 639
      {11, 127, {"Credits", "SpriteFade", "TitleFull", "TitleHold"}},              // 1535
      {14, 127, {"BoyLeave", "Credits", "SpriteFade", "TitleFull", "TitleHold"}},  // 1919
      {18, 79, {"BlurEnd", "BoyLeave", "Credits", "SpriteFade", "TitleFull"}},     // 2383
      {22,
       127,
       {"BlurEnd", "BoyLeave", "Credits", "RingsEnd", "SpriteFade", "TitleFull", "TitleHold"}},
      // Unsigned throughout: a time at the top of the 32-bit range is past
      // every threshold, one more position wraps it to 0, and a row at the
      // top of the range is a late row (and wraps the time to 383).
      {0x01FFFFFF, 0, {"BlurEnd", "BoyLeave", "Credits", "MorphEnd", "RingsEnd", "TitleFull"}},
      {0x02000000, 0, {}},
      {3, 0xFFFFFFFF, {"TitleHold", "TitleIn"}},
      // A pattern longer than 128 rows runs into the next position's times:
      // position 2 row 130 is 386, as position 3 row 2 is.
      {2, 130, {"TitleIn"}},
      {2, 864, {"Credits", "SpriteEnter", "TitleFull"}},  // 1120 as well
  };
  for (const CueCase& c : cases) {
    Names expected = c.Set;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FlagsAt(c.Position, c.Row), expected)
        << "position " << c.Position << " row " << c.Row;
  }
}

TEST(CueFlags, BeforePlaybackNothingIsAskedAndEveryFlagIsClear) {
  FlagsAt(23, 0);  // every flag that can be set at once from some earlier run
  MusicPosition.store(0);
  MusicRow.store(0);
  PlayHandle.store(0);
  Scripted = KitPlayStatus{5, 0, 0, 0, 0};
  const int queries = StatusQueries;
  UpdateMusicCues();
  EXPECT_EQ(StatusQueries, queries);
  EXPECT_EQ(FlagsSet(), Names{});
  // Once the handle is there the position is read at every call.
  PlayHandle.store(3);
  UpdateMusicCues();
  EXPECT_EQ(StatusQueries, queries + 1);
  EXPECT_EQ(MusicPosition.load(), 5u);
}

// Fitted (--fit-cues), songs of any layout, slow or fast against the
// refresh, give every cue of the table, each beginning in a refresh of its
// own and in the order of the show, on a music time that never goes back
// while the song goes forward.
TEST(CueFlags, AFittedSongGivesEveryCueInTurn) {
  const Names inOrder = {"TitleIn",     "TitlePulse", "TitleHold",   "TitleFull",
                         "SpriteFade",  "Credits",    "SpriteEnter", "SpriteDim1",
                         "SpriteDim2",  "SpriteDim3", "SpriteLeave", "BoyLeave",
                         "ScrollerEnd", "BlurEnd",    "RingsEnd",    "MorphEnd"};
  struct Song {
    const char* What;
    std::vector<std::uint32_t> Rows;
  };
  const Song songs[] = {
      {"twelve 64-row patterns", std::vector<std::uint32_t>(12, 64)},
      {"one pattern of 100 rows", {100}},
      {"one pattern of 256 rows", {256}},
      {"the show's own layout", std::vector<std::uint32_t>(24, 128)},
      {"patterns of every length, one of none", {64, 0, 32, 200, 48, 16, 96, 1}},
  };
  SetMusicPlaceMap(FittedMusicPlace);
  for (const Song& song : songs) {
    for (const double rowsPerRefresh : {0.25, 1.0, 3.0, 7.0}) {
      SCOPED_TRACE(std::string(song.What) + ", " + std::to_string(rowsPerRefresh) +
                   " rows a refresh");
      std::uint32_t total = 0;
      for (std::uint32_t r : song.Rows) total += r;
      // A song over in fewer refreshes than twice the stops is no song to
      // fit a show of minutes to: the fitted time would still be stopping
      // on the way when it ends.
      if (total / rowsPerRefresh < 2 * std::size(StopTimes)) continue;
      FitCuesToSong(song.Rows);
      Names seen;
      std::uint32_t lastTime = 0;
      for (int refresh = 0;; ++refresh) {
        // Where the song is at this refresh: its order and its row there.
        std::uint32_t songRow = static_cast<std::uint32_t>(refresh * rowsPerRefresh);
        if (songRow >= total) break;
        std::uint32_t order = 0;
        while (songRow >= song.Rows[order]) songRow -= song.Rows[order++];
        FlagsAt(order, songRow);
        const std::uint32_t time = MusicTimeAt(MusicPosition.load(), MusicRow.load());
        EXPECT_GE(time, lastTime) << "refresh " << refresh;
        lastTime = time;
        int fresh = 0;
        for (const std::string& name : FlagsSet()) {
          if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
          seen.push_back(name);
          ++fresh;
        }
        EXPECT_LE(fresh, 1) << "two cues begin at refresh " << refresh;
      }
      EXPECT_EQ(seen, inOrder);
    }
  }
  SetMusicPlaceMap(nullptr);
  FlagsAt(0, 0);
}

}  // namespace

namespace {

// The scenes that wait for a cue are the ones whose loop the runner ends on
// that cue, and no others.
TEST(SceneEndCues, MatchTheLoopsTheRunnerFollows) {
  const std::atomic<std::int32_t>* const flags[] = {&CueTitleIn, &CueCredits,  &CueScrollerEnd,
                                                    &CueBlurEnd, &CueRingsEnd, &CueMorphEnd};
  const char* const names[] = {"CueTitleIn", "CueCredits",  "CueScrollerEnd",
                               "CueBlurEnd", "CueRingsEnd", "CueMorphEnd"};
  for (int scene = 1; scene <= SceneCount; ++scene) {
    const SceneEndCue* cue = EndCueOfScene(scene);
    const auto* loopCue = SceneLoops[scene - 1].EndCue;
    if (loopCue == nullptr) {
      EXPECT_EQ(cue, nullptr) << "scene " << scene;
      continue;
    }
    ASSERT_NE(cue, nullptr) << "scene " << scene;
    for (int i = 0; i < 6; ++i) {
      if (flags[i] == loopCue) {
        EXPECT_STREQ(cue->Name, names[i]) << "scene " << scene;
      }
    }
  }
}

}  // namespace
