// Speed of the 3D drawing calls at the angles, morph values and offsets that
// the two object scenes pass, frame after frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "render3d/PolygonObjects.h"
#include "render3d/TriangleFiller.h"

namespace {

struct RingPose {
  float Turn[6];
  int X, Z;
};

struct PolyhedronPose {
  float A, B;
  int Morph;
  float X, Y;
};

// The rings scene: turns grow by their speeds, the position runs along the
// quarter ellipse for 90 frames and then circles at radius 80.
std::vector<RingPose> RingsScene(int frames) {
  std::vector<RingPose> poses;
  float turn[6] = {0, 0, 0, 0, 0, 0};
  const float speed[6] = {0.02f, 0.02f, 0.02f, 0.05f, 0.03f, 0.02f};
  for (int n = 0; n < frames; ++n) {
    const double radians = n * 3.141592654 * (1.0 / 180.0);
    const double rx = n < 90 ? 170.0 : 80.0, rz = n < 90 ? 100.0 : 80.0;
    RingPose p{};
    for (int k = 0; k < 6; ++k) p.Turn[k] = turn[k];
    p.X = static_cast<int>(static_cast<float>(rx * std::cos(radians)));
    p.Z = static_cast<int>(static_cast<float>(rz * std::sin(radians)));
    poses.push_back(p);
    for (int k = 0; k < 6; ++k) turn[k] += speed[k];
  }
  return poses;
}

// The polyhedron scene: slow spins, the morph swinging 0..100..0, the object
// drifting from (-60, 70) right and up.
std::vector<PolyhedronPose> PolyhedronScene(int frames) {
  std::vector<PolyhedronPose> poses;
  float spin1 = 0, spin2 = 0;
  int x = -30, y = 50, morph = 0, direction = 1;
  for (int n = 0; n < frames; ++n) {
    poses.push_back({spin1, spin2, morph, static_cast<float>(x), static_cast<float>(y)});
    spin1 += 0.002f;
    spin2 += 0.004f;
    x = static_cast<int>(0.25 * n + -60.0);
    y = static_cast<int>(70.0 - 0.2 * n);
    morph += direction == 1 ? 1 : -1;
    if (morph == 100 || morph == 0) direction = 1 - direction;
  }
  return poses;
}

void BM_DrawRings(benchmark::State& state) {
  const std::vector<RingPose> poses = RingsScene(720);
  std::vector<Pixel16> frame(FramePixels, 0xFFFF);
  std::size_t n = 0;
  for (auto _ : state) {
    const RingPose& p = poses[n++ % poses.size()];
    DrawRings(p.Turn[0], p.Turn[1], p.Turn[2], p.Turn[3], p.Turn[4], p.Turn[5], p.X, 0, p.Z,
              frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawRings);

// The rings face-on and as near as the scene brings them: the most pixels.
void BM_DrawRingsFaceOnNear(benchmark::State& state) {
  std::vector<Pixel16> frame(FramePixels, 0xFFFF);
  const float q = 1.5708f;
  for (auto _ : state) {
    DrawRings(q, q, q, q, q, q, 0, 0, -80, frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawRingsFaceOnNear);

void BM_DrawMorphPolyhedron(benchmark::State& state) {
  const std::vector<PolyhedronPose> poses = PolyhedronScene(600);
  std::vector<Pixel16> frame(FramePixels, 0);
  std::size_t n = 0;
  for (auto _ : state) {
    const PolyhedronPose& p = poses[n++ % poses.size()];
    DrawMorphPolyhedron(p.A, p.B, p.Morph, p.X, p.Y, 0.0f, frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawMorphPolyhedron);

void BM_ProjectVertices182(benchmark::State& state) {
  std::vector<Vertex3> out(PolyhedronVertexCount);
  float angle = 0;
  for (auto _ : state) {
    ProjectVertices(out.data(), PolyhedronShapeA, PolyhedronVertexCount, angle, 2 * angle, 10, 20,
                    0);
    angle += 0.01f;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProjectVertices182);

// A triangle the size of a ring face, and one that covers the whole frame.
void BM_FillTriangle(benchmark::State& state) {
  std::vector<Pixel16> frame(FramePixels, 0);
  const bool whole = state.range(0) != 0;
  for (auto _ : state) {
    if (whole)
      FillTriangle(-400, -300, 900, -300, 160, 1000, 0x1234, frame.data());
    else
      FillTriangle(100, 50, 160, 70, 120, 110, 0x1234, frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillTriangle)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
