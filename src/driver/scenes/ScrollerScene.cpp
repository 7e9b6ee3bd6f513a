/*
 * Builds each frame in layers: the boy picture with white beside it, the text strip mapped onto
 * the ring, then the sprite. Cues are applied and the sprite moved after drawing, so their effect
 * shows in the next frame. The boy's angle follows its own flag, while the two sprite slides share
 * one angle.
 */
#include "driver/scenes/ScrollerScene.h"

#include <algorithm>
#include <cstring>

#include "driver/Buffers.h"
#include "driver/CueFlags.h"
#include "driver/PictureSizes.h"
#include "driver/scenes/SceneMath.h"
#include "effects/Compositing.h"
#include "effects/PolarMapping.h"
#include "effects/TextWriter.h"

const char ScrollText[] =
    "                                              "
    "zolvi greets everybody who came along tonight this little show runs on tables "
    "and sixteen bits of colour at three hundred and twenty by two hundred pixels "
    "all drawn in plain memory and copied to the screen whole every frame "
    "the rings turn and the text runs around and around "
    "see you all at the next big party"
    "                       ";
// The extra 1 is the terminating zero, which sizeof counts.
static_assert(sizeof(ScrollText) == ScrollTextLength + 1);

ScrollerVariables Scroller;

namespace {
constexpr int RingX = 130;
constexpr int RingY = 0;
constexpr int SpriteY = 15;
constexpr Pixel16 White = 0xFFFF;

// Row by row: BoyWidth pixels of the boy picture from column BoyStart, then
// white to the right edge.
void DrawBoy(const ScrollerVariables& v) {
  for (int row = 0; row < ScreenHeight; ++row) {
    Pixel16* out = OutputFrame + row * ScreenWidth;
    std::memcpy(out, BoyPicture + row * ScreenWidth + v.BoyStart, v.BoyWidth * sizeof(Pixel16));
    std::fill(out + v.BoyWidth, out + ScreenWidth, White);
  }
}

// Later tests win when several flags are 1 at once. A flag that stays 1 sets its values again on
// each frame, so an enter or leave flag holds its slide at the start.
void ApplySpriteCues(ScrollerVariables& v) {
  if (CueSpriteEnter.load() == 1) {
    v.SlideIn = 1;
    v.SlideAngle = 0;
    v.SpriteLevel = 10;
  }
  if (CueSpriteDim1.load() == 1) v.SpriteLevel = 7;
  if (CueSpriteDim2.load() == 1) v.SpriteLevel = 3;
  if (CueSpriteDim3.load() == 1) v.SpriteLevel = 0;
  if (CueSpriteLeave.load() == 1) {
    v.SlideOut = 1;
    v.SlideAngle = 0;
    v.SpriteLevel = 31;
    // Without this both slides would run in MoveSprite and raise the shared angle twice per frame.
    v.SlideIn = 0;
  }
}

void MoveSprite(ScrollerVariables& v) {
  if (v.SlideIn == 1 && v.SlideAngle <= 90) {
    v.SpriteX = TruncToInt(320.0 - SinDegrees(v.SlideAngle) * 160.0);
    v.SlideAngle += 1;
  }
  // Brings a dimmed sprite back by 2 per frame: a cue's 7 is already 9 when next drawn. The cap
  // turns the 32 reached from an even level into 31.
  if (v.SlideOut == 0) {
    if (v.SpriteLevel < 31) v.SpriteLevel += 2;
    if (v.SpriteLevel >= 31) v.SpriteLevel = 31;
  }
  // The position takes 91 frames, angles 0 to 90, but the level falls from 31 to 0 in the first
  // 31.
  if (v.SlideOut == 1 && v.SlideAngle <= 90) {
    v.SpriteX = TruncToInt(160.0 - SinDegrees(v.SlideAngle) * 250.0);
    v.SlideAngle += 1;
    if (v.SpriteLevel > 0) v.SpriteLevel -= 1;
    if (v.SpriteLevel < 0) v.SpriteLevel = 0;
  }
}

}  // namespace

void StartScrollerScene() { Scroller = ScrollerVariables{}; }

void DrawScrollerFrame() {
  ScrollerVariables& v = Scroller;
  // At 45 degrees s is 127.28, giving width 127 and start 52. Width and start together never
  // exceed 180, so each row's copy stays inside the picture's row.
  const Extended s = SinDegrees(v.BoyAngle) * 180.0;
  v.BoyWidth = TruncToInt(s);
  v.BoyStart = TruncToInt(180.0 - s);
  // The new angle shows from the next frame on.
  // Two tests of the flag, each a fresh read.
  if (CueBoyLeave.load() == 0) {
    if (v.BoyAngle < 90)
      v.BoyAngle += 1;
    else
      v.BoyAngle = 90;
  }
  if (CueBoyLeave.load() == 1) {
    if (v.BoyAngle > 0)
      v.BoyAngle -= 1;
    else
      v.BoyAngle = 0;
  }
  // The strip is cleared every frame because the text is drawn at a new offset each time.
  std::memset(TextStrip, 0xFF, TextStripSize.Bytes<Pixel16>());
  DrawBoy(v);
  DrawText(ScrollText, -v.ScrollOffset, 0, FontPicture, TextStrip);
  DrawRingMap(OutputFrame, TextStrip, RingX, RingY, 0);
  BlendPicture(OutputFrame, SpritePicture, SpriteAlpha, OutputFrame, v.SpriteX, SpriteY,
               SpriteSize.Width, SpriteSize.Height, LowByte(v.SpriteLevel));
  ApplySpriteCues(v);
  MoveSprite(v);
}

// CueScrollerEnd and the key are the runner's tests at the foot.
void AdvanceScroller() { Scroller.ScrollOffset += 3; }
