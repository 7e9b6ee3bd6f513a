// Frames the scenes compose, on synthetic pictures, against what each scene
// is meant to show first (and, for the timed dissolves, last).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/Buffers.h"
#include "driver/CueFlags.h"
#include "driver/PictureSizes.h"
#include "driver/scenes/DissolveScenes.h"
#include "driver/scenes/Loading.h"
#include "driver/scenes/OpeningScenes.h"
#include "driver/scenes/RadialBlurScene.h"
#include "driver/scenes/RingsScene.h"
#include "driver/scenes/ScrollerScene.h"
#include "tables/ColourTables.h"
#include "tables/GeometryTables.h"

namespace {

constexpr Pixel16 White = 0xFFFF;

// Fills a picture with a pattern that differs per picture and per pixel.
void Paint(Pixel16* picture, int pixels, unsigned seed) {
  // The index is converted to unsigned, so the product wraps modulo 2^32 with a defined result and
  // each run paints the same picture. Bits 9 to 24 of the sum become the pixel.
  for (int i = 0; i < pixels; ++i) picture[i] = static_cast<Pixel16>((i * 2654435761u + seed) >> 9);
}

void PaintAlpha(std::uint8_t* alpha, int pixels, unsigned seed) {
  // The remainder keeps each alpha value within 0 to 31.
  for (int i = 0; i < pixels; ++i)
    alpha[i] = static_cast<std::uint8_t>(((i * 40503u + seed) >> 5) % 32);
}

bool FrameEquals(const Pixel16* frame, const Pixel16* expected) {
  return std::equal(frame, frame + FramePixels, expected);
}

bool FrameIsAll(const Pixel16* frame, Pixel16 colour) {
  return std::all_of(frame, frame + FramePixels, [colour](Pixel16 p) { return p == colour; });
}

class SceneFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The buffers are globals that outlive the suite. The check keeps them from being allocated a
    // second time when the suite is repeated or other code in the process has already allocated
    // them.
    if (OutputFrame == nullptr) {
      AllocateWorkingBuffers();
      AllocateLateBuffers();
    }
    BuildPolarTables(WaveTextureSize.Width, WaveTextureSize.Height);
    BuildRingTables(TextStripSize.Width, TextStripSize.Height);
    BuildShadeToWhiteTable();
    BuildIntensityTable();
    WaveImage.Create(RGB16I, WaveTextureSize.Width, WaveTextureSize.Height);
    // The pointer leads into the image's own storage, so it can only be taken after Create and
    // must be fetched again if the image is created anew.
    WaveBuffer = reinterpret_cast<Pixel16*>(WaveImage.GetData());
    // The pictures are painted once for the whole suite and later serve as the expected frames, so
    // a test must not change them.
    Paint(TitlePicture, FramePixels, 1);
    Paint(EndPicture, FramePixels, 2);
    Paint(BoyPicture, FramePixels, 3);
    Paint(Credits1Picture, FramePixels, 4);
    Paint(Credits2Picture, FramePixels, 5);
    Paint(Credits3Picture, FramePixels, 6);
    Paint(LogoPicture, FramePixels, 7);
    Paint(Logo2Picture, FramePixels, 8);
    Paint(SpritePicture, SpriteSize.Pixels(), 9);
    Paint(PanelPicture, PanelSize.Pixels(), 10);
    Paint(FontPicture, FontPictureSize.Pixels(), 11);
    Paint(WaveTexture, WaveTextureSize.Pixels(), 12);
    for (int i = 0; i < WidePictureSize.Pixels(); ++i)
      WidePicture[i] = (i * 2654435761u) & 0x00FFFFFFu;
    // The window is the top left part of the wide picture. It is copied row by row because the two
    // have different row lengths; one block copy would shear the image.
    for (int row = 0; row < FrameSize.Height; ++row) {
      std::memcpy(WideWindow + row * FrameSize.Width, WidePicture + row * WidePictureSize.Width,
                  FrameSize.Width * sizeof(Pixel32));
    }
    PaintAlpha(SpriteAlpha, SpriteSize.Pixels(), 13);
    PaintAlpha(DissolveMap1, FramePixels, 14);
    PaintAlpha(DissolveMap2, FramePixels, 15);
    PaintAlpha(DissolveMap3, FramePixels, 16);
  }
  // Cues are process-wide, so they are cleared before each test against values left by other
  // suites, and again afterwards for whatever runs next.
  void SetUp() override { ClearCues(); }
  void TearDown() override { ClearCues(); }

  static void ClearCues() {
    // Only the cues in this list are reset. A test that sets another one has to clear it itself,
    // or add it here.
    for (auto* cue : {&CueTitleIn, &CueTitlePulse, &CueTitleHold, &CueTitleFull, &CueSpriteFade,
                      &CueCredits, &CueSpriteEnter, &CueSpriteDim1, &CueSpriteDim2, &CueSpriteDim3,
                      &CueSpriteLeave, &CueBoyLeave}) {
      cue->store(0);
    }
  }
};

