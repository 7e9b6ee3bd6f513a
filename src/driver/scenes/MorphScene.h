#pragma once
// Scene 10: the morphing polyhedron over the back picture, drifting slowly
// across the screen while it turns and morphs.

struct MorphVariables {
  int ObjectX = -30;  // screen offset of the polyhedron
  int ObjectY = 50;
  float Spin1 = 0.0f;  // radians
  float Spin2 = 0.0f;
  int MorphWeight = 0;  // 0 (shape A) to 100 (shape B)
  int MorphDir = 1;     // 1 while the weight grows
  int MorphFrame = 0;   // frames drawn
};
extern MorphVariables Morph;

void StartMorphScene();
void DrawMorphFrame();
void AdvanceMorph();
