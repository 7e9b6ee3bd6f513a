// Alpha maps, blends, dissolves and the zoom blur.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "BuiltTables.h"
#include "effects/Compositing.h"
#include "effects/IntensityMix.h"

namespace {

using Frame = std::vector<Pixel16>;
using Levels = std::vector<std::uint8_t>;

// The generator comes by reference, so each call carries its sequence on and two frames drawn in
// one test differ.
Frame RandomFrame(std::mt19937& random, int pixels = FramePixels) {
  Frame f(pixels);
  for (Pixel16& p : f) p = static_cast<Pixel16>(random());
  return f;
}

Levels RandomLevels(std::mt19937& random, int pixels = FramePixels) {
  Levels l(pixels);
  // The remainder keeps levels within 0 to 31, the range that callers may pass.
  for (std::uint8_t& v : l) v = static_cast<std::uint8_t>(random() % 32);
  return l;
}

// The tables are built once for the suite, before its tests run. GoogleTest makes a new fixture
// for each test, so the generator starts from 1234 every time and a test draws the same data alone
// or in any order.
class Compositing : public testing::Test {
 protected:
  static void SetUpTestSuite() { BuildAllTables(); }
  std::mt19937 random_{1234};
};

std::string AlphaLine(int marks) { return "AlphaChannel-" + std::string(marks, '@') + "-done\n"; }

TEST_F(Compositing, AlphaChannelLevelsAndProgressLine) {
  Frame picture(100 * 70, 0xFFFF);
  picture[1] = 0x0000;
  picture[2] = 21;  // R = 0, G = 0, B = 21: an exact third that rounds down
  // 99 lies above the top level of 31, so an entry left unwritten fails the checks below.
  Levels alpha(picture.size(), 99);
  testing::internal::CaptureStdout();
  BuildAlphaChannel(picture.data(), alpha.data(), 100, 70, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), AlphaLine(9));
  EXPECT_EQ(alpha[0], 31);
  EXPECT_EQ(alpha[1], 0);
  EXPECT_EQ(alpha[2], 6);
  EXPECT_EQ(alpha.back(), 31);

  testing::internal::CaptureStdout();
  // Mode 0 gives the inverted level: white goes from 31 to 0, and black from 0 to 31.
  BuildAlphaChannel(picture.data(), alpha.data(), 100, 70, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), AlphaLine(9));
  EXPECT_EQ(alpha[0], 0);
  EXPECT_EQ(alpha[1], 31);
}

// Colours whose level sits on an exact third or just beside it: each one
// changes when one of the 32-bit float roundings is left out (the blue
// term, the sum with green, the scaled sum, the inversion).
TEST_F(Compositing, AlphaChannelRoundsToFloatAtEachStep) {
  struct Case {
    Pixel16 Colour;
    int Mode;
    int Level;
  };
  // The level is the mean of the channels, with green's 63 counting as 31. Colour 2033 has R 0, G
  // 63 and B 17: (0 + 31 + 17) / 3 = 16, and mode 0 turns that into 31 - 16 = 15. In mode 1, 3 / 3
  // stays at 1, while 21 / 3 falls just below 7 and is cut to 6.
  const Case cases[] = {{3, 1, 1},     {21, 1, 6},    {2033, 0, 15},
                        {2039, 0, 13}, {2021, 0, 19}, {2018, 0, 20}};
  for (const Case& c : cases) {
    std::uint8_t alpha = 99;
    testing::internal::CaptureStdout();
    BuildAlphaChannel(&c.Colour, &alpha, 1, 1, c.Mode);
    // The text is dropped, but the capture must end here: GoogleTest allows only one capture of
    // stdout at a time, and the next case starts another.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(alpha, c.Level) << c.Colour << " mode " << c.Mode;
  }
}

TEST_F(Compositing, AlphaChannelOfAFullFramePrints25Marks) {
  Frame picture(FramePixels, 0);
  Levels alpha(FramePixels);
  testing::internal::CaptureStdout();
  BuildAlphaChannel(picture.data(), alpha.data(), 320, 200, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), AlphaLine(25));
}

