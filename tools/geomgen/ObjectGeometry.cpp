#include "ObjectGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace geomgen {
namespace {

using Mat3 = std::array<Vec3, 3>;  // rows

const double Phi = (1.0 + std::sqrt(5.0)) / 2.0;
const double Pi = std::acos(-1.0);

// The point about which the polyhedron's symmetry acts, and the corner whose
// images under the symmetry group make up each shape.
const Vec3 PolyhedronCentre{0.0694, 0.0, 0.016};
const Vec3 GeneratingCornerA{2.0776, -26.6852, 9.0483};
const Vec3 GeneratingCornerB{5.7601, -27.6440, 1.0831};

const Vec3 RingCentre{-0.4831, 0.0, -3.3817};
const double RingMeanRadius[3] = {140.0, 100.0, 60.0};
const double RingHalfWidth = 10.0 * std::sqrt(2.0);

Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 Normalise(const Vec3& a) { return Scale(a, 1.0 / std::sqrt(Dot(a, a))); }

Vec3 Apply(const Mat3& m, const Vec3& v) { return {Dot(m[0], v), Dot(m[1], v), Dot(m[2], v)}; }

Mat3 Multiply(const Mat3& a, const Mat3& b) {
  Mat3 product{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) product[r][c] += a[r][k] * b[k][c];
  return product;
}

bool SameMatrix(const Mat3& a, const Mat3& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::fabs(a[r][c] - b[r][c]) > 1e-9) return false;
  return true;
}

// Rotation by `angle` about the unit axis n (Rodrigues' formula).
Mat3 Rotation(const Vec3& n, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  return {{{t * n[0] * n[0] + c, t * n[0] * n[1] - s * n[2], t * n[0] * n[2] + s * n[1]},
           {t * n[0] * n[1] + s * n[2], t * n[1] * n[1] + c, t * n[1] * n[2] - s * n[0]},
           {t * n[0] * n[2] - s * n[1], t * n[1] * n[2] + s * n[0], t * n[2] * n[2] + c}}};
}

