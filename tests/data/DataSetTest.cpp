// The data set as the show reads it: names, sizes, the pack's entries, and
// the properties each scene relies on (transparent colours, mask ranges).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "DataSet.h"
#include "archive/PackArchive.h"
#include "driver/PictureSizes.h"
#include "effects/GlyphTable.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Stream buffer iterators take each byte as it is, whitespace included. A file that cannot be
// opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

// A picture of that size as headerless 24-bit RGB.
std::uintmax_t Raw24Bytes(PictureSize size) {
  return static_cast<std::uintmax_t>(size.Pixels()) * 3;
}

// Packs a pixel as 5-6-5 bits by dropping the low bits of each channel. For example 255, 248, 255
// becomes 31, 62, 31, which is 0xFFDF.
int Pixel16At(const std::vector<std::uint8_t>& rgb, std::size_t pixel) {
  const std::uint8_t* p = &rgb[pixel * 3];
  return ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
}

// Brightness level 0..31 as the show's alpha builder sees it (to within one).
int LevelAt(const std::vector<std::uint8_t>& rgb, std::size_t pixel) {
  // Each channel is cut to its 5 or 6 bits, scaled by its own maximum and averaged, and the result
  // is truncated. Grey 128 gives about 15.9, so level 15; only a pixel with all three channels
  // full reaches 31.
  const std::uint8_t* p = &rgb[pixel * 3];
  return static_cast<int>(((p[0] >> 3) / 31.0 + (p[1] >> 2) / 63.0 + (p[2] >> 3) / 31.0) / 3.0 *
                          31.0);
}

// The data set that the build made for the show, in build/data.
class DataSetFiles : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a missing pack is reported once with
  // its folder.
  void SetUp() override { ASSERT_TRUE(fs::exists(fs::path(dir_) / "zolvi.pm")) << dir_; }

  static std::vector<std::uint8_t> Loose(const char* name) {
    return ReadAll(fs::path(dir_) / name);
  }
  // Gives an empty vector when the pack does not open, the buffer is null or the size is not
  // positive, so callers check the size before indexing. The bytes are copied out because the pack
  // and the buffer end with this call.
  static std::vector<std::uint8_t> Packed(const char* name) {
    CPackArchive pack;
    std::vector<std::uint8_t> out;
    if (!pack.Open((dir_ + "/zolvi.pm").c_str())) return out;
    const std::int32_t size = pack.GetEntrySize(name);
    ByteBuffer data = pack.Extract(name);
    if (data && size > 0) out.assign(data.get(), data.get() + size);
    return out;
  }

  // ZOLVI_BINARY_DIR must expand to a string literal, since it is joined to "/data" by literal
  // concatenation.
  static inline const std::string dir_ = ZOLVI_BINARY_DIR "/data";
};

TEST_F(DataSetFiles, LooseFilesHaveTheSizesTheShowReads) {
  // The mixed case of the extensions matters on a case-sensitive filesystem.
  const std::map<std::string, std::uintmax_t> sizes = {
      {"t1.raw", Raw24Bytes(FrameSize)},        {"t2.raw", Raw24Bytes(FrameSize)},
      {"t3.raw", Raw24Bytes(FrameSize)},        {"logo.raw", Raw24Bytes(FrameSize)},
      {"logo2.raw", Raw24Bytes(FrameSize)},     {"bbilde.raw", Raw24Bytes(FrameSize)},
      {"tpan.raw", Raw24Bytes(PanelSize)},      {"font.raw", Raw24Bytes(FontPictureSize)},
      {"kvt.raw", Raw24Bytes(WidePictureSize)}, {"blur1.RAW", Raw24Bytes(WaveTextureSize)}};
  for (const auto& [name, bytes] : sizes) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(fs::path(dir_) / name));
    EXPECT_EQ(bytes, fs::file_size(fs::path(dir_) / name));
  }
  EXPECT_TRUE(fs::exists(fs::path(dir_) / "inzolvi.xm"));
  EXPECT_FALSE(fs::exists(fs::path(dir_) / ".pack-staging"));
}

