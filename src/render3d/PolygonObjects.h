#pragma once
// The two solid 3D objects of the show, each drawn by one call per frame
// over the background already in the target frame: project, drop the faces
// turned away, sort far to near, fill.
#include <cstdint>
#include "images/Pixel.h"
#include "render3d/ObjectTables.h"

// One entry of the draw list: the screen positions of vertices A, B, C, the
// face's depth key and its colour code, in this field order.
struct ScreenTriangle {
  float X0;
  float Y0;
  float Depth;
  float X1;
  float Y1;
  float X2;
  float Y2;
  std::int32_t Code;
};
static_assert(sizeof(ScreenTriangle) == 32);

// Shared by both objects and refilled from entry 0 on every call.
constexpr int DrawListSize = 500;
extern ScreenTriangle DrawList[DrawListSize];

// The sort's comparator: (b.Depth - a.Depth) truncated toward zero, so it is
// positive when a belongs after b (a is nearer). Faces less than 1 apart in
// depth compare equal; this is not a strict weak ordering.
int CompareDepth(const ScreenTriangle& a, const ScreenTriangle& b);

// The polyhedron, blended from shape A (morph 0) to shape B (morph 100),
// turned by two angles (radians) and moved by the offsets.
void DrawMorphPolyhedron(float angleA, float angleB, int morph, float offsetX, float offsetY,
                         float offsetZ, Pixel16* target);

// The three rings, each turned by its own two angles (radians), all around
// the same offset position.
void DrawRings(float outerA, float outerB, float middleA, float middleB, float innerA, float innerB,
               int offsetX, int offsetY, int offsetZ, Pixel16* target);