TEST_F(SceneFrames, WaveDiscStartsBlackAndIsWholeFromThe64thFrame) {
  StartWaveDiscScene();
  DrawWaveDiscFrame();
  EXPECT_TRUE(FrameIsAll(OutputFrame, 0x0000)) << "progress 0 is the black frame exactly";
  // The first call above drew frame 1, so these 63 calls bring the total to 64. The wave time
  // gains 0.1 per frame, 64 * 0.1 = 6.4, and is compared with a tolerance because 0.1 has no exact
  // float form.
  for (int frame = 1; frame < 64; ++frame) DrawWaveDiscFrame();
  EXPECT_EQ(Opening.FadeLevel, 63);
  EXPECT_TRUE(FrameEquals(OutputFrame, DiscFrame));
  EXPECT_NEAR(Opening.WaveTime, 6.4f, 1e-4);
  // The disc keeps its area: columns 60 to 251 and rows 0 to 191; the rest
  // of the disc frame stays white.
  for (int row = 0; row < ScreenHeight; ++row) {
    for (int column = 0; column < ScreenWidth; ++column) {
      if (column >= 60 && column < 252 && row < 192) continue;
      ASSERT_EQ(DiscFrame[row * ScreenWidth + column], White) << column << "," << row;
    }
  }
}

TEST_F(SceneFrames, TitleSceneFirstFrameIsTheDiscAloneWithTheSpriteOffScreen) {
  StartWaveDiscScene();
  StartTitleScene();
  DrawTitleFrame();
  EXPECT_TRUE(FrameEquals(OutputFrame, DiscFrame));
  // With the title whole (angle 0) and the sprite slid in, the left of the
  // frame is the title where the sprite is not.
  Opening.TitleAngle = 0;
  // 13 is the position where the sprite's slide ends. Setting it directly avoids playing the cues.
  // Rows from 120 down are left out of the comparison below, as the sprite may cover them.
  Opening.SpriteX = 13;
  DrawTitleFrame();
  for (int row = 0; row < 120; ++row) {
    ASSERT_TRUE(std::equal(OutputFrame + row * 320, OutputFrame + row * 320 + 320,
                           TitlePicture + row * 320))
        << "row " << row;
  }
}

struct DissolveCase {
  const char* Name;
  void (*Start)();
  void (*Draw)();
  // From and To hold the addresses of the global buffer pointers, so the buffer is looked up at
  // the moment of comparison.
  Pixel16* const* From;  // shown at the first frame
  Pixel16* const* To;    // shown at the last
  int Frames;
};

TEST_F(SceneFrames, TimedDissolvesGoFromTheSecondPictureToTheFirst) {
  // The first dissolve is one frame shorter than the others because its level is already 0 after
  // 59 steps, on its 60th frame.
  const DissolveCase cases[] = {
      {"title to credits 1", StartTitleToCredits1, DrawTitleToCredits1, &TitlePicture,
       &Credits1Picture, 60},
      {"credits 1 to 2", StartCredits1ToCredits2, DrawCredits1ToCredits2, &Credits1Picture,
       &Credits2Picture, 61},
      {"credits 2 to 3", StartCredits2ToCredits3, DrawCredits2ToCredits3, &Credits2Picture,
       &Credits3Picture, 61},
      {"credits 3 to white", StartCredits3ToWhite, DrawCredits3ToWhite, &Credits3Picture,
       &WorkFrame, 61},
  };
  for (const DissolveCase& c : cases) {
    // Start has to come first in each round: the previous case leaves the shared phase at its end,
    // and the first frame must show the From picture whole.
    c.Start();
    c.Draw();
    EXPECT_TRUE(FrameEquals(OutputFrame, *c.From)) << c.Name << ": first frame";
    // The first frame was drawn without an advance, so a dissolve of 61 frames takes 60 advances.
    for (int frame = 1; frame < c.Frames; ++frame) {
      AdvanceCreditsDissolve();
      c.Draw();
    }
    EXPECT_TRUE(FrameEquals(OutputFrame, *c.To)) << c.Name << ": last frame";
  }
  // The last case only proves that the output equals WorkFrame. This line proves that WorkFrame
  // itself is white.
  EXPECT_TRUE(FrameIsAll(WorkFrame, White));
}

