/*
 * Exercises the steps from 3D vertices to filled pixels, first one at a time and then as whole
 * objects. Faces turned towards the viewer are appended to a draw list, the list is sorted with
 * the farthest first, and each triangle is filled in the colour its code maps to, so nearer faces
 * paint over farther ones. The drawing tests render into a 16-bit frame prefilled with one
 * background value and judge it by single pixels and by the set of colours present.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "render3d/DrawListSteps.h"
#include "render3d/PolygonObjects.h"

namespace {

// The empty braces zero the corner coordinates, so depth and code are all that tells these entries
// apart.
ScreenTriangle AtDepth(float depth, int code = 0) {
  ScreenTriangle t{};
  t.Depth = depth;
  t.Code = code;
  return t;
}

TEST(CompareDepth, TruncatesTheDepthDifference) {
  struct Case {
    float A, B;
    int Expected;
  };
  // The result is B minus A cut towards zero, positive when B is farther, which puts B first. -5.5
  // against 20 gives 25.5 and so 25, while 10.2 and 10.9 count as equal.
  const Case cases[] = {{10.2f, 10.9f, 0},  {10.9f, 10.2f, 0},  {10.0f, 11.0f, 1},
                        {11.0f, 10.0f, -1}, {-5.5f, 20.0f, 25}, {3.0f, 3.0f, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(CompareDepth(AtDepth(c.A), AtDepth(c.B)), c.Expected) << c.A << " vs " << c.B;
  // Differences no int holds saturate instead of overflowing.
  const float huge = 3e38f;
  EXPECT_EQ(CompareDepth(AtDepth(-huge), AtDepth(huge)), std::numeric_limits<int>::max());
  EXPECT_EQ(CompareDepth(AtDepth(huge), AtDepth(-huge)), std::numeric_limits<int>::min());
  // A depth that is not a number compares as equal.
  EXPECT_EQ(CompareDepth(AtDepth(std::nanf("")), AtDepth(1.0f)), 0);
}

TEST(TruncateCoordinate, TruncatesTowardZero) {
  EXPECT_EQ(TruncateCoordinate(-0.7f), 0);
  EXPECT_EQ(TruncateCoordinate(0.7f), 0);
  EXPECT_EQ(TruncateCoordinate(-1.5f), -1);
  EXPECT_EQ(TruncateCoordinate(319.99f), 319);
  // Values no 32-bit integer holds give the minimum even when they are positive, as the x86
  // truncating conversion does. CompareDepth differs here: it saturates towards the sign of the
  // difference.
  EXPECT_EQ(TruncateCoordinate(3e9f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(TruncateCoordinate(std::nanf("")), std::numeric_limits<std::int32_t>::min());
}

TEST(AppendIfFacing, KeepsOnlyFacesWithNegativeArea) {
  ScreenTriangle list[4];
  const Vertex3 p0{10, 10, 1}, p1{20, 10, 2}, p2{10, 20, 4};
  // s = (10 - 10)(10 - 10) - (20 - 10)(20 - 10) = -100: kept.
  ASSERT_EQ(AppendIfFacing(list, 0, p0, p1, p2, 7), 1);
  EXPECT_EQ(list[0].X0, 10.0f);
  EXPECT_EQ(list[0].Y1, 10.0f);
  EXPECT_EQ(list[0].X2, 10.0f);
  EXPECT_EQ(list[0].Y2, 20.0f);
  EXPECT_EQ(list[0].Code, 7);
  // The depth is the sum 1 + 2 + 4 = 7 times a float third, multiplied in double. Dividing 7 by 3
  // directly may differ in the last bit, and this comparison is exact.
  EXPECT_EQ(list[0].Depth, static_cast<float>(7.0 * static_cast<double>(1.0f / 3.0f)));
  // Swapping two corners turns the area from -100 to 100. The returned count stays 1, so the next
  // append would reuse slot 1.
  EXPECT_EQ(AppendIfFacing(list, 1, p0, p2, p1, 7), 1);           // turned away
  EXPECT_EQ(AppendIfFacing(list, 1, p0, p1, {30, 10, 0}, 7), 1);  // zero area
  EXPECT_EQ(AppendIfFacing(list, 1, p0, p0, p0, 7), 1);           // a point
}

TEST(SortByDepth, PutsTheFarthestFirst) {
  std::vector<ScreenTriangle> list;
  // 137 is prime, so i * 53 modulo 137 takes every value from 0 to 136 once in mixed order.
  // Sorted, entry i must hold 136 - i.
  for (int i = 0; i < 137; ++i) list.push_back(AtDepth(static_cast<float>((i * 53) % 137)));
  SortByDepth(list.data(), static_cast<int>(list.size()));
  for (int i = 0; i < 137; ++i) EXPECT_EQ(list[i].Depth, 136.0f - i);
}

// With depths closer than 1 the comparator is not a strict weak ordering;
// the sort must still hand back exactly the entries it was given.
TEST(SortByDepth, SafeWithNearlyEqualDepths) {
  std::vector<ScreenTriangle> list;
  for (int i = 0; i < DrawListSize; ++i)
    list.push_back(AtDepth(10.0f + 0.37f * static_cast<float>((i * 7919) % 11), i));
  SortByDepth(list.data(), DrawListSize);
  std::set<int> codes;
  for (const ScreenTriangle& t : list) codes.insert(t.Code);
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(DrawListSize));
}

TEST(Colours, CodesGiveTheObjectsShades) {
  EXPECT_EQ(PolyhedronColour(0), 0x3D18);
  EXPECT_EQ(PolyhedronColour(1), 0x3D16);
  EXPECT_EQ(PolyhedronColour(2), 0x3D9A);
  // The -2 entries are placeholders for codes 2 and 7. These are only required to have some
  // colour, that is, anything but -1.
  const int rings[8] = {0x932C, 0x9B4D, -2, 0x065C, 0x067D, 0xB5A5, 0xBDC6, -2};
  for (int code : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(RingColour(code), rings[code]) << code;
  EXPECT_NE(RingColour(2), -1);
  EXPECT_NE(RingColour(7), -1);
  for (int code : {-1, 3, 100}) EXPECT_EQ(PolyhedronColour(code), -1);
  for (int code : {-1, 8, 1 << 30}) EXPECT_EQ(RingColour(code), -1);
}

TEST(FillSorted, SkipsCodesWithoutAColour) {
  std::vector<Pixel16> frame(FramePixels, 0x1111);
  ScreenTriangle t{10, 10, 0, 50, 10, 10, 50, 3};
  FillSorted(&t, 1, PolyhedronColour, frame.data());
  EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](Pixel16 p) { return p == 0x1111; }));
  // The same triangle now has a code with a colour. Its corners (10,10), (50,10) and (10,50)
  // enclose the pixel (20,20) read below.
  t.Code = 2;
  FillSorted(&t, 1, PolyhedronColour, frame.data());
  EXPECT_EQ(frame[20 * ScreenWidth + 20], 0x3D9A);
}

TEST(MorphPolyhedron, EndsReproduceTheShapesAndHalfwayIsTheMean) {
  Vertex3 out[PolyhedronVertexCount];
  // The step runs from 0 to 100. Both ends are compared exactly, so blending must add no rounding
  // there; halfway a small tolerance is enough.
  MorphPolyhedron(out, 0);
  for (int i = 0; i < PolyhedronVertexCount; ++i) {
    EXPECT_EQ(out[i].X, PolyhedronShapeA[i].X);
    EXPECT_EQ(out[i].Z, PolyhedronShapeA[i].Z);
  }
  MorphPolyhedron(out, 100);
  for (int i = 0; i < PolyhedronVertexCount; ++i) {
    EXPECT_EQ(out[i].Y, PolyhedronShapeB[i].Y);
    EXPECT_EQ(out[i].Z, PolyhedronShapeB[i].Z);
  }
  MorphPolyhedron(out, 50);
  for (int i = 0; i < PolyhedronVertexCount; ++i)
    EXPECT_NEAR(out[i].X, (PolyhedronShapeA[i].X + PolyhedronShapeB[i].X) / 2, 1e-5);
}

class ObjectDrawing : public ::testing::Test {
 protected:
  static constexpr Pixel16 Background = 0x0821;
  std::vector<Pixel16> frame = std::vector<Pixel16>(FramePixels, Background);
  Pixel16 At(int x, int y) const { return frame[y * ScreenWidth + x]; }
  // Whether every pixel is the background or one of `colours`.
  bool OnlyColours(std::set<Pixel16> colours) const {
    // The set is taken by value because the background is added to it. An untouched frame
    // therefore passes, and a test that needs something drawn must check that separately.
    colours.insert(Background);
    return std::all_of(frame.begin(), frame.end(), [&](Pixel16 p) { return colours.count(p) > 0; });
  }
  bool Untouched() const {
    return std::all_of(frame.begin(), frame.end(), [](Pixel16 p) { return p == Background; });
  }
};

// A convex solid shows only its near side: the pixel under the centre of the
// face nearest to the viewer has that face's colour.
TEST_F(ObjectDrawing, PolyhedronShowsItsNearestFaceOnTop) {
  struct Pose {
    float A, B;
    int Morph;
    float X, Y;
  };
  const Pose poses[] = {{0, 0, 0, 0, 0},
                        {0.5f, 1.1f, 0, -60, 20},
                        {2.0f, -0.7f, 50, 20, -30},
                        {0.9f, 2.4f, 100, 0, 0}};
  for (const Pose& p : poses) {
    std::fill(frame.begin(), frame.end(), Background);
    DrawMorphPolyhedron(p.A, p.B, p.Morph, p.X, p.Y, 0.0f, frame.data());
    Vertex3 morphed[PolyhedronVertexCount], projected[PolyhedronVertexCount];
    MorphPolyhedron(morphed, p.Morph);
    // Repeats the projection with the same pose to learn where each vertex lands, independently of
    // what was drawn.
    ProjectVertices(projected, morphed, PolyhedronVertexCount, p.A, p.B, p.X, p.Y, 0.0f);
    int nearest = PolyhedronSquareCentre;
    // Smaller Z is nearer. The search starts at the face centres because a corner belongs to three
    // faces of different colours and could not say which one to expect.
    for (int v = PolyhedronSquareCentre; v < PolyhedronVertexCount; ++v)
      if (projected[v].Z < projected[nearest].Z) nearest = v;
    const int code = nearest < PolyhedronHexagonCentre   ? 0
                     : nearest < PolyhedronDecagonCentre ? 1
                                                         : 2;
    const int x = static_cast<int>(projected[nearest].X),
              y = static_cast<int>(projected[nearest].Y);
    // At does not check its arguments, so a centre outside the frame has to stop the test here.
    ASSERT_TRUE(x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight);
    EXPECT_EQ(At(x, y), PolyhedronColour(code))
        << "pose " << p.A << "," << p.B << " morph " << p.Morph;
    EXPECT_TRUE(OnlyColours({0x3D18, 0x3D16, 0x3D9A}));
    EXPECT_EQ(At(0, 0), Background);
  }
}

// Turned to face the viewer, the rings leave their common centre open and
// cross row 100 at 0.7 x about 2 times their radii.
TEST_F(ObjectDrawing, RingsFaceOnLeaveTheCentreOpen) {
  const float quarter = static_cast<float>(M_PI / 2);
  DrawRings(quarter, quarter, quarter, quarter, quarter, quarter, 0, 0, 0, frame.data());
  EXPECT_EQ(At(160, 100), Background);
  EXPECT_EQ(At(200, 100), Background);
  // The ring of radius 60 crosses about 0.7 x 2 x 60 = 84 pixels from column 160, near 76 and 244.
  // The ring of radius 100 lies 140 away, at 20 and 300. Either of a ring's two shades may cover
  // the pixel.
  for (int x : {245, 75}) EXPECT_TRUE(At(x, 100) == 0xB5A5 || At(x, 100) == 0xBDC6) << x;
  for (int x : {300, 20}) EXPECT_TRUE(At(x, 100) == 0x065C || At(x, 100) == 0x067D) << x;
  EXPECT_TRUE(OnlyColours({0x932C, 0x9B4D, 0x065C, 0x067D, 0xB5A5, 0xBDC6}));
}

// Frame 120 of the rings scene, circling at radius 80.
TEST_F(ObjectDrawing, RingsMidSceneDrawOnlyRingShades) {
  DrawRings(2.4f, 2.4f, 2.4f, 6.0f, 3.6f, 2.4f, -40, 0, 69, frame.data());
  // Needed beside the colour check, which an empty frame would also pass.
  EXPECT_FALSE(Untouched());
  EXPECT_TRUE(OnlyColours({0x932C, 0x9B4D, 0x065C, 0x067D, 0xB5A5, 0xBDC6}));
}

}  // namespace
