#pragma once
// Scenes 1 and 2: the wave disc fading in from black, then the title
// dissolving in and out over it on the music's cues, with the sprite sliding
// in from the left and fading out.
#include "effects/PolarMapping.h"

extern const WaveParams TitleWave1;
extern const WaveParams TitleWave2;
extern const WaveParams TitleWave3;

// The variables of both scenes. The first five are set just before scene 1
// and carried into scene 2; the last three are set at the start of scene 2.
// The initial values are the start values, so the show can also begin at
// scene 2 without scene 1 having run.
struct OpeningVariables {
  float WaveTime = 0.0f;  // time of the wave stretch, +0.1 per frame
  int FadeLevel = 0;      // dissolve level of scene 1
  int TitleAngle = 180;   // degrees; sets the title dissolve level
  int SpriteX = -110;     // left edge of the sprite
  int SpriteLevel = 31;   // blend level of the sprite
  int SlideStep = 0;      // degrees along the sprite's slide
  int SlideFrames = 0;    // slide steps taken (at most 11)
  int TitleLatch = 0;     // 1 once the title is shown whole
};
extern OpeningVariables Opening;

// Redraws the disc into DiscFrame from WaveTexture at the current WaveTime.
void DrawWaveDisc();

void StartWaveDiscScene();
void DrawWaveDiscFrame();

void StartTitleScene();
void DrawTitleFrame();
void UpdateTitleScene();

// The dissolve level of the title for an angle: 180 shows only the disc, 0
// only the title.
int TitleLevel(int titleAngle);