TEST_F(SceneFrames, EndFadeStartsAsTheEndPictureOverBlack) {
  // WorkFrame is made white first, so that the black found below must come from StartEndFade and
  // not from earlier contents.
  std::memset(WorkFrame, 0xFF, FrameBytes);
  StartEndFade();
  EXPECT_TRUE(FrameIsAll(WorkFrame, 0x0000));
  DrawEndFade();
  EXPECT_TRUE(FrameEquals(OutputFrame, EndPicture));
}

TEST_F(SceneFrames, ScrollerFirstFrameIsWhiteLeftOfTheRing) {
  StartScrollerScene();
  DrawScrollerFrame();
  EXPECT_EQ(Scroller.BoyWidth, 0);
  EXPECT_EQ(Scroller.BoyStart, 180);
  for (int row = 0; row < ScreenHeight; ++row) {
    for (int column = 0; column < 130; ++column) {
      ASSERT_EQ(OutputFrame[row * ScreenWidth + column], White) << column << "," << row;
    }
  }
}

TEST_F(SceneFrames, BoyPictureGrowsToItsLeft180Columns) {
  StartScrollerScene();
  // Drawing comes before advancing, so the 91st frame is drawn after 90 advances. Width and start
  // always add up to 180 in the states checked: 0 and 180 at first, 180 and 0 here.
  for (int frame = 0; frame < 91; ++frame) {
    DrawScrollerFrame();
    AdvanceScroller();
  }
  EXPECT_EQ(Scroller.BoyWidth, 180);
  EXPECT_EQ(Scroller.BoyStart, 0);
  // Only columns 0 to 129 are compared although the picture is 180 wide, because the ring begins
  // to the right of them.
  for (int row = 100; row < 200; ++row) {  // below the sprite's rows
    ASSERT_TRUE(
        std::equal(OutputFrame + row * 320, OutputFrame + row * 320 + 130, BoyPicture + row * 320))
        << "row " << row;
  }
  CueBoyLeave.store(1);
  DrawScrollerFrame();
  EXPECT_EQ(Scroller.BoyAngle, 89);
}

TEST_F(SceneFrames, SpriteSlidesInOnItsCueAndOutAgain) {
  StartScrollerScene();
  CueSpriteEnter.store(1);
  // While the cue is set, each frame puts the slide back to its start and then moves the angle on
  // by one, so three frames leave it at 1 and not at 3.
  for (int frame = 0; frame < 3; ++frame) DrawScrollerFrame();
  EXPECT_EQ(Scroller.SpriteX, 320) << "the slide restarts while the cue holds";
  EXPECT_EQ(Scroller.SlideAngle, 1);
  CueSpriteEnter.store(0);
  DrawScrollerFrame();
  // The slide covers 160 columns along a sine: 320 - 160 * sin 1° = 317.2, cut to 317.
  EXPECT_EQ(Scroller.SpriteX, 317);
  CueSpriteDim3.store(1);
  DrawScrollerFrame();
  EXPECT_EQ(Scroller.SpriteLevel, 2) << "set to 0 and raised by 2 in the same frame";
  CueSpriteDim3.store(0);
  // A hundred frames outlast both movements: the quarter turn of the slide, and the level, which
  // rises by 2 per frame and is held at 31 instead of reaching 32.
  for (int frame = 0; frame < 100; ++frame) DrawScrollerFrame();
  EXPECT_EQ(Scroller.SpriteX, 160);
  EXPECT_EQ(Scroller.SlideAngle, 91);
  EXPECT_EQ(Scroller.SpriteLevel, 31);
  // The cue is raised for a single frame, yet the sprite goes on leaving afterwards, so the scene
  // has to remember the direction.
  CueSpriteLeave.store(1);
  DrawScrollerFrame();
  CueSpriteLeave.store(0);
  EXPECT_EQ(Scroller.SpriteLevel, 30);
  for (int frame = 0; frame < 100; ++frame) DrawScrollerFrame();
  EXPECT_EQ(Scroller.SpriteX, -90);
  EXPECT_EQ(Scroller.SpriteLevel, 0);
}