TEST_F(DataSetFiles, PackHoldsNineEntriesMostlyCompressedInLoadingOrder) {
  CPackArchive pack;
  ASSERT_EQ(1, pack.Open((dir_ + "/zolvi.pm").c_str()));
  const char* const names[] = {"godbak.RAW",   "Zolvia.raw",   "zolvi.raw",
                               "credits1.RAW", "credits2.RAW", "credits3.RAW",
                               "boy.RAW",      "start.RAW",    "slutt.RAW"};
  // Runs parallel to names: the entry at index i must have both that name and that size, so a
  // change of order has to be made in both arrays.
  const PictureSize sizes[] = {FrameSize, SpriteSize, SpriteSize, FrameSize, FrameSize,
                               FrameSize, FrameSize,  FrameSize,  FrameSize};
  ASSERT_EQ(9u, pack.GetEntries()->GetCount());
  int stored = 0, compressed = 0;
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(names[i]);
    const PackEntry* e = pack.GetEntries()->At(i);
    EXPECT_EQ(names[i], e->Name);
    EXPECT_EQ(Raw24Bytes(sizes[i]), static_cast<std::uintmax_t>(e->Size));
    EXPECT_NE(nullptr, pack.Extract(names[i]).get());
    if (e->Flags == PackFlagStored) ++stored;
    if (e->Flags == PackFlagNeon) ++compressed;
  }
  // The two lower bounds add up to eight of the nine entries, which leaves one free to be stored
  // or compressed.
  EXPECT_GE(stored, 1);
  EXPECT_GE(compressed, 7);
  // A fixed creation date keeps the pack's bytes the same on every build.
  EXPECT_EQ(pack.GetHeader().Date.Year, pack.GetHeader().Date2.Year);
}

TEST_F(DataSetFiles, FontGlyphsFillTheirCellsOverTheTransparentColour) {
  const std::vector<std::uint8_t> font = Loose("font.raw");
  ASSERT_EQ(Raw24Bytes(FontPictureSize), font.size());
  // Maps each pixel column to the glyph that owns it, with -1 for a gap. The column alone decides,
  // so a glyph's cell runs the full height of the picture.
  std::vector<int> cellOf(FontPictureSize.Width, -1);
  for (int g = 0; g < GlyphCount; ++g) {
    for (int x = GlyphTable[g].X; x < GlyphTable[g].X + GlyphTable[g].Width; ++x) cellOf[x] = g;
  }
  std::vector<int> ink(GlyphCount, 0);
  for (int y = 0; y < FontPictureSize.Height; ++y) {
    for (int x = 0; x < FontPictureSize.Width; ++x) {
      const int p = Pixel16At(font, static_cast<std::size_t>(y) * FontPictureSize.Width + x);
      if (cellOf[x] < 0) {
        ASSERT_EQ(0xFFDF, p) << "gap column " << x << " row " << y;
      } else if (p != 0xFFDF) {
        // 0xFFFF is a single green step from the transparent 0xFFDF, so it is counted as ink
        // before the check below rejects it.
        ++ink[cellOf[x]];
        // A near-white fringe would show as a halo on the ring.
        ASSERT_NE(0xFFFF, p) << "column " << x << " row " << y;
      }
    }
  }
  // A glyph that was left blank or nearly so fails here, and its code is printed.
  for (int g = 0; g < GlyphCount; ++g) EXPECT_GT(ink[g], 40) << "glyph " << GlyphTable[g].Code;
}

TEST_F(DataSetFiles, DiscTextureIsPartlyTransparentAndOnlyBlackIsZero) {
  const std::vector<std::uint8_t> disc = Loose("blur1.RAW");
  int clear = 0, solid = 0;
  const int pixels = WaveTextureSize.Pixels();
  for (std::size_t i = 0; i < static_cast<std::size_t>(pixels); ++i) {
    // Black is judged on the full 24 bits, before any rounding to 16.
    const bool black = disc[i * 3] == 0 && disc[i * 3 + 1] == 0 && disc[i * 3 + 2] == 0;
    if (black) {
      ++clear;
    } else {
      ++solid;
      // A dark colour such as 7, 3, 7 is not black, yet it loses all its bits in 5-6-5 and becomes
      // 0.
      ASSERT_NE(0, Pixel16At(disc, i)) << "pixel " << i << " would turn transparent";
    }
  }
  EXPECT_GT(clear, pixels / 8);
  EXPECT_GT(solid, pixels / 3);
}

