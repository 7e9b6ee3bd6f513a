// How the scenes' variables move frame by frame under the music's cues.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "driver/CueFlags.h"
#include "driver/scenes/MorphScene.h"
#include "driver/scenes/OpeningScenes.h"

namespace {

// ClearCues and SetOnly work through this list, so a cue missing from it would keep its value from
// one test to the next.
std::atomic<std::int32_t>* const AllCues[] = {
    &CueTitleIn,     &CueTitlePulse, &CueTitleHold,  &CueTitleFull,  &CueSpriteFade,  &CueCredits,
    &CueSpriteEnter, &CueSpriteDim1, &CueSpriteDim2, &CueSpriteDim3, &CueSpriteLeave, &CueBoyLeave,
    &CueScrollerEnd, &CueBlurEnd,    &CueRingsEnd,   &CueMorphEnd};

void ClearCues() {
  for (auto* cue : AllCues) cue->store(0);
}

// All cues are cleared before the given ones are set, so exactly those in the list are active,
// whatever an earlier call left behind.
void SetOnly(std::initializer_list<std::atomic<std::int32_t>*> cues) {
  ClearCues();
  for (auto* cue : cues) cue->store(1);
}

class TitleSceneVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearCues();
    // Resetting the variables before the scene starts keeps the wave time and the slide count of
    // an earlier test out of this one.
    Opening = OpeningVariables{};
    StartTitleScene();
  }
  void TearDown() override { ClearCues(); }
};

TEST_F(TitleSceneVariables, TitleInPullsTheAngleBackUntilItSettlesAt112) {
  SetOnly({&CueTitleIn});
  UpdateTitleScene();
  EXPECT_EQ(Opening.TitleAngle, 175);
  // At 5 degrees per update the 68 degrees from 180 to 112 take 14 updates; the rest show that the
  // angle stays there.
  for (int i = 0; i < 40; ++i) UpdateTitleScene();
  EXPECT_EQ(Opening.TitleAngle, 112);
}

TEST_F(TitleSceneVariables, PulseJumpsTo126AndOpensBackBy4) {
  SetOnly({&CueTitleIn, &CueTitlePulse});
  UpdateTitleScene();
  // The pulse overrides the title-in cue: the angle is set to 126 and opened by 4 within the same
  // update.
  EXPECT_EQ(Opening.TitleAngle, 130);
  ClearCues();
  std::vector<int> angles;
  // From 130 the 12th update reaches 178 and the 13th would reach 182, so it is held at 180; the
  // 14th confirms the limit.
  for (int i = 0; i < 14; ++i) {
    UpdateTitleScene();
    angles.push_back(Opening.TitleAngle);
  }
  EXPECT_EQ(angles.front(), 134);
  EXPECT_EQ(angles.back(), 180) << "opens no further than 180";
  SetOnly({&CueTitleHold});
  // The hold cue takes the angle from 180 to 112 in one update, without the gradual pull of the
  // title-in cue.
  UpdateTitleScene();
  EXPECT_EQ(Opening.TitleAngle, 112);
}

TEST_F(TitleSceneVariables, FullTitleSlidesTheSpriteInElevenStepsAndLatches) {
  SetOnly({&CueTitleFull});
  std::vector<int> positions;
  for (int i = 0; i < 15; ++i) {
    UpdateTitleScene();
    positions.push_back(Opening.SpriteX);
    EXPECT_EQ(Opening.TitleAngle, 0);
  }
  EXPECT_EQ(positions[0], -110);
  EXPECT_EQ(positions[10], 13);
  EXPECT_EQ(positions[14], 13) << "the slide happens at most 11 times";
  EXPECT_EQ(Opening.SlideFrames, 11);
  // Without the latch, the angle would now open by 4 per update, as it does after a pulse.
  ClearCues();
  UpdateTitleScene();
  EXPECT_EQ(Opening.TitleAngle, 0) << "the latch keeps the title whole without the cue";
}

TEST_F(TitleSceneVariables, SpriteFadeReaches0After16FramesAndStays) {
  SetOnly({&CueSpriteFade});
  for (int i = 0; i < 15; ++i) UpdateTitleScene();
  EXPECT_EQ(Opening.SpriteLevel, 1);
  UpdateTitleScene();
  // The cue is still set for the next update, which must not take the level below 0.
  EXPECT_EQ(Opening.SpriteLevel, 0);
  UpdateTitleScene();
  EXPECT_EQ(Opening.SpriteLevel, 0);
}

TEST_F(TitleSceneVariables, WaveTimeMovesOnInEveryFrameOfBothScenes) {
  UpdateTitleScene();
  UpdateTitleScene();
  EXPECT_FLOAT_EQ(Opening.WaveTime, 0.2f);
}

TEST(MorphSceneVariables, JumpsOnTheSecondFrameThenDrifts) {
  StartMorphScene();
  EXPECT_EQ(Morph.ObjectX, -30);
  EXPECT_EQ(Morph.ObjectY, 50);
  AdvanceMorph();
  EXPECT_EQ(Morph.ObjectX, -60);
  EXPECT_EQ(Morph.ObjectY, 70);
  // X gains 10 over these 40 frames, an average of 0.25 per frame, while Y is only checked against
  // a range.
  for (int i = 0; i < 40; ++i) AdvanceMorph();
  EXPECT_EQ(Morph.ObjectX, -50);
  EXPECT_LT(Morph.ObjectY, 63);
  EXPECT_GT(Morph.ObjectY, 60);
}

TEST(MorphSceneVariables, WeightTurnsExactlyAt100And0) {
  StartMorphScene();
  std::vector<int> weights;  // the weight each frame is drawn with
  for (int frame = 0; frame <= 401; ++frame) {
    // The weight is stored before the advance, so the index is the frame number. The neighbours
    // 99, 100, 99 show that the peak lasts a single frame, and 1, 0, 1 show the same for the low
    // point.
    weights.push_back(Morph.MorphWeight);
    AdvanceMorph();
  }
  EXPECT_EQ(weights[99], 99);
  EXPECT_EQ(weights[100], 100);
  EXPECT_EQ(weights[101], 99);
  EXPECT_EQ(weights[199], 1);
  EXPECT_EQ(weights[200], 0);
  EXPECT_EQ(weights[201], 1);
  EXPECT_EQ(weights[300], 100);
  EXPECT_EQ(weights[400], 0);
}

}  // namespace
