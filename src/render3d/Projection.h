#pragma once
// Rotation and perspective projection of model vertices onto the 320x200 frame.
#include <cstdint>

// Three 32-bit floats, stored back to back in arrays. In a model array they
// are model coordinates; in a projected array X and Y are screen pixels
// (x right, y down, centre (160, 100)) and Z is the depth after the offset.
struct Vertex3 {
  float X;
  float Y;
  float Z;
};
static_assert(sizeof(Vertex3) == 12);

// The fixed view: scale, perspective distance, the extra distance added to
// it, and the frame's centre.
constexpr float ProjectionScale = 0.7f;
constexpr float PerspectiveDistance = 250.0f;
constexpr float PerspectiveExtra = 9.0f;
constexpr float ScreenCentreX = 160.0f;
constexpr float ScreenCentreY = 100.0f;

// Rotates every vertex of `in` by the two angles (radians), scales it, adds
// the offsets and applies the perspective rule, writing `count` vertices to
// `out` (a distinct array). Needs depth + 259 > 0 for every vertex.
void ProjectVertices(Vertex3* out, const Vertex3* in, int count, float angleA, float angleB,
                     float offsetX, float offsetY, float offsetZ);
