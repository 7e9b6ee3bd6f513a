/*
 * Stretches a texture by three waves, maps it to a disc and dissolves that disc with black or with
 * the title picture. Both scenes share one state: the first resets all of it, the second only its
 * slide fields, so the wave time runs on without a jump. In the title scene the update runs after
 * drawing, so a cue shows one frame later.
 */
#include "driver/scenes/OpeningScenes.h"

#include <cstring>

#include "driver/Buffers.h"
#include "driver/CueFlags.h"
#include "driver/PictureSizes.h"
#include "driver/scenes/Loading.h"
#include "driver/scenes/SceneMath.h"
#include "effects/Compositing.h"

const WaveParams TitleWave1 = {12.0f, 1.061f, 0.12f, 1.0f};
const WaveParams TitleWave2 = {8.0f, 1.14f, -0.91f, 4.0f};
const WaveParams TitleWave3 = {5.0f, 1.72f, 1.45f, 6.0f};

OpeningVariables Opening;

namespace {
constexpr int DiscX = 60;
constexpr int DiscY = 0;
constexpr float WaveBase = 30.0f;
constexpr int SpriteY = 120;
}  // namespace

void DrawWaveDisc() {
  // Filling bytes with 0xFF makes every 16-bit pixel 0xFFFF, so pixels that the steps below leave
  // alone are white and not left from the last frame.
  std::memset(DiscFrame, 0xFF, FrameBytes);
  std::memset(WaveBuffer, 0xFF, WaveTextureSize.Bytes<Pixel16>());
  StretchRowsByWaves(WaveTexture, WaveBuffer, Opening.WaveTime, WaveBase, &TitleWave1, &TitleWave2,
                     &TitleWave3);
  DrawPolarMap(DiscFrame, WaveBuffer, DiscX, DiscY, 0);
}

// Maps the cosine's -1 to 1 onto 0 to 63: at 108 degrees, 0.691 * 0.5 * 63 is 21.8, cut to 21.
int TitleLevel(int titleAngle) { return TruncToInt((CosDegrees(titleAngle) + 1) * 0.5 * 63); }

// Scene 1: the disc dissolves in from black through DissolveMap1 over 64
// frames, then stays until the music brings the title in.
void StartWaveDiscScene() {
  Opening = OpeningVariables{};
  std::memset(WorkFrame, 0, FrameBytes);
}

void DrawWaveDiscFrame() {
  DrawWaveDisc();
  DissolveScreens(WorkFrame, DiscFrame, DissolveMap1, OutputFrame, LowByte(Opening.FadeLevel));
  if (Opening.FadeLevel < 63) {
    Opening.FadeLevel += 1;
    if (Opening.FadeLevel > 63) Opening.FadeLevel = 63;
  }
  Opening.WaveTime += 0.1;
}

// Scene 2: the title over the disc, steered by six cues after each frame.
void StartTitleScene() {
  Opening.SlideStep = 0;
  Opening.SlideFrames = 0;
  Opening.TitleLatch = 0;
}

void DrawTitleFrame() {
  DrawWaveDisc();
  DissolveScreens(DiscFrame, TitlePicture, DissolveMap3, OutputFrame,
                  LowByte(TitleLevel(Opening.TitleAngle)));
  BlendPicture(OutputFrame, SpritePicture, SpriteAlpha, OutputFrame, Opening.SpriteX, SpriteY,
               SpriteSize.Width, SpriteSize.Height, LowByte(Opening.SpriteLevel));
}

void UpdateTitleScene() {
  OpeningVariables& v = Opening;
  // The angle loses 9 here and regains 4 below, so it goes 180, 175, 170; at the floor of 108 it
  // is left at 112.
  if (CueTitleIn.load() == 1) {
    v.TitleAngle -= 9;
    if (v.TitleAngle <= 108) v.TitleAngle = 108;
  }
  if (CueTitlePulse.load() == 1) v.TitleAngle = 126;
  if (CueTitleHold.load() == 1) v.TitleAngle = 108;
  // Eleven steps take the slide from 0 to 80 degrees, moving the sprite from -110 to 13.
  if (CueTitleFull.load() == 1 && v.SlideFrames < 11) {
    v.SpriteX = TruncToInt(SinDegrees(v.SlideStep) * 125.0 + (-110.0));
    v.TitleAngle = 0;
    v.SlideFrames += 1;
    v.SlideStep += 8;
  }
  if (CueSpriteFade.load() == 1) {
    if (v.SpriteLevel > 0) v.SpriteLevel -= 2;
    // From 31, steps of 2 reach 1 and then -1; without the clamp LowByte would turn -1 into 255.
    if (v.SpriteLevel < 0) v.SpriteLevel = 0;
  }
  if (CueTitleFull.load() == 1) v.TitleLatch = 1;
  // The latch overrides the angle set by the cues above and stops the drift back to 180, even
  // after the flag drops.
  if (v.TitleLatch == 1) {
    v.TitleAngle = 0;
  } else if (v.TitleAngle <= 180) {
    v.TitleAngle += 4;
    if (v.TitleAngle > 180) v.TitleAngle = 180;
  }
  v.WaveTime += 0.1;
  // CueCredits, which ends the scene, is the runner's test at the foot.
}
