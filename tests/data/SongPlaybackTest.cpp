// The composed song as two independent players see it: it loads cleanly,
// every one of its 24 x 128 rows comes in order, both players reach each row
// at the time the song's pace gives, and the scenes that the rows steer last
// what their motion needs.
#include <gtest/gtest.h>
#include <xmp.h>

#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <vector>

#include "Song.h"
#include "XmWriter.h"

namespace {

constexpr int Rate = 22050;

struct RowStart {
  int Order;
  int Row;
  double Seconds;
};

// Where each row of the song begins (and, last, where the song ends), from
// the song's pace: Speed ticks a row, tempo x 2 / 5 ticks a second.
std::vector<double> PaceClock() {
  const std::vector<datagen::SongPace>& paces = datagen::SongPaces();
  const int rows = datagen::SongOrders * datagen::SongRows;
  std::vector<double> starts;
  std::size_t next = 0;
  int speed = 0;
  double t = 0.0;
  for (int row = 0; row <= rows; ++row) {
    starts.push_back(t);
    while (next < paces.size() && paces[next].FirstRow == row) speed = paces[next++].Speed;
    t += speed * 2.5 / datagen::SongTempo;
  }
  return starts;
}

const std::vector<std::uint8_t>& SongBytes() {
  static const std::vector<std::uint8_t> bytes = datagen::WriteXm(datagen::ComposeSong());
  return bytes;
}

std::vector<RowStart> RowsFromOpenMpt(std::string& log) {
  std::ostringstream logStream;
  openmpt::module mod(SongBytes(), logStream);
  std::vector<RowStart> rows;
  std::vector<float> buffer(2 * 32);
  long long frames = 0;
  int lastOrder = -1, lastRow = -1;
  for (;;) {
    const int order = mod.get_current_order();
    const int row = mod.get_current_row();
    if (order != lastOrder || row != lastRow) {
      // At the very end the player wraps to the start before it stops.
      if (!rows.empty() && order < lastOrder) break;
      rows.push_back(RowStart{order, row, static_cast<double>(frames) / Rate});
      lastOrder = order;
      lastRow = row;
    }
    const std::size_t got = mod.read_interleaved_stereo(Rate, 32, buffer.data());
    if (got == 0) break;
    frames += static_cast<long long>(got);
  }
  log = logStream.str() + mod.get_metadata("warnings");
  return rows;
}

std::vector<RowStart> RowsFromXmp() {
  std::vector<RowStart> rows;
  xmp_context ctx = xmp_create_context();
  std::vector<std::uint8_t> copy = SongBytes();
  if (xmp_load_module_from_memory(ctx, copy.data(), static_cast<long>(copy.size())) != 0) {
    xmp_free_context(ctx);
    return rows;
  }
  xmp_start_player(ctx, Rate, 0);
  xmp_frame_info fi;
  int lastPos = -1, lastRow = -1;
  double frameStart = 0.0;  // the reported time is that at the end of the frame just played
  while (xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) break;
    if (fi.pos != lastPos || fi.row != lastRow) {
      rows.push_back(RowStart{fi.pos, fi.row, frameStart});
      lastPos = fi.pos;
      lastRow = fi.row;
    }
    frameStart = fi.time / 1000.0;
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return rows;
}

TEST(SongPlayback, LoadsInLibopenmptWithoutWarnings) {
  std::ostringstream log;
  openmpt::module mod(SongBytes(), log);
  EXPECT_EQ("", log.str());
  EXPECT_EQ("", mod.get_metadata("warnings"));
  EXPECT_EQ("xm", mod.get_metadata("type"));
  EXPECT_EQ(datagen::SongOrders, mod.get_num_orders());
  for (int p = 0; p < mod.get_num_patterns(); ++p)
    EXPECT_EQ(datagen::SongRows, mod.get_pattern_num_rows(p));
  EXPECT_NEAR(PaceClock().back(), mod.get_duration_seconds(), 0.2);
  // The paces start on rows of the song, in order, at one of the three speeds.
  const std::vector<datagen::SongPace>& paces = datagen::SongPaces();
  ASSERT_FALSE(paces.empty());
  EXPECT_EQ(0, paces.front().FirstRow);
  for (std::size_t i = 0; i < paces.size(); ++i) {
    EXPECT_TRUE(paces[i].Speed == 1 || paces[i].Speed == 2 || paces[i].Speed == 4) << i;
    if (i > 0) {
      EXPECT_LT(paces[i - 1].FirstRow, paces[i].FirstRow) << i;
    }
  }
  EXPECT_LT(paces.back().FirstRow, datagen::SongOrders * datagen::SongRows);
}

TEST(SongPlayback, LoadsInLibxmp) {
  xmp_context ctx = xmp_create_context();
  std::vector<std::uint8_t> copy = SongBytes();
  ASSERT_EQ(0, xmp_load_module_from_memory(ctx, copy.data(), static_cast<long>(copy.size())));
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  EXPECT_EQ(datagen::SongOrders, mi.mod->len);
  EXPECT_EQ(10, mi.mod->ins);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

const std::vector<RowStart>& OpenMptRows() {
  static const std::vector<RowStart> rows = [] {
    std::string log;
    return RowsFromOpenMpt(log);
  }();
  return rows;
}

TEST(SongPlayback, BothPlayersReachEveryRowInOrderAtTheSameTime) {
  const std::vector<RowStart>& a = OpenMptRows();
  const std::vector<RowStart> b = RowsFromXmp();
  const std::vector<double> clock = PaceClock();
  ASSERT_EQ(static_cast<std::size_t>(datagen::SongOrders * datagen::SongRows), a.size());
  ASSERT_EQ(a.size(), b.size());
  const double tick = 2.5 / datagen::SongTempo;
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(static_cast<int>(i) / datagen::SongRows, a[i].Order);
    ASSERT_EQ(static_cast<int>(i) % datagen::SongRows, a[i].Row);
    ASSERT_EQ(a[i].Order, b[i].Order);
    ASSERT_EQ(a[i].Row, b[i].Row);
    // Within one tick of each other and of the pace's clock, allowing for
    // the players' rounding of a tick to whole output frames (0.05 %).
    const double tolerance = tick + a[i].Seconds * 0.0005;
    ASSERT_NEAR(a[i].Seconds, b[i].Seconds, tolerance);
    ASSERT_NEAR(clock[i], a[i].Seconds, tolerance);
  }
  // The polyhedron's end comes after 79 seconds.
  EXPECT_NEAR(79.0, a[MorphEndFrom].Seconds, 0.2);
}

// The time between two cue rows of the show, in display frames at 70 a second.
double FramesBetween(int fromRow, int toRow) {
  const std::vector<RowStart>& rows = OpenMptRows();
  return (rows[static_cast<std::size_t>(toRow)].Seconds -
          rows[static_cast<std::size_t>(fromRow)].Seconds) *
         70.0;
}

TEST(SongPlayback, ScenesLastWhatTheirMotionNeeds) {
  ASSERT_EQ(static_cast<std::size_t>(datagen::SongOrders * datagen::SongRows),
            OpenMptRows().size());
  struct Span {
    const char* What;
    int From, To;  // rows of the song
    double MinFrames, MaxFrames;
  };
  // The four credits dissolves take 243 frames from CueCredits before the
  // scroller starts; its text is 4489 pixels long at 3 pixels a frame, the
  // last letter leaving the ring after 1420 frames and the last space after
  // 1496.
  const double credits = 243.0;
  const int creditsEnd = MusicTimeAt(PositionOf(CreditsFrom) + 1, 0);
  const int songEnd = datagen::SongOrders * datagen::SongRows - 1;
  const Span spans[] = {
      {"disc: the fade of 64 frames and the slowest wave's cycle", 0, TitleInFrom, 520, 620},
      {"title pulse: the wipe opens back by 4 degrees a frame", MusicTimeAt(TitlePulseAt),
       MusicTimeAt(TitleHoldFrom), 14, 100},
      {"title: the sprite slides in (11 frames) and stands", TitleFullFrom,
       MusicTimeAt(SpriteFadeFrom), 60, 400},
      {"title: the sprite fades (16 frames), the title stands alone", MusicTimeAt(SpriteFadeFrom),
       CreditsFrom, 60, 400},
      {"credits: the scroller starts within their position", CreditsFrom, creditsEnd, credits + 1,
       600},
      {"scroller: the whole text passes round the ring", CreditsFrom, ScrollerEndFrom,
       credits + 1420, credits + 1560},
      {"scroller: the sprite slides in (91 frames) and dips", SpriteEnterAt, SpriteLeaveAt, 120,
       450},
      {"scroller: the sprite slides out (91 frames)", SpriteLeaveAt, BoyLeaveFrom, 100, 400},
      {"scroller: the boy slides out (90 frames)", BoyLeaveFrom, ScrollerEndFrom, 95, 200},
      {"blur: one full wander of the centre (500 frames)", ScrollerEndFrom, BlurEndFrom, 500, 700},
      {"rings: the swing in (90 frames) and two turns (720)", BlurEndFrom, RingsEndFrom, 800, 880},
      {"polyhedron: on screen while it drifts across (about 620 frames)", RingsEndFrom,
       MorphEndFrom, 560, 660},
      {"end picture: its fade of 180 frames under the last chord", MorphEndFrom, songEnd, 180,
       2000},
  };
  for (const Span& s : spans) {
    const double frames = FramesBetween(s.From, s.To);
    EXPECT_GE(frames, s.MinFrames) << s.What;
    EXPECT_LE(frames, s.MaxFrames) << s.What;
  }
}

}  // namespace
