#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "render3d/TriangleFiller.h"

namespace {

constexpr Pixel16 Background = 0x1234;
constexpr Pixel16 Ink = 0xBEEF;
constexpr int Guard = 4096;  // pixels of canary before and after the frame

// A frame with canaries around it, so that a write outside the 320x200
// pixels is caught as well.
class FillerTest : public ::testing::Test {
 protected:
  std::vector<Pixel16> memory = std::vector<Pixel16>(FramePixels + 2 * Guard, Background);
  Pixel16* frame = memory.data() + Guard;

  void Fill(int x0, int y0, int x1, int y1, int x2, int y2, std::int32_t colour = Ink) {
    FillTriangle(x0, y0, x1, y1, x2, y2, colour, frame);
  }
  Pixel16 At(int x, int y) const { return frame[y * ScreenWidth + x]; }
  bool Inked(int x, int y) const { return At(x, y) == Ink; }
  // The inked columns of one row as [first, last], or {-1, -1} when none.
  std::pair<int, int> Span(int y) const {
    int first = -1, last = -1;
    for (int x = 0; x < ScreenWidth; ++x) {
      if (!Inked(x, y)) continue;
      if (first < 0) first = x;
      last = x;
    }
    return {first, last};
  }
  int InkedCount() const { return static_cast<int>(std::count(frame, frame + FramePixels, Ink)); }
  bool GuardsIntact() const {
    return std::all_of(memory.begin(), memory.begin() + Guard,
                       [](Pixel16 p) { return p == Background; }) &&
           std::all_of(memory.end() - Guard, memory.end(),
                       [](Pixel16 p) { return p == Background; });
  }
};

TEST_F(FillerTest, OneRowTriangleSpansTheFirstTwoVerticesOnly) {
  Fill(40, 5, 20, 5, 300, 5);
  EXPECT_EQ(Span(5), std::make_pair(20, 40));
  EXPECT_EQ(InkedCount(), 21);
}

TEST_F(FillerTest, StoresTheLowSixteenBitsOfTheColour) {
  Fill(3, 3, 3, 3, 3, 3, 0x7A5A1234 + 0x0001);
  EXPECT_EQ(At(3, 3), 0x1235);
}

TEST_F(FillerTest, FlatBottomKeepsTheUpperStepToTheLastRow) {
  Fill(10, 0, 0, 10, 20, 10);
  for (int y = 0; y <= 10; ++y) EXPECT_EQ(Span(y), std::make_pair(10 - y, 10 + y)) << y;
  EXPECT_EQ(Span(11).first, -1);
}

TEST_F(FillerTest, FlatTopStartsAtTheSecondVertexAndTurnsOnTheFirstRow) {
  Fill(0, 0, 20, 0, 10, 10);
  for (int y = 0; y <= 10; ++y) EXPECT_EQ(Span(y), std::make_pair(y, 20 - y)) << y;
}

// The short edge continues from where the upper edge's steps left it: after
// three steps of 10/3 it stands at 9.99998, so vertex (10, 3) itself is not inked.
TEST_F(FillerTest, ShortEdgeIsNotResetAtTheMiddleVertex) {
  Fill(0, 0, 10, 3, 0, 10);
  EXPECT_EQ(Span(3), std::make_pair(0, 9));
  EXPECT_EQ(Span(10), std::make_pair(0, 0));
}

// Steps truncate toward zero (-10/3 gives -3.33332 per row) and positions
// round toward minus infinity when shifted.
TEST_F(FillerTest, StepsTruncateAndPositionsFloor) {
  Fill(100, 0, 110, 3, 90, 3);
  EXPECT_EQ(Span(3), std::make_pair(90, 109));
  Fill(0, 20, -1, 22, -1, 22);  // positions -0.5 and -1.0 lie left of column 0
  EXPECT_TRUE(Inked(0, 20));
  EXPECT_FALSE(Inked(0, 21));
  EXPECT_FALSE(Inked(0, 22));
}

struct OffFrame {
  const char* Name;
  int X0, Y0, X1, Y1, X2, Y2;
};

TEST_F(FillerTest, TrianglesOutsideTheFrameChangeNothing) {
  const OffFrame cases[] = {
      {"above", 10, -50, 200, -1, 100, -30},
      {"below", 10, 200, 300, 250, 100, 400},
      {"left", -50, 10, -1, 100, -30, 190},
      {"right", 320, 10, 400, 100, 330, 190},
      {"far above", 0, -2000000000, 300, -1999999000, 10, -5},
  };
  for (const OffFrame& c : cases) {
    Fill(c.X0, c.Y0, c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_EQ(InkedCount(), 0) << c.Name;
  }
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(FillerTest, CutExactlyAtTheFrameBorders) {
  Fill(-400, -300, 900, -300, 160, 1000);
  EXPECT_TRUE(GuardsIntact());
  for (int y : {0, 100, 199}) EXPECT_EQ(Span(y), std::make_pair(0, 319)) << y;
  EXPECT_EQ(InkedCount(), FramePixels);
}

// Rows above the frame are stepped through: the edges must arrive at row 0
// where stepping row by row would have brought them, turn included.
TEST_F(FillerTest, EdgesEnterTheFrameWhereTheyWouldHaveStepped) {
  Fill(150, -40, 190, -10, 100, 60);
  std::vector<Pixel16> skipped(frame, frame + FramePixels);
  std::fill(frame, frame + FramePixels, Background);
  // The same triangle cut by hand into rows: the upper part wholly above.
  const int steps = 40;
  const std::int32_t longStep = ((100 - 150) * 65536) / 100;
  const std::int32_t upperStep = ((190 - 150) * 65536) / 30;
  const std::int32_t lowerStep = ((100 - 190) * 65536) / 70;
  std::int32_t longEdge = 150 * 65536 + steps * longStep;
  std::int32_t shortEdge = 150 * 65536 + 30 * upperStep + 10 * lowerStep;
  for (int y = 0; y <= 60; ++y) {
    const int left = std::max(std::min(longEdge, shortEdge) >> 16, 0);
    const int right = std::min(std::max(longEdge, shortEdge) >> 16, 319);
    for (int x = left; x <= right; ++x) frame[y * ScreenWidth + x] = Ink;
    longEdge += longStep;
    shortEdge += lowerStep;
  }
  EXPECT_TRUE(std::equal(skipped.begin(), skipped.end(), frame));
}

TEST_F(FillerTest, PixelsDoNotDependOnTheVertexOrder) {
  const std::array<int, 6> triangles[] = {
      {{30, 10, 120, 60, 5, 150}},     {{0, 0, 20, 0, 10, 10}},          {{10, 0, 0, 10, 20, 10}},
      {{-30, -20, 350, 90, 100, 260}}, {{200, 199, 250, 150, 319, 199}},
  };
  for (const auto& t : triangles) {
    const int order[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<Pixel16> first;
    for (const auto& o : order) {
      std::fill(frame, frame + FramePixels, Background);
      Fill(t[2 * o[0]], t[2 * o[0] + 1], t[2 * o[1]], t[2 * o[1] + 1], t[2 * o[2]],
           t[2 * o[2] + 1]);
      std::vector<Pixel16> now(frame, frame + FramePixels);
      if (first.empty()) first = now;
      EXPECT_EQ(now, first) << t[0] << "," << t[1] << " order " << o[0] << o[1] << o[2];
    }
  }
}

// Coordinates far outside the documented range must still only write inside
// the frame and return promptly (the edge arithmetic wraps as 32-bit does).
TEST_F(FillerTest, ExtremeCoordinatesStayInsideTheFrame) {
  constexpr int lo = std::numeric_limits<std::int32_t>::min();
  constexpr int hi = std::numeric_limits<std::int32_t>::max();
  Fill(lo, lo, hi, hi, 0, 0);
  Fill(hi, lo, lo, 100, hi, hi);
  Fill(lo, lo, lo, lo, hi, lo + 1);
  Fill(0, lo, 1, hi, -1, 0);
  EXPECT_TRUE(GuardsIntact());
}

}  // namespace