TEST_F(Compositing, AlphaChannelStaysInRangeAndGrowsWithEachChannel) {
  Frame picture(65536);
  // A 256 by 256 picture holds each 16-bit colour once, at the index equal to its value.
  for (int c = 0; c < 65536; ++c) picture[c] = static_cast<Pixel16>(c);
  Levels alpha(65536);
  testing::internal::CaptureStdout();
  BuildAlphaChannel(picture.data(), alpha.data(), 256, 256, 1);
  testing::internal::GetCapturedStdout();
  for (int c = 0; c < 65536; ++c) {
    ASSERT_LE(alpha[c], 31);
    // Adding 1 to a colour raises only its blue while blue is below 31. At 31 it would carry into
    // green, and at 65535 the index would run past the end.
    if ((c & 31) < 31) {
      ASSERT_LE(alpha[c], alpha[c + 1]) << c;
    }
  }
}

// The blend as the table form writes it, for comparison.
void ReferenceBlend(Frame& frame, const Frame& picture, const Levels& alpha, int x, int y,
                    int width, int height, int strength) {
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const int fx = x + column, fy = y + row;
      if (fx < 0 || fx >= ScreenWidth || fy < 0 || fy >= ScreenHeight) continue;
      // At strength 32 the weight equals the level, and at 0 it is 0. Strength 16 with level 31
      // gives 496 >> 5 = 15.
      const int k = (strength * alpha[row * width + column]) >> 5;
      Pixel16& out = frame[fy * ScreenWidth + fx];
      out = MixByTable(out, picture[row * width + column], k);
    }
  }
}

TEST_F(Compositing, BlendMatchesTheTableFormAtEveryStrengthAndClip) {
  const Frame background = RandomFrame(random_);
  const Frame picture = RandomFrame(random_, 100 * 70);
  const Levels alpha = RandomLevels(random_, 100 * 70);
  struct Place {
    int X, Y;
  };
  // The places cover the picture wholly inside, cut by 30 columns on the left, cut by 30 columns
  // and 20 rows at the lower right, reduced to one visible pixel at (-99, -69), and ending exactly
  // on the right and bottom edges at (220, 130).
  for (Place p : {Place{10, 20}, Place{-30, 0}, Place{250, 150}, Place{-99, -69}, Place{0, 0},
                  Place{220, 130}}) {
    for (int strength = 0; strength <= 32; ++strength) {
      // Both start from the same background, as the blend reads its frame argument and writes the
      // result back over it.
      Frame expected = background, frame = background;
      ReferenceBlend(expected, picture, alpha, p.X, p.Y, 100, 70, strength);
      BlendPicture(frame.data(), picture.data(), alpha.data(), frame.data(), p.X, p.Y, 100, 70,
                   static_cast<std::uint8_t>(strength));
      ASSERT_EQ(frame, expected) << p.X << " " << p.Y << " " << strength;
    }
  }
}

TEST_F(Compositing, BlendStrengthZeroKeepsAndFullStrengthCopies) {
  const Frame background = RandomFrame(random_);
  const Frame picture = RandomFrame(random_, FramePixels);
  const Levels opaque(FramePixels, 31);
  Frame frame = background;
  BlendPicture(frame.data(), picture.data(), opaque.data(), frame.data(), 0, 0, 320, 200, 0);
  EXPECT_EQ(frame, background);
  // The frame still holds the background here. Level 31 at strength 32 gives weight (32 * 31) >> 5
  // = 31, which takes the picture's pixel unchanged.
  BlendPicture(frame.data(), picture.data(), opaque.data(), frame.data(), 0, 0, 320, 200, 32);
  EXPECT_EQ(frame, picture);
}