// The full symmetry group of the icosahedron with vertices at the cyclic
// permutations of (0, +-phi, +-1), closed from its three generators in
// breadth-first order; that order numbers the corners.
std::vector<Mat3> IcosahedralGroup() {
  const Mat3 mirror{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3 shift{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  const Mat3 turn = Rotation(Normalise({0.0, Phi, 1.0}), 2.0 * Pi / 5.0);
  const Mat3 generators[3] = {mirror, shift, turn};
  std::vector<Mat3> group{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
  for (std::size_t next = 0; next < group.size() && group.size() <= 240; ++next) {
    for (const Mat3& g : generators) {
      const Mat3 candidate = Multiply(g, group[next]);
      const bool known = std::any_of(group.begin(), group.end(),
                                     [&](const Mat3& m) { return SameMatrix(m, candidate); });
      if (!known) group.push_back(candidate);
    }
  }
  return group;
}

// The three cyclic shifts of v.
void AddCyclic(std::vector<Vec3>& list, const Vec3& v) {
  list.push_back({v[0], v[1], v[2]});
  list.push_back({v[1], v[2], v[0]});
  list.push_back({v[2], v[0], v[1]});
}

// Every sign combination of the non-zero coordinates, first coordinate's sign
// varying slowest.
std::vector<Vec3> SignCombinations(const Vec3& v) {
  std::vector<Vec3> list;
  for (int mask = 0; mask < 8; ++mask) {
    Vec3 s = v;
    bool duplicate = false;
    for (int i = 0; i < 3; ++i) {
      if (mask & (4 >> i)) {
        if (v[i] == 0.0) duplicate = true;
        s[i] = -v[i];
      }
    }
    if (!duplicate) list.push_back(s);
  }
  return list;
}

// Axis directions of the three face kinds, in the order their centres are numbered.
std::vector<Vec3> SquareAxes() {
  std::vector<Vec3> axes;
  for (const Vec3& v : SignCombinations({0.0, 0.0, 1.0})) AddCyclic(axes, v);
  for (const Vec3& v : SignCombinations({(Phi - 1.0) / 2.0, 0.5, Phi / 2.0})) AddCyclic(axes, v);
  return axes;
}
std::vector<Vec3> HexagonAxes() {
  std::vector<Vec3> axes = SignCombinations({1.0, 1.0, 1.0});
  for (const Vec3& v : SignCombinations({0.0, 1.0 / Phi, Phi})) AddCyclic(axes, v);
  return axes;
}
std::vector<Vec3> DecagonAxes() {
  std::vector<Vec3> axes;
  for (const Vec3& v : SignCombinations({0.0, Phi, 1.0})) AddCyclic(axes, v);
  return axes;
}

// The `count` corners that reach farthest along `axis`; empty when they are
// not clearly apart from the rest.
std::vector<int> FarthestCorners(const std::vector<Vec3>& corners, const Vec3& axis, int count) {
  std::vector<int> order(corners.size());
  std::iota(order.begin(), order.end(), 0);
  auto reach = [&](int i) { return Dot(Sub(corners[i], PolyhedronCentre), axis); };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return reach(a) > reach(b); });
  if (reach(order[0]) - reach(order[count - 1]) > 1e-7) return {};
  if (reach(order[count - 1]) - reach(order[count]) < 1e-3) return {};
  order.resize(count);
  std::sort(order.begin(), order.end());
  return order;
}

// Orders the corners of a face counter-clockwise as seen from outside along
// `axis`, starting from the lowest-numbered corner.
void WindOutward(std::vector<int>& face, const std::vector<Vec3>& corners, const Vec3& axis) {
  const Vec3 helper = std::fabs(axis[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  const Vec3 u = Normalise(Cross(helper, axis));
  const Vec3 w = Cross(axis, u);  // u x w = axis
  auto angle = [&](int i) {
    const Vec3 p = Sub(corners[i], PolyhedronCentre);
    return std::atan2(Dot(p, w), Dot(p, u));
  };
  const double start = angle(face[0]);
  auto turn = [&](int i) {
    double a = angle(i) - start;
    if (a < 0.0) a += 2.0 * Pi;
    return a;
  };
  std::sort(face.begin() + 1, face.end(), [&](int a, int b) { return turn(a) < turn(b); });
}

Vec3 Mean(const std::vector<Vec3>& points, const std::vector<int>& indices) {
  Vec3 sum{0, 0, 0};
  for (int i : indices) sum = Add(sum, points[i]);
  return Scale(sum, 1.0 / static_cast<double>(indices.size()));
}

// One coordinate as the table stores it: four decimals, no negative zero.
std::string Coordinate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string s = text;
  if (s == "-0.0000") s = "0.0000";
  return s + "f";
}

void WriteVertices(std::string& out, const std::vector<Vec3>& vertices, const char* indent) {
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (i % 3 == 0) out += indent + std::string("/* ") + std::to_string(i) + " */";
    const Vec3& v = vertices[i];
    out += " {" + Coordinate(v[0]) + ", " + Coordinate(v[1]) + ", " + Coordinate(v[2]) + "},";
    if (i % 3 == 2 || i + 1 == vertices.size()) out += "\n";
  }
}

}  // namespace

bool BuildPolyhedron(PolyhedronModel& model, std::string& error) {
  const std::vector<Mat3> group = IcosahedralGroup();
  if (group.size() != 120) {
    error = "the symmetry group has " + std::to_string(group.size()) + " elements, not 120";
    return false;
  }
  const Vec3 armA = Sub(GeneratingCornerA, PolyhedronCentre);
  const Vec3 armB = Sub(GeneratingCornerB, PolyhedronCentre);
  model = PolyhedronModel{};
  for (const Mat3& g : group) {
    model.ShapeA.push_back(Add(PolyhedronCentre, Apply(g, armA)));
    model.ShapeB.push_back(Add(PolyhedronCentre, Apply(g, armB)));
  }

  struct Kind {
    std::vector<Vec3> Axes;
    int Size;
  };
  const Kind kinds[3] = {{SquareAxes(), 4}, {HexagonAxes(), 6}, {DecagonAxes(), 10}};
  for (int code = 0; code < 3; ++code) {
    for (const Vec3& direction : kinds[code].Axes) {
      const Vec3 axis = Normalise(direction);
      std::vector<int> face = FarthestCorners(model.ShapeA, axis, kinds[code].Size);
      if (face.empty() || FarthestCorners(model.ShapeB, axis, kinds[code].Size) != face) {
        error = "the corners of a face of kind " + std::to_string(code) + " are not separated";
        return false;
      }
      WindOutward(face, model.ShapeA, axis);
      model.Fans.push_back({static_cast<int>(model.ShapeA.size()), face, code});
      model.ShapeA.push_back(Mean(model.ShapeA, face));
      model.ShapeB.push_back(Mean(model.ShapeB, face));
    }
  }
  return true;
}

