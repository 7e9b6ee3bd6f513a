#pragma once
// Builds the model data of the two 3D objects from their defining geometry
// and writes it as the C++ source of the renderer's constant tables.
#include <array>
#include <string>
#include <vector>

namespace geomgen {

using Vec3 = std::array<double, 3>;

struct FanFace {
  int Centre;                // index of the centre vertex
  std::vector<int> Corners;  // corners in outward (counter-clockwise from outside) order
  int Code;                  // 0 square, 1 hexagon, 2 decagon
};

struct PolyhedronModel {
  std::vector<Vec3> ShapeA;  // 182 vertices: 120 corners, 62 face centres
  std::vector<Vec3> ShapeB;
  std::vector<FanFace> Fans;  // 62 faces in ascending order of their centre
};

struct RingModel {
  std::vector<Vec3> Vertices[3];          // outer, middle, inner
  std::vector<std::array<int, 3>> Faces;  // the same for every ring
};

// Both return false with a message in `error` when the geometry does not
// come out as expected (the faces not separated, a group of the wrong size).
bool BuildPolyhedron(PolyhedronModel& model, std::string& error);
RingModel BuildRings();

// The whole text of the table source file.
bool GenerateObjectTables(std::string& text, std::string& error);

}  // namespace geomgen
