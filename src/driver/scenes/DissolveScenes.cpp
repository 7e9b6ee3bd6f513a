/*
 * Draws full-screen dissolves by turning one shared phase into a level from 63 down, which
 * DissolveScreens uses with a map to mix two pictures into OutputFrame. Each scene's Start
 * function must run before its Draw, since it resets the phase and, for two scenes, fills
 * WorkFrame with the plain colour to dissolve to. The Advance functions then move the phase on.
 */
#include "driver/scenes/DissolveScenes.h"

#include <cstring>

#include "driver/Buffers.h"
#include "driver/scenes/SceneMath.h"
#include "effects/Compositing.h"
#include "images/Pixel.h"

float DissolvePhase = 0.0f;

// Half way, at pi/2, 0.5 * 63 = 31.5 truncates to 31.
int CosineLevel(float phaseRadians) {
  return TruncToInt((CosRadians(phaseRadians) + 1) * 0.5 * 63);
}

// The offset of 32 keeps the level within 1 to 63: 90 degrees gives 32, and 180 gives -31 + 32 =
// 1, not 0.
int EndFadeLevel(float phaseDegrees) { return TruncToInt(CosDegrees(phaseDegrees) * 31.0 + 32.0); }

namespace {

// The frame starts as the second picture (progress 63) and turns into the
// first.
void DrawCosineDissolve(const Pixel16* first, const Pixel16* second, const std::uint8_t* map) {
  DissolveScreens(first, second, map, OutputFrame, LowByte(CosineLevel(DissolvePhase)));
}

}  // namespace

void StartTitleToCredits1() { DissolvePhase = 0.0f; }
void StartCredits1ToCredits2() { DissolvePhase = 0.0f; }
void StartCredits2ToCredits3() { DissolvePhase = 0.0f; }
void StartCredits3ToWhite() {
  DissolvePhase = 0.0f;
  // Bytes of 0xFF make each 16-bit pixel 0xFFFF, white. The end fade blackens this same buffer, so
  // it is filled at scene start.
  std::memset(WorkFrame, 0xFF, FrameBytes);
}

void DrawTitleToCredits1() { DrawCosineDissolve(Credits1Picture, TitlePicture, DissolveMap3); }
void DrawCredits1ToCredits2() {
  DrawCosineDissolve(Credits2Picture, Credits1Picture, DissolveMap1);
}
void DrawCredits2ToCredits3() {
  DrawCosineDissolve(Credits3Picture, Credits2Picture, DissolveMap2);
}
void DrawCredits3ToWhite() { DrawCosineDissolve(WorkFrame, Credits3Picture, DissolveMap3); }

// Sixty steps reach pi. Nothing stops the phase there, and beyond it the level would climb again,
// so the scene's frame count has to end the dissolve.
void AdvanceCreditsDissolve() { DissolvePhase += DissolvePhaseStep; }

void StartEndFade() {
  DissolvePhase = 0.0f;
  std::memset(WorkFrame, 0, FrameBytes);
}

void DrawEndFade() {
  DissolveScreens(WorkFrame, EndPicture, DissolveMap2, OutputFrame,
                  LowByte(EndFadeLevel(DissolvePhase)));
}

// The phase stops at 180 degrees, which ends the scene after 180 frames.
void AdvanceEndFade() {
  DissolvePhase += 1.0f;
  if (DissolvePhase > 180.0f) DissolvePhase = 180.0f;
}
