#pragma once
// Screen-geometry tables: for each point of a 192x192 area, polar
// coordinates into a texture, stored column by column (index
// column * 192 + row; -1 marks a point outside the shape), and the
// sample offsets of the zoom blur.
#include <cstdint>

constexpr int GeometrySize = 192;
constexpr int GeometryPoints = GeometrySize * GeometrySize;  // 36864
constexpr int BlurSize = 200;
constexpr int BlurSamples = 4;
constexpr int BlurSourceWidth = 160;

extern std::int32_t RingAngleTable[GeometryPoints];
extern std::int32_t RingRadiusTable[GeometryPoints];
extern std::int32_t RingShadeTable[GeometryPoints];
extern std::int32_t PolarRadiusTable[GeometryPoints];
extern std::int32_t PolarAngleTable[GeometryPoints];
extern std::int32_t PolarShadeTable[GeometryPoints];
// Index (row * 200 + column) * 4 + sample.
extern std::int32_t BlurSampleTable[BlurSize * BlurSize * BlurSamples];

// angleScale texture columns around the ring (512); the second is unused.
void BuildRingTables(int angleScale, int unused);
// radiusScale texture columns across the radius (128), angleScale texture
// rows around the circle (256).
void BuildPolarTables(int radiusScale, int angleScale);
void BuildBlurSampleTable();
