/*
 * Checks the constant vertex and face tables of a polyhedron in two shapes and of rings with a
 * square section. One test regenerates the source text and compares it byte for byte with the
 * committed file; the others measure the tables themselves. Fans turns the flat triangle list back
 * into polygons. The first polyhedron test proves that this grouping is closed and complete, which
 * the later flatness, edge and distance checks take for granted. The vector helpers work in
 * double, so the narrow tolerances measure the tables and not the arithmetic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ObjectGeometry.h"
#include "render3d/ObjectTables.h"

namespace {

struct V {
  double X, Y, Z;
};
V Of(const Vertex3& v) { return {v.X, v.Y, v.Z}; }
V operator-(V a, V b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
V operator+(V a, V b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
V operator*(V a, double s) { return {a.X * s, a.Y * s, a.Z * s}; }
double Dot(V a, V b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
V Cross(V a, V b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X}; }
double Length(V a) { return std::sqrt(Dot(a, a)); }

// The solid is not centred on the origin. Radii, face distances and the outward direction are
// measured from this point in both shapes.
const V PolyhedronCentre{0.0694, 0.0, 0.016};
const Vertex3* const Shapes[2] = {PolyhedronShapeA, PolyhedronShapeB};

TEST(ObjectTables, CommittedFileIsWhatTheGeneratorWrites) {
  std::string generated, error;
  ASSERT_TRUE(geomgen::GenerateObjectTables(generated, error)) << error;
  // Binary mode keeps line endings as they are, so the comparison is exact.
  std::ifstream file(ZOLVI_SOURCE_DIR "/src/render3d/ObjectTables.cpp", std::ios::binary);
  ASSERT_TRUE(file) << "src/render3d/ObjectTables.cpp missing";
  std::stringstream committed;
  committed << file.rdbuf();
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files.
  EXPECT_TRUE(committed.str() == generated)
      << "src/render3d/ObjectTables.cpp is stale: build target regenerate_object_tables";
}

// The fans rebuilt from the triangle list: centre vertex, corners in order, code.
struct Fan {
  int Centre;
  std::vector<int> Corners;
  int Code;
};

// A new fan starts when the centre vertex A changes, so the triangles of one face must stand
// together in the table. Only B is collected, because C should be the B of the next triangle; the
// next test checks that.
std::vector<Fan> Fans() {
  std::vector<Fan> fans;
  for (const CodedFace& f : PolyhedronFaces) {
    if (fans.empty() || fans.back().Centre != f.A) fans.push_back({f.A, {}, f.Code});
    fans.back().Corners.push_back(f.B);
  }
  return fans;
}

TEST(PolyhedronTables, FansGoOnceAroundThirtySquaresTwentyHexagonsTwelveDecagons) {
  const std::vector<Fan> fans = Fans();
  ASSERT_EQ(fans.size(), 62u);
  int faceIndex = 0;
  for (std::size_t i = 0; i < fans.size(); ++i) {
    const Fan& fan = fans[i];
    // The table order is fixed: fans 0 to 29 are squares, 30 to 49 hexagons and 50 to 61 decagons.
    // Centre vertices follow the 120 corners in the same order, so fan 61 has centre 181.
    const int code = i < 30 ? 0 : i < 50 ? 1 : 2;
    const std::size_t size = code == 0 ? 4 : code == 1 ? 6 : 10;
    EXPECT_EQ(fan.Centre, 120 + static_cast<int>(i));
    EXPECT_EQ(fan.Code, code);
    ASSERT_EQ(fan.Corners.size(), size);
    EXPECT_EQ(std::set<int>(fan.Corners.begin(), fan.Corners.end()).size(), size);
    // faceIndex runs on across fans, through 30 x 4 + 20 x 6 + 12 x 10 = 360 triangles. The modulo
    // makes the last triangle of a fan end at its first corner.
    for (std::size_t k = 0; k < size; ++k) {
      const CodedFace& f = PolyhedronFaces[faceIndex++];
      EXPECT_EQ(f.C, fan.Corners[(k + 1) % size]) << "fan " << i << " does not close";
      EXPECT_EQ(f.Code, code);
      EXPECT_LT(f.B, PolyhedronCornerCount);
    }
  }
  // Every corner is in exactly one square, one hexagon and one decagon.
  std::map<int, std::array<int, 3>> kinds;
  for (const Fan& fan : fans)
    for (int c : fan.Corners) ++kinds[c][fan.Code];
  ASSERT_EQ(kinds.size(), 120u);
  for (const auto& [corner, count] : kinds)
    EXPECT_EQ(count, (std::array<int, 3>{1, 1, 1})) << corner;
}

TEST(PolyhedronTables, CornersLieOnTheSphereAndTheBoxIsAbout28) {
  for (const Vertex3* shape : Shapes) {
    double extent = 0;
    for (int i = 0; i < PolyhedronCornerCount; ++i) {
      EXPECT_NEAR(Length(Of(shape[i]) - PolyhedronCentre), 28.2438, 2e-4) << i;
      extent = std::max({extent, std::fabs(double(shape[i].X)), std::fabs(double(shape[i].Y)),
                         std::fabs(double(shape[i].Z))});
    }
    // extent is the largest absolute coordinate. It cannot go much past the radius plus the
    // centre's offset, 28.2438 + 0.0694 = 28.3132.
    EXPECT_GT(extent, 26.5);
    EXPECT_LT(extent, 28.4);
  }
  EXPECT_EQ(PolyhedronShapeA[0].X, 2.0776f);
  EXPECT_EQ(PolyhedronShapeA[0].Y, -26.6852f);
  EXPECT_EQ(PolyhedronShapeB[0].X, 5.7601f);
  EXPECT_EQ(PolyhedronShapeB[0].Z, 1.0831f);
}

// Flat faces, centres at the corners' mean, every triangle's normal pointing
// out of the solid, in both shapes.
TEST(PolyhedronTables, FacesAreFlatWithCentresAtTheMeanAndNormalsOutward) {
  const std::vector<Fan> fans = Fans();
  for (const Vertex3* shape : Shapes) {
    for (const Fan& fan : fans) {
      V mean{0, 0, 0};
      for (int c : fan.Corners) mean = mean + Of(shape[c]);
      mean = mean * (1.0 / fan.Corners.size());
      const V centre = Of(shape[fan.Centre]);
      EXPECT_LT(Length(centre - mean), 1e-4) << fan.Centre;
      // Unit direction from the solid's centre through the face centre. A corner whose offset from
      // the face centre has no part along it lies in the face's plane.
      const V axis = (centre - PolyhedronCentre) * (1.0 / Length(centre - PolyhedronCentre));
      for (int c : fan.Corners)
        EXPECT_NEAR(Dot(Of(shape[c]) - centre, axis), 0.0, 2e-4) << fan.Centre;
    }
    for (const CodedFace& f : PolyhedronFaces) {
      const V a = Of(shape[f.A]), b = Of(shape[f.B]), c = Of(shape[f.C]);
      const V normal = Cross(b - a, c - a);
      // Outward on a convex solid: every vertex lies on the inner side.
      double highest = -1e9;
      // Dividing by the normal's length turns the product into a distance above the triangle's
      // plane. The small limit leaves room for rounded coordinates and for the other vertices of
      // the same flat face.
      for (int v = 0; v < PolyhedronVertexCount; ++v)
        highest = std::max(highest, Dot(normal, Of(shape[v]) - a) / Length(normal));
      EXPECT_LT(highest, 2e-3) << f.A << " " << f.B;
      EXPECT_GT(Dot(normal, a - PolyhedronCentre), 0.0);
    }
  }
}

TEST(PolyhedronTables, EdgeLengthsAndCentreDistancesOfBothShapes) {
  // Edges between kinds {square-hexagon, square-decagon, hexagon-decagon};
  // centre distances of {square, hexagon, decagon}.
  const double edges[2][3] = {{18.065, 4.016, 4.211}, {2.134, 11.381, 6.810}};
  const double distances[2][3] = {{26.685, 25.645, 27.448}, {27.644, 27.855, 24.076}};
  const std::vector<Fan> fans = Fans();
  std::map<std::pair<int, int>, std::vector<int>> edgeKinds;  // corner pair -> face codes
  for (const Fan& fan : fans) {
    for (std::size_t k = 0; k < fan.Corners.size(); ++k) {
      const int a = fan.Corners[k], b = fan.Corners[(k + 1) % fan.Corners.size()];
      // The smaller corner comes first in the key, so the two faces that share an edge find the
      // same entry although they run along it in opposite directions.
      edgeKinds[{std::min(a, b), std::max(a, b)}].push_back(fan.Code);
    }
  }
  // Three edges meet at each of the 120 corners and each edge has two ends, so there are 120 x 3 /
  // 2 = 180.
  ASSERT_EQ(edgeKinds.size(), 180u);
  for (int s = 0; s < 2; ++s) {
    int seen[3] = {0, 0, 0};
    for (const auto& [edge, codes] : edgeKinds) {
      ASSERT_EQ(codes.size(), 2u);
      const int low = std::min(codes[0], codes[1]), high = std::max(codes[0], codes[1]);
      // Two faces of the same kind must not touch. Stopping here also protects the index below,
      // since two squares would give 0 + 0 - 1 = -1.
      ASSERT_NE(low, high);
      const int kind = low + high - 1;  // 0+1 -> 0, 0+2 -> 1, 1+2 -> 2
      ++seen[kind];
      EXPECT_NEAR(Length(Of(Shapes[s][edge.first]) - Of(Shapes[s][edge.second])), edges[s][kind],
                  1.5e-3)
          << "shape " << s << " kind " << kind;
    }
    EXPECT_EQ(seen[0], 60);
    EXPECT_EQ(seen[1], 60);
    EXPECT_EQ(seen[2], 60);
    for (const Fan& fan : fans)
      EXPECT_NEAR(Length(Of(Shapes[s][fan.Centre]) - PolyhedronCentre), distances[s][fan.Code],
                  1.5e-3);
  }
}

TEST(RingTables, VerticesFollowTheSquareSectionOfEachRing) {
  const double radius[3] = {140, 100, 60};
  // Half the side of the square section, whose corners lie 14.1421 x sqrt(2) = 20 from the tube's
  // core. The corners run outer bottom, inner bottom, inner top, outer top.
  const double h = 14.1421;
  for (int ring = 0; ring < RingCount; ++ring) {
    for (int k = 0; k < RingSegments; ++k) {
      const double theta = 2.0 * M_PI * k / 19.0;
      const double r[4] = {radius[ring] + h, radius[ring] - h, radius[ring] - h, radius[ring] + h};
      const double y[4] = {-h, -h, h, h};
      for (int j = 0; j < 4; ++j) {
        const Vertex3& v = RingVertices[ring][4 * k + j];
        EXPECT_NEAR(v.X, -0.4831 + r[j] * std::sin(theta), 1e-4);
        EXPECT_NEAR(v.Y, y[j], 1e-4);
        EXPECT_NEAR(v.Z, -3.3817 + r[j] * std::cos(theta), 1e-4);
      }
    }
  }
}

TEST(RingTables, FacesPairUpEveryQuadAndPointOutOfTheTube) {
  const double radius[3] = {140, 100, 60};
  for (int ring = 0; ring < RingCount; ++ring) {
    for (int k = 0; k < RingSegments; ++k) {
      // The last segment joins back to the first. For k = 18 and j = 3 both indices wrap: faces
      // 150 and 151 are {75, 0, 3} and {75, 72, 0}, two halves of one quad that share the diagonal
      // 75 to 0.
      const int k1 = (k + 1) % 19;
      for (int j = 0; j < 4; ++j) {
        const int j1 = (j + 1) % 4;
        const Face& first = RingFaces[ring][8 * k + 2 * j];
        const Face& second = RingFaces[ring][8 * k + 2 * j + 1];
        EXPECT_EQ((std::array<int, 3>{first.A, first.B, first.C}),
                  (std::array<int, 3>{4 * k + j, 4 * k1 + j1, 4 * k1 + j}));
        EXPECT_EQ((std::array<int, 3>{second.A, second.B, second.C}),
                  (std::array<int, 3>{4 * k + j, 4 * k + j1, 4 * k1 + j1}));
      }
    }
    for (const Face& f : RingFaces[ring]) {
      const Vertex3* v = RingVertices[ring];
      const V a = Of(v[f.A]), b = Of(v[f.B]), c = Of(v[f.C]);
      const V mid = (a + b + c) * (1.0 / 3.0);
      // The tube's core circle at the face's angle about the ring's axis.
      const V fromAxis{mid.X + 0.4831, 0.0, mid.Z + 3.3817};
      const V core = V{-0.4831, 0.0, -3.3817} + fromAxis * (radius[ring] / Length(fromAxis));
      const V normal = Cross(b - a, c - a);
      // The cosine must exceed 0.9, within about 26 degrees. It cannot be 1, because the midpoint
      // of a triangle lies off the middle of its quad and the line from the core meets it at a
      // slant.
      EXPECT_GT(Dot(normal, mid - core), 0.9 * Length(normal) * Length(mid - core));
    }
  }
}

}  // namespace
