#pragma once
// Wraps flat textures onto a slanted ring and a disc through the geometry
// tables, and makes the disc texture by stretching rows with sine waves.
#include "images/Pixel.h"

// One of the three waves that set the row lengths of StretchRowsByWaves.
struct WaveParams {
  float Amplitude;
  float AmplitudeSpeed;
  float PhaseSpeed;
  float Cycles;  // waves over the 256 rows
};

constexpr int MapAreaSize = 192;  // both maps draw a 192x192 area
constexpr int DiscTextureWidth = 128;
constexpr int DiscTextureHeight = 256;
constexpr Pixel16 RingTransparent = 0xFFDF;  // strip colour DrawRingMap skips
constexpr Pixel16 DiscTransparent = 0x0000;  // texture colour DrawPolarMap skips

// Lays the 512x32 text strip around the ring into the 192x192 area at
// (x, y) of the 320x200 frame, lighter towards the top. offset >= 0 turns it.
// Needs the ring tables and ShadeToWhiteTable.
void DrawRingMap(Pixel16* frame, const Pixel16* strip, int x, int y, int offset);

// Lays the 128x256 texture over the disc in the 192x192 area at (x, y).
// offset >= 0 turns it. Needs the polar tables.
void DrawPolarMap(Pixel16* frame, const Pixel16* texture, int x, int y, int offset);

// Squeezes or stretches each row of the 128x256 source into the target by a
// length that base and the three waves give at this time. Target pixels past
// a row's length are left as they are.
void StretchRowsByWaves(const Pixel16* source, Pixel16* target, float time, float base,
                        const WaveParams* wave1, const WaveParams* wave2, const WaveParams* wave3);
