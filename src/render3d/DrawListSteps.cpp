/*
 * Turns projected triangles into pixels in painter's order: faces turned away are dropped as the
 * list is built, the rest are merge sorted by depth, and filling in list order lets nearer
 * triangles cover farther ones. Vertex blending comes before projection and does not touch the
 * list. Sorting uses one static scratch array, so two sorts must not run at once.
 */
#include "render3d/DrawListSteps.h"

#include <algorithm>
#include <limits>

#include "render3d/TriangleFiller.h"

namespace {

// Nothing is masked, so red and blue must be 0..31 and green 0..63; (7, 40, 24) packs to 14336 +
// 1280 + 24 = 15640.
Pixel16 Pack565(int red, int green, int blue) {
  return static_cast<Pixel16>((red << 11) | (green << 5) | blue);
}

// Scratch half of the merge sort; the draw list is never longer.
ScreenTriangle SortScratch[DrawListSize];

// Merges the sorted runs [begin, middle) and [middle, end) of `from` into `to`.
// Every index stays inside its run whatever the comparator answers.
void MergeRuns(const ScreenTriangle* from, ScreenTriangle* to, int begin, int middle, int end) {
  int left = begin, right = middle, out = begin;
  while (left < middle && right < end) {
    // Only a positive answer takes the right entry; on a tie the left one goes first, which keeps
    // the sort stable.
    if (CompareDepth(from[left], from[right]) > 0)
      to[out++] = from[right++];
    else
      to[out++] = from[left++];
  }
  while (left < middle) to[out++] = from[left++];
  while (right < end) to[out++] = from[right++];
}

}  // namespace

void MorphPolyhedron(Vertex3* out, int morph) {
  const double hundredth = 0.01f;
  // The weights sum to 100: at morph 25 a coordinate of 4 in A and 8 in B becomes 5. A morph
  // outside 0..100 extrapolates.
  const double weightA = 100.0 - morph;
  const double weightB = morph;
  for (int i = 0; i < PolyhedronVertexCount; ++i) {
    const Vertex3& a = PolyhedronShapeA[i];
    const Vertex3& b = PolyhedronShapeB[i];
    out[i].X = static_cast<float>(hundredth * (weightA * a.X + weightB * b.X));
    out[i].Y = static_cast<float>(hundredth * (weightA * a.Y + weightB * b.Y));
    out[i].Z = static_cast<float>(hundredth * (weightA * a.Z + weightB * b.Z));
  }
}

int CompareDepth(const ScreenTriangle& a, const ScreenTriangle& b) {
  const double difference = static_cast<double>(b.Depth) - static_cast<double>(a.Depth);
  // Only NaN differs from itself; it must leave here because casting it to int is undefined, as it
  // is for the out-of-range values clamped below.
  if (difference != difference) return 0;
  if (difference <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (difference >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(difference);
}

std::int32_t TruncateCoordinate(float value) {
  if (value >= -2147483648.0f && value < 2147483648.0f) return static_cast<std::int32_t>(value);
  return std::numeric_limits<std::int32_t>::min();
}

int AppendIfFacing(ScreenTriangle* list, int count, const Vertex3& p0, const Vertex3& p1,
                   const Vertex3& p2, std::int32_t code) {
  const double s = (static_cast<double>(p2.X) - p0.X) * (static_cast<double>(p1.Y) - p0.Y) -
                   (static_cast<double>(p1.X) - p0.X) * (static_cast<double>(p2.Y) - p0.Y);
  // The negated test also drops edge-on triangles and NaN. Corners (0, 0), (10, 0), (0, 10) give
  // -100 and stay; swapping the last two gives 100.
  if (!(s < 0.0)) return count;
  const double third = 1.0f / 3.0f;
  ScreenTriangle& entry = list[count];
  entry.X0 = p0.X;
  entry.Y0 = p0.Y;
  entry.Depth = static_cast<float>((static_cast<double>(p0.Z) + p1.Z + p2.Z) * third);
  entry.X1 = p1.X;
  entry.Y1 = p1.Y;
  entry.X2 = p2.X;
  entry.Y2 = p2.Y;
  entry.Code = code;
  return count + 1;
}

// Bottom-up merge sort between the list and the scratch array: stable, at
// most n log n comparisons, no allocation.
void SortByDepth(ScreenTriangle* list, int count) {
  count = std::clamp(count, 0, DrawListSize);
  ScreenTriangle* from = list;
  ScreenTriangle* to = SortScratch;
  for (int width = 1; width < count; width *= 2) {
    for (int begin = 0; begin < count; begin += 2 * width) {
      const int middle = std::min(begin + width, count);
      const int end = std::min(begin + 2 * width, count);
      MergeRuns(from, to, begin, middle, end);
    }
    // The merged runs now lie in the other array. Five entries take widths 1, 2 and 4, so the
    // result ends in the scratch and is copied back.
    std::swap(from, to);
  }
  if (from != list) std::copy(from, from + count, list);
}

int PolyhedronColour(std::int32_t code) {
  switch (code) {
    case 0:
      return Pack565(7, 40, 24);
    case 1:
      return Pack565(7, 40, 22);
    case 2:
      return Pack565(7, 44, 26);
    default:
      return -1;
  }
}

// Codes 0..2 give other colours here than in PolyhedronColour, so a list must be filled with its
// own object's function. Code 4 gives (0, 51, 29).
int RingColour(std::int32_t code) {
  if (code >= 5 && code <= 7) return Pack565(code + 17, code + 40, code);
  if (code == 3 || code == 4) return Pack565(0, code + 47, code + 25);
  if (code >= 0 && code <= 2) return Pack565(code + 18, code + 25, code + 12);
  return -1;
}

void FillSorted(const ScreenTriangle* list, int count, int (*colourOf)(std::int32_t),
                Pixel16* target) {
  for (int i = 0; i < count; ++i) {
    const ScreenTriangle& t = list[i];
    const int colour = colourOf(t.Code);
    if (colour < 0) continue;
    FillTriangle(TruncateCoordinate(t.X0), TruncateCoordinate(t.Y0), TruncateCoordinate(t.X1),
                 TruncateCoordinate(t.Y1), TruncateCoordinate(t.X2), TruncateCoordinate(t.Y2),
                 colour, target);
  }
}
