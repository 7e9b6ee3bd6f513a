#pragma once
// The constant model data of the two 3D objects: the morphing polyhedron's
// two shapes and coded faces, and the three rings. The tables are written by
// tools/geomgen into ObjectTables.cpp.
#include <cstdint>
#include "render3d/Projection.h"

// Three vertex indices of one triangle.
struct Face {
  std::int32_t A;
  std::int32_t B;
  std::int32_t C;
};
static_assert(sizeof(Face) == 12);

// A triangle with its colour code.
struct CodedFace {
  std::int32_t A;
  std::int32_t B;
  std::int32_t C;
  std::int32_t Code;
};
static_assert(sizeof(CodedFace) == 16);

// Polyhedron: 120 corners, then the centres of 30 squares, 20 hexagons and
// 12 decagons; each face a fan of triangles around its centre.
constexpr int PolyhedronCornerCount = 120;
constexpr int PolyhedronVertexCount = 182;
constexpr int PolyhedronFaceCount = 360;
constexpr int PolyhedronSquareCentre = 120;   // first square centre vertex
constexpr int PolyhedronHexagonCentre = 150;  // first hexagon centre vertex
constexpr int PolyhedronDecagonCentre = 170;  // first decagon centre vertex

// Rings: outer, middle, inner; 19 segments of 4 corners, 2 triangles a side.
constexpr int RingCount = 3;
constexpr int RingSegments = 19;
constexpr int RingVertexCount = 76;
constexpr int RingFaceCount = 152;

extern const Vertex3 PolyhedronShapeA[PolyhedronVertexCount];
extern const Vertex3 PolyhedronShapeB[PolyhedronVertexCount];
extern const CodedFace PolyhedronFaces[PolyhedronFaceCount];
extern const Vertex3 RingVertices[RingCount][RingVertexCount];
extern const Face RingFaces[RingCount][RingFaceCount];
