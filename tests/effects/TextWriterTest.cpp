// Glyphs copied from the font picture into the text strip.
#include <gtest/gtest.h>

#include <vector>

#include "effects/TextWriter.h"

namespace {

// Font pixels hold i + 1 cut to 16 bits, so they differ from one another and from this value only
// while the font picture has fewer than 65535 pixels.
constexpr Pixel16 Blank = 0xFFFF;

// Each test gets its own fixture, so the strip starts blank. A test that draws several times
// refills it whenever an earlier glyph could hide the result of a later one.
class TextWriter : public testing::Test {
 protected:
  TextWriter()
      : font_(FontPictureWidth * FontPictureHeight),
        strip_(TextStripWidth * TextStripHeight, Blank) {
    // Every font pixel differs from every other and from the blank.
    for (int i = 0; i < FontPictureWidth * FontPictureHeight; ++i)
      font_[i] = static_cast<Pixel16>(i + 1);
  }
  Pixel16 FontAt(int column, int row) const { return font_[row * FontPictureWidth + column]; }
  Pixel16 StripAt(int column, int row) const { return strip_[row * TextStripWidth + column]; }
  int Draw(int code, int x, int y = 0) {
    return DrawGlyph(code, x, y, font_.data(), strip_.data());
  }
  // The strip columns that are no longer blank.
  std::vector<int> ChangedColumns() const {
    // A column is added once, at its first changed row, and columns are visited left to right, so
    // the result can be compared directly with Range.
    std::vector<int> columns;
    for (int c = 0; c < TextStripWidth; ++c)
      for (int r = 0; r < TextStripHeight; ++r)
        if (StripAt(c, r) != Blank) {
          columns.push_back(c);
          break;
        }
    return columns;
  }
  std::vector<Pixel16> font_, strip_;
};

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

TEST_F(TextWriter, GlyphTableCoversTheFontInOrder) {
  int end = 0;
  for (const GlyphInfo& g : GlyphTable) {
    // Gaps between glyphs are allowed but overlaps are not, and the last glyph must end exactly at
    // the picture's right edge.
    EXPECT_GE(g.X, end) << g.Code;
    end = g.X + g.Width;
  }
  EXPECT_EQ(end, FontPictureWidth);
  EXPECT_EQ(GlyphX['M'], 170);
  EXPECT_EQ(GlyphWidth['M'], 18);
  EXPECT_EQ(GlyphX[216], 413);
  EXPECT_EQ(GlyphX['a'], -1);
}

TEST_F(TextWriter, GlyphIsCopiedWithItsBackground) {
  EXPECT_EQ(Draw('W', 100, 4), 17);
  for (int row = 0; row < FontPictureHeight; ++row)
    for (int k = 0; k < 17; ++k) ASSERT_EQ(StripAt(100 + k, 4 + row), FontAt(327 + k, row));
  EXPECT_EQ(ChangedColumns(), Range(100, 116));
  // Rows 3 and 27 border the glyph, which covers rows 4 to 26. A copy one row too tall or
  // misplaced would mark one of them.
  for (int c = 0; c < TextStripWidth; ++c) {
    ASSERT_EQ(StripAt(c, 3), Blank);
    ASSERT_EQ(StripAt(c, 27), Blank);
  }
}

TEST_F(TextWriter, LowerCaseDrawsTheCapitalAndOnlyTheLowByteCounts) {
  std::vector<Pixel16> capital;
  EXPECT_EQ(Draw('A', 0), 13);
  capital = strip_;
  std::fill(strip_.begin(), strip_.end(), Blank);
  EXPECT_EQ(Draw('a', 0), 13);
  EXPECT_EQ(strip_, capital);
  std::fill(strip_.begin(), strip_.end(), Blank);
  // 0x100 + 'A' is 0x141, whose low byte 0x41 is 'A' again.
  EXPECT_EQ(Draw(0x100 + 'A', 0), 13);
  EXPECT_EQ(strip_, capital);
}

TEST_F(TextWriter, NationalLettersHaveGlyphsOnlyInUpperCase) {
  EXPECT_EQ(Draw(198, 0), 17);
  EXPECT_EQ(StripAt(0, 0), FontAt(393, 0));
  EXPECT_EQ(Draw(216, 0), 14);
  EXPECT_EQ(Draw(197, 0), 14);
  // Column 13 is the last of this 14-wide glyph, so its source starts at 441 - 13 = 428.
  EXPECT_EQ(StripAt(13, 22), FontAt(441, 22));
  std::fill(strip_.begin(), strip_.end(), Blank);
  for (int code : {230, 248, 229}) EXPECT_EQ(Draw(code, 0), 0);
  EXPECT_TRUE(ChangedColumns().empty());
}

TEST_F(TextWriter, SpacesAndUnsupportedCodesDrawNothing) {
  // A space advances by 10 without touching the strip, while an unsupported code does not advance
  // at all.
  EXPECT_EQ(Draw(' ', 50), 10);
  for (int code : {int{'1'}, int{','}, int{'.'}, 0, 255}) EXPECT_EQ(Draw(code, 50), 0) << code;
  EXPECT_TRUE(ChangedColumns().empty());
}

TEST_F(TextWriter, GlyphsAreClippedToTheStripColumns) {
  // Columns 505 to 517 are asked for and the strip ends at 511, so 7 of 13 are drawn. The full
  // width is still returned, which keeps the position of following text right.
  EXPECT_EQ(Draw('A', 505), 13);
  EXPECT_EQ(ChangedColumns(), Range(505, 511));
  std::fill(strip_.begin(), strip_.end(), Blank);
  // Five columns fall off the left edge, so strip column 0 shows glyph column 5 and columns 0 to 7
  // are filled.
  EXPECT_EQ(Draw('A', -5), 13);
  EXPECT_EQ(ChangedColumns(), Range(0, 7));
  EXPECT_EQ(StripAt(0, 0), FontAt(5, 0));
  std::fill(strip_.begin(), strip_.end(), Blank);
  EXPECT_EQ(Draw('A', -13), 13);
  EXPECT_EQ(Draw('A', 512), 13);
  EXPECT_EQ(Draw('M', -1000), 18);
  // At the ends of the int range, x plus a column or width would overflow unless clipping is
  // worked out without that sum.
  EXPECT_EQ(Draw('M', -2147483647 - 1), 18);
  EXPECT_EQ(Draw('M', 2147483647), 18);
  EXPECT_TRUE(ChangedColumns().empty());
}

TEST_F(TextWriter, RowsOutsideTheStripAreNotWritten) {
  // Strip row 31 takes glyph row 31 - 20 = 11, and the rows below it are dropped.
  EXPECT_EQ(Draw('A', 0, 20), 13);
  EXPECT_EQ(StripAt(0, 31), FontAt(0, 11));
  EXPECT_EQ(Draw('B', 40, -10), 13);
  EXPECT_EQ(StripAt(40, 0), FontAt(16, 10));
}

TEST_F(TextWriter, TextAdvancesByEachGlyph) {
  DrawText("ab, c", -3, 0, font_.data(), strip_.data());
  // a at -3 (13), b at 10 (13), ',' adds nothing, space 10, c at 33.
  EXPECT_EQ(StripAt(0, 0), FontAt(3, 0));
  EXPECT_EQ(StripAt(10, 0), FontAt(16, 0));
  EXPECT_EQ(StripAt(23, 0), Blank);
  EXPECT_EQ(StripAt(33, 0), FontAt(30, 0));
  // The c starts at 33 and is 13 wide, so its last column is 45.
  EXPECT_EQ(ChangedColumns().back(), 45);
}

}  // namespace