TEST_F(Compositing, BlendClipsAtTheFrameEdges) {
  // A picture whose pixels name their column, fully opaque.
  Frame picture(100 * 70);
  // Values run from 1 to 100, so 0 in the frame can only mean a pixel that was not drawn.
  for (int i = 0; i < 100 * 70; ++i) picture[i] = static_cast<Pixel16>(1 + i % 100);
  const Levels opaque(100 * 70, 31);
  auto blend = [&](int x, int y) {
    Frame frame(FramePixels, 0);
    BlendPicture(frame.data(), picture.data(), opaque.data(), frame.data(), x, y, 100, 70, 32);
    return frame;
  };
  Frame left = blend(-30, 0);
  // With 30 columns cut off, screen column 0 shows picture column 30, whose value is 31.
  for (int c = 0; c < 70; ++c) ASSERT_EQ(left[c], 31 + c);
  EXPECT_EQ(left[70], 0);
  Frame right = blend(250, 0);
  for (int c = 250; c < 320; ++c) ASSERT_EQ(right[c], 1 + c - 250);
  EXPECT_EQ(right[249], 0);
  const Frame empty(FramePixels, 0);
  // These four positions are the nearest on each side at which no pixel of the 100 by 70 picture
  // is visible.
  EXPECT_EQ(blend(320, 0), empty);
  EXPECT_EQ(blend(0, 200), empty);
  EXPECT_EQ(blend(-100, 0), empty);
  EXPECT_EQ(blend(0, -70), empty);
  // Only 20 rows fit below row 180, so the last screen row shows picture row 19, and row 179 stays
  // empty.
  Frame bottom = blend(0, 180);
  EXPECT_EQ(bottom[199 * 320], 1);
  EXPECT_EQ(bottom[179 * 320], 0);
}

TEST_F(Compositing, DissolveMatchesTheTableFormAtEveryProgress) {
  const Frame first = RandomFrame(random_), second = RandomFrame(random_);
  const Levels alpha = RandomLevels(random_);
  for (int progress = 0; progress <= 63; ++progress) {
    Frame expected(FramePixels), out(FramePixels);
    for (int i = 0; i < FramePixels; ++i) {
      // The first half mixes the second screen into the first; the other half mixes a shrinking
      // share of the first into the second. For a level of 16, progress 31 gives the second screen
      // weight 496 >> 5 = 15, and progress 32 gives the first screen weight (15 * 31) >> 5 = 14.
      const int a = alpha[i];
      expected[i] = progress <= 31
                        ? MixByTable(first[i], second[i], (progress * a) >> 5)
                        : MixByTable(second[i], first[i], ((31 - a) * (63 - progress)) >> 5);
    }
    DissolveScreens(first.data(), second.data(), alpha.data(), out.data(),
                    static_cast<std::uint8_t>(progress));
    ASSERT_EQ(out, expected) << progress;
  }
}

TEST_F(Compositing, DissolveEndsAndTheJumpBetween31And32) {
  const Frame first = RandomFrame(random_), second = RandomFrame(random_);
  Levels alpha = RandomLevels(random_);
  // The two extreme levels show the jump. Level 0 has weight 0 up to progress 31, so the first
  // screen is still whole there; level 31 has 31 - 31 = 0 from progress 32, so the second is
  // already whole.
  alpha[0] = 0;
  alpha[1] = 31;
  Frame out(FramePixels);
  DissolveScreens(first.data(), second.data(), alpha.data(), out.data(), 0);
  EXPECT_EQ(out, first);
  DissolveScreens(first.data(), second.data(), alpha.data(), out.data(), 63);
  EXPECT_EQ(out, second);
  DissolveScreens(first.data(), second.data(), alpha.data(), out.data(), 31);
  EXPECT_EQ(out[0], first[0]);
  DissolveScreens(first.data(), second.data(), alpha.data(), out.data(), 32);
  EXPECT_EQ(out[1], second[1]);
  // Writing over the first frame is allowed.
  Frame inPlace = first;
  DissolveScreens(inPlace.data(), second.data(), alpha.data(), inPlace.data(), 63);
  EXPECT_EQ(inPlace, second);
}

// Levels out of range are the caller's fault; they must still not read
// outside the table.
TEST_F(Compositing, OutOfRangeLevelsStayInsideTheTable) {
  const Frame first = RandomFrame(random_), second = RandomFrame(random_);
  const Levels bright(FramePixels, 255);
  Frame out(FramePixels);
  DissolveScreens(first.data(), second.data(), bright.data(), out.data(), 200);
  BlendPicture(first.data(), second.data(), bright.data(), out.data(), 0, 0, 320, 200, 255);
  // Only the blend's result is compared, as it overwrites the dissolve's. Its raw weight, (255 *
  // 255) >> 5 = 2032, has to be held at 31 to give exactly the second picture.
  EXPECT_EQ(out, second);
}

