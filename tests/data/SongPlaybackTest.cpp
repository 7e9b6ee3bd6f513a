// The composed song as two independent players see it: it loads cleanly,
// every one of its 24 x 128 rows comes in order, and both players reach each
// row at the same time.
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
  for (int p = 0; p < mod.get_num_patterns(); ++p) EXPECT_EQ(datagen::SongRows, mod.get_pattern_num_rows(p));
  // About three minutes: the show ends at position 23, row 0.
  EXPECT_NEAR(187.3, mod.get_duration_seconds(), 1.0);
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

TEST(SongPlayback, BothPlayersReachEveryRowInOrderAtTheSameTime) {
  std::string log;
  const std::vector<RowStart> a = RowsFromOpenMpt(log);
  const std::vector<RowStart> b = RowsFromXmp();
  ASSERT_EQ(static_cast<std::size_t>(datagen::SongOrders * datagen::SongRows), a.size());
  ASSERT_EQ(a.size(), b.size());
  const double secondsPerRow = datagen::SongSpeed * 2.5 / datagen::SongTempo;
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(static_cast<int>(i) / datagen::SongRows, a[i].Order);
    ASSERT_EQ(static_cast<int>(i) % datagen::SongRows, a[i].Row);
    ASSERT_EQ(a[i].Order, b[i].Order);
    ASSERT_EQ(a[i].Row, b[i].Row);
    // Within one tick of each other and of the tempo's clock, allowing for
    // the players' rounding of a tick to whole output frames (0.05 %).
    const double tolerance = secondsPerRow / datagen::SongSpeed + a[i].Seconds * 0.0005;
    ASSERT_NEAR(a[i].Seconds, b[i].Seconds, tolerance);
    ASSERT_NEAR(i * secondsPerRow, a[i].Seconds, tolerance);
  }
  // The polyhedron's end (position 23, row 0) comes after about three minutes.
  EXPECT_NEAR(179.5, a[23 * 128].Seconds, 0.5);
}

}  // namespace
