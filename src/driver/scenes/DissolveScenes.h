#pragma once
// Scenes 3 to 6 and 11: full-screen dissolves between two pictures through
// one of the dissolve maps, run for a fixed number of frames. Scenes 3 to 6
// lead from the title through the three credits to white; scene 11 fades the
// end picture to black.

// The phase of the running dissolve (radians for scenes 3 to 6, degrees for
// scene 11), set to 0 at each scene's start.
extern float DissolvePhase;

// pi/60 as a 32-bit float: the phase step of scenes 3 to 6.
constexpr float DissolvePhaseStep = 0.05235988f;

// Level of scenes 3 to 6: 63 at phase 0 down to 0 at phase pi.
int CosineLevel(float phaseRadians);
// Level of scene 11: 63 at phase 0 down to 1 at 179 degrees.
int EndFadeLevel(float phaseDegrees);

void StartTitleToCredits1();
void StartCredits1ToCredits2();
void StartCredits2ToCredits3();
void StartCredits3ToWhite();
void DrawTitleToCredits1();
void DrawCredits1ToCredits2();
void DrawCredits2ToCredits3();
void DrawCredits3ToWhite();
void AdvanceCreditsDissolve();

void StartEndFade();
void DrawEndFade();
void AdvanceEndFade();
