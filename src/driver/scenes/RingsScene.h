#pragma once
// Scene 9: the two logo pictures dissolving back and forth with three
// turning rings laid over them, drawn on white and blended through a
// dissolve map; the rings swing in along a quarter ellipse, then circle.

struct RingsVariables {
  float RingTurn1 = 0.0f;  // radians: outer ring's two angles, middle's, inner's
  float RingTurn2 = 0.0f;
  float RingTurn3 = 0.0f;
  float RingTurn4 = 0.0f;
  float RingTurn5 = 0.0f;
  float RingTurn6 = 0.0f;
  int RingStep = 0;        // degrees along the rings' path
  float LogoPhase = 0.0f;  // frames; drives the logo dissolve and the ring strength
};
extern RingsVariables Rings;

// Where the rings are at a step of their path: a quarter ellipse for the
// first 90 steps, then a circle of radius 80.
struct RingOffset {
  int X;
  int Z;
};
RingOffset RingPathOffset(int ringStep);
int LogoDissolveLevel(float logoPhase);
int RingLayerStrength(float logoPhase);

void StartRingsScene();
void DrawRingsFrame();
void AdvanceRings();
