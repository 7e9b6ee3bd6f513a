/*
 * Draws the rings into a white work frame, dissolves the two logos into the output, then blends
 * the work frame over them. The order matters because the blend reads the output it also writes.
 * Path, dissolve and strength are worked out afresh from two counters that the advance step
 * raises.
 */
#include "driver/scenes/RingsScene.h"

#include <cstring>

#include "driver/Buffers.h"
#include "driver/scenes/SceneMath.h"
#include "effects/Compositing.h"
#include "images/Pixel.h"
#include "render3d/PolygonObjects.h"

RingsVariables Rings;

RingOffset RingPathOffset(int ringStep) {
  // The radii change at step 90: step 89 gives X 2 and Z 99, step 90 gives X 0 and Z 80.
  const Extended radiusX = ringStep < 90 ? 170.0 : 80.0;
  const Extended radiusZ = ringStep < 90 ? 100.0 : 80.0;
  // Rounded to 32-bit floats on the way to the integers.
  const float x = static_cast<float>(radiusX * CosDegrees(ringStep));
  const float z = static_cast<float>(radiusZ * SinDegrees(ringStep));
  return {TruncToInt(x), TruncToInt(z)};
}

// Five degrees per unit of phase repeat the dissolve every 72 frames, between 63 at phase 0 and 1
// at phase 36.
int LogoDissolveLevel(float logoPhase) {
  return TruncToInt(CosDegrees(logoPhase * Extended(5.0)) * 31.0 + 32.0);
}

// Swings around 29 within 27 to 31, repeating every 120 frames.
int RingLayerStrength(float logoPhase) {
  return TruncToInt(SinDegrees(logoPhase * Extended(3.0)) * 2.0 + 29.0);
}

void StartRingsScene() { Rings = RingsVariables{}; }

void DrawRingsFrame() {
  const RingsVariables& v = Rings;
  std::memset(WorkFrame, 0xFF, FrameBytes);
  const RingOffset offset = RingPathOffset(v.RingStep);
  DrawRings(v.RingTurn1, v.RingTurn2, v.RingTurn3, v.RingTurn4, v.RingTurn5, v.RingTurn6, offset.X,
            0, offset.Z, WorkFrame);
  DissolveScreens(Logo2Picture, LogoPicture, DissolveMap3, OutputFrame,
                  LowByte(LogoDissolveLevel(v.LogoPhase)));
  BlendPicture(OutputFrame, WorkFrame, DissolveMap1, OutputFrame, 0, 0, ScreenWidth, ScreenHeight,
               LowByte(RingLayerStrength(v.LogoPhase)));
}

// CueRingsEnd is the runner's test at the foot.
void AdvanceRings() {
  RingsVariables& v = Rings;
  v.RingTurn1 += 0.02f;
  v.RingTurn2 += 0.02f;
  v.RingTurn3 += 0.02f;
  v.RingTurn4 += 0.05f;
  v.RingTurn5 += 0.03f;
  v.RingTurn6 += 0.02f;
  // The step needs no wrap, since the path's sine and cosine repeat every 360 degrees.
  v.RingStep += 1;
  v.LogoPhase += 1.0f;
}