RingModel BuildRings() {
  RingModel rings;
  for (int ring = 0; ring < 3; ++ring) {
    const double R = RingMeanRadius[ring], h = RingHalfWidth;
    const double r[4] = {R + h, R - h, R - h, R + h};
    const double y[4] = {-h, -h, h, h};
    for (int k = 0; k < 19; ++k) {
      const double theta = 2.0 * Pi * k / 19.0;
      for (int j = 0; j < 4; ++j)
        rings.Vertices[ring].push_back(
            {RingCentre[0] + r[j] * std::sin(theta), y[j], RingCentre[2] + r[j] * std::cos(theta)});
    }
  }
  for (int k = 0; k < 19; ++k) {
    const int k1 = (k + 1) % 19;
    for (int j = 0; j < 4; ++j) {
      const int j1 = (j + 1) % 4;
      rings.Faces.push_back({4 * k + j, 4 * k1 + j1, 4 * k1 + j});
      rings.Faces.push_back({4 * k + j, 4 * k + j1, 4 * k1 + j1});
    }
  }
  return rings;
}

bool GenerateObjectTables(std::string& out, std::string& error) {
  PolyhedronModel poly;
  if (!BuildPolyhedron(poly, error)) return false;
  const RingModel rings = BuildRings();

  out =
      "// Written by tools/geomgen (build target regenerate_object_tables); do not edit.\n"
      "// Coordinates are rounded to four decimals.\n"
      "#include \"render3d/ObjectTables.h\"\n\n";
  out += "const Vertex3 PolyhedronShapeA[PolyhedronVertexCount] = {\n";
  WriteVertices(out, poly.ShapeA, "   ");
  out += "};\n\nconst Vertex3 PolyhedronShapeB[PolyhedronVertexCount] = {\n";
  WriteVertices(out, poly.ShapeB, "   ");
  out += "};\n\n// Fans around the face centres: squares (code 0), hexagons (1), decagons (2).\n";
  out += "const CodedFace PolyhedronFaces[PolyhedronFaceCount] = {\n";
  for (const FanFace& fan : poly.Fans) {
    const std::size_t n = fan.Corners.size();
    for (std::size_t k = 0; k < n; ++k) {
      if (k % 5 == 0) out += "   ";
      out += " {" + std::to_string(fan.Centre) + ", " + std::to_string(fan.Corners[k]) + ", " +
             std::to_string(fan.Corners[(k + 1) % n]) + ", " + std::to_string(fan.Code) + "},";
      if (k % 5 == 4 || k + 1 == n) out += "\n";
    }
  }
  out += "};\n\n// Outer, middle and inner ring.\n";
  out += "const Vertex3 RingVertices[RingCount][RingVertexCount] = {\n";
  for (const auto& ring : rings.Vertices) {
    out += "    {\n";
    WriteVertices(out, ring, "       ");
    out += "    },\n";
  }
  out += "};\n\nconst Face RingFaces[RingCount][RingFaceCount] = {\n";
  for (int ring = 0; ring < 3; ++ring) {
    out += "    {\n";
    for (std::size_t f = 0; f < rings.Faces.size(); ++f) {
      if (f % 8 == 0) out += "        /* " + std::to_string(f) + " */";
      const auto& t = rings.Faces[f];
      out += " {" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " +
             std::to_string(t[2]) + "},";
      if (f % 8 == 7 || f + 1 == rings.Faces.size()) out += "\n";
    }
    out += "    },\n";
  }
  out += "};\n";
  return true;
}

}  // namespace geomgen
