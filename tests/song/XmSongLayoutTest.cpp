// Reading an XM module's song layout from its bytes.
#include <gtest/gtest.h>

#include <vector>

#include "ModuleFixtures.h"
#include "XmFixture.h"
#include "driver/XmSongLayout.h"

namespace {

void Put16(std::vector<unsigned char>& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

XmFixtureOptions Song(int patterns, int rows, std::vector<std::uint8_t> orders, int restart = 0) {
  return {.Patterns = patterns,
          .Rows = rows,
          .Orders = std::move(orders),
          .Restart = restart,
          .Speed = 6,
          .Bpm = 125,
          .NoteEvery = 4};
}

constexpr std::size_t FirstPattern = 60 + 276;  // after the fixture's header

TEST(XmSongLayout, ReadsTheSongAsWritten) {
  const std::vector<unsigned char> bytes = BuildXmFixture(Song(3, 96, {2, 0, 1, 1, 9}, 3));
  XmSongInfo info;
  ASSERT_EQ(ReadXmSongLayout(bytes.data(), bytes.size(), info), XmLayoutStatus::Ok);
  EXPECT_EQ(info.Version, 0x0104);
  EXPECT_EQ(info.SongLength, 5);
  EXPECT_EQ(info.Restart, 3);
  EXPECT_EQ(info.PatternCount, 3);
  EXPECT_EQ(info.PatternsRead, 3u);
  EXPECT_EQ(info.Song.Orders, (std::vector<std::uint32_t>{2, 0, 1, 1, 9}));
  EXPECT_EQ(info.Song.Restart, 3u);
  EXPECT_EQ(info.Song.PatternRows, (std::vector<std::uint32_t>{96, 96, 96}));
}

TEST(XmSongLayout, ReadsRowsAsThePlayerDoes) {
  // One-row patterns whose headers then claim 0, 1, 1024 and 5000 rows
  // (only the header counts here).
  std::vector<unsigned char> bytes = BuildXmFixture(Song(4, 1, {0, 1, 2, 3}));
  const std::size_t patternBytes = 9 + 4;  // header, one row: a note (3 bytes), an empty cell
  const unsigned rows[] = {0, 1, 1024, 5000};
  for (std::size_t p = 0; p < 4; ++p) Put16(bytes, FirstPattern + p * patternBytes + 5, rows[p]);
  XmSongInfo info;
  ASSERT_EQ(ReadXmSongLayout(bytes.data(), bytes.size(), info), XmLayoutStatus::Ok);
  EXPECT_EQ(info.Song.PatternRows, (std::vector<std::uint32_t>{64, 1, 1024, 1024}));
}

TEST(XmSongLayout, KeepsToTheBytesThereAre) {
  const std::vector<unsigned char> whole = BuildXmFixture(Song(3, 64, {0, 1, 2, 0, 1, 2}));
  // Cut at every length: never past the end, and the status says how far it
  // got. Each pattern is a 9-byte header and 160 bytes of packed rows (a note
  // on channel 0 every 4th row: 16 x 3 + 48 x 1 bytes, channel 1 empty: 64);
  // the instrument and its sample's header and data take the rest.
  const std::size_t patternsEnd = FirstPattern + 3 * (9 + 160);
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(size));
    XmSongInfo info;
    const XmLayoutStatus status = ReadXmSongLayout(cut.data(), cut.size(), info);
    const XmLayoutStatus expected = size < 17             ? XmLayoutStatus::NotXm
                                    : size < 80 + 6       ? XmLayoutStatus::HeaderCutShort
                                    : size < patternsEnd  ? XmLayoutStatus::PatternsCutShort
                                    : size < whole.size() ? XmLayoutStatus::SamplesCutShort
                                                          : XmLayoutStatus::Ok;
    EXPECT_EQ(status, expected) << size;
    if (size >= 80 + 6) {
      EXPECT_EQ(info.Song.Orders.size(), 6u) << size;
    }
  }

  // A header size near 4 GB must not wrap round into the file.
  std::vector<unsigned char> huge = whole;
  Put32(huge, 60, 0xFFFFFFF0u);
  XmSongInfo info;
  EXPECT_EQ(ReadXmSongLayout(huge.data(), huge.size(), info), XmLayoutStatus::PatternsCutShort);
  EXPECT_EQ(info.PatternsRead, 0u);

  // More than 256 orders: the order table has 256.
  std::vector<unsigned char> longSong = whole;
  Put16(longSong, 64, 300);
  EXPECT_EQ(ReadXmSongLayout(longSong.data(), longSong.size(), info), XmLayoutStatus::Ok);
  EXPECT_EQ(info.Song.Orders.size(), 256u);

  // Version 1.02 and 1.03 files keep their patterns after the instruments.
  std::vector<unsigned char> old = whole;
  Put16(old, 58, 0x0103);
  EXPECT_EQ(ReadXmSongLayout(old.data(), old.size(), info), XmLayoutStatus::UnsupportedVersion);
  EXPECT_EQ(info.Song.Orders.size(), 6u);  // the header was read

  EXPECT_EQ(ReadXmSongLayout(nullptr, 0, info), XmLayoutStatus::NotXm);
}

TEST(XmSongLayout, PatternsCutShortAreLeftOut) {
  std::vector<unsigned char> bytes = BuildXmFixture(Song(3, 64, {0, 1, 2}));
  // Claim ten patterns: the instrument's bytes follow the third, and read as
  // nonsense headers until the file ends.
  Put16(bytes, 70, 10);
  XmSongInfo info;
  EXPECT_EQ(ReadXmSongLayout(bytes.data(), bytes.size(), info), XmLayoutStatus::PatternsCutShort);
  EXPECT_GE(info.PatternsRead, 3u);
  EXPECT_LT(info.PatternsRead, 10u);
  EXPECT_EQ(info.Song.PatternRows.size(), info.PatternsRead);
  EXPECT_STREQ(XmLayoutProblem(XmLayoutStatus::PatternsCutShort),
               "the file ends inside its patterns");
  EXPECT_STREQ(XmLayoutProblem(XmLayoutStatus::SamplesCutShort),
               "the file ends inside its instruments or samples");
  EXPECT_STREQ(XmLayoutProblem(XmLayoutStatus::Ok), "");
}

TEST(XmSongLayout, ReadsTheFixtures) {
  for (const ModuleFixture& f : ModuleFixtures()) {
    XmSongInfo info;
    const XmLayoutStatus status = ReadXmSongLayout(f.Bytes.data(), f.Bytes.size(), info);
    EXPECT_EQ(status == XmLayoutStatus::Ok, f.ReadsAsXmSong) << f.Name;
    if (f.Kind != ModuleKind::Xm) {
      EXPECT_EQ(status, XmLayoutStatus::NotXm) << f.Name;
    }
  }
  XmSongInfo info;
  const ModuleFixture cut = ModuleFixtureNamed("cut-short.xm");
  EXPECT_EQ(ReadXmSongLayout(cut.Bytes.data(), cut.Bytes.size(), info),
            XmLayoutStatus::HeaderCutShort);
}

}  // namespace