// The frame with the sprite at x and full strength, and without it.
struct SpriteFrames {
  std::vector<Pixel16> With;
  std::vector<Pixel16> Without;
};
SpriteFrames ScrollerWithSpriteAt(int x) {
  SpriteFrames frames;
  // Both frames start from a fresh scene with the same position, so they can differ only through
  // SpriteLevel.
  for (int level : {31, 0}) {
    StartScrollerScene();
    Scroller.SpriteX = x;
    Scroller.SpriteLevel = level;
    DrawScrollerFrame();
    (level ? frames.With : frames.Without).assign(OutputFrame, OutputFrame + FramePixels);
  }
  return frames;
}

TEST_F(SceneFrames, SpriteIsClippedAtTheFrameEdges) {
  const SpriteFrames offRight = ScrollerWithSpriteAt(320);
  EXPECT_EQ(offRight.With, offRight.Without) << "at x = 320 nothing of the sprite shows";
  const SpriteFrames left = ScrollerWithSpriteAt(-90);
  int changed = 0;
  for (int row = 0; row < ScreenHeight; ++row) {
    for (int column = 0; column < ScreenWidth; ++column) {
      const int i = row * ScreenWidth + column;
      // Pixels may match even under the sprite, for instance where it is transparent. Hence only
      // changed pixels are checked for position, and the count afterwards makes sure that there
      // were some.
      if (left.With[i] == left.Without[i]) continue;
      ++changed;
      ASSERT_LT(column, 10) << "at x = -90 only the sprite's right 10 columns show";
      ASSERT_GE(row, 15);
      ASSERT_LT(row, 85);
    }
  }
  EXPECT_GT(changed, 0);
}

TEST_F(SceneFrames, ScrollTextLeavesTheStripWhiteOnceItHasRunOut) {
  StartScrollerScene();
  // The offset is set far past the end of the text instead of scrolling there frame by frame.
  Scroller.ScrollOffset = 10000;
  DrawScrollerFrame();
  EXPECT_TRUE(std::all_of(TextStrip, TextStrip + TextStripSize.Pixels(),
                          [](Pixel16 p) { return p == White; }));
}

// The comparison relies on WideWindow still holding the copy made in the suite's setup. A test
// that draws this scene earlier should refill the window.
TEST_F(SceneFrames, RadialBlurShowsTheUnblurredWindowRightOfTheBlock) {
  StartRadialBlurScene();
  EXPECT_TRUE(std::all_of(PanelAlpha, PanelAlpha + PanelSize.Pixels(),
                          [](std::uint8_t a) { return a == 31; }));
  DrawRadialBlurFrame();
  // The first frame draws the panel at level 0: columns 200 to 319 are the
  // window's initial pixels converted.
  for (int row = 0; row < 200; ++row) {
    for (int column = 200; column < 320; ++column) {
      ASSERT_EQ(OutputFrame[row * 320 + column],
                Pixel32To16(WidePicture[row * WidePictureSize.Width + column]))
          << column << "," << row;
    }
  }
  EXPECT_EQ(RadialBlurState.PanelStep, 1);
  for (int frame = 0; frame < 40; ++frame) DrawRadialBlurFrame();
  // After 41 frames an unlimited counter would stand at 41; the step stops at 31.
  EXPECT_EQ(RadialBlurState.PanelStep, 31);
}

TEST_F(SceneFrames, RingsSwingInFromOffScreenRight) {
  StartRingsScene();
  DrawRingsFrame();
  EXPECT_TRUE(FrameIsAll(WorkFrame, White)) << "at X = 170 the rings are still off the frame";
  // The step changes only in AdvanceRings, so the path can be run without drawing. Step 90 is the
  // first on the circle, with offset (0, 80).
  for (int frame = 0; frame < 90; ++frame) AdvanceRings();
  EXPECT_EQ(Rings.RingStep, 90);
  DrawRingsFrame();
  EXPECT_FALSE(FrameIsAll(WorkFrame, White)) << "circling about the centre they are in view";
}

}  // namespace