TEST_F(DataSetFiles, SpriteMaskIsSolidInsideClearOutsideAndSoftBetween) {
  const std::vector<std::uint8_t> mask = Packed("Zolvia.raw");
  ASSERT_EQ(Raw24Bytes(SpriteSize), mask.size());
  // The index is row times width plus column: row 35, column 50. The next two checks take the
  // first and last pixels, which are opposite corners.
  EXPECT_EQ(31, LevelAt(mask, 35 * SpriteSize.Width + 50));  // the planet's centre
  EXPECT_EQ(0, LevelAt(mask, 0));
  EXPECT_EQ(0, LevelAt(mask, SpriteSize.Pixels() - 1));
  int soft = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(SpriteSize.Pixels()); ++i) {
    const int level = LevelAt(mask, i);
    // Levels 3 to 28 count as soft; the margin keeps nearly clear and nearly solid pixels out of
    // the count.
    if (level > 2 && level < 29) ++soft;
  }
  EXPECT_GT(soft, 100);
}

TEST_F(DataSetFiles, DissolveMapsSpreadOverTheLevelsInTheirOwnOrder) {
  for (const char* name : {"t1.raw", "t2.raw", "t3.raw"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> map = Loose(name);
    // Each starts at the far end of the range, so the first pixel sets both.
    int low = 31, high = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(FrameSize.Pixels()); ++i) {
      low = std::min(low, LevelAt(map, i));
      high = std::max(high, LevelAt(map, i));
    }
    EXPECT_LE(low, 3);
    EXPECT_GE(high, 27);
  }
  // The radial map opens from the middle, the diagonal one from the top left.
  const std::vector<std::uint8_t> t1 = Loose("t1.raw"), t2 = Loose("t2.raw");
  const int w = FrameSize.Width, h = FrameSize.Height;
  // The gap must be at least 16 of the 31 levels, so a flat or reversed map fails. The diagonal
  // map is sampled near two opposite corners, a few pixels in from the edges.
  EXPECT_GT(LevelAt(t1, h / 2 * w + w / 2), LevelAt(t1, 0) + 15);
  EXPECT_GT(LevelAt(t2, 5 * w + 5), LevelAt(t2, (h - 5) * w + w - 5) + 15);
}

TEST(DataSet, TwoRunsWriteTheSameBytes) {
  // Folders that do not exist yet, in a scratch directory of this test's own.
  const CTempDir scratch("datagen");
  const fs::path first = scratch.Path() / "first", second = scratch.Path() / "second";
  std::string error;
  datagen::DataSetOptions options;
  options.OutDir = first.string();
  ASSERT_TRUE(datagen::WriteDataSet(options, error, nullptr)) << error;
  options.OutDir = second.string();
  ASSERT_TRUE(datagen::WriteDataSet(options, error, nullptr)) << error;
  int files = 0;
  // A file that the second run did not write reads as empty and so differs from any first copy
  // that has bytes.
  for (const auto& entry : fs::directory_iterator(first)) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(ReadAll(entry.path()), ReadAll(second / entry.path().filename()));
    ++files;
  }
  // Twelve matches the ten loose pictures, inzolvi.xm and zolvi.pm named in the tests above.
  // Folders are counted too, so a staging folder left behind would raise the number.
  EXPECT_EQ(12, files);
}

TEST(DataSet, MissingFontsGiveAClearError) {
  const CTempDir scratch("datagen");
  const fs::path dir = scratch.Path() / "nofonts";
  datagen::DataSetOptions options;
  options.OutDir = dir.string();
  // The scratch directory is new and empty, so this folder cannot exist on any machine, whatever
  // fonts are installed.
  options.FontDir = (dir / "no-such-folder").string();
  std::string error;
  EXPECT_FALSE(datagen::WriteDataSet(options, error, nullptr));
  // The message has to name the package to install, not merely report a failure.
  EXPECT_NE(std::string::npos, error.find("fonts-dejavu-core")) << error;
}

}  // namespace
