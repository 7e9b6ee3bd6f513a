#include <gtest/gtest.h>

#include <cmath>

#include "render3d/Projection.h"

namespace {

Vertex3 Project(Vertex3 v, float a = 0, float b = 0, float ox = 0, float oy = 0, float oz = 0) {
  Vertex3 out{};
  ProjectVertices(&out, &v, 1, a, b, ox, oy, oz);
  return out;
}

TEST(ProjectVertices, OriginLandsOnTheFrameCentreAtDepthZero) {
  const Vertex3 p = Project({0, 0, 0});
  EXPECT_EQ(p.X, 160.0f);
  EXPECT_EQ(p.Y, 100.0f);
  EXPECT_EQ(p.Z, 0.0f);
}

TEST(ProjectVertices, ModelYAxisGoesRightScaledBySevenTenthsAndPerspective) {
  const Vertex3 p = Project({0, 10, 0});
  const double xs = static_cast<double>(0.7f) * 10.0;  // the scale is a 32-bit float
  EXPECT_EQ(p.X, static_cast<float>(xs * 250.0 / 259.0 + xs + 160.0));
  EXPECT_NEAR(p.X, 173.76, 0.005);
  EXPECT_EQ(p.Y, 100.0f);
}

TEST(ProjectVertices, ModelXAxisGoesUpAndZAxisTowardTheViewer) {
  EXPECT_LT(Project({10, 0, 0}).Y, 100.0f);
  EXPECT_EQ(Project({10, 0, 0}).X, 160.0f);
  EXPECT_EQ(Project({0, 0, 10}).Z, -10.0f);
  EXPECT_EQ(Project({0, 0, 0}, 0, 0, 0, 0, 30).Z, 30.0f);
}

// Undoing the perspective and the scale gives back the rotated point, whose
// length must be that of the model point whatever the angles.
TEST(ProjectVertices, RotationKeepsLengths) {
  const Vertex3 model{3.5f, -12.25f, 20.0f};
  const double length = std::sqrt(3.5 * 3.5 + 12.25 * 12.25 + 400.0);
  for (float a : {0.0f, 0.3f, 1.7f, -2.9f}) {
    for (float b : {0.0f, 0.8f, 2.2f, -1.1f}) {
      const Vertex3 p = Project(model, a, b);
      const double factor = 1.0 + 250.0 / (p.Z + 259.0);
      const double x = (p.X - 160.0) / factor / 0.7;
      const double y = (p.Y - 100.0) / factor / 0.7;
      EXPECT_NEAR(std::sqrt(x * x + y * y + double(p.Z) * p.Z), length, 1e-4) << a << " " << b;
    }
  }
}

// The offsets are scaled with the point; the perspective factor lies above 1
// and shrinks toward 1 as the depth grows.
TEST(ProjectVertices, PerspectiveFactorFallsTowardOneWithDepth) {
  double previous = 1e9;
  for (float depth : {-200.0f, -9.0f, 0.0f, 50.0f, 300.0f, 5000.0f}) {
    const Vertex3 p = Project({0, 0, 0}, 0, 0, 20.0f, -10.0f, depth);
    const double factor = (p.X - 160.0) / 20.0;
    EXPECT_NEAR((p.Y - 100.0) / -10.0, factor, 1e-5);
    EXPECT_GT(factor, 1.0);
    EXPECT_LT(factor, previous);
    previous = factor;
    if (depth == -9.0f) {
      EXPECT_NEAR(factor, 2.0, 1e-6);
    }
  }
}

TEST(ProjectVertices, ProjectsEveryVertexOfAnArray) {
  const Vertex3 in[3] = {{0, 0, 0}, {0, 10, 0}, {0, 0, -5}};
  Vertex3 out[3];
  ProjectVertices(out, in, 3, 0, 0, 0, 0, 0);
  EXPECT_EQ(out[0].X, 160.0f);
  EXPECT_NEAR(out[1].X, 173.76, 0.005);
  EXPECT_EQ(out[2].Z, 5.0f);
}

// A value rounded to a 32-bit float on its way; the volatile store keeps the
// compiler from skipping the rounding in this reference.
double Single(double value) {
  volatile float rounded = static_cast<float>(value);
  return rounded;
}

// The rotated X and Y are rounded to 32-bit floats before they are scaled,
// offset and put in perspective; the depth in the divisor is not rounded.
TEST(ProjectVertices, RotatedCoordinatesAreRoundedToSingleBeforeThePerspective) {
  const Vertex3 model[4] = {{23.5781f, -3.77197f, 23.7776f},
                            {-27.6158f, 9.0323f, 2.0242f},
                            {140.3f, -14.1421f, 96.25f},
                            {-0.4831f, 14.1421f, -153.5f}};
  const float a = -6.72441f, b = -5.24182f, ox = -91.8739f, oy = -58.5514f, oz = -50.4228f;
  Vertex3 out[4];
  ProjectVertices(out, model, 4, a, b, ox, oy, oz);
  const double cA = std::cos(double{a}), sA = std::sin(double{a});
  const double cB = std::cos(double{b}), sB = std::sin(double{b});
  for (int i = 0; i < 4; ++i) {
    const double x = model[i].X, y = model[i].Y, z = model[i].Z;
    const double xs = double{0.7f} * Single(y * cA - x * sA) + ox;
    const double ys = double{0.7f} * Single(-x * cA * cB - y * sA * cB + z * sB) + oy;
    const double zc = -x * cA * sB - y * sA * sB - z * cB + oz;
    EXPECT_EQ(out[i].X, Single(xs * 250.0 / (zc + 250.0 + 9.0) + xs + 160.0)) << i;
    EXPECT_EQ(out[i].Y, Single(ys * 250.0 / (zc + 250.0 + 9.0) + ys + 100.0)) << i;
    EXPECT_EQ(out[i].Z, Single(zc)) << i;
  }
}

}  // namespace
