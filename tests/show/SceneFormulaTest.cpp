// Levels, paths and conversions the scenes compute from their variables.
#include <gtest/gtest.h>

#include <vector>

#include "driver/scenes/DissolveScenes.h"
#include "driver/scenes/OpeningScenes.h"
#include "driver/scenes/RadialBlurScene.h"
#include "driver/scenes/RingsScene.h"

namespace {

// The levels a cosine dissolve draws, frame by frame, with the phase added
// in 32-bit float arithmetic.
std::vector<int> CosineLevels(int frames) {
  std::vector<int> levels;
  float phase = 0.0f;
  // The level is taken before the phase moves on, so entry n is drawn after n steps: entry 0 has
  // phase 0 and entry 60 has sixty rounded float additions behind it.
  for (int i = 0; i < frames; ++i) {
    levels.push_back(CosineLevel(phase));
    phase += DissolvePhaseStep;
  }
  return levels;
}

TEST(TimedDissolveLevels, CosineRunsFrom63DownTo0AtThe61stFrame) {
  const std::vector<int> levels = CosineLevels(61);
  EXPECT_EQ(levels.front(), 63);
  EXPECT_EQ(levels[59], 0) << "scene 3 ends on level 0 after 60 frames";
  EXPECT_EQ(levels[60], 0) << "60 float steps of pi/60 give a cosine of -1";
  for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_LE(levels[i], levels[i - 1]);
}

TEST(TimedDissolveLevels, EndFadeRunsFrom63To1AndNeverReaches0) {
  // DissolvePhase is a global shared with other dissolves, so it must be put back to 0 here. The
  // loop reads the level before it advances, which makes the last level the one at 179 degrees.
  DissolvePhase = 0.0f;
  std::vector<int> levels;
  while (DissolvePhase < 180.0f) {
    levels.push_back(EndFadeLevel(DissolvePhase));
    AdvanceEndFade();
  }
  ASSERT_EQ(levels.size(), 180u);
  EXPECT_EQ(levels.front(), 63);
  EXPECT_EQ(levels.back(), 1);
  for (int level : levels) EXPECT_GE(level, 1);
  AdvanceEndFade();
  EXPECT_EQ(DissolvePhase, 180.0f) << "the phase stops at 180 degrees";
}

TEST(TitleLevels, AngleSetsTheDissolveLevel) {
  struct Case {
    int Angle;
    int Level;
  };
  // The expected values agree with 31.5 * (1 + cos angle) cut to an integer: 126 degrees gives
  // 31.5 * 0.4122 = 12.98, hence 12.
  for (const Case c : {Case{180, 0}, Case{0, 63}, Case{112, 19}, Case{108, 21}, Case{126, 12}}) {
    EXPECT_EQ(TitleLevel(c.Angle), c.Level) << "angle " << c.Angle;
  }
}

TEST(RingPath, QuarterEllipseThenJumpToTheCircleAtStep90) {
  struct Case {
    int Step;
    int X;
    int Z;
  };
  // Step 89 fits an ellipse with half-axes 170 and 100, cut toward zero: 170 * cos 89° = 2.97
  // gives 2 and 100 * sin 89° = 99.98 gives 99.
  for (const Case c : {Case{0, 170, 0}, Case{89, 2, 99}, Case{90, 0, 80}, Case{180, -80, 0}}) {
    const RingOffset offset = RingPathOffset(c.Step);
    EXPECT_EQ(offset.X, c.X) << "step " << c.Step;
    EXPECT_EQ(offset.Z, c.Z) << "step " << c.Step;
  }
}

TEST(RingLayer, LogoDissolveAndRingStrengthStayInTheirRanges) {
  EXPECT_EQ(LogoDissolveLevel(0.0f), 63);
  EXPECT_EQ(RingLayerStrength(0.0f), 29);
  // Each minimum starts high and each maximum low. The exact comparisons below then require the
  // end values to be reached, not merely respected.
  int lowest = 63, highest = 0, weakest = 63, strongest = 0;
  for (int phase = 0; phase < 720; ++phase) {
    const int level = LogoDissolveLevel(static_cast<float>(phase));
    const int strength = RingLayerStrength(static_cast<float>(phase));
    lowest = std::min(lowest, level);
    highest = std::max(highest, level);
    weakest = std::min(weakest, strength);
    strongest = std::max(strongest, strength);
  }
  EXPECT_EQ(lowest, 1);
  EXPECT_EQ(highest, 63);
  EXPECT_EQ(weakest, 27);
  EXPECT_EQ(strongest, 31);
}

TEST(PanelStrength, RisesToHalfAndStays) {
  EXPECT_EQ(PanelLevel(0), 0);
  EXPECT_EQ(PanelLevel(1), 0);
  EXPECT_EQ(PanelLevel(2), 1);
  // The level is not simply half the step, which would give 14 here.
  EXPECT_EQ(PanelLevel(29), 15);
  EXPECT_EQ(PanelLevel(31), 15);
}

TEST(WideConversion, KeepsTheTopBitsOfEachChannel) {
  EXPECT_EQ(Pixel32To16(0x00FFFFFFu), 0xFFFF);
  EXPECT_EQ(Pixel32To16(0x00808080u), (16 << 11) | (32 << 5) | 16);
  EXPECT_EQ(Pixel32To16(0x00FF0000u), 0xF800);
  EXPECT_EQ(Pixel32To16(0x0000FF00u), 0x07E0);
  EXPECT_EQ(Pixel32To16(0x000000FFu), 0x001F);
  // 7, 3 and 7 are the largest channel values that vanish when red and blue lose three bits and
  // green loses two.
  EXPECT_EQ(Pixel32To16(0xFF070307u), 0x0000) << "the top byte and the low bits are dropped";
}

}  // namespace
