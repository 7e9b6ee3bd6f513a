/*
 * Runs each object through one pipeline: project into static work arrays, collect the facing
 * triangles in DrawList, sort them far to near, fill. Both calls overwrite the same list, so they
 * must not overlap. Depth is compared only within one call, so whichever object is drawn second
 * covers the first.
 */
#include "render3d/PolygonObjects.h"

#include "render3d/DrawListSteps.h"

ScreenTriangle DrawList[DrawListSize];

// AppendIfFacing checks no bounds, so the list must hold the worst case, every face kept: 360 and
// 3 * 152 = 456 of 500 entries.
static_assert(PolyhedronFaceCount <= DrawListSize, "every polyhedron face fits the draw list");
static_assert(RingCount * RingFaceCount <= DrawListSize, "every ring face fits the draw list");

namespace {

// Working vertex arrays, overwritten on every call.
Vertex3 MorphedVertices[PolyhedronVertexCount];
Vertex3 ProjectedPolyhedron[PolyhedronVertexCount];
Vertex3 ProjectedRings[RingCount][RingVertexCount];

// The code of a ring's first face colour; the second face of a quad is one more.
constexpr std::int32_t RingCodeBase[RingCount] = {0, 3, 5};

}  // namespace

void DrawMorphPolyhedron(float angleA, float angleB, int morph, float offsetX, float offsetY,
                         float offsetZ, Pixel16* target) {
  MorphPolyhedron(MorphedVertices, morph);
  ProjectVertices(ProjectedPolyhedron, MorphedVertices, PolyhedronVertexCount, angleA, angleB,
                  offsetX, offsetY, offsetZ);

  int count = 0;
  for (const CodedFace& face : PolyhedronFaces) {
    count = AppendIfFacing(DrawList, count, ProjectedPolyhedron[face.A],
                           ProjectedPolyhedron[face.B], ProjectedPolyhedron[face.C], face.Code);
  }
  SortByDepth(DrawList, count);
  FillSorted(DrawList, count, PolyhedronColour, target);
}

void DrawRings(float outerA, float outerB, float middleA, float middleB, float innerA, float innerB,
               int offsetX, int offsetY, int offsetZ, Pixel16* target) {
  const float angles[RingCount][2] = {{outerA, outerB}, {middleA, middleB}, {innerA, innerB}};
  // The count runs on across the rings, so their triangles are sorted together and can pass in
  // front of and behind each other.
  int count = 0;
  for (int ring = 0; ring < RingCount; ++ring) {
    const Vertex3* projected = ProjectedRings[ring];
    ProjectVertices(ProjectedRings[ring], RingVertices[ring], RingVertexCount, angles[ring][0],
                    angles[ring][1], static_cast<float>(offsetX), static_cast<float>(offsetY),
                    static_cast<float>(offsetZ));
    for (int f = 0; f < RingFaceCount; ++f) {
      const Face& face = RingFaces[ring][f];
      // Relies on a quad's two triangles being neighbours in the table: face 7 of the middle ring
      // gets 3 + 1 = 4.
      count = AppendIfFacing(DrawList, count, projected[face.A], projected[face.B],
                             projected[face.C], RingCodeBase[ring] + f % 2);
    }
  }
  SortByDepth(DrawList, count);
  FillSorted(DrawList, count, RingColour, target);
}