std::vector<Pixel32> RandomPicture(std::mt19937& random, int width, int height) {
  std::vector<Pixel32> p(static_cast<std::size_t>(width) * height);
  for (Pixel32& v : p) v = random();
  return p;
}

Pixel32 ReferenceBlurPixel(const std::vector<Pixel32>& source, int width, int x, int y, int cx,
                           int cy) {
  int sums[3] = {0, 0, 0};
  for (int s = 0; s < 8; ++s) {
    // Coordinates are 16.16 fixed point, and each sample moves 512 / 65536 = 1/128 of the distance
    // towards the centre. For x = 199 and centre 120, the last sample is at 199 - 7 * 79 / 128 =
    // 194.68, cut to column 194.
    const int sx = (x * 65536 - s * (x - cx) * 512) >> 16;
    const int sy = (y * 65536 - s * (y - cy) * 512) >> 16;
    const Pixel32 p = source[sy * width + sx];
    for (int ch = 0; ch < 3; ++ch) sums[ch] += (p >> (8 * ch)) & 0xFF;
  }
  // Each channel's sum is cut down to a whole eighth by itself. The top byte stays 0 here, so the
  // tests mask it out of the blur's result.
  return static_cast<Pixel32>((sums[2] / 8) << 16 | (sums[1] / 8) << 8 | (sums[0] / 8));
}

TEST_F(Compositing, RadialBlurAveragesEightSamplesTowardsTheCentre) {
  const auto source = RandomPicture(random_, 320, 200);
  // The blur fills 200 columns whatever the row length, so the mark must survive, all 32 bits of
  // it, from column 200 on.
  std::vector<Pixel32> target(320 * 200, 0xDEADBEEF);
  RadialBlur(source.data(), 320, target.data(), 320, 120, 70);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const Pixel32 got = target[y * 320 + x];
      if (x >= 200) {
        ASSERT_EQ(got, 0xDEADBEEF) << x << " " << y;
      } else {
        ASSERT_EQ(got & 0xFFFFFF, ReferenceBlurPixel(source, 320, x, y, 120, 70)) << x << " " << y;
      }
    }
  }
  // The centre pixel itself is its own eight samples.
  EXPECT_EQ(target[70 * 320 + 120] & 0xFFFFFF, source[70 * 320 + 120] & 0xFFFFFF);
}

// The blur reads four neighbouring samples at once where their columns
// run on by one; every centre position changes where that holds.
TEST_F(Compositing, RadialBlurMatchesTheSamplesForCentresAcrossTheArea) {
  // Rows are 203 pixels long, three more than the blurred width, so a row step not taken from the
  // argument would shift the samples.
  const auto source = RandomPicture(random_, 203, 200);
  std::vector<Pixel32> target(203 * 200);
  for (int centreY : {0, 61, 199}) {
    for (int centreX : {0, 1, 2, 3, 99, 100, 157, 198, 199}) {
      RadialBlur(source.data(), 203, target.data(), 203, centreX, centreY);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
          ASSERT_EQ(target[y * 203 + x] & 0xFFFFFF,
                    ReferenceBlurPixel(source, 203, x, y, centreX, centreY))
              << x << " " << y << " centre " << centreX << " " << centreY;
    }
  }
}

TEST_F(Compositing, RadialBlurClampsTheCentre) {
  const auto source = RandomPicture(random_, 200, 200);
  std::vector<Pixel32> outside(200 * 200), edge(200 * 200);
  RadialBlur(source.data(), 200, outside.data(), 200, -50, 400);
  // A centre outside the area must act as the nearest one inside: -50 becomes 0, and 400 becomes
  // 199.
  RadialBlur(source.data(), 200, edge.data(), 200, 0, 199);
  EXPECT_EQ(outside, edge);
}

}  // namespace
