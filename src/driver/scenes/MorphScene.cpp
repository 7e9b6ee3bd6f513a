/*
 * Each frame starts from a fresh copy of the back picture, so nothing of the last polyhedron
 * remains, and is drawn from state that only the advance step changes.
 */
#include "driver/scenes/MorphScene.h"

#include <cstring>

#include "driver/Buffers.h"
#include "driver/scenes/SceneMath.h"
#include "images/Pixel.h"
#include "render3d/PolygonObjects.h"

MorphVariables Morph;

void StartMorphScene() { Morph = MorphVariables{}; }

void DrawMorphFrame() {
  const MorphVariables& v = Morph;
  std::memcpy(OutputFrame, BackPicture, FrameBytes);
  DrawMorphPolyhedron(v.Spin1, v.Spin2, v.MorphWeight, static_cast<float>(v.ObjectX),
                      static_cast<float>(v.ObjectY), 0.0f, OutputFrame);
}

// After the frame is on screen; CueMorphEnd is the runner's test at the foot.
void AdvanceMorph() {
  MorphVariables& v = Morph;
  v.Spin1 += 0.002f;
  v.Spin2 += 0.004f;
  const Extended frame = v.MorphFrame;
  // Uses the count before it is raised: frame 2 gives -59.5, cut to -59, and 69.6, cut to 69.
  v.ObjectX = TruncToInt(0.25 * frame + (-60.0));
  v.ObjectY = TruncToInt(70.0 - 0.2 * frame);
  if (v.MorphDir == 1)
    v.MorphWeight += 1;
  else
    v.MorphWeight -= 1;
  // Both tests follow the step, so the starting weight 0 is already 1 here and the direction does
  // not flip at once.
  if (v.MorphWeight == 100) v.MorphDir = 1 - v.MorphDir;
  if (v.MorphWeight == 0) v.MorphDir = 1 - v.MorphDir;
  v.MorphFrame += 1;
}
