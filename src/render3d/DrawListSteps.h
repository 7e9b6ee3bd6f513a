#pragma once
// The pipeline steps that the polyhedron and the rings share: culling into
// the draw list, the depth sort, the colour codes and the final fill.
#include <cstdint>
#include "images/Pixel.h"
#include "render3d/PolygonObjects.h"

// The polyhedron's vertices blended from shape A (morph 0) to shape B (100).
void MorphPolyhedron(Vertex3* out, int morph);

// A screen coordinate as the filler takes it: truncated toward zero. A value
// that no 32-bit integer holds (or NaN) becomes -2^31, as the processor's own
// conversion gives it.
std::int32_t TruncateCoordinate(float value);

// Appends the face (p0, p1, p2) with `code` at list[count] when it faces the
// viewer, that is when (p2.X - p0.X)(p1.Y - p0.Y) - (p1.X - p0.X)(p2.Y - p0.Y)
// is below 0; returns the new count. The list must have room for one more.
int AppendIfFacing(ScreenTriangle* list, int count, const Vertex3& p0, const Vertex3& p1,
                   const Vertex3& p2, std::int32_t code);

// Orders the entries with CompareDepth, farthest first. Safe with a
// comparator that is not a strict weak ordering; allocates nothing.
void SortByDepth(ScreenTriangle* list, int count);

// The colour of a code, or -1 for a code that is not drawn.
int PolyhedronColour(std::int32_t code);
int RingColour(std::int32_t code);

// Fills the entries in list order, each in the colour its code gives.
void FillSorted(const ScreenTriangle* list, int count, int (*colourOf)(std::int32_t),
                Pixel16* target);
